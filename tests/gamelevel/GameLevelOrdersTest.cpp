// The level's running frame: the swarm's orders from held buttons and keys, the errand, the
// pause, the swarm's hum by its size, and the table of level sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Text.h"
#include "game/Velmora_BoidBee.h"

namespace {

const std::vector<std::string> kRoom = {
    "############",
    "#..........#",
    "#..........#",
    "#..........#",
    "#..........#",
    "#..........#",
    "#..........#",
    "############",
};

// A game level whose swarm starts with `beeCount` bees at (300, 250).
class BeeLevel : public GameLevel {
public:
    static int32_t beeCount;
    void PopulateLevel() override
    {
        GameLevel::PopulateLevel();
        SpawnBees(&swarm, beeCount, Core::String("MasterBee"), 300.0f, 250.0f);
    }
};
int32_t BeeLevel::beeCount = 0;

class GameLevelOrdersTest : public PlayLevelFixture {
protected:
    void StartWithBees(int32_t count)
    {
        BeeLevel::beeCount = count;
        UseLevelClass<BeeLevel>();
        SetMap(kRoom);
        OnBuild([](PlayLevelBuild& b) {
            BoidBee* master = b.Add(new ("GameLevelOrdersTest", __LINE__) BoidBee());
            master->SetName(Core::String("MasterBee"));
            master->SetVisible(false);
        });
        Start();
    }

    bool Playing(const char* name)
    {
        Orvane::Sound* sound = Level().GetSound(Core::String(name));
        return sound != nullptr && sound->IsPlaying();
    }

    // The swarm's flags as letters: F follow, G gathering, S scatter, A attack, R recall.
    std::string Flags()
    {
        const BoidBeeGroup& s = Level().swarm;
        std::string f;
        if (s.follow) f += 'F';
        if (s.gathering) f += 'G';
        if (s.scatter) f += 'S';
        if (s.attack) f += 'A';
        if (s.recall) f += 'R';
        return f;
    }
};

TEST_F(GameLevelOrdersTest, HeldButtonsAndKeysSetTheSwarmsModes)
{
    SetMap(kRoom);
    Start(2);
    struct Case {
        std::vector<std::string> held;
        const char* flags;
    };
    const Case cases[] = {
        {{}, "F"},
        {{"MouseLeft"}, "FG"},
        {{"LShift"}, "S"},
        {{"MouseRight"}, "A"},
        // The first held control wins: left button, then Shift, then right button.
        {{"MouseLeft", "LShift"}, "FG"},
        {{"MouseLeft", "MouseRight"}, "FG"},
        {{"LShift", "MouseRight"}, "S"},
        // Recall goes with its key whatever the mode.
        {{"Space"}, "FR"},
        {{"Space", "MouseRight"}, "AR"},
        {{}, "F"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& key : c.held) {
            Hold(key);
            what += key + " ";
        }
        RunFrames(1);
        EXPECT_EQ(Flags(), c.flags) << "holding " << what;
        for (const std::string& key : c.held)
            Release(key);
    }
    // Releasing the left button clears gathering in the same frame.
    Hold("MouseLeft");
    RunFrames(1);
    Release("MouseLeft");
    RunFrames(1);
    EXPECT_EQ(Flags(), "F");
}

TEST_F(GameLevelOrdersTest, TheSwarmFollowsThePointerAndKeepsItsTargetWithoutOne)
{
    SetMap(kRoom);
    Start(2);
    Hold("MouseLeft");
    PointAt(100, 50);
    RunFrames(3);
    const Math::Vector2D target = WorldAt(100, 50);
    EXPECT_EQ(Level().swarm.targetX, target.x);
    EXPECT_EQ(Level().swarm.targetY, target.y);

    // A level without its "pointer": the target stays where it was, and the level runs on.
    OnBuild([](PlayLevelBuild& b) { b.pointer->SetName(Core::String("notThePointer")); });
    Start(2);
    EXPECT_EQ(Level().pointer, nullptr);
    Level().swarm.SetTarget(123.0f, 45.0f);
    PointAt(-200, 10);
    RunFrames(30);
    EXPECT_EQ(Level().swarm.targetX, 123.0f);
    EXPECT_EQ(Level().swarm.targetY, 45.0f);
}

TEST_F(GameLevelOrdersTest, ControlSendsTheBeeNearestTheTargetToThePointer)
{
    StartWithBees(5);
    RunFrames(2);
    const std::vector<Orvane::GameObject*> bees = Named("bee");
    ASSERT_EQ(bees.size(), 5u);
    BoidBee* chosen = dynamic_cast<BoidBee*>(bees[2]);
    ASSERT_NE(chosen, nullptr);
    // The swarm's target sits on the chosen bee; the errand goes where the mouse points.
    Level().pointer->SetPosition(chosen->GetPosition());
    PointAt(40, -30);
    const Math::Vector2D errand = WorldAt(40, -30);
    Hold("LCtrl");
    RunFrames(1);
    EXPECT_TRUE(chosen->dispatched);
    EXPECT_EQ(chosen->homeX, errand.x);
    EXPECT_EQ(chosen->homeY, errand.y);
    int sent = 0;
    for (Orvane::GameObject* object : bees)
        sent += dynamic_cast<BoidBee*>(object)->dispatched;
    EXPECT_EQ(sent, 1);
}

TEST_F(GameLevelOrdersTest, WhilePausedTheSwarmHoldsAndTheHumAndMusicPause)
{
    StartWithBees(4);
    RunFrames(10);
    EXPECT_TRUE(Playing("BeeSwarmMass"));
    Level().PlaySound(Core::String("BGBeforeQueen"), false);
    RunFrames(1);
    EXPECT_TRUE(Playing("BGBeforeQueen"));

    Tap("Escape");
    ASSERT_TRUE(Game().paused);
    const float targetX = Level().swarm.targetX;
    Level().pointer->SetPosition(targetX + 300.0f, 0.0f);
    Hold("MouseRight");
    RunFrames(5);
    EXPECT_FALSE(Playing("BeeSwarmMass"));
    EXPECT_FALSE(Playing("BGBeforeQueen"));
    EXPECT_EQ(Level().swarm.targetX, targetX);
    EXPECT_EQ(Flags(), "F");   // no orders while paused

    Release("MouseRight");
    Tap("Escape");
    ASSERT_FALSE(Game().paused);
    RunFrames(1);
    EXPECT_TRUE(Playing("BeeSwarmMass"));
    EXPECT_EQ(Level().swarm.targetX, targetX + 300.0f);
}

TEST_F(GameLevelOrdersTest, TheDebugTextShowsTheSwarmsCountRunningOrPaused)
{
    BeeLevel::beeCount = 7;
    UseLevelClass<BeeLevel>();
    SetMap(kRoom);
    OnBuild([](PlayLevelBuild& b) {
        BoidBee* master = b.Add(new ("GameLevelOrdersTest", __LINE__) BoidBee());
        master->SetName(Core::String("MasterBee"));
        master->SetVisible(false);
        Orvane::Text* debug = b.Add(new ("GameLevelOrdersTest", __LINE__) Orvane::Text(), 0);
        debug->SetName(Core::String("debug"));
    });
    Start(3);
    Orvane::Text* debug = dynamic_cast<Orvane::Text*>(Named("debug").at(0));
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetText(), Core::String("7"));
    Tap("Escape");
    ASSERT_TRUE(Game().paused);
    Level().swarm.count = 6;
    RunFrames(1);
    EXPECT_EQ(debug->GetText(), Core::String("6"));
}

// A level that counts the bees handed to its set-up hook.
class CountingLevel : public GameLevel {
public:
    int32_t setUps = 0;
    void SetUpBee(BoidBee* bee) override
    {
        GameLevel::SetUpBee(bee);
        ++setUps;
    }
};

TEST_F(GameLevelOrdersTest, SpawnedBeesAreSetUpForTheSwarmUpToItsMaximum)
{
    UseLevelClass<CountingLevel>();
    SetMap(kRoom);
    OnBuild([](PlayLevelBuild& b) {
        BoidBee* master = b.Add(new ("GameLevelOrdersTest", __LINE__) BoidBee());
        master->SetName(Core::String("MasterBee"));
        master->SetVisible(false);
    });
    Start(2);
    CountingLevel& level = static_cast<CountingLevel&>(Level());
    level.SpawnBees(&level.swarm, 0, Core::String("MasterBee"), 100.0f, 100.0f);
    level.SpawnBees(&level.swarm, -4, Core::String("MasterBee"), 100.0f, 100.0f);
    level.SpawnBees(&level.swarm, 3, Core::String("NoSuchMaster"), 100.0f, 100.0f);
    level.SpawnBees(nullptr, 3, Core::String("MasterBee"), 100.0f, 100.0f);
    EXPECT_EQ(level.setUps, 0);
    EXPECT_EQ(level.swarm.count, 0);
    // The swarm holds 100: the five beyond are never made.
    level.SpawnBees(&level.swarm, 105, Core::String("MasterBee"), 100.0f, 100.0f);
    EXPECT_EQ(level.setUps, 100);
    EXPECT_EQ(level.swarm.count, 100);
    RunFrames(1);
    const std::vector<Orvane::GameObject*> bees = Named("bee");
    ASSERT_EQ(bees.size(), 100u);
    for (Orvane::GameObject* object : bees) {
        const BoidBee* bee = dynamic_cast<const BoidBee*>(object);
        ASSERT_NE(bee, nullptr);
        EXPECT_EQ(bee->GetLevel(), &level);
        EXPECT_EQ(bee->GetSwarm(), &level.swarm);
        EXPECT_EQ(bee->GetSpawnGroup(), &level.swarm);
        EXPECT_EQ(bee->GetLayer(), level.GetLayer(1u));
    }
}

// A scripted minute with the sounds spied by name every frame: the swarm hums with its
// louder loop while it has more than two bees and with the quieter one otherwise; the other
// loop is paused, and the middle loop never plays.
TEST_F(GameLevelOrdersTest, TheSwarmsHumFollowsItsSizeOverAMinute)
{
    StartWithBees(4);
    struct Sample {
        int32_t count;
        bool mass, less, mid;
    };
    std::vector<Sample> samples;
    int32_t killed = 0;
    for (int frame = 0; frame < 3600; ++frame) {
        // Every 15 s one bee of the swarm dies: 4, 3, 2, 1 bees in the four quarters.
        if (frame > 0 && frame % 900 == 0) {
            for (Orvane::GameObject* object : Named("bee")) {
                BoidBee* bee = dynamic_cast<BoidBee*>(object);
                if (bee != nullptr && bee->GetHealth() >= 0) {
                    bee->SetHealth(-1);
                    ++killed;
                    break;
                }
            }
        }
        // The left button held in the second half, so the bees go somewhere.
        if (frame == 1800) {
            PointAt(150, 100);
            Hold("MouseLeft");
        }
        RunFrames(1);
        samples.push_back({Level().swarm.count, Playing("BeeSwarmMass"), Playing("BeeSwarmLess"), Playing("BeeSwarmMid")});
    }
    EXPECT_EQ(killed, 3);
    int massFrames = 0, lessFrames = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        SCOPED_TRACE(testing::Message() << "frame " << i << " count " << s.count);
        // The sound follows the count the level saw in that frame; the bee that dies in a
        // frame lowers the count after the level's update, so compare with the frame before.
        const int32_t seen = samples[i - 1].count;
        if (s.count != seen)
            continue;
        ASSERT_EQ(s.mass, seen > 2);
        ASSERT_EQ(s.less, seen <= 2);
        ASSERT_FALSE(s.mid);
        massFrames += s.mass;
        lessFrames += s.less;
    }
    EXPECT_EQ(samples.front().count, 4);
    EXPECT_EQ(samples.back().count, 1);
    EXPECT_GT(massFrames, 1700);
    EXPECT_GT(lessFrames, 1700);
}

TEST_F(GameLevelOrdersTest, TheLevelSoundTable)
{
    SetMap(kRoom);
    Start(2);
    const char* const names[] = {
        "BeeSwarmMass", "BeeSwarmMid", "BeeSwarmLess", "BeeSting", "BeeDeath", "BeeAttackingLess",
        "BeeAttackingMass", "GuardSurprise", "GuardFlameOn", "GuardDeath", "GuardScream", "GuardSuspect",
        "Door", "PowerBlown", "TurretAttack", "TurretSpoil", "BGBeforeQueen", "BGAfterQueen",
    };
    std::vector<Orvane::GameObject*> objects;
    Level().GetLayer(1u)->GetGameObjects(objects);
    int sounds = 0;
    for (Orvane::GameObject* object : objects)
        sounds += dynamic_cast<Orvane::Sound*>(object) != nullptr;
    EXPECT_EQ(sounds, 18);
    EXPECT_EQ(Level().sounds.size(), 18u);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Orvane::Sound* sound = Level().GetSound(Core::String(name));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetName(), Core::String(name));
        EXPECT_EQ(sound->GetLayer(), Level().GetLayer(1u));
        EXPECT_EQ(sound->GetPosition(), Math::Vector2D(0, 0));
        EXPECT_EQ(sound->GetMode(), 0);
        const std::string n = name;
        const bool loops = n.rfind("BeeSwarm", 0) == 0 || n.rfind("BeeAttacking", 0) == 0 || n == "GuardScream" ||
                           n.rfind("BG", 0) == 0;
        EXPECT_EQ(sound->GetLooping(), loops);
        const float volume = n.rfind("BeeSwarm", 0) == 0 ? 0.2f : n == "BeeSting" ? 0.8f : n.rfind("BG", 0) == 0 ? 0.3f : 1.0f;
        EXPECT_FLOAT_EQ(sound->GetVolume(), volume);
        EXPECT_NE(sound->GetSoundData(), nullptr) << "the file did not load: " << sound->GetFileName();
    }
    // Play and stop by name: a stopped sound keeps its place, an unknown name does nothing.
    Level().PlaySound(Core::String("BeeSting"), false);
    EXPECT_TRUE(Playing("BeeSting"));
    Level().StopSound(Core::String("BeeSting"));
    EXPECT_FALSE(Playing("BeeSting"));
    Level().PlaySound(Core::String("BeeSting"), false);
    EXPECT_TRUE(Playing("BeeSting"));
    Level().PlaySound(Core::String("NoSuchSound"), true);
    Level().StopSound(Core::String("NoSuchSound"));
    Level().StopSound(Core::String("BeeSwarmMid"));   // never played: nothing happens
    EXPECT_FALSE(Playing("BeeSwarmMid"));
}

} // namespace
