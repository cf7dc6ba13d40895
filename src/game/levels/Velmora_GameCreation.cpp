// MyGame::Create lives with the level factory: the game's classes know nothing of the
// factory that builds levels out of them, so the one place that joins the two is here.
#include "game/Velmora_MyGame.h"
#include "game/levels/Velmora_MyLevelFactory.h"

Core::RefPtr<MyGame> MyGame::Create(const char*, uint32_t startLevelIndex)
{
    Core::RefPtr<MyLevelFactory> factory(new ("Velmora_MyGame", __LINE__) MyLevelFactory());
    Engine::ApplicationSettings settings;
    settings.width = 1024;
    settings.height = 768;
    settings.refreshRate = 85;
    settings.samples = 0;
    settings.fullScreen = false;
    settings.verticalSync = true;
    return Core::RefPtr<MyGame>(new ("Velmora_MyGame", __LINE__) MyGame(factory.Get(), settings, startLevelIndex));
}
