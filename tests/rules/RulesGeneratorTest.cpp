// A power generator stung to pieces: it blows at its 250th sting and again at every later one,
// is charred one sting after the first blow, and then, once, pans the camera to its door,
// opens it and pans back; the door frees its three grid cells as it opens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "RulesTestSupport.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_DestroyablePower.h"
#include "game/Velmora_DoorClass.h"
#include "game/Velmora_DoorClass_Close.h"
#include "game/Velmora_DoorClass_Open.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_PowerClass.h"
#include "game/Velmora_QueenBoid.h"

namespace {
using namespace rules_test;

class RulesGeneratorTest : public PlayLevelFixture { };

float Distance(const Math::Vector2D& a, const Math::Vector2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The door's row of cells from column x0 - 1 to x0 + 3 as a picture: '#' blocked.
std::string DoorRow(const GameLevel& level, int x0, int y)
{
    std::string row;
    for (int x = x0 - 1; x <= x0 + 3; ++x)
        row += level.grid.GetCell(x, y) != 0 ? '#' : '.';
    return row;
}

bool SoundPlaying(GameLevel& level, const char* name)
{
    Orvane::Sound* sound = level.GetSound(Core::String(name));
    return sound != nullptr && sound->IsPlaying();
}

TEST_F(RulesGeneratorTest, BlowsAtTheLastHitPointCharsOneStingLaterAndOpensItsDoorAfterThePan)
{
    // Generator in cell (30, 6); its door, mounted on it as in the level content, in cell
    // (10, 20) facing +x, so it covers cells (10..12, 20).
    const Math::Vector2D generatorAt(CellCentre(30), CellCentre(6));
    const Math::Vector2D doorAt(CellCentre(10), CellCentre(20));
    SetMap(OpenMap(40, 30));
    SetCameraStart(generatorAt);
    DestroyablePower* generator = nullptr;
    DoorClass* door = nullptr;
    QueenBoid* queen = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        generator =
            b.Add(MakeSprite<DestroyablePower>("power", generatorAt.x, generatorAt.y, {"GENERATOR", "CHARRED"}));
        door = b.Add(MakeDoor<DoorClass_Close>("door1", doorAt.x, doorAt.y));
        generator->Mount(door);
        queen = b.Add(MakeSprite<QueenBoid>("queen", 300.0f, 300.0f, {"Bees", "Red_Bee", "BEEDMG"}));
        b.Add(MakeSprite<Orvane::Sprite>("spawn", 2200.0f, 1600.0f));
    });
    Start(2);
    PointAt(0, 0); // the pointer rests at the window's centre: no edge scrolling
    RunFrames(1);
    GameLevel& level = Level();
    CameraClass* camera = FindObjectByName<CameraClass>(Core::String("camera01"));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(generator->GetTargetName(), Core::String("door1")); // the level linked its door
    EXPECT_EQ(DoorRow(level, 10, 20), ".###.");
    EXPECT_EQ(generator->GetCurrentAnimationName(), Core::String("GENERATOR"));

    Core::RefPtr<BoidBee> bee(new ("RulesTest", __LINE__) BoidBee());
    for (int i = 0; i < 249; ++i)
        generator->TakeSting(bee.Get());
    RunFrames(1);
    EXPECT_EQ(generator->GetHitPoints(), 1);
    EXPECT_FALSE(generator->IsCharred());
    EXPECT_FALSE(SoundPlaying(level, "PowerBlown"));

    // A nearer site appears: the blow sends the queen there.
    Orvane::Sprite* nearSite = Add(MakeSprite<Orvane::Sprite>("spawn", 400.0f, 300.0f));
    RunFrames(1);
    ASSERT_NE(queen->GetTargetSite(), nearSite);
    generator->TakeSting(bee.Get()); // 250th
    EXPECT_EQ(generator->GetHitPoints(), 0);
    EXPECT_EQ(queen->GetTargetSite(), nearSite);
    EXPECT_TRUE(SoundPlaying(level, "PowerBlown"));
    RunFrames(3);
    EXPECT_FALSE(generator->IsCharred());
    EXPECT_FALSE(camera->IsPanning());
    EXPECT_EQ(DoorRow(level, 10, 20), ".###.");

    generator->TakeSting(bee.Get()); // 251st: blows again, chars at the next update
    EXPECT_EQ(generator->GetHitPoints(), -1);
    RunFrames(1);
    EXPECT_TRUE(generator->IsCharred());
    EXPECT_EQ(generator->GetCurrentAnimationName(), Core::String("CHARRED"));
    EXPECT_TRUE(camera->IsPanning());

    // The door stays shut while the camera travels to it, and opens once it has arrived.
    int panFrames = 0;
    Math::Vector2D cameraBefore = camera->GetPosition();
    while (!door->IsOpen() && panFrames < 1000) {
        EXPECT_EQ(DoorRow(level, 10, 20), ".###.") << "frame " << panFrames;
        cameraBefore = camera->GetPosition();
        RunFrames(1);
        ++panFrames;
    }
    ASSERT_TRUE(door->IsOpen());
    EXPECT_GT(panFrames, 200); // about 1,500 pixels at 5 per frame
    // The camera rested on the door when it was flipped, and set off back in that frame.
    EXPECT_LE(Distance(cameraBefore, doorAt), 8.0f);
    EXPECT_TRUE(camera->IsPanning());
    EXPECT_TRUE(generator->IsSwitched());
    EXPECT_EQ(DoorRow(level, 10, 20), ".....");
    EXPECT_EQ(door->GetCurrentFrameIndex(), 1);

    // Frames 2 to 6, then at rest open; the camera goes back to the generator.
    for (int frame = 2; frame <= 6; ++frame) {
        RunFrames(1);
        EXPECT_EQ(door->GetCurrentFrameIndex(), frame);
    }
    EXPECT_TRUE(door->IsClosed());
    RunFrames(1);
    EXPECT_FALSE(door->IsClosed());
    EXPECT_EQ(DoorRow(level, 10, 20), ".....");
    ASSERT_TRUE(RunUntil([&] { return !camera->IsPanning(); }, 1000));
    EXPECT_LE(std::fabs(camera->GetPositionX() - generatorAt.x), 8.0f);

    // Later stings blow it again; the switch is spent, so the door stays open.
    generator->TakeSting(bee.Get());
    EXPECT_EQ(generator->GetHitPoints(), -2);
    RunFrames(30);
    EXPECT_TRUE(door->IsOpen());
    EXPECT_FALSE(camera->IsPanning());
    EXPECT_EQ(DoorRow(level, 10, 20), ".....");
}

// A door that starts open leaves the grid to the map; flipped shut it blocks its cells at its
// first closing step. A door flipped while it opens keeps opening.
TEST_F(RulesGeneratorTest, DoorsWriteTheirCellsOnlyWhileTheyMove)
{
    SetMap(OpenMap(20, 12));
    DoorClass* open = nullptr;
    DoorClass* shut = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        open = b.Add(MakeDoor<DoorClass_Open>("openDoor", CellCentre(4) + 10.0f, CellCentre(3)));
        open->SetRotationAngle(90.0f); // along +y: cells (4, 3..5)
        shut = b.Add(MakeDoor<DoorClass>("shutDoor", CellCentre(10), CellCentre(8)));
        shut->SetRotationAngle(180.0f); // along -x: cells (8..10, 8)
    });
    Start(2);
    GameLevel& level = Level();
    EXPECT_EQ(open->GetPositionX(), CellCentre(4)); // snapped to its cell's centre
    EXPECT_EQ(open->GetCurrentFrameIndex(), 6);
    for (int y = 3; y <= 5; ++y)
        EXPECT_EQ(level.grid.GetCell(4, y), 0);
    EXPECT_EQ(DoorRow(level, 8, 8), ".###.");

    open->Flip(); // closes
    RunFrames(1);
    EXPECT_EQ(open->GetCurrentFrameIndex(), 5);
    for (int y = 3; y <= 5; ++y)
        EXPECT_EQ(level.grid.GetCell(4, y), 1);

    shut->Flip(); // opens
    RunFrames(2);
    shut->Flip(); // still opening: open = closed = true
    RunFrames(1);
    EXPECT_TRUE(shut->IsOpen());
    EXPECT_EQ(shut->GetCurrentFrameIndex(), 3);
    EXPECT_EQ(DoorRow(level, 8, 8), ".....");
}

// A power point with its energy spent fades and flips its door once, without the door sound.
TEST_F(RulesGeneratorTest, ASpentPowerPointFlipsItsDoorOnceItExists)
{
    SetMap(OpenMap(20, 12));
    PowerClass* point = nullptr;
    OnBuild([&](PlayLevelBuild& b) {
        point = b.Add(new ("RulesTest", __LINE__) PowerClass());
        point->SetPosition(CellCentre(2) + 20.0f, CellCentre(2));
    });
    Start(2);
    EXPECT_EQ(point->GetPositionX(), CellCentre(2));
    point->SetTargetName(Core::String("late"));
    RunFrames(5);
    EXPECT_FALSE(point->IsSwitchedOff()); // 250 energy: nothing happens
    point->SetEnergy(-1);
    RunFrames(1);
    EXPECT_TRUE(point->IsSwitchedOff());
    EXPECT_FLOAT_EQ(point->GetOpacity(), 0.25f);
    EXPECT_FALSE(point->IsDoorFlipped()); // no such door yet

    DoorClass* door = Add(MakeDoor<DoorClass>("late", CellCentre(6), CellCentre(6)));
    RunFrames(2);
    EXPECT_TRUE(point->IsDoorFlipped());
    EXPECT_TRUE(door->IsOpen());
    EXPECT_FALSE(SoundPlaying(Level(), "Door"));
    RunFrames(10); // at rest open; a second flip would start closing it
    EXPECT_TRUE(door->IsOpen());
    EXPECT_FALSE(door->IsClosed());
}

} // namespace
