// Replays on the levels the game builds: each playable level is played with its own input
// while a replay is recorded from the first frame that runs, up to the frame it is won (a
// level without a win, up to the run's last frame). A fresh game of the same level then plays
// the replay back: it must win at the same frame and, in the frame that uses the last record,
// save the bytes the recording game saved in its last recorded frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Saves_LevelBytes.h"
#include "Sim_Runner.h"
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_ClassRegistry.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Replay.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using namespace LevelBytes;

template <class Write> std::size_t WrittenSize(Write write)
{
    Core::MemoryFile file;
    write(file);
    return static_cast<std::size_t>(file.GetSize());
}

// A saved game cut where its sections part: the engines' own records (the collision actors
// and engine, and the physics engine) apart from the game's (the level with every object, the
// game's values, HUD, camera, the generator and the game's own record), with the places in
// the game's of the frame time the clock measured last and of the recording flag.
struct SavedGame {
    Bytes engines;
    Bytes game;
    std::size_t elapsedTime = 0;   // in `game`, 8 bytes
    std::size_t recordingFlag = 0; // in `game`
};

SavedGame SaveSections(Orvane::Game& game)
{
    const Bytes bytes = SaveBytes(game);
    std::vector<Collision2D::CollisionActor*> actors;
    game.GetCollisionAssets(actors);
    std::size_t collisionEnd = 4;
    for (Collision2D::CollisionActor* actor : actors)
        collisionEnd += WrittenSize([&](Core::File& f) { actor->Save(f); });
    collisionEnd += WrittenSize([&](Core::File& f) { game.GetCollisionEngine()->Save(f); });
    // The framework's sections end with the physics engine and the generator's state.
    const std::size_t frameworkEnd = WrittenSize([&](Core::File& f) { game.Orvane::Game::SaveToFile(f); });
    const std::size_t physicsEnd = frameworkEnd - 4;
    const std::size_t physicsStart =
        physicsEnd - WrittenSize([&](Core::File& f) { f.WriteObject(game.GetPhysicsEngine()); });
    SavedGame saved;
    EXPECT_TRUE(collisionEnd < physicsStart && frameworkEnd <= bytes.size()) << "the sections do not add up";
    if (!(collisionEnd < physicsStart && frameworkEnd <= bytes.size()))
        return saved;
    const auto at = [&](std::size_t i) { return bytes.begin() + static_cast<std::ptrdiff_t>(i); };
    saved.engines.assign(at(0), at(collisionEnd));
    saved.engines.insert(saved.engines.end(), at(physicsStart), at(physicsEnd));
    saved.game.assign(at(collisionEnd), at(physicsStart));
    saved.game.insert(saved.game.end(), at(physicsEnd), bytes.end());
    // The elapsed time follows the level; the recording flag the time, the five values and
    // two of the three bytes.
    saved.elapsedTime = WrittenSize([&](Core::File& f) { f.WriteObject(game.GetCurrentLevel()); });
    saved.recordingFlag = saved.elapsedTime + 8 + 5 * 4 + 2;
    return saved;
}

std::string SavesFolder()
{
    return std::string(Orvane::GetDirectory().c_str()) + "/Saves";
}

// A playing level won in the frame just run (the runner's frame before its count moved on).
bool WonNow(SimRunner& runner)
{
    MyGame* game = runner.GetGame();
    return game->levelCleared && dynamic_cast<const GameLevel*>(game->GetCurrentLevel()) != nullptr;
}

struct ReplayRun {
    const char* level;
    const char* input; // under tests/game/playthrough; null: the random player (seed 7)
    int64_t frames;    // the most the recording runs
    // The recording is asked for after this frame (0: the first, which only builds the level,
    // so the recording holds the whole playthrough); the frames before are not recorded.
    int64_t recordFrom = 0;
};

SimOptions OptionsFor(const ReplayRun& run)
{
    // Room for the frames after the end that stop the recording and write its file.
    return LevelRunOptions(run.level, run.input, run.frames + 8);
}

// Each playable level recorded from its start. The template has no playthrough and no win: the
// random player drives it, and the replay must end on the bytes of the recording's last
// frame. Two levels are also recorded from the middle of play, as a level script or a tool
// would start a recording.
const ReplayRun kReplayRuns[] = {
    {"Template", nullptr, 900},
    {"Tutorial01", "Tutorial01.input", 1900},
    {"Tutorial02", "Tutorial02.input", 4400},
    {"Level01", "Level01.input", 2200},
    {"Level02", "Level02.input", 4200},
    {"Level03", "Level03.input", 3000},
    {"Level04", "Level04.input", 1800},
    {"Level05", "Level05.input", 3200},
    {"Level06", "Level06.input", 4700},
    {"Level07", "Level07.input", 4700},
    {"Level01", "Level01.input", 2200, 300},
    {"Level05", "Level05.input", 3200, 300},
};

std::string RowName(const ReplayRun& run)
{
    return std::string(run.level) + (run.recordFrom > 0 ? "_from" + std::to_string(run.recordFrom) : "");
}

class LevelReplay : public ::testing::TestWithParam<ReplayRun> {
protected:
    void SetUp() override
    {
        EnsureSimRuntime();
        mkdir(SavesFolder().c_str(), 0755);
        name = "levelreplay_" + RowName(GetParam()) + "_" + std::to_string(static_cast<long>(getpid()));
    }
    void TearDown() override
    {
        std::remove((SavesFolder() + "/" + name + "_gameSaved").c_str());
        std::remove((SavesFolder() + "/" + name + "_replayData").c_str());
    }
    std::string name;
};

// One playback of the replay `name` in a fresh game of the run's level: the frame it won at
// and the first frame it parted from the recording at (counted from the playback's first,
// -1 for none), the frames it played, and the game as it stood in the frame that used the
// last record. The frame after must read back the game from before the playback.
struct Playback {
    int64_t wonAt = -1;
    int64_t partedAt = -1;
    std::string parted;
    int64_t frames = 0;
    Bytes bytes;
    SavedGame sections;
};

Playback PlayBack(const ReplayRun& run, const std::string& name, const std::vector<std::vector<std::string>>& shown)
{
    Playback result;
    SimOptions fresh;
    fresh.level = run.level;
    fresh.frames = static_cast<int64_t>(shown.size()) + 16;
    std::ostringstream out;
    SimRunner runner(out);
    std::string error;
    EXPECT_TRUE(runner.Start(fresh, error)) << error;
    if (!runner.Step())
        return result;
    MyGame& game = *runner.GetGame();
    const int64_t askedAt = runner.GetFrame() - 1;
    game.ReplayStart(name.c_str());
    testing::internal::CaptureStderr();
    const bool stepped = runner.Step();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", said);
    if (!stepped || !game.IsPlaying()) {
        ADD_FAILURE() << "the playback did not start: " << said;
        return result;
    }
    EXPECT_EQ(shown.size(), game.GetReplay().GetCount());
    do {
        const int64_t frame = runner.GetFrame() - 1 - askedAt;
        if (result.wonAt < 0 && WonNow(runner))
            result.wonAt = frame;
        if (result.partedAt < 0 && frame >= 1 && static_cast<std::size_t>(frame) <= shown.size()) {
            const std::vector<std::string> now = DescribeObjects(game);
            if (now != shown[static_cast<std::size_t>(frame - 1)]) {
                result.partedAt = frame;
                result.parted = DifferentLines(shown[static_cast<std::size_t>(frame - 1)], now);
            }
        }
    } while (game.IsPlaying() && runner.Step());
    if (game.IsPlaying()) {
        ADD_FAILURE() << "the playback never ended";
        return result;
    }
    // The frame that used the last record ended the playback.
    EXPECT_EQ(static_cast<int32_t>(game.GetReplay().GetCount()), game.GetPlaybackFrameIndex());
    result.frames = runner.GetFrame() - 1 - askedAt;
    result.bytes = SaveBytes(game);
    result.sections = SaveSections(game);

    // The next frame reads back the game from before the playback.
    EXPECT_TRUE(runner.Step());
    EXPECT_FALSE(game.IsPlaying());
    EXPECT_NE(nullptr, game.GetCurrentLevel());
    if (game.GetCurrentLevel() != nullptr) {
        EXPECT_STREQ(run.level, game.GetCurrentLevel()->GetName().c_str());
    }
    EXPECT_FALSE(game.levelCleared);
    return result;
}

TEST_P(LevelReplay, PlayedBackInAFreshGameItWinsAtTheSameFrameOnTheSameBytes)
{
    const ReplayRun& run = GetParam();

    // The recording: asked for after frame recordFrom, so its saved game and its first
    // record are those of the frame after; frames are counted from there (1 the first).
    int64_t wonAt = -1;
    int64_t lastRecorded = -1;
    SavedGame recorded;
    std::vector<std::vector<std::string>> shown; // what each recorded frame showed, from frame 1
    {
        std::ostringstream out;
        SimRunner runner(out);
        std::string error;
        ASSERT_TRUE(runner.Start(OptionsFor(run), error)) << error;
        while (runner.GetFrame() <= run.recordFrom && runner.Step()) {
        }
        ASSERT_EQ(run.recordFrom + 1, runner.GetFrame());
        MyGame& game = *runner.GetGame();
        game.ReplayRecordingStart(name.c_str());
        ASSERT_TRUE(game.IsRecording());
        while (runner.GetFrame() <= run.frames && runner.Step()) {
            shown.push_back(DescribeObjects(game));
            if (WonNow(runner)) {
                wonAt = runner.GetFrame() - 1 - run.recordFrom;
                break;
            }
        }
        lastRecorded = runner.GetFrame() - 1 - run.recordFrom;
        ASSERT_TRUE(game.IsRecording());
        ASSERT_EQ(static_cast<std::size_t>(lastRecorded), game.GetReplay().GetCount());
        recorded = SaveSections(game);
        // The frame a recording is stopped in is not kept: one more, then the stop, and the
        // frame after writes the file.
        ASSERT_TRUE(runner.Step());
        game.ReplayRecordingStop();
        ASSERT_TRUE(runner.Step());
        ASSERT_FALSE(game.IsRecording());
        if (run.input != nullptr) {
            EXPECT_GE(wonAt, 0) << "the playthrough did not win within " << run.frames << " frames\n" << out.str();
        }
    }
    ASSERT_LT(recorded.recordingFlag, recorded.game.size());
    ASSERT_EQ(1, recorded.game[recorded.recordingFlag]) << "the recording flag is not where the sections put it";

    // Played back twice, each time in a fresh game of the same level that gets no input of
    // its own.
    const Playback first = PlayBack(run, name, shown);
    ASSERT_FALSE(first.bytes.empty()) << "the first playback did not run to its end";
    const Playback second = PlayBack(run, name, shown);
    ASSERT_FALSE(second.bytes.empty()) << "the second playback did not run to its end";
    EXPECT_EQ(lastRecorded, first.frames);
    // Whatever a load may change, a replay plays one game: both end on the same bytes.
    EXPECT_TRUE(first.bytes == second.bytes) << FirstDifference(first.bytes, second.bytes);
    EXPECT_EQ(first.wonAt, second.wonAt);
    EXPECT_EQ(-1, first.partedAt) << "the playback parts from the recording at frame " << first.partedAt << ": "
                                  << first.parted;
    EXPECT_EQ(wonAt, first.wonAt);
    // A playback is no recording: the one byte that tells so differs. The frame time the
    // clock measured last differs in its last bits too (the fixed step taken from a larger
    // clock reading rounds otherwise), and it is not the game's: a playback's frames take
    // their times from the records. Nothing else may differ.
    SavedGame played = first.sections;
    ASSERT_LT(played.recordingFlag, played.game.size());
    EXPECT_EQ(0, played.game[played.recordingFlag]);
    played.game[played.recordingFlag] = 1;
    double recordedTime = 0.0, playedTime = 0.0;
    std::memcpy(&recordedTime, &recorded.game[recorded.elapsedTime], sizeof(recordedTime));
    std::memcpy(&playedTime, &played.game[played.elapsedTime], sizeof(playedTime));
    EXPECT_NEAR(recordedTime, playedTime, 1e-9);
    std::memcpy(&played.game[played.elapsedTime], &recordedTime, sizeof(recordedTime));
    EXPECT_TRUE(recorded.game == played.game) << FirstDifference(recorded.game, played.game);
    EXPECT_TRUE(recorded.engines == played.engines) << FirstDifference(recorded.engines, played.engines);
}

// A sprite that saves as any other and whose record is never taken back: while one runs, the
// game's own copy, kept to fall back on when a load is refused, cannot be read back either.
class UnreadableSprite : public Orvane::Sprite {
public:
    const char* GetClassName() const override { return "UnreadableSprite"; }
    std::size_t GetClassSize() const override { return sizeof(UnreadableSprite); }
    void LoadFromFile(Core::File& file) override
    {
        Orvane::Sprite::LoadFromFile(file);
        file.MarkFailed();
    }
};

Core::Object* MakeUnreadableSprite()
{
    return new ("GameReplaysTest", __LINE__) UnreadableSprite();
}

const Core::ClassRegistrar kUnreadable("UnreadableSprite", &MakeUnreadableSprite);

// A playback whose starting game is damaged never starts, says so in one line, and never
// leaves a half-built level: the level goes on as it was, or, when even the game it would have
// replaced cannot be read back, the flow leaves for the level select, which is built whole.
struct FailedStart {
    const char* what;
    bool restorable;
};

class FailedReplayStart : public ::testing::TestWithParam<FailedStart> { };

TEST_P(FailedReplayStart, SaysSoOnceAndLeavesAWholeLevel)
{
    EnsureSimRuntime();
    mkdir(SavesFolder().c_str(), 0755);
    const std::string name =
        "failedreplay_" + std::to_string(GetParam().restorable) + "_" + std::to_string(static_cast<long>(getpid()));
    const std::string started = SavesFolder() + "/" + name + "_gameSaved";
    const std::string data = SavesFolder() + "/" + name + "_replayData";

    std::ostringstream out;
    SimRunner runner(out);
    std::string error;
    ASSERT_TRUE(runner.Start(OptionsFor(kReplayRuns[1]), error)) << error;
    // Tutorial01 played some way in, then 30 frames recorded.
    while (runner.GetFrame() <= 300 && runner.Step()) {
    }
    MyGame& game = *runner.GetGame();
    game.ReplayRecordingStart(name.c_str());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(runner.Step());
    game.ReplayRecordingStop();
    ASSERT_TRUE(runner.Step());
    // The recording's starting game, cut in half.
    Bytes bytes;
    {
        std::ifstream in(started, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 1000u);
    {
        std::ofstream cut(started, std::ios::binary | std::ios::trunc);
        cut.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    }
    if (!GetParam().restorable) {
        Orvane::Layer* layer = game.GetCurrentLevel()->GetLayer(0u);
        ASSERT_NE(nullptr, layer);
        ASSERT_TRUE(layer->AddGameObject(new ("GameReplaysTest", __LINE__) UnreadableSprite()));
        ASSERT_TRUE(runner.Step());
    }

    const std::string level = game.GetCurrentLevel()->GetName().c_str();
    game.ReplayStart(name.c_str());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(runner.Step());
    const std::string said = testing::internal::GetCapturedStderr();
    std::remove(started.c_str());
    std::remove(data.c_str());
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_FALSE(game.IsPlaying());
    EXPECT_EQ(0u, game.GetReplay().GetCount());
    ASSERT_NE(nullptr, game.GetCurrentLevel());
    if (GetParam().restorable) {
        EXPECT_EQ(level, game.GetCurrentLevel()->GetName().c_str());
        EXPECT_EQ(MyGame::kInGame, game.GetFlowState());
    } else {
        EXPECT_EQ(MyGame::kLevelSelect, game.GetFlowState());
        // The flow asks for the level-select screen, built on the next frame.
        ASSERT_TRUE(runner.Step());
        ASSERT_TRUE(runner.Step());
        ASSERT_NE(nullptr, game.GetCurrentLevel());
        EXPECT_STREQ("LevelScreen", game.GetCurrentLevel()->GetName().c_str());
    }
    // Whole: every layer there with its objects, each object in a layer, and frames run on.
    Orvane::Level& now = *game.GetCurrentLevel();
    ASSERT_GT(now.GetLayersCount(), 0u);
    std::vector<Orvane::GameObject*> objects;
    now.GetGameObjects(objects);
    EXPECT_GT(objects.size(), 10u);
    for (Orvane::GameObject* object : objects)
        EXPECT_NE(nullptr, object->GetLayer()) << object->GetName().c_str();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(runner.Step());
    ASSERT_NE(nullptr, game.GetCurrentLevel());
    runner.PrintEnd();
    EXPECT_NE(std::string::npos, out.str().find(" nan=0 ")) << out.str();
}

const FailedStart kFailedStarts[] = {
    {"TheLevelGoesOn", true},
    {"TheGameLeavesForTheLevelSelect", false},
};

INSTANTIATE_TEST_SUITE_P(Tutorial01, FailedReplayStart, ::testing::ValuesIn(kFailedStarts),
                         [](const ::testing::TestParamInfo<FailedStart>& info) {
                             return std::string(info.param.what);
                         });

INSTANTIATE_TEST_SUITE_P(PlayableLevels, LevelReplay, ::testing::ValuesIn(kReplayRuns),
                         [](const ::testing::TestParamInfo<ReplayRun>& info) { return RowName(info.param); });

} // namespace
