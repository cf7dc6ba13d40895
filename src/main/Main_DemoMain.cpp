// velmora_demo: the engine's own demonstration, a check of the renderer and the main loop
// that needs none of the game.
#include <cstdio>

#include "main/Main_DemoApplication.h"
#include "main/Main_Startup.h"

int main(int argc, char** argv)
{
    return StartProgram(argc, argv, ProgramOptions::Program::Demo, &DemoApplication::Create,
                        [](const ProgramOptions& options) {
                            std::puts("Velmora: this is the engine's demo.");
                            std::fflush(stdout);
                            DemoApplication::SetOptions(options);
                        });
}
