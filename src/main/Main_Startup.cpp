#include "main/Main_Startup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    // nothing a player can see.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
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
