// velmora: the game.
#include "game/Velmora_MyGame.h"
#include "main/Main_Startup.h"

namespace {
// Adapts MyGame::Create to the ApplicationFactory signature by wrapping its pointer in a
// RefPtr<Engine::Application>.
Core::RefPtr<Engine::Application> CreateGame(const char* commandLine)
{
    return Core::RefPtr<Engine::Application>(MyGame::Create(commandLine).Get());
}
} // namespace

int main(int argc, char** argv)
{
    return StartProgram(argc, argv, ProgramOptions::Program::Game, &CreateGame);
}
