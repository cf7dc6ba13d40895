/*
 * Builds and drives the small scripted game the script tests share. Factory::CreateLevel makes one
 * ground layer holding a walker and a post sprite, each with a collision proxy. It then starts the
 * walker's and the level's scripts when their names are set. World owns the game on a fixed clock
 * with drawing off, and steps it frame by frame. The free helpers save and load a game through
 * memory, read a numeric Lua global, and write a script file where the engine loads scripts from.
 */
#include "ScriptStateSupport.h"

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "script/Lua_Script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace ScriptStateTest {
namespace {

using namespace Orvane;

// Returns a new actor with one animation of one frame: a bounding rectangle built from half and
// -half, and a circle of radius half at the origin. Each part is created with new and handed to
// the next one up, so the caller holds only the actor.
Collision2D::CollisionActor* SquareActor(float half)
{
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    auto* frame = new Collision2D::CollisionFrame();
    frame->SetBoundingRectangle(Collision2D::OrvRect(half, -half, half, -half), false);
    frame->AddCircle(Math::Vector2D(0.0f, 0.0f), half, 1, false);
    animation->AddCollisionFrame(frame);
    actor->AddCollisionAnimation(animation);
    return actor;
}

// Needs collision asset 0 to be registered in the game first, because the proxy is bound to
// GetCollisionAsset(0).
Sprite* Block(Layer* layer, const char* name, float x, float y)
{
    auto* sprite = new Sprite();
    sprite->SetName(name);
    sprite->SetPosition(Math::Vector2D(x, y));
    // Index 0 is the asset that CreateLevel registers just before building the blocks.
    sprite->SetCollisionActorIndex(0);
    auto* proxy = new Collision2D::DynamicObject();
    proxy->SetCollisionActor(GetGame()->GetCollisionAsset(0), 0, 0);
    proxy->SetCollisionType(0); // bounding rectangles: the results land in the rectangle list
    proxy->SetCanCollid(0, true);
    // The proxy is attached under the layer's collision id, so the walker and the post are tested
    // against each other within the ground layer.
    sprite->AttachCollisionObject(proxy, layer->GetCollisionId());
    layer->AddGameObject(sprite);
    return sprite;
}

} // namespace

// The index is ignored: the factory reports one level and maps every level name to 0. The square
// asset must be added before the two Block calls.
Orvane::Level* Factory::CreateLevel(uint32_t)
{
    Level* level = new Level();
    level->SetName("Scripted");
    Layer* ground = new Layer(0.0f);
    ground->SetName("ground");
    level->AddLayer(ground);
    GetGame()->AddCollisionAssets(SquareActor(8.0f));
    Sprite* walker = Block(ground, "walker", 0.0f, 50.0f);
    Block(ground, "post", 120.0f, 50.0f);
    // A script runs only when its name is non-empty. The walker's script is enabled before it is
    // run.
    if (!m_scripts.walker.empty()) {
        walker->SetScript(m_scripts.walker.c_str());
        walker->SetScriptEnabled(true);
        walker->RunScript();
    }
    if (!m_scripts.level.empty()) {
        level->SetScript(m_scripts.level.c_str());
        level->RunScript();
    }
    return level;
}

// The game is 160 by 120 with no vertical sync. Each frame advances a fixed step of 1000/60, the
// 60 Hz clock the header describes, so tests get the same timing on every run.
World::World(Scripts scripts) : factory(new Factory(std::move(scripts)))
{
    Engine::ApplicationSettings settings;
    settings.width = 160;
    settings.height = 120;
    settings.verticalSync = false;
    game = new Orvane::Game(factory.Get(), settings, 0);
    game->SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(1000.0 / 60.0)));
    game->SetDrawing(false);
}

// Shutdown runs while the game reference is still held, and only then is the reference released.
World::~World()
{
    game->Shutdown();
    game.Release();
}

void World::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        game->Frame();
}

// Returns null before a level exists and when no object has the name. With several matches, the
// first one wins.
Orvane::GameObject* World::Named(const char* name) const
{
    if (game->GetCurrentLevel() == nullptr)
        return nullptr;
    std::vector<Orvane::GameObject*> found;
    game->GetCurrentLevel()->GetGameObjectsByName(name, found);
    return found.empty() ? nullptr : found[0];
}

Bytes SaveBytes(Orvane::Game& game)
{
    Core::MemoryFile file;
    game.SaveToFile(file);
    // Copies the memory file's bytes into the vector, so the result outlives the file.
    return Bytes(file.GetData(), file.GetData() + file.GetSize());
}

bool LoadBytes(Orvane::Game& game, const Bytes& bytes)
{
    Core::MemoryFile file(bytes.data(), bytes.size());
    return game.LoadSavedGame(file);
}

// Returns NaN when there is no script, no thread or no numeric global. lua_isnumber also accepts
// numeric strings, so a global holding "12" reads as 12. The pop leaves the thread's stack as it
// was.
double Global(LuaScript* script, const char* name)
{
    if (script == nullptr || script->GetThread() == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    lua_State* thread = script->GetThread();
    lua_getglobal(thread, name);
    const double value = lua_isnumber(thread, -1) ? lua_tonumber(thread, -1) : std::numeric_limits<double>::quiet_NaN();
    lua_pop(thread, 1);
    return value;
}

void WriteScript(const std::string& name, const std::string& text)
{
    // The scripts folder is shared by every test program, and several tests running at once
    // write the same small level script: written aside and renamed into place, a reader sees
    // the whole file or the one before it, never one cut short.
    const std::string path = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + name;
    // The process id in the temporary name keeps concurrent test programs from writing the same
    // part file.
    const std::string aside = path + "." + std::to_string(getpid()) + ".part";
    {
        std::ofstream out(aside, std::ios::binary);
        out << text;
    }
    // On failure the ASSERT returns from this function and reports the path.
    ASSERT_EQ(0, std::rename(aside.c_str(), path.c_str())) << path;
}

} // namespace ScriptStateTest
