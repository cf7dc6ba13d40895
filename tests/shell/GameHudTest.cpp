// The HUD of a playing level: its rows, the pause menu, the wings, the veil, and the small
// effects (life bar, hit puff, queen arrow), driven through the runner's input.
#include <sstream>
#include <vector>

#include "ShellTestSupport.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Text.h"
#include "game/Velmora_GUIClass.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_PauseMenuClass.h"
#include "game/levels/Velmora_ObjectCreator.h"

namespace {

// Returns the first object of that name that is a T. Objects sharing the name but of another type
// are skipped, so a name used by, say, a Text and a Sprite still finds the one asked for. Gives
// null when none matches.
template <class T = Orvane::Sprite>
T* Find(Orvane::Level& level, const char* name)
{
    std::vector<Orvane::GameObject*> found;
    level.GetGameObjectsByName(Core::String(name), found);
    for (Orvane::GameObject* o : found)
        if (T* typed = dynamic_cast<T*>(o))
            return typed;
    return nullptr;
}

class GameHudTest : public ShellTest {
protected:
    // Holds the key for exactly one frame, then runs three more frames by default, enough for the
    // HUD tests below to see the effect.
    void Tap(const char* key, int64_t after = 3)
    {
        runner->GetInput().Press(key);
        RunFrames(1);
        runner->GetInput().Release(key);
        RunFrames(after);
    }
    // False both when no sprite has the name and when the sprite is hidden. Find runs twice, once
    // for each check.
    bool Visible(const char* name) { return Find(Level(), name) != nullptr && Find(Level(), name)->GetVisible(); }
};

TEST_F(GameHudTest, TemplateHudHoldsItsTwentyTwoObjects)
{
    StartAt("Template", 2);
    Orvane::Layer* hud = Level().GetLayer(0u);
    // 22 HUD objects: the loop requires 2 to be Text and the other 20 to be sprites, all marked as
    // HUD objects.
    ASSERT_EQ(hud->GetGameObjectsCount(), 22u);
    std::vector<Orvane::GameObject*> objects;
    hud->GetGameObjects(objects);
    int texts = 0;
    for (Orvane::GameObject* o : objects) {
        if (auto* text = dynamic_cast<Orvane::Text*>(o)) {
            ++texts;
            EXPECT_TRUE(text->IsHUDObject()) << o->GetName().c_str();
        } else {
            auto* sprite = dynamic_cast<Orvane::Sprite*>(o);
            ASSERT_NE(sprite, nullptr);
            EXPECT_TRUE(sprite->IsHUDObject()) << o->GetName().c_str();
        }
    }
    EXPECT_EQ(texts, 2);
    EXPECT_NE(Find<GUIClass>(Level(), "beegui"), nullptr);
    EXPECT_NE(Find<TransitionClass>(Level(), "trans"), nullptr);
    EXPECT_NE(Find<ArrowClass>(Level(), "MasterArrow"), nullptr);
    EXPECT_NE(Find<PauseMenuClass>(Level(), "pausemenu"), nullptr);
    EXPECT_EQ(Find(Level(), "screenresolution")->GetAnimationsCount(), 2);
}

TEST_F(GameHudTest, EveryContentRowNamesAKnownClass)
{
    StartAt("MenuScreen", 1);
    // Walks the content tables of all kLevelCount levels without building any of them. Only sprite
    // rows name a class, so only those are checked. MenuScreen is started first only so the
    // runtime exists.
    for (uint32_t index = 0; index < MyLevelFactory::kLevelCount; ++index) {
        for (const std::vector<ObjectRow>& layer : GetLevelContent(index).layers) {
            for (const ObjectRow& row : layer) {
                if (row.kind == ObjectRow::Kind::kSprite) {
                    EXPECT_TRUE(IsKnownSpriteClass(row.className)) << index << " " << row.name << " " << row.className;
                }
            }
        }
    }
}

TEST_F(GameHudTest, PauseMenuShowsWhilePausedAndItsKeysWork)
{
    StartAt("Template", 3);
    auto* menu = Find<PauseMenuClass>(Level(), "pausemenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_FALSE(Visible("resume"));
    Tap("Escape");
    EXPECT_TRUE(Game().paused);
    EXPECT_TRUE(menu->GetVisible());
    EXPECT_TRUE(Visible("resume"));
    EXPECT_TRUE(Visible("exit"));
    // Down twice and Enter: the controls page.
    Tap("Down");
    Tap("Down");
    // The selection counts from 0 at "resume", so two Downs reach entry 2, which opens the
    // controls page.
    EXPECT_EQ(menu->GetSelection(), 2);
    Tap("Enter");
    EXPECT_TRUE(menu->IsShowingControls());
    EXPECT_TRUE(Visible("controlscreen"));
    EXPECT_FALSE(Visible("resume"));
    Tap("Enter");
    EXPECT_FALSE(menu->IsShowingControls());
    // Escape again: the game runs and everything hides in the next frame.
    Tap("Escape");
    EXPECT_FALSE(Game().paused);
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_FALSE(Visible("controlscreen"));
}

TEST_F(GameHudTest, PauseMenuRestartRebuildsTheLevelAndExitLeavesForLevelSelect)
{
    StartAt("Template", 3);
    Tap("Escape");
    Tap("Down");   // restart
    Tap("Enter", 2);
    EXPECT_FALSE(Game().paused);
    // The level was built twice: at the start and at the restart.
    std::istringstream lines(output.str());
    std::string line;
    int builds = 0;
    // Counts the lines that start with "frame " and end in " level Template". That suffix is 1 + 5
    // + 1 + 8 = 15 characters, so the size check keeps substr in range.
    while (std::getline(lines, line))
        builds += line.rfind("frame ", 0) == 0 && line.size() > 15 && line.substr(line.size() - 15) == " level Template";
    EXPECT_EQ(builds, 2);
    // Up from the first entry selects exit; Enter leaves for level select.
    Tap("Escape");
    auto* menu = Find<PauseMenuClass>(Level(), "pausemenu");
    ASSERT_NE(menu, nullptr);
    // Up moves the selection until it reaches 4, the exit entry. Starting from the first entry it
    // wraps, so a single Up is expected.
    while (menu->GetSelection() != 4)
        Tap("Up");
    Tap("Enter", 3);
    EXPECT_EQ(Level().GetName(), Core::String("LevelScreen"));
    EXPECT_EQ(Game().GetFlowState(), MyGame::kLevelSelect);
}

TEST_F(GameHudTest, RightWingPausesTheGame)
{
    StartAt("Template", 3);
    Orvane::Sprite* wing = Find(Level(), "rightwing");
    ASSERT_NE(wing, nullptr);
    // The pointer is placed at the wing's own coordinates, which these HUD tests treat as screen
    // coordinates, as in the arrow test's 512.
    runner->GetInput().MoveTo(static_cast<int32_t>(wing->GetPositionX()), static_cast<int32_t>(wing->GetPositionY()));
    RunFrames(2);
    EXPECT_TRUE(Visible("pause"));   // the label shows while the pointer rests on the wing
    Tap("MouseLeft", 1);
    EXPECT_TRUE(Game().paused);
}

TEST_F(GameHudTest, VeilFadesOutOverAHundredFramesAndDarkensThePause)
{
    StartAt("Template", 2);
    auto* veil = Find<TransitionClass>(Level(), "trans");
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->GetVisible());
    // Opacity starts at 0.99 and is about 0.50 after 49 more frames, a drop of (0.99 − 0.50) / 49
    // = 0.01 per frame. After 52 frames more the veil has gone.
    EXPECT_NEAR(veil->GetOpacity(), 0.99f, 1e-4f);
    RunFrames(49);
    EXPECT_NEAR(veil->GetOpacity(), 0.50f, 1e-3f);
    RunFrames(52);
    EXPECT_FALSE(veil->GetVisible());
    Tap("Escape", 1);
    EXPECT_TRUE(veil->GetVisible());
    // Pausing brings the veil back at a fixed 0.75 rather than resuming the fade.
    EXPECT_FLOAT_EQ(veil->GetOpacity(), 0.75f);
}

TEST_F(GameHudTest, LifeBarShrinksTowardsItsLeftEdge)
{
    StartAt("Template", 2);
    Orvane::Layer* layer = Level().GetLayer(1u);
    // Sprite rows for the master life picture (collision actor 77) and for a LifeBarClass bar at
    // (200, 100) (actor 76). The master is created first, in the same layer.
    ObjectRow master = ObjectRow::Sprite("MasterLife", {{"GUARD_LIFE.png", 1, 1, {1.0f}}}, 77, 0, 0);
    ObjectRow bar = ObjectRow::Sprite("bar", {{"GUARD_BAR.png", 1, 1, {1.0f}}}, 76, 200, 100, 1, 1, 0, "LifeBarClass");
    ASSERT_NE(CreateContentObject(master, layer, 1, Factory().GetCollisionActor(77)), nullptr);
    auto* life = dynamic_cast<LifeBarClass*>(CreateContentObject(bar, layer, 1, Factory().GetCollisionActor(76)));
    ASSERT_NE(life, nullptr);
    RunFrames(2);
    ASSERT_NE(life->GetBar(), nullptr);
    EXPECT_EQ(life->GetBar()->GetName(), Core::String("_Life"));
    const struct {
        float fraction, scale, x;
    } cases[] = {{1.0f, 1.0f, 136.0f}, {0.5f, 0.5f, 104.0f}, {0.25f, 0.25f, 88.0f}};
    for (const auto& c : cases) {
        life->SetFraction(c.fraction);
        RunFrames(1);
        EXPECT_FLOAT_EQ(life->GetBar()->GetScaleX(), c.scale);
        EXPECT_FLOAT_EQ(life->GetBar()->GetPositionX(), c.x) << c.fraction;
    }
}

TEST_F(GameHudTest, HitPuffGrowsFadesAndRemovesItself)
{
    StartAt("Template", 2);
    // An OpaqueReduce row that starts at opacity 0.8.
    ObjectRow row = ObjectRow::Sprite("puff", {{"HitEffect.png", 1, 1, {1.0f}}}, 64, 0, 0, 1, 1, 0, "OpaqueReduce")
                        .Opacity(0.8f);
    Core::RefPtr<Orvane::GameObject> puff(CreateContentObject(row, Level().GetLayer(1u), 1, Factory().GetCollisionActor(64)));
    ASSERT_TRUE(puff);
    std::vector<float> scales;
    // The loop stops as soon as the puff asks to be destroyed, and gives up after 40 frames.
    for (int frame = 0; frame < 40 && !puff->IsDestroyRequested(); ++frame) {
        RunFrames(1);
        // Records the scale only when it changes, giving a list of distinct steps.
        if (scales.empty() || scales.back() != puff->GetScaleX())
            scales.push_back(puff->GetScaleX());
    }
    EXPECT_TRUE(puff->IsDestroyRequested());
    ASSERT_EQ(scales.size(), 4u);
    // After the starting scale come 2.2, 3.4 and 4.6, steps of 1.2, while opacity falls to 0.05 by
    // the time the puff removes itself.
    EXPECT_NEAR(scales[1], 2.2f, 1e-4f);
    EXPECT_NEAR(scales[2], 3.4f, 1e-4f);
    EXPECT_NEAR(scales[3], 4.6f, 1e-4f);
    EXPECT_NEAR(puff->GetOpacity(), 0.05f, 1e-4f);
}

// A stand-in queen: the arrow only needs a sprite named "queen" that has a life.
class TestQueen : public Orvane::Sprite, public LifeHolder {
public:
    using Orvane::Sprite::Sprite;
    // Reads the public life field, so the test can hurt the queen between frames just by writing
    // it.
    int32_t GetLife() const override { return life; }
    int32_t life = 1500;
};

TEST_F(GameHudTest, ArrowPointsAtAnUnseenQueenAndBlinksWhileSheIsHurt)
{
    StartAt("Template", 2);
    // The level's map may hold the camera off the origin: the queen is placed from it.
    auto* camera = Find<Orvane::Camera>(Level(), "camera01");
    ASSERT_NE(camera, nullptr);
    const float cx = camera->GetPositionX();
    const float cy = camera->GetPositionY();
    std::vector<Core::RefPtr<Orvane::SpriteAnimation>> none;
    Core::RefPtr<TestQueen> queen(new ("Test", __LINE__) TestQueen(none));
    queen->SetName(Core::String("queen"));
    // 3000 units to the right of the camera puts the queen well outside the view, so only the
    // arrow can show where she is.
    queen->SetPosition(cx + 3000.0f, cy);
    ASSERT_TRUE(Level().GetLayer(1u)->AddGameObject(queen.Get()));
    auto* arrow = Find<ArrowClass>(Level(), "MasterArrow");
    ASSERT_NE(arrow, nullptr);
    RunFrames(3);
    // Out of view and unharmed: no arrow.
    EXPECT_FALSE(arrow->GetVisible());
    // The arrow already sits at (512, 0), the right edge of a 1024-wide HUD centred on 0, on the
    // queen's side, even while it is hidden.
    EXPECT_FLOAT_EQ(arrow->GetPositionX(), 512.0f);
    EXPECT_FLOAT_EQ(arrow->GetPositionY(), 0.0f);
    // Losing life, from 1500 to 1400, is what starts the blinking. The loop then counts visibility
    // changes over 60 frames.
    queen->life = 1400;
    int toggles = 0;
    bool last = arrow->GetVisible();
    for (int i = 0; i < 60; ++i) {
        RunFrames(1);
        toggles += arrow->GetVisible() != last;
        last = arrow->GetVisible();
    }
    EXPECT_TRUE(arrow->IsBlinking());
    EXPECT_GE(toggles, 7);   // about every 0.1 s
    // In view: the arrow goes and stops blinking.
    queen->SetPosition(cx + 100.0f, cy + 100.0f);
    RunFrames(2);
    EXPECT_FALSE(arrow->GetVisible());
    EXPECT_FALSE(arrow->IsBlinking());
}

} // namespace
