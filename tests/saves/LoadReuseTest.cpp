// What a load keeps of the running game: a saved game read back in place of the one that
// made it finds its textures already on the device (none made again), and one of another
// level has its own textures alive and lets the held ones it does not show go.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "core/Core_MemoryFile.h"
#include "game/Velmora_MyGame.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_TextureCache.h"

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

TEST(LoadReuse, ASavedGameReadBackInPlaceFindsItsTexturesOnTheDevice)
{
    EnsureSimRuntime();
    std::ostringstream out;
    SimRunner runner(out);
    ASSERT_NO_FATAL_FAILURE(Play(runner, "Level07", 400));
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

TEST(LoadReuse, ASavedGameOfAnotherLevelLeavesThatLevelsTexturesAlone)
{
    EnsureSimRuntime();
    std::ostringstream out;
    SimRunner runner(out);
    ASSERT_NO_FATAL_FAILURE(Play(runner, "Level01", 300));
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

} // namespace
