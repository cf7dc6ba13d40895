#include "framework/Orvane_GameContext.h"

#include "core/Core_Random.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Orvane_Game.h"
#include "gui/GUI_HUD.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "renderer/Renderer_IRenderer.h"
#include "sound/Sound_Engine.h"

namespace Orvane {

namespace {

Game* g_current = nullptr;
// The game whose window, renderer, input devices, scene graph, HUD and sound context are the
// engine's current ones; null once that game is going (its engines go with it).
Game* g_installed = nullptr;
// The game whose sequence the process's generator (Core::Random) draws now; null before
// any game runs and after the holder is gone.
Game* g_randomHolder = nullptr;
int g_liveGames = 0;

std::shared_ptr<GameContext>& DetachedContext()
{
    static std::shared_ptr<GameContext> detached = std::make_shared<GameContext>();
    return detached;
}

} // namespace

void CameraFlight::Reset()
{
    Math::Vector3D axis(0.0f, 0.0f, -1.0f);
    rotation.FromAxisAngle(axis, 0.0f);
    rotation.Normalize();
    translation = Math::Vector3D(0.0f, 0.0f, 0.0f);
}

Game* GetGame()
{
    return g_current;
}

GameContext& CurrentContext()
{
    return g_current != nullptr ? g_current->GetContext() : *DetachedContext();
}

std::shared_ptr<GameContext> CurrentContextRef()
{
    return g_current != nullptr ? g_current->m_context : DetachedContext();
}

std::shared_ptr<GameContext> GameScope::NewContext()
{
    auto context = std::make_shared<GameContext>();
    const GameContext& detached = *DetachedContext();
    context->nextIdentifier = detached.nextIdentifier;
    context->groupCounter = detached.groupCounter;
    context->playerCounter = detached.playerCounter;
    context->kindsSoundEngine = detached.kindsSoundEngine;
    context->kindsDirectory = detached.kindsDirectory;
    return context;
}

void GameScope::Made(Game* game)
{
    ++g_liveGames;
    // Building the application made its window, renderer and input devices the engine's
    // current ones, and the game's constructor its scene graph, HUD and sound context.
    g_current = game;
    g_installed = game;
}

bool GameScope::Gone(Game* game)
{
    if (g_current == game)
        g_current = nullptr;
    if (g_installed == game)
        g_installed = nullptr;
    if (g_randomHolder == game)
        g_randomHolder = nullptr;
    return --g_liveGames == 0;
}

void GameScope::Install(Game* game)
{
    Engine::RenderingApplication::SetInstance(game);
    if (const Core::RefPtr<Renderer::IRenderer>& renderer = game->GetRenderer())
        renderer->MakeCurrent();
    Input::SetMouse(game->GetMouse().Get());
    Input::SetKeyboard(game->GetKeyboard().Get());
    Engine::SceneGraph::SetCurrent(game->m_sceneGraph.Get());
    GUI::HUD::SetInstance(game->m_hud.get());
    if (game->m_soundEngine != nullptr)
        game->m_soundEngine->MakeContextCurrent();
    g_installed = game;
}

GameScope::GameScope(Game* game) : m_previous(g_current), m_game(game)
{
    if (game == nullptr)
        return;
    g_current = game;
    if (g_installed != game)
        Install(game);
    // One game draws the same numbers whether or not another runs beside it: each game
    // has its own sequence, starting where the process's generator stood when the game was
    // made, and the generator is lent to one game at a time; a game taking it over puts the
    // holder's sequence aside and takes up its own.
    if (g_randomHolder != game) {
        if (g_randomHolder != nullptr)
            g_randomHolder->m_randomState = Core::Random::GetState();
        Core::Random::SetState(game->m_randomState);
        g_randomHolder = game;
    }
}

GameScope::~GameScope()
{
    if (m_game == nullptr || m_previous == m_game)
        return;
    g_current = m_previous;
    // After a game that went, the game before it is installed again when it next runs:
    // the going game's engines are still being taken down.
    if (m_previous != nullptr && g_installed != nullptr)
        Install(m_previous);
}

} // namespace Orvane
