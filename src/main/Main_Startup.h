#pragma once
// What both programs do before the main loop: read the arguments (and the demo's settings),
// make sure the game's data folder is there (the game only) and that there is a display to
// open a window on, and say plainly what is wrong when any of it fails.
#include "engine/app/Engine_Main.h"
#include "main/Main_ProgramOptions.h"

// The exit code of the program: the main loop's, or the code of what stopped it before.
// `configure` receives the options read (the demo takes its settings from them).
int StartProgram(int argc, char** argv, ProgramOptions::Program program, Engine::ApplicationFactory create,
                 void (*configure)(const ProgramOptions&) = nullptr);
