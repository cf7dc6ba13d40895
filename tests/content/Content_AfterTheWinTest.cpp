// What the game's queen levels keep doing once they are won, on their own content: the
// checks run on (Level07 keeps bringing guards back, the music returns after a pause) while
// the first result stands (the queen gone after the win loses nothing) and a level with a
// next level still goes on to it after the level-clear banner.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"

namespace {

class AfterTheWin : public ::testing::Test {
protected:
    void SetUp() override { EnsureSimRuntime(); }
    void TearDown() override { runner.reset(); }

    void StartAt(const char* level)
    {
        SimOptions options;
        options.level = level;
        options.frames = 1000000;
        runner.reset(new SimRunner(output));
        std::string error;
        ASSERT_TRUE(runner->Start(options, error)) << error;
        Steps(3);
    }
    void Steps(int64_t frames)
    {
        for (int64_t i = 0; i < frames; ++i)
            ASSERT_TRUE(runner->Step());
    }
    // Steps until the condition holds, at most `frames` frames; whether it held.
    template <class Condition> bool StepsUntil(int64_t frames, Condition done)
    {
        for (int64_t i = 0; i < frames; ++i) {
            if (done())
                return true;
            if (!runner->Step())
                return false;
        }
        return done();
    }
    MyGame& Game() { return *runner->GetGame(); }
    Orvane::Level& Level() { return *runner->GetGame()->GetCurrentLevel(); }
    GameLevel& Playing() { return dynamic_cast<GameLevel&>(Level()); }
    size_t Count(const char* name)
    {
        std::vector<Orvane::GameObject*> found;
        Level().GetGameObjectsByName(Core::String(name), found);
        return found.size();
    }
    // Wins the level the quick way: every site the queen still has to found is gone.
    void WinBySites()
    {
        std::vector<Orvane::GameObject*> sites;
        Level().GetGameObjectsByName(Core::String("spawn"), sites);
        ASSERT_FALSE(sites.empty());
        for (Orvane::GameObject* site : sites)
            site->Destroy();
        ASSERT_TRUE(StepsUntil(5, [&] { return Game().levelCleared; })) << output.str();
    }
    bool MusicPlays()
    {
        const Orvane::Sound* music = Playing().GetSound(Core::String("BGAfterQueen"));
        return music != nullptr && music->IsPlaying();
    }
    // A pause silences the music; once the game runs again the level's check brings it back.
    void PauseAndResume()
    {
        ASSERT_TRUE(StepsUntil(10, [&] { return MusicPlays(); })) << "the music before the pause";
        Game().paused = true;
        Steps(20);
        EXPECT_FALSE(MusicPlays()) << "the pause silences the music";
        Game().paused = false;
        EXPECT_TRUE(StepsUntil(5, [&] { return MusicPlays(); })) << "the music comes back after the pause";
    }
    // The queen is gone, as the level leaves it once she has fallen. With no site left she
    // takes no more hits, so the test takes her away itself.
    void RemoveTheQueen()
    {
        QueenBoid* queen = FindObjectByName<QueenBoid>(Core::String("queen"));
        ASSERT_NE(queen, nullptr);
        queen->Destroy();
        ASSERT_TRUE(StepsUntil(5, [&] { return Count("queen") == 0; }));
    }

    std::ostringstream output;
    std::unique_ptr<SimRunner> runner;
};

// Level07 stays current after its win: guards keep coming back below fifteen (eight would
// stay eight if the check stopped), the music returns after a pause, and the queen gone
// after the win neither loses the level nor takes the banner away.
TEST_F(AfterTheWin, Level07KeepsItsGuardsComingAndStaysWon)
{
    StartAt("Level07");
    ASSERT_EQ(Count("enemy"), 8u);
    WinBySites();
    // 30 s: a guard every 5 s; the swarm may sting some meanwhile, never most of them.
    Steps(30 * 60);
    EXPECT_GE(Count("enemy"), 12u);
    EXPECT_LE(Count("enemy"), 15u);
    PauseAndResume();

    RemoveTheQueen();
    Steps(10);
    EXPECT_TRUE(Game().levelCleared);
    EXPECT_FALSE(Game().gameOver);
    EXPECT_EQ(output.str().find("lost Level07"), std::string::npos) << output.str();
    EXPECT_EQ(Level().GetName(), Core::String("Level07"));
}

// Level05 runs its check through the banner's hold: a pause in the hold does not leave the
// music silent, the queen gone in the hold loses nothing, and Level06 follows as before.
TEST_F(AfterTheWin, Level05RunsItsCheckThroughTheBannersHold)
{
    StartAt("Level05");
    WinBySites();
    const int64_t wonAt = runner->GetFrame();
    PauseAndResume();
    RemoveTheQueen();
    ASSERT_TRUE(StepsUntil(3 * 60, [&] { return Level().GetName() == Core::String("Level06"); })) << output.str();
    EXPECT_EQ(output.str().find("lost Level05"), std::string::npos) << output.str();
    // The hold counts running frames only: two seconds of them, and the pause's twenty.
    EXPECT_NEAR(static_cast<double>(runner->GetFrame() - wonAt), 120.0 + 20.0, 3.0);
}

} // namespace
