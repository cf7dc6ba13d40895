#include "main/Main_Startup.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pal/PAL_FileSystem.h"

namespace {

const char* Environment(const char* name)
{
    return std::getenv(name);
}

// The window needs a display. Without one the failure would surface deep in the
// window's set-up, where the message box that reports it cannot open either; asked
// here, the player gets a sentence that says what to do.
bool DisplayAvailable(std::string& reason)
{
    // The same driver the window asks for: SDL would otherwise settle for one that opens
    // nothing a player can see. Once started, video stays started: stopping it here closed
    // the connection to the X server that the window then opened again, a second start-up
    // of the display before the first frame.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    return true;
}

// The game reads every picture, font, map and sound from the Resources folder beside the
// program. A program copied away from it would open a window of grey test patterns and one
// line per missing file; said once here, the player learns what is wrong and where the
// folder was looked for.
bool DataFolderFound(std::string& looked)
{
    looked = std::string(PAL::GetExecutableDirectory()) + "/Resources";
    struct stat info;
    return stat(looked.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int StartProgram(int argc, char** argv, ProgramOptions::Program program, Engine::ApplicationFactory create,
                 void (*configure)(const ProgramOptions&))
{
    const char* name = ProgramOptions::Name(program);
    ProgramOptions options(program);
    switch (options.Read(argc, argv, &Environment)) {
    case ProgramOptions::Outcome::Help:
        std::fputs(ProgramOptions::Usage(program).c_str(), stdout);
        return 0;
    case ProgramOptions::Outcome::Error:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for what the program takes.\n", name, options.GetError().c_str(),
                     name);
        return ProgramOptions::kUsageExitCode;
    case ProgramOptions::Outcome::Run:
        break;
    }

    std::string looked;
    if (program == ProgramOptions::Program::Game && !DataFolderFound(looked)) {
        std::fprintf(stderr,
                     "%s: the game's data folder is missing: looked for \"%s\".\n"
                     "Keep the Resources folder the build makes beside the program (both are in build/bin).\n",
                     name, looked.c_str());
        return 1;
    }

    std::string reason;
    if (!DisplayAvailable(reason)) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            std::fprintf(stderr, "%s: there is no display to open the game's window on: DISPLAY is not set (%s).\n",
                         name, reason.c_str());
        else
            std::fprintf(stderr, "%s: cannot open the display \"%s\" named by DISPLAY (%s).\n", name, display,
                         reason.c_str());
        std::fprintf(stderr,
                     "Set DISPLAY to a running X server (for example DISPLAY=:0), or run the game on a virtual\n"
                     "screen, where it runs but shows nothing: xvfb-run -a ./%s\n",
                     name);
        return 1;
    }
    if (configure != nullptr)
        configure(options);
    return Engine::Main("", create);
}
