// What a load keeps of the running game: a saved game read back in place of the one that
// made it finds its textures already on the device (none made again), and one of another
// level has its own textures alive and lets the held ones it does not show go. The code of
// its scripts it does not keep: a load that is taken reads the script files as they are now;
// only the running game read back after a refused file runs the code it ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <lua.hpp>
#include <unistd.h>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_TextureCache.h"
#include "script/Lua_Script.h"

namespace {

using namespace LevelBytes;

// The live textures: each file's device names (a file may have several textures).
std::map<std::string, std::multiset<uint32_t>> LiveTextures()
{
    std::map<std::string, std::multiset<uint32_t>> live;
    if (Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance())
        for (Renderer::TextureOGL* texture : cache->GetLiveTextures())
            live[texture->GetFileName()].insert(texture->GetTextureName());
    return live;
}

// The files, each spelt one way (a level's build and a load join paths differently).
std::set<std::string> FilesOf(const std::map<std::string, std::multiset<uint32_t>>& live)
{
    std::set<std::string> files;
    for (const auto& entry : live) {
        std::string file;
        for (char c : entry.first) {
            const bool separator = c == '/' || c == '\\';
            if (!(separator && !file.empty() && file.back() == '/'))
                file += separator ? '/' : c;
        }
        files.insert(file);
    }
    return files;
}

// A level played with its own playthrough up to a frame, the last of them drawn: a drawn
// frame has every texture the level shows on the device (drawing the frames before it, with
// the software renderer most of the test's time, leaves the same textures there by the same
// device names).
void Play(SimRunner& runner, const char* level, int64_t frames)
{
    SimOptions options;
    options.level = level;
    options.frames = 1 << 20;
    std::ifstream file(VELMORA_SOURCE_DIR "/tests/game/playthrough/" + std::string(level) + ".input");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    ASSERT_TRUE(ParseInputScript(text.str(), options.events, error)) << error;
    ASSERT_TRUE(runner.Start(options, error)) << error;
    while (runner.GetFrame() < frames) {
        if (runner.GetFrame() == frames - 1)
            runner.DrawNextFrame();
        ASSERT_TRUE(runner.Step());
    }
}

// The next frame, drawn.
bool StepDrawn(SimRunner& runner)
{
    runner.DrawNextFrame();
    return runner.Step();
}

// A runner of its own for each test, whose level is played first.
class LoadReuse : public ::testing::Test {
protected:
    void PlayTo(const char* level, int64_t frames)
    {
        EnsureSimRuntime();
        Play(runner, level, frames);
    }
    std::ostringstream out;
    SimRunner runner {out};
};

TEST_F(LoadReuse, ASavedGameReadBackInPlaceFindsItsTexturesOnTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(PlayTo("Level07", 400));
    MyGame& game = *runner.GetGame();
    ASSERT_NE(nullptr, Renderer::TextureCache::GetInstance());

    const Bytes bytes = SaveBytes(game);
    const auto before = LiveTextures();
    ASSERT_FALSE(before.empty());
    Core::MemoryFile file(bytes.data(), bytes.size());
    ASSERT_TRUE(game.LoadSavedGame(file));
    // The same textures, by their device names: nothing was uploaded again, and the held
    // ones the game shows again were not let go and made anew.
    EXPECT_EQ(before, LiveTextures());
    EXPECT_EQ(bytes, SaveBytes(game));
    ASSERT_TRUE(StepDrawn(runner));
}

TEST_F(LoadReuse, ASavedGameOfAnotherLevelLeavesThatLevelsTexturesAlone)
{
    ASSERT_NO_FATAL_FAILURE(PlayTo("Level01", 300));
    MyGame& game = *runner.GetGame();
    const Bytes level01 = SaveBytes(game);
    const std::set<std::string> level01Files = FilesOf(LiveTextures());

    game.GoToLevel(Core::String("Level07"));
    ASSERT_TRUE(StepDrawn(runner));
    ASSERT_TRUE(StepDrawn(runner));
    const std::set<std::string> level07Files = FilesOf(LiveTextures());
    // The case is only worth its name when Level07 shows pictures Level01 does not.
    ASSERT_FALSE(std::includes(level01Files.begin(), level01Files.end(), level07Files.begin(), level07Files.end()));

    Core::MemoryFile file(level01.data(), level01.size());
    ASSERT_TRUE(game.LoadSavedGame(file));
    // Every picture Level01 shows is there; Level07's own tile banks, which nothing but its
    // level holds, went with the textures held through the load.
    const std::set<std::string> after = FilesOf(LiveTextures());
    EXPECT_TRUE(std::includes(after.begin(), after.end(), level01Files.begin(), level01Files.end()));
    int level07Tiles = 0;
    for (const std::string& file : level07Files)
        if (file.find("/TileMaps/Level07/") != std::string::npos) {
            ++level07Tiles;
            EXPECT_EQ(0u, after.count(file)) << file;
        }
    EXPECT_GT(level07Tiles, 0);
    EXPECT_EQ(level01, SaveBytes(game));
}

// The global "version" of a script, NaN when there is no loaded script or no such number.
double ScriptVersion(LuaScript* script)
{
    if (script == nullptr || script->IsNotLoaded())
        return std::nan("");
    lua_State* thread = script->GetThread();
    lua_getglobal(thread, "version");
    const double version = lua_isnumber(thread, -1) ? lua_tonumber(thread, -1) : std::nan("");
    lua_pop(thread, 1);
    return version;
}

// A script of that version, which says so in a global; an object's script also keeps a copy
// of its object as a managed one, held by its globals as well (the walker's pattern).
std::string VersionScript(int version, bool keepsCopy)
{
    std::string text = "version = " + std::to_string(version) + "\n";
    text += keepsCopy ? "function Constructor()\n"
                        "  if self:GetName() == 'store' then return end\n"
                        "  store = self:Clone()\n"
                        "  store:SetName('store')\n"
                        "  self:AddManagedObject(store, 'store')\n"
                        "end\n"
                      : "function Constructor() end\n";
    return text;
}

// A script file changed between a save and its load: the load that is taken starts the
// level's and the objects' scripts from their files as they are now (none from the code the
// replaced game ran), and the running game a refused file leaves reads back with the code it
// was running, though the files have gone since.
TEST_F(LoadReuse, ATakenLoadRunsTheScriptFilesAsTheyAreNowAndARefusedOneTheRunningCode)
{
    ASSERT_NO_FATAL_FAILURE(PlayTo("Level01", 30));
    MyGame& game = *runner.GetGame();
    const std::string stem = "load_reuse_" + std::to_string(getpid());
    const std::string levelName = stem + "_level.lua";
    const std::string objectName = stem + "_object.lua";
    const std::string folder = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/";
    const auto write = [&](int version) {
        std::ofstream(folder + levelName) << VersionScript(version, false);
        std::ofstream(folder + objectName) << VersionScript(version, true);
    };
    write(1);
    {
        Orvane::GameScope scope(&game);
        Orvane::Level* level = game.GetCurrentLevel();
        level->SetScript(levelName.c_str());
        level->RunScript();
        for (const char* name : {"scripted", "another"}) {
            auto* sprite = new Orvane::Sprite();
            sprite->SetName(name);
            sprite->SetScript(objectName.c_str());
            sprite->SetScriptEnabled(true);
            sprite->RunScript(false);
            level->GetLayer(0)->AddGameObject(sprite);
        }
    }
    ASSERT_TRUE(runner.Step());
    const auto versions = [&] {
        std::vector<double> found {ScriptVersion(game.GetCurrentLevel()->GetScriptEngine())};
        for (const char* name : {"scripted", "another"}) {
            std::vector<Orvane::GameObject*> named;
            game.GetCurrentLevel()->GetGameObjectsByName(Core::String(name), named);
            found.push_back(named.size() == 1 ? ScriptVersion(named[0]->GetScriptEngine()) : std::nan(""));
        }
        return found;
    };
    const std::vector<double> first {1, 1, 1};
    const std::vector<double> second {2, 2, 2};
    ASSERT_EQ(first, versions());
    const Bytes saved = SaveBytes(game);

    write(2);
    ASSERT_TRUE(LoadBytes(game, saved));
    EXPECT_EQ(second, versions());
    ASSERT_TRUE(runner.Step());

    // Refused with the files gone: the game read back runs what it ran, version 2.
    ASSERT_EQ(0, std::remove((folder + levelName).c_str()));
    ASSERT_EQ(0, std::remove((folder + objectName).c_str()));
    const Bytes running = SaveBytes(game);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadBytes(game, Bytes(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2))));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_EQ(second, versions());
    EXPECT_EQ(running, SaveBytes(game));
    ASSERT_TRUE(runner.Step());
}

} // namespace
