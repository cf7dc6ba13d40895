// The level factory: its table of levels, the skeleton every builder makes, the screens'
// content, and the classes the game registers.
#include <set>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "collision2d/Collision_Actor.h"
#include "core/Core_ClassRegistry.h"
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Viewport.h"

namespace {

// The lookup is exact and case-sensitive. "menuscreen" differs from "MenuScreen" only in case and
// is not found, "Level08" would come after Level07 at index 16, the last of the 17, and the empty
// name matches nothing. A failed lookup must leave the index untouched, which the expected 99
// checks.
TEST_F(ShellTest, LevelNamesAreLookedUpExactly)
{
    MyLevelFactory factory;
    // 17 entries give valid indices 0 through 16, so 17 is the first index past the table, as the
    // next test uses.
    EXPECT_EQ(factory.GetLevelsCount(), 17u);
    struct Case {
        const char* name;
        bool found;
        uint32_t index;
    };
    const Case cases[] = {
        {"MenuScreen", true, 0},  {"LevelScreen", true, 1}, {"SplashScreenTH", true, 4},
        {"SplashScreenQuorvik", true, 5}, {"SplashScreenOV", true, 6}, {"Template", true, 7},
        {"Tutorial01", true, 8},  {"Level01", true, 10},    {"Level07", true, 16},
        {"menuscreen", false, 99}, {"Level08", false, 99},  {"", false, 99},
    };
    for (const Case& c : cases) {
        // Reset to 99 on each case so a failed lookup can be told apart: GetLevelIndex writes the
        // index only when it finds the name.
        uint32_t index = 99;
        EXPECT_EQ(factory.GetLevelIndex(Core::String(c.name), index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

// CreateLevel(17) returns null, yet it still rebuilds the collision actors and lists them with the
// game. After the game's list is emptied, 86 actors come back, each the same pointer the factory
// hands out for its slot.
TEST_F(ShellTest, AnIndexPastTheTableGivesNoLevelButStillRemakesTheActors)
{
    StartAt("MenuScreen");
    // Emptying the game's list first means every actor found afterwards was listed by the failed
    // CreateLevel call.
    Game().ClearCollisionActors();
    EXPECT_EQ(Factory().CreateLevel(17), nullptr);
    std::vector<Collision2D::CollisionActor*> actors;
    Game().GetCollisionAssets(actors);
    ASSERT_EQ(actors.size(), 86u);
    // Order matters as well as count: slot k of the game's list must be exactly the factory's
    // actor k.
    for (int k = 0; k < 86; ++k)
        EXPECT_EQ(actors[static_cast<size_t>(k)], Factory().GetCollisionActor(k)) << k;
}

// The collision actors are made afresh for every build and listed with the game, which lets
// them go with the level: each level starts from actors saying what freshly made ones say,
// whatever was done to the previous level's (a script's DynamicObject:SetBoundingRectangle
// writes the rectangle of the object's current frame, a frame of its actor).
TEST_F(ShellTest, TheCollisionActorsAreMadeAfreshForEveryLevelBuild)
{
    // Saves each actor in turn into one byte string, so two lists can be compared by content
    // rather than by pointer. Equal strings mean every actor saves the same bytes in the same
    // order.
    const auto stream = [](const std::vector<Collision2D::CollisionActor*>& actors) {
        Core::MemoryFile file;
        for (const Collision2D::CollisionActor* actor : actors)
            actor->Save(file);
        return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
    };
    // A separate set built by the same CreateCollisionActors gives untouched reference actors. The
    // callback collects each one into fresh, which belongs to no level, so this test deletes them
    // at the end.
    CollisionActorTable table {};
    std::vector<Collision2D::CollisionActor*> fresh;
    CreateCollisionActors(table, [&](Collision2D::CollisionActor* actor) { fresh.push_back(actor); });

    StartAt("MenuScreen");
    // The menu's flow would ask for its own screen again.
    Game().ForceFlowState(MyGame::kInGame);
    // Tutorial01 comes twice to show that rebuilding the same level also gets new actors, and
    // MenuScreen comes last to show that a screen built after a played level does too.
    for (const char* level : {"LevelScreen", "Tutorial01", "Tutorial01", "MenuScreen"}) {
        SCOPED_TRACE(level);
        Game().GoToLevel(Core::String(level));
        // Two frames let the requested level be built and become the current one before its name
        // is checked.
        RunFrames(2);
        ASSERT_EQ(Level().GetName(), Core::String(level));
        std::vector<Collision2D::CollisionActor*> now;
        Game().GetCollisionAssets(now);
        ASSERT_EQ(now.size(), 86u);
        for (int k = 0; k < kCollisionActorCount; ++k)
            EXPECT_EQ(now[static_cast<size_t>(k)], Factory().GetCollisionActor(k)) << k;
        // Matching fresh shows that nothing from the previous pass's changes reached this build's
        // actors.
        EXPECT_EQ(stream(now), stream(fresh));
        // A change to this level's actors, which the next build must not see.
        Collision2D::CollisionFrame* frame = now[0]->animations.at(0)->frames.at(0);
        // An off-screen rectangle on actor 0's first frame and an extra animation on actor 1 both
        // change the saved bytes, as the inequality confirms. The next pass's equality check then
        // proves the next build did not reuse these actors.
        frame->SetBoundingRectangle(Collision2D::OrvRect(900.0f, -900.0f, 900.0f, -900.0f), false);
        now[1]->AddCollisionAnimation(new Collision2D::CollisionAnimation());
        EXPECT_NE(stream(now), stream(fresh));
    }
    // DeleteContents frees what each actor holds before the actor itself is deleted.
    for (Collision2D::CollisionActor* actor : fresh) {
        actor->DeleteContents();
        delete actor;
    }
}

// Two builds of level 0 give two distinct levels and two distinct objects at the factory's (0, 2)
// slot. The slot reports the latest build's object, named "logo" and placed in that level's layer
// 0.
TEST_F(ShellTest, BuildingALevelTwiceGivesIndependentObjects)
{
    StartAt("MenuScreen");
    // Each RefPtr keeps its level alive while the next CreateLevel call runs.
    Core::RefPtr<Orvane::Level> first(Factory().CreateLevel(0));
    Orvane::GameObject* firstLogo = Factory().GetMasterObject(0, 2);
    Core::RefPtr<Orvane::Level> second(Factory().CreateLevel(0));
    Orvane::GameObject* secondLogo = Factory().GetMasterObject(0, 2);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    ASSERT_NE(firstLogo, nullptr);
    ASSERT_NE(secondLogo, nullptr);
    EXPECT_NE(firstLogo, secondLogo);
    EXPECT_EQ(secondLogo->GetName(), Core::String("logo"));
    EXPECT_EQ(secondLogo->GetLayer(), second->GetLayer(0u));
    // Forgetting the build leaves the objects to their level.
    Factory().ResetObjects();
    EXPECT_EQ(Factory().GetMasterObject(0, 2), nullptr);
    EXPECT_EQ(secondLogo->GetName(), Core::String("logo"));
    // Both levels were built here, so both are cleaned up here.
    first->Cleanup();
    second->Cleanup();
}

// Expected skeleton for one level: its class, layer count, main camera name and clear grey. Four
// layers marks a playing level.
struct SkeletonCase {
    const char* level;
    const char* levelClass;
    int layers;
    const char* camera;
    float clear;      // grey level of the main viewport's clear colour
    // layer1's collision grid: origin and size
    float gridX, gridY;
};

TEST_F(ShellTest, EveryBuilderMakesItsLayersCamerasAndViewports)
{
    // 64/255 is about 0.251, the grey of every screen other than the menu (black, 0) and the
    // splash screens (white, 1).
    const float grey = 64.0f / 255.0f;
    const SkeletonCase cases[] = {
        {"MenuScreen", "MenuLevel", 3, "camera01", 0.0f, -1000, -563},
        {"LevelScreen", "SelectLevel", 3, "camera0", grey, -512, -384},
        {"OptionScreen", "OptionLevel", 3, "camera0", grey, -801, -602},
        {"CreditScreen", "CreditLevel", 3, "camera0", grey, -801, -602},
        {"SplashScreenTH", "Orvane::Level", 3, "camera0", 1.0f, -973, -602},
        {"SplashScreenQuorvik", "Orvane::Level", 3, "camera0", 1.0f, -801, -602},
        {"SplashScreenOV", "Orvane::Level", 3, "camera0", 1.0f, -512, -384},
        {"Template", "GameLevel", 4, "camera01", grey, -815, -384},
        {"Tutorial01", "GameLevel_Tutorial01", 4, "camera01", grey, -814, -384},
        {"Level01", "GameLevel_Level01", 4, "camera01", grey, -851, -384},
        {"Level07", "GameLevel_Level07", 4, "camera01", grey, -815, -384},
    };
    StartAt("MenuScreen");
    // Each case builds its level straight from the factory without making it current, and cleans
    // it up at the end of the pass.
    for (const SkeletonCase& c : cases) {
        SCOPED_TRACE(c.level);
        uint32_t index = 0;
        ASSERT_TRUE(Factory().GetLevelIndex(Core::String(c.level), index));
        Core::RefPtr<Orvane::Level> level(Factory().CreateLevel(index));
        ASSERT_TRUE(level);
        EXPECT_STREQ(level->GetClassName(), c.levelClass);
        EXPECT_EQ(level->GetName(), Core::String(c.level));
        ASSERT_EQ(level->GetLayersCount(), static_cast<uint32_t>(c.layers));
        // Layer 0 takes the level's own name with "_HUD" added, for example "MenuScreen_HUD".
        EXPECT_EQ(level->GetLayer(0u)->GetName(), Core::String(c.level) + "_HUD");
        EXPECT_EQ(level->GetLayer(1u)->GetName(), Core::String("layer1"));
        EXPECT_EQ(level->GetLayer(2u)->GetName(), Core::String("layer2"));
        EXPECT_FLOAT_EQ(level->GetLayer(2u)->GetZOrder(), 927.058f);
        // The main camera waits in layer2's additions until the level's first update.
        EXPECT_EQ(level->GetLayer(2u)->GetPendingAdditionsCount(), 1u);
        Orvane::Viewport* main = level->GetViewport(0u);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(main->GetCamera(), nullptr);
        EXPECT_EQ(main->GetCamera()->GetName(), Core::String(c.camera));
        // Playing levels use CameraClass for the main camera, while the screens use a plain
        // Orvane::Camera.
        EXPECT_STREQ(main->GetCamera()->GetClassName(), c.layers == 4 ? "CameraClass" : "Orvane::Camera");
        EXPECT_FLOAT_EQ(main->GetCamera()->GetFOV(), 45.0f);
        EXPECT_EQ(main->GetWidth(), 1024);
        EXPECT_EQ(main->GetHeight(), 768);
        // Only red and blue are checked. For the grey and the white screens this ties the clear
        // colour to 0.251 and to 1.
        EXPECT_FLOAT_EQ(main->GetClearColor().r, c.clear);
        EXPECT_FLOAT_EQ(main->GetClearColor().b, c.clear);
        const bool play = c.layers == 4;
        EXPECT_EQ(level->GetViewportsCount(), play ? 2u : 1u);
        if (play) {
            EXPECT_EQ(level->GetLayer(3u)->GetName(), Core::String("layer3"));
            EXPECT_FLOAT_EQ(level->GetLayer(3u)->GetZOrder(), 1000.0f);
            Orvane::Viewport* miniMap = level->GetViewport(1u);
            // The mini map starts at x 849 and is 175 wide, so it ends at 849 + 175 = 1024, the
            // main viewport's right edge.
            EXPECT_EQ(miniMap->GetPosition().x, 849.0f);
            EXPECT_EQ(miniMap->GetPosition().y, 593.0f);
            EXPECT_EQ(miniMap->GetWidth(), 175);
            ASSERT_NE(miniMap->GetCamera(), nullptr);
            EXPECT_EQ(miniMap->GetCamera()->GetName(), Core::String("camera02"));
            EXPECT_FLOAT_EQ(miniMap->GetCamera()->GetFOV(), 92.0f);
            EXPECT_FLOAT_EQ(miniMap->GetCamera()->GetPositionX(), 1024.0f);
        }
        level->Cleanup();
    }
}

// Objects of a layer once the level's first update has taken them in.
struct LayerCount {
    const char* level;
    uint32_t hud, layer1, layer2;
};

// StartAt(level, 2) makes each screen current and runs two frames, so its pending additions have
// moved into the layers before they are counted. For example, MenuScreen holds 7 HUD objects, 1 in
// layer1 and only the camera in layer2.
TEST_F(ShellTest, ScreensHoldTheirObjectsAfterTheirFirstUpdate)
{
    const LayerCount cases[] = {
        {"MenuScreen", 7, 1, 1},  {"LevelScreen", 21, 0, 1}, {"OptionScreen", 9, 0, 1},
        {"CreditScreen", 11, 0, 1}, {"SplashScreenTH", 0, 1, 1}, {"SplashScreenQuorvik", 0, 2, 1},
        {"SplashScreenOV", 0, 1, 1},
    };
    for (const LayerCount& c : cases) {
        SCOPED_TRACE(c.level);
        StartAt(c.level, 2);
        EXPECT_EQ(Level().GetLayer(0u)->GetGameObjectsCount(), c.hud);
        EXPECT_EQ(Level().GetLayer(1u)->GetGameObjectsCount(), c.layer1);
        EXPECT_EQ(Level().GetLayer(2u)->GetGameObjectsCount(), c.layer2);   // the camera
        // Every object of a HUD layer is a HUD object; none elsewhere.
        for (uint32_t layer = 0; layer < 2; ++layer) {
            std::vector<Orvane::GameObject*> objects;
            Level().GetLayer(layer)->GetGameObjects(objects);
            for (Orvane::GameObject* object : objects) {
                auto* sprite = dynamic_cast<Orvane::Sprite*>(object);
                ASSERT_NE(sprite, nullptr) << object->GetName().c_str();
                EXPECT_EQ(sprite->IsHUDObject(), layer == 0) << object->GetName().c_str();
                EXPECT_NE(sprite->GetDynamicObject(), nullptr) << object->GetName().c_str();
            }
        }
        // Drops this case's runner before the next case's StartAt.
        runner.reset();
    }
}

// Nine frames named "select" each carry exactly one mount. A set of their names that equals nine
// distinct buttons shows that none is repeated or missing, since a repeated name would shrink the
// set.
TEST_F(ShellTest, LevelSelectFramesEachCarryOneLevelButton)
{
    StartAt("LevelScreen", 2);
    std::vector<Orvane::GameObject*> frames;
    Level().GetGameObjectsByName(Core::String("select"), frames);
    ASSERT_EQ(frames.size(), 9u);
    std::set<std::string> buttons;
    for (Orvane::GameObject* frame : frames) {
        ASSERT_EQ(frame->GetMountsCount(), 1u);
        buttons.insert(frame->GetMount(0)->GetName().c_str());
    }
    EXPECT_EQ(buttons, (std::set<std::string>{"tutorial01", "tutorial02", "level01", "level02", "level03", "level04",
                                               "level05", "level06", "level07"}));
}

TEST_F(ShellTest, StartButtonShowsTheUpperCellFirst)
{
    StartAt("MenuScreen", 2);
    // The lambda yields the first object named "startbtn", or null if there is none. A
    // dynamic_cast of null stays null, which the next assert catches.
    auto* start = dynamic_cast<Orvane::Sprite*>(
        [&] { std::vector<Orvane::GameObject*> o; Level().GetGameObjectsByName(Core::String("startbtn"), o); return o.empty() ? nullptr : o[0]; }());
    ASSERT_NE(start, nullptr);
    // Animation 0 has two frames, and frame 0, the upper cell, is the current one.
    EXPECT_EQ(start->GetFramesCount(0), 2);
    EXPECT_EQ(start->GetCurrentFrameIndex(), 0);
    EXPECT_FALSE(start->IsPlaying());   // the menu stops its buttons
}

// Each of the four screen classes can be made by name from the registry and reports that same
// name. MyGame and MyLevelFactory cannot, so CreateObject gives null for both.
TEST_F(ShellTest, ScreenClassesRoundTripThroughTheRegistry)
{
    EnsureRuntime();
    for (const char* name : {"MenuLevel", "SelectLevel", "OptionLevel", "CreditLevel"}) {
        Core::RefPtr<Core::Object> object(Core::ClassRegistry::GetInstance().CreateObject(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
    for (const char* name : {"MyGame", "MyLevelFactory"})
        EXPECT_EQ(Core::ClassRegistry::GetInstance().CreateObject(name), nullptr) << name;
}

} // namespace
