// Script face of Orvane::Game: the table "Game".
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Engine.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/net/Orvane_OrvBroadcast.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_ScriptTables.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <cmath>
#include <vector>

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Each table entry has this (Game&, lua_State*) shape and returns how many Lua values it pushed;
// this one hands the call to the shared ScriptObjectFunction with the game as its object.
int ObjectFunction(Game& game, lua_State* s)
{
    return ScriptObjectFunction(game, s);
}

// One wrapper is stamped out per setter, chosen at compile time from the member pointer; a missing
// or non-string first argument is ignored, and no value goes back to the script.
template <void (Game::*Set)(const Core::String&)> int SetText(Game& game, lua_State* s)
{
    if (Has(s, 1) && IsString(s, 1))
        (game.*Set)(String(s, 1));
    return 0;
}

// Returns what PushString reports as pushed, so the script receives the getter's string as its one
// result.
template <Core::String (Game::*Get)()> int GetText(Game& game, lua_State* s)
{
    return PushString(s, (game.*Get)());
}

// Serves functions that need no game instance, so the Game argument goes unused.
template <Core::String (*Get)()> int GetStaticText(Game&, lua_State* s)
{
    return PushString(s, Get());
}

int GetCurrentLevel(Game& game, lua_State* s)
{
    return PushObject(s, game.GetCurrentLevel());
}

int GetCurrentLevelIndex(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetCurrentLevelIndex());
}

int GetLevelsCount(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetLevelsCount());
}

// A number (truncated toward zero) is an index, a string a level name.
int GoToLevel(Game& game, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // The type is checked before the string test, so a number always takes the index branch; a
    // string such as "2" has type LUA_TSTRING and is looked up as a level name.
    if (lua_type(s, 1) == LUA_TNUMBER) {
        const int32_t index = LuaGetInt32(s, 1);
        // Out-of-range indices do nothing: with 3 levels, -1 and 3 are both ignored, while 2.9
        // becomes 2 and goes to the last level.
        if (index >= 0 && static_cast<uint32_t>(index) < game.GetLevelsCount())
            game.GoToLevel(static_cast<uint32_t>(index));
    } else if (IsString(s, 1)) {
        game.GoToLevel(String(s, 1));
    }
    return 0;
}

// Wraps parameterless members such as level navigation and replay stop; any script arguments are
// ignored.
template <void (Game::*Go)()> int Navigate(Game& game, lua_State*)
{
    (game.*Go)();
    return 0;
}

// Same shape as SetText but for requests (Save, Load, ReplayStart, ReplayRecordingStart); without
// a string argument the request is never made.
template <void (Game::*Request)(const Core::String&)> int Named(Game& game, lua_State* s)
{
    if (Has(s, 1) && IsString(s, 1))
        (game.*Request)(String(s, 1));
    return 0;
}

int GetCollisionEngine(Game& game, lua_State* s)
{
    return PushObject(s, game.GetCollisionEngine());
}

int GetPhysicsEngine(Game& game, lua_State* s)
{
    return PushObject(s, game.GetPhysicsEngine());
}

// Scripts reach neither the sound engine nor the scene graph: the entries stay empty.
int NoValue(Game&, lua_State*)
{
    return 0;
}

// The game's network layer (its userdata answers nothing once the game has ended).
int GetNetworkEngine(Game& game, lua_State* s)
{
    // The function always reports one result: the network layer, or nil when there is none or its
    // push does not report exactly one value.
    OrvNet* net = game.GetNetworkEngine();
    if (net == nullptr || net->PushToScript(s) != 1)
        lua_pushnil(s);
    return 1;
}

int SetMasterVolume(Game& game, lua_State* s)
{
    // Only the presence of the argument is checked; the value goes to the game unclamped.
    if (Has(s, 1))
        game.SetMasterVolume(Float(s, 1));
    return 0;
}

int GetMasterVolume(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetMasterVolume());
}

int GetResolutionWidth(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetResolutionWidth());
}

int GetResolutionHeight(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetResolutionHeight());
}

// The game owns the actor from then on; one it holds already is not taken twice.
int AddCollisionAssets(Game& game, lua_State* s)
{
    // The dynamic_cast turns any other bound object type into null, so anything but a collision
    // actor is ignored.
    auto* actor = dynamic_cast<Collision2D::CollisionActor*>(ScriptBinding::ObjectAt(s, 1));
    if (actor == nullptr)
        return 0;
    // The held actors are fetched and scanned linearly so the same actor is never handed to the
    // game twice.
    std::vector<Collision2D::CollisionActor*> actors;
    game.GetCollisionAssets(actors);
    for (Collision2D::CollisionActor* held : actors)
        if (held == actor)
            return 0;
    game.AddCollisionAssets(actor);
    return 0;
}

int GetCollisionAssets(Game& game, lua_State* s)
{
    std::vector<Collision2D::CollisionActor*> actors;
    game.GetCollisionAssets(actors);
    // Entries that are null or do not push are skipped while keys stay contiguous: actors [A,
    // null, B] give {1=A, 2=B}.
    lua_createtable(s, static_cast<int>(actors.size()), 0);
    int key = 0;
    for (Collision2D::CollisionActor* actor : actors)
        if (actor != nullptr && actor->PushToScript(s) == 1)
            lua_rawseti(s, -2, ++key);
    return 1;
}

// ---- network: through the game's network layer ------------------------------------------
// A count or index given as a number, truncated towards zero; false outside int32.
bool Truncated(lua_State* s, int index, int32_t& out)
{
    // lua_tonumber yields 0 for a value that is not a number, so such an argument reads as 0; e.g.
    // 3.7 gives 3, -3.7 gives -3.
    const double value = std::trunc(lua_tonumber(s, index));
    // Written as a negated range test so that NaN, which fails every comparison, is rejected along
    // with infinities and values such as 2147483648.0.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// (network identifier): ends any session and searches for sessions of that identifier.
int NetworkStart(Game& game, lua_State* s)
{
    // Only presence is checked here; the argument is read as a string.
    if (Has(s, 1))
        game.NetworkStart(String(s, 1));
    return 0;
}

int NetworkShutdown(Game& game, lua_State* s)
{
    return PushBool(s, game.NetworkShutdown());
}

// (session name, player name, password, maximum players)
int HostNetworkGame(Game& game, lua_State* s)
{
    // Fewer than four arguments return nothing at all, unlike a bad player count, which returns
    // false.
    if (!Has(s, 4))
        return 0;
    int32_t maxPlayers = 0;
    // A count that is NaN or outside int32 pushes false without calling the host.
    if (!Truncated(s, 4, maxPlayers))
        return PushBool(s, false);
    return PushBool(s, game.HostNetworkGame(String(s, 1), String(s, 2), String(s, 3), maxPlayers));
}

// (player name, session from GetOnlineSession, password); anything else as the session
// does nothing.
int JoinNetworkGame(Game& game, lua_State* s)
{
    if (!Has(s, 3))
        return 0;
    // A value that is not a session gives null here, and the call then returns nothing.
    const OrvBroadcast* session = ScriptSessionArgument(s, 2);
    if (session == nullptr)
        return 0;
    return PushBool(s, game.JoinNetworkGame(String(s, 1), *session, String(s, 3)));
}

int IsNetworkGame(Game& game, lua_State* s)
{
    return PushBool(s, game.IsNetworkGame());
}

int IsServer(Game& game, lua_State* s)
{
    return PushBool(s, game.IsServer());
}

int GetOnlineSessionsCount(Game& game, lua_State* s)
{
    return PushNumber(s, static_cast<double>(game.GetOnlineSessionsCount()));
}

// (index): the script's own copy of that session; nothing out of range.
int GetOnlineSession(Game& game, lua_State* s)
{
    int32_t index = 0;
    // The || chain short-circuits, so a negative index is rejected before the uint32 cast would
    // turn -1 into 4294967295 and before the game is asked.
    OrvBroadcast session;
    if (!Has(s, 1) || !Truncated(s, 1, index) || index < 0 ||
        !game.GetOnlineSession(static_cast<uint32_t>(index), session))
        return 0;
    return session.PushToScript(s);
}

// ---- replays and the window ------------------------------------------------------------
int SetDesiredFrameRate(Game& game, lua_State* s)
{
    // lua_tonumber is used directly, so a non-number argument sets a rate of 0.
    if (Has(s, 1))
        game.SetDesiredFrameRate(lua_tonumber(s, 1));
    return 0;
}

int LockFrameRate(Game& game, lua_State* s)
{
    if (Has(s, 1))
        game.LockFrameRate(Bool(s, 1));
    return 0;
}

int IsFrameRateLocked(Game& game, lua_State* s)
{
    return PushBool(s, game.IsFrameRateLocked());
}

int GetDesiredFrameRate(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetDesiredFrameRate());
}

int GetCurrentFrameRate(Game& game, lua_State* s)
{
    return PushNumber(s, game.GetCurrentFrameRate());
}

int GetKeyboard(Game& game, lua_State* s)
{
    // Get() takes the raw pointer out of the holder the game returns; the same holds for the mouse
    // below.
    return PushObject(s, game.GetKeyboard().Get());
}

int GetMouse(Game& game, lua_State* s)
{
    return PushObject(s, game.GetMouse().Get());
}

int SetVSync(Game& game, lua_State* s)
{
    if (Has(s, 1))
        game.SetVSync(Bool(s, 1));
    return 0;
}

int IsVSync(Game& game, lua_State* s)
{
    return PushBool(s, game.IsVSync());
}

int ToggleFullScreen(Game& game, lua_State* s)
{
    if (Has(s, 1))
        game.ToggleFullScreen(Bool(s, 1));
    return 0;
}

int IsFullScreen(Game& game, lua_State* s)
{
    return PushBool(s, game.IsFullScreen());
}

int AutoToggleFullScreen(Game& game, lua_State*)
{
    game.AutoToggleFullScreen();
    return 0;
}

int Exit(Game&, lua_State*)
{
    // The game instance is not used; the static Quit asks the whole application to end.
    Engine::Application::Quit();
    return 0;
}

// Builds a 1-based Lua array: {"a","b"} gives t[1]="a", t[2]="b"; it returns 1 for the single
// table it pushes.
int PushNames(lua_State* s, const std::vector<Core::String>& names)
{
    lua_createtable(s, static_cast<int>(names.size()), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        PushString(s, names[i]);
        lua_rawseti(s, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int GetReplayFiles(Game&, lua_State* s)
{
    std::vector<Core::String> names;
    // The game's static listing is used, so the bound instance plays no part; GetSavedGames does
    // the same.
    Game::GetReplayFiles(names);
    return PushNames(s, names);
}

int GetSavedGames(Game&, lua_State* s)
{
    std::vector<Core::String> names;
    Game::GetSavedGames(names);
    return PushNames(s, names);
}

int SetOneWayCollision(Game&, lua_State* s)
{
    // A static setter, so the bound game instance plays no part.
    if (Has(s, 1))
        Game::SetOneWayCollision(Bool(s, 1));
    return 0;
}

int AddManagedObject(Game& game, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    // The object must be a Core::Object other than the game itself, so the game can never be added
    // as its own managed object; the second argument gives its name.
    auto* object = dynamic_cast<Core::Object*>(ScriptBinding::ObjectAt(s, 1));
    if (object != nullptr && object != &game)
        game.AddManagedObject(object, String(s, 2));
    return 0;
}

// Maps script names to handlers; GetSoundEngine and GetSceneGraph share NoValue, and new entries
// go before the closing {nullptr, nullptr} pair, which marks the end.
const ScriptFunction<Game> kGameTable[] = {
    {"ObjectFunction", &ObjectFunction},
    {"SetTitle", &SetText<&Game::SetTitle>},
    {"GetTitle", &GetText<&Game::GetTitle>},
    {"SetIcon", &SetText<&Game::SetIcon>},
    {"GetIcon", &GetText<&Game::GetIcon>},
    {"GetDirectory", &GetStaticText<&GetDirectory>},
    {"GetExecutableName", &GetStaticText<&Game::GetExecutableName>},
    {"GetExecutableNameNoExtension", &GetStaticText<&Game::GetExecutableNameNoExtension>},
    {"GetCurrentLevel", &GetCurrentLevel},
    {"GetCurrentLevelIndex", &GetCurrentLevelIndex},
    {"GetLevelsCount", &GetLevelsCount},
    {"GoToLevel", &GoToLevel},
    {"GoToNextLevel", &Navigate<&Game::GoToNextLevel>},
    {"GoToPreviousLevel", &Navigate<&Game::GoToPreviousLevel>},
    {"GoToLastLevel", &Navigate<&Game::GoToLastLevel>},
    {"GoToFirstLevel", &Navigate<&Game::GoToFirstLevel>},
    {"GoToStartingLevel", &Navigate<&Game::GoToStartingLevel>},
    {"RestartLevel", &Navigate<&Game::RestartLevel>},
    {"Save", &Named<&Game::Save>},
    {"Load", &Named<&Game::Load>},
    {"GetCollisionEngine", &GetCollisionEngine},
    {"GetPhysicsEngine", &GetPhysicsEngine},
    {"GetSoundEngine", &NoValue},
    {"GetNetworkEngine", &GetNetworkEngine},
    {"GetSceneGraph", &NoValue},
    {"SetMasterVolume", &SetMasterVolume},
    {"GetMasterVolume", &GetMasterVolume},
    {"GetResolutionWidth", &GetResolutionWidth},
    {"GetResolutionHeight", &GetResolutionHeight},
    {"AddCollisionAssets", &AddCollisionAssets},
    {"GetCollisionAssets", &GetCollisionAssets},
    {"NetworkStart", &NetworkStart},
    {"NetworkShutdown", &NetworkShutdown},
    {"HostNetworkGame", &HostNetworkGame},
    {"JoinNetworkGame", &JoinNetworkGame},
    {"IsNetworkGame", &IsNetworkGame},
    {"IsServer", &IsServer},
    {"GetOnlineSessionsCount", &GetOnlineSessionsCount},
    {"GetOnlineSession", &GetOnlineSession},
    {"ReplayRecordingStart", &Named<&Game::ReplayRecordingStart>},
    {"ReplayRecordingStop", &Navigate<&Game::ReplayRecordingStop>},
    {"ReplayStart", &Named<&Game::ReplayStart>},
    {"ReplayStop", &Navigate<&Game::ReplayStop>},
    {"SetDesiredFrameRate", &SetDesiredFrameRate},
    {"LockFrameRate", &LockFrameRate},
    {"IsFrameRateLocked", &IsFrameRateLocked},
    {"GetDesiredFrameRate", &GetDesiredFrameRate},
    {"GetCurrentFrameRate", &GetCurrentFrameRate},
    {"GetKeyboard", &GetKeyboard},
    {"GetMouse", &GetMouse},
    {"SetVSync", &SetVSync},
    {"IsVSync", &IsVSync},
    {"ToggleFullScreen", &ToggleFullScreen},
    {"IsFullScreen", &IsFullScreen},
    {"AutoToggleFullScreen", &AutoToggleFullScreen},
    {"Exit", &Exit},
    {"GetReplayFiles", &GetReplayFiles},
    {"GetSavedGames", &GetSavedGames},
    {"SetOneWayCollision", &SetOneWayCollision},
    {"AddManagedObject", &AddManagedObject},
    {nullptr, nullptr},
};

} // namespace

// Returns the same static table each time; it lives for the whole program.
const ScriptFunction<Game>* GameScriptTable()
{
    return kGameTable;
}

void RegisterGameScript(lua_State* state)
{
    // The table is registered under the script name "Game".
    RegisterScriptClass(state, "Game", kGameTable);
}

} // namespace Orvane
