// The levels played by the headless runner in processes of their own: scripted playthroughs
// that must win (pointer path and keys by frame, steering like a player), and runs of a
// seeded random player that must neither crash nor produce a NaN.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "TestSupport_GoldenPicture.h"
#include "core/Core_ClassRegistry.h"
#include "game/Velmora_GameClasses.h"
#include "renderer/Renderer_Surface.h"
#include "game/levels/Velmora_MyLevelFactory.h"

#include "TestSupport_Command.h"

namespace {

// The runner's report lines "frame F <what> <name>", in order, without the frame numbers.
std::vector<std::string> Events(const std::string& output)
{
    std::vector<std::string> events;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string frame, number, what, name;
        if (words >> frame >> number >> what >> name && frame == "frame" && (what == "won" || what == "lost" || what == "level"))
            events.push_back(what + " " + name);
    }
    return events;
}

std::string Joined(const std::vector<std::string>& v)
{
    std::string all;
    for (const std::string& s : v)
        all += s + "\n";
    return all;
}

struct Playthrough {
    const char* name;
    const char* level;     // where the run starts; "" for the game's own start (the first splash)
    const char* input;     // under tests/game/playthrough
    int frames;
    std::vector<const char*> classes;   // the level classes the run needs
    std::vector<const char*> expected;  // the won/level lines, in order
};

const Playthrough kPlaythroughs[] = {
    {"Tutorial01", "Tutorial01", "Tutorial01.input", 1900, {"GameLevel_Tutorial01", "PointerClass"},
     {"level Tutorial01", "won Tutorial01", "level Tutorial02"}},
    {"Tutorial02", "Tutorial02", "Tutorial02.input", 4400, {"GameLevel_Tutorial02", "PointerClass"},
     {"level Tutorial02", "won Tutorial02", "level Level01"}},
    {"Level01", "Level01", "Level01.input", 3000, {"GameLevel_Level01", "PointerClass"},
     {"level Level01", "won Level01", "level Level02"}},
    {"Level02", "Level02", "Level02.input", 4200, {"GameLevel_Level02", "PointerClass"},
     {"level Level02", "won Level02", "level Level03"}},
    {"Level03", "Level03", "Level03.input", 3000, {"GameLevel_Level03", "PointerClass"},
     {"level Level03", "won Level03", "level Level04"}},
    {"Level04", "Level04", "Level04.input", 4000, {"GameLevel_Level04", "PointerClass"},
     {"level Level04", "won Level04", "level Level05"}},
    {"Level05", "Level05", "Level05.input", 3200, {"GameLevel_Level05", "QueenBoid", "PointerClass"},
     {"level Level05", "won Level05", "level Level06"}},
    // The last levels have no next level to go on to: the run ends on the win.
    {"Level06", "Level06", "Level06.input", 4700, {"GameLevel_Level06", "QueenBoid", "PointerClass"},
     {"level Level06", "won Level06"}},
    {"Level07", "Level07", "Level07.input", 4700, {"GameLevel_Level07", "QueenBoid", "PointerClass"},
     {"level Level07", "won Level07"}},
    {"FromLevelSelect", "LevelScreen", "FromLevelSelect.input", 8000,
     {"GameLevel_Tutorial01", "GameLevel_Tutorial02", "GameLevel_Level01", "PointerClass"},
     {"level LevelScreen", "level Tutorial01", "won Tutorial01", "level Tutorial02", "won Tutorial02", "level Level01",
      "won Level01", "level Level02"}},
    // The whole game as a player meets it: splash screens, menu, level select, then every level
    // in a row, Level06's exit through the pause menu and the level select to Level07.
    {"WholeGame", "", "WholeGame.input", 21300,
     {"GameLevel_Tutorial01", "GameLevel_Tutorial02", "GameLevel_Level01", "GameLevel_Level02", "GameLevel_Level03",
      "GameLevel_Level04", "GameLevel_Level05", "GameLevel_Level06", "GameLevel_Level07", "QueenBoid", "PointerClass"},
     {"level SplashScreenTH", "level SplashScreenOV", "level SplashScreenQuorvik", "level MenuScreen",
      "level LevelScreen", "level Tutorial01", "won Tutorial01", "level Tutorial02", "won Tutorial02",
      "level Level01", "won Level01", "level Level02", "won Level02", "level Level03", "won Level03",
      "level Level04", "won Level04", "level Level05", "won Level05", "level Level06", "won Level06",
      "level LevelScreen", "level Level07", "won Level07"}},
};

class LevelPlaythrough : public ::testing::TestWithParam<Playthrough> {};

TEST_P(LevelPlaythrough, WinsAndGoesOnToTheNextLevel)
{
    const Playthrough& p = GetParam();
    EnsureGameClassesRegistered();
    for (const char* c : p.classes)
        ASSERT_TRUE(Core::ClassRegistry::GetInstance().IsRegistered(c)) << "the game has no class " << c;
    const std::string script = VELMORA_SOURCE_DIR "/tests/game/playthrough/" + std::string(p.input);
    ASSERT_TRUE(std::ifstream(script).good()) << "no playthrough script " << script;
    int status = 0;
    const std::string output =
        TestSupport::RunCommand("ALSOFT_DRIVERS=null ./velmora_sim" + (*p.level ? " --level " + std::string(p.level) : std::string()) +
                       " --frames " +
                       std::to_string(p.frames) + " --input " + TestSupport::ShellQuoted(script),
                   status);
    ASSERT_EQ(0, status) << output;
    // Only the lines up to the last expected one count: what the run does afterwards is free.
    std::vector<std::string> events = Events(output);
    std::vector<std::string> expected(p.expected.begin(), p.expected.end());
    if (events.size() > expected.size())
        events.resize(expected.size());
    EXPECT_EQ(Joined(events), Joined(expected)) << output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, LevelPlaythrough, ::testing::ValuesIn(kPlaythroughs),
                         [](const ::testing::TestParamInfo<Playthrough>& info) { return std::string(info.param.name); });

class RandomPlayer : public ::testing::TestWithParam<const char*> {};

// 30 seconds of a seeded random player on each level: the run ends normally, on the level it
// started on or one it was sent to, and the runner saw no NaN in the game's state.
TEST_P(RandomPlayer, PlaysThirtySecondsWithoutFault)
{
    int status = 0;
    const std::string output = TestSupport::RunCommand(
        "ALSOFT_DRIVERS=null ./velmora_sim --level " + std::string(GetParam()) + " --frames 1800 --random-input 7", status);
    ASSERT_EQ(0, status) << output;
    EXPECT_NE(output.find("end frame=1800"), std::string::npos) << output;
    EXPECT_EQ(output.find("nan=1"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Levels, RandomPlayer,
                         ::testing::Values("Template", "Tutorial01", "Tutorial02", "Level01", "Level02", "Level03",
                                           "Level04", "Level05", "Level06", "Level07"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Tutorial01 and Level01 as a player sees them 200 frames in: the map around the swarm's start,
// the swarm, the guards and the HUD, against golden pictures a person has looked at (both
// shrunk 4 times, each block within a tolerance). VELMORA_UPDATE_GOLDEN=1 rewrites them.
struct Picture {
    const char* level;
    const char* levelClass;
    const char* golden;
};

class LevelPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(LevelPicture, MatchesItsGoldenPicture)
{
    constexpr int kShrink = 4;
    constexpr int kBlockTolerance = 48;   // per channel, for one shrunk block
    constexpr double kMeanTolerance = 4.0;
    const Picture& picture = GetParam();
    EnsureGameClassesRegistered();
    for (const char* c : {picture.levelClass, "PointerClass", "BoidBee"})
        if (!Core::ClassRegistry::GetInstance().IsRegistered(c))
            FAIL() << "the game has no class " << c;
    const std::string shot = testing::TempDir() + "velmora_level_" + std::to_string(getpid()) + "_" + picture.level + ".png";
    int status = 0;
    const std::string output = TestSupport::RunCommand("ALSOFT_DRIVERS=null ./velmora_sim --level " + std::string(picture.level) +
                                              " --frames 201 --shot 200 '" + shot + "'",
                                          status);
    ASSERT_EQ(0, status) << output;
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(shot.c_str(), rgba, w, h));
    std::remove(shot.c_str());
    ASSERT_EQ(1024, w);
    ASSERT_EQ(768, h);
    const TestSupport::RgbPicture small = TestSupport::Shrink(rgba, w, h, kShrink);
    const std::string golden = std::string(VELMORA_SOURCE_DIR "/tests/content/fixtures/") + picture.golden;
    if (TestSupport::UpdateGoldenRequested()) {
        ASSERT_TRUE(TestSupport::WriteGolden(golden, small));
        GTEST_SKIP() << "golden picture rewritten: " << golden;
    }
    const TestSupport::GoldenDifference difference = TestSupport::CompareWithGolden(golden, small, kBlockTolerance);
    ASSERT_EQ("", difference.problem);
    EXPECT_LE(difference.worst, kBlockTolerance);
    EXPECT_LE(difference.mean, kMeanTolerance);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPicture,
                         ::testing::Values(Picture{"Tutorial01", "GameLevel_Tutorial01", "Tutorial01Golden.png"},
                                           Picture{"Level01", "GameLevel_Level01", "Level01Golden.png"},
                                           Picture{"Level04", "GameLevel_Level04", "Level04Golden.png"},
                                           Picture{"Level05", "GameLevel_Level05", "Level05Golden.png"},
                                           Picture{"Level06", "GameLevel_Level06", "Level06Golden.png"},
                                           Picture{"Level07", "GameLevel_Level07", "Level07Golden.png"}),
                         [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.level); });

} // namespace
