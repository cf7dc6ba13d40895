// The kinds that need a window: the demonstration level against its golden picture, the
// saved forms of the kinds that load textures and fonts, the tile map's collision mirror,
// the sprite's collision display and viewport test. Each test runs a game (Orvane::Game)
// on the fixed-step clock with the game's data from build/bin/Resources.
// Set VELMORA_UPDATE_GOLDEN=1 to rewrite the golden picture (after looking at it).
#include "KindsDemoLevel.h"
#include "KindsTestSupport.h"
#include "SceneTestAssets.h"
#include "SoundTestFiles.h"

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Results.h"
#include "core/Core_MemoryFile.h"
#include "collision2d/Collision_TileMap.h"
#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "framework/Orvane_Line.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_Text.h"
#include "framework/Orvane_TileBank.h"
#include "framework/Orvane_TileMap.h"
#include "framework/Orvane_Viewport.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <functional>

using namespace Orvane;

namespace {

// The reference picture that the screenshot is compared against; it is written instead of read
// when VELMORA_UPDATE_GOLDEN starts with '1'.
const char* const kGolden = VELMORA_SOURCE_DIR "/tests/framework/kinds/fixtures/FrameworkGolden.png";

// Components are int rather than uint8_t, so channel differences can go negative before std::abs.
struct Pixel {
    int r, g, b;
};

Pixel At(const std::vector<uint8_t>& rgb, int x, int y)
{
    // The buffer is RGB with the top row first, so (100, 52) starts at byte (52 × 1024 + 100) × 3
    // = 160,044.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * KindsDemo::kWidth + x) * 3];
    return Pixel{p[0], p[1], p[2]};
}

// Whether some pixel of the square around (x, y) passes the test.
bool Near(const std::vector<uint8_t>& rgb, int x, int y, int radius, const std::function<bool(Pixel)>& test)
{
    // Scans a square of (2 × radius + 1)² pixels, which is 289 for radius 8, and stops at the
    // first match. Callers keep the whole square inside the 1024 × 768 image.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (test(At(rgb, x + dx, y + dy)))
                return true;
    return false;
}

} // namespace

TEST(FrameworkScreenshot, DemonstrationLevelMatchesTheGoldenPicture)
{
    const std::vector<uint8_t> shot = KindsDemo::Render(PAL::GetExecutableDirectory(), 40);
    const int w = KindsDemo::kWidth, h = KindsDemo::kHeight;
    // Render returns an empty buffer on a failed screen read, so this size check stops the test
    // before any probe indexes into it.
    ASSERT_EQ(static_cast<size_t>(w) * h * 3, shot.size());

    // What the level holds, probed where it must be (window pixels, top row 0).
    EXPECT_TRUE(Near(shot, 100, 52, 8, [](Pixel p) { return p.r > 200 && p.g > 170 && p.b < 120; }))
        << "the yellow title";
    const Pixel floor = At(shot, 100, 620);
    EXPECT_TRUE(floor.g > floor.r + 10 && floor.g > floor.b + 10) << "the tile map's green floor";
    const Pixel sky = At(shot, 420, 330);
    EXPECT_LT(sky.r + sky.g + sky.b, 200) << "the dark background above the map";
    // The guard stands at world (190, 500), which is 116 above the left camera's centre, so it
    // lands near window (190, 384 − 116 = 268).
    EXPECT_TRUE(Near(shot, 190, 268, 12, [](Pixel p) { return p.b > p.g + 40 && p.r > 60; })) << "the purple guard";
    // Window x 768 is the centre of the right viewport, where the right camera's x 2000 lands.
    EXPECT_TRUE(Near(shot, 768, 468, 2, [](Pixel p) { return p.r > 150 && p.g < 100; })) << "the red circle's top";
    EXPECT_TRUE(Near(shot, 768, 558, 3, [](Pixel p) { return p.r > 150 && p.g > 150 && p.b < 100; }))
        << "the yellow line through the circle's centre";
    // Window (768, 248) is the emitter's centre and (658, 248) is 110 units left of it, on the
    // emitter circle.
    const Pixel ringCentre = At(shot, 768, 248), ring = At(shot, 658, 248);
    EXPECT_TRUE(ringCentre.b > ringCentre.r) << "the dark blue inside the ring";
    EXPECT_TRUE(ring.r > 200 && ring.g > 100) << "the glowing ring of particles";

    // When rewriting, the comparison below is skipped, since the picture would just match itself.
    if (const char* update = std::getenv("VELMORA_UPDATE_GOLDEN"); update && update[0] == '1') {
        ASSERT_TRUE(SceneTest::WriteRgbPng(kGolden, w, h, shot));
        GTEST_SKIP() << "golden picture rewritten: " << kGolden;
    }
    std::vector<uint8_t> golden;
    int32_t gw = 0, gh = 0;
    // The golden image is read back with four bytes per pixel, as the index at the next loop
    // shows, and must have the window's size.
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(kGolden, golden, gw, gh));
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);
    double sum = 0;
    size_t far = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel s = At(shot, x, y);
            const uint8_t* g = &golden[(static_cast<size_t>(y) * w + x) * 4];
            // Each pixel's distance is its largest single-channel difference, ignoring the golden
            // alpha byte. A pixel counts as far when that distance exceeds 48.
            const int d = std::max({std::abs(s.r - g[0]), std::abs(s.g - g[1]), std::abs(s.b - g[2])});
            sum += d;
            far += d > 48;
        }
    }
    const double pixels = static_cast<double>(w) * h;
    // With 786,432 pixels the mean may reach 2.0 per pixel, and at most 0.5% of pixels, 3,932 of
    // them, may be far off.
    EXPECT_LE(sum / pixels, 2.0) << "mean difference";
    EXPECT_LE(static_cast<double>(far) / pixels, 0.005) << "pixels far from the golden picture";
}

namespace {

// A game whose one level has one layer and nothing else.
class EmptyFactory : public LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 1; }
    void ResetObjects() override {}
    bool GetLevelIndex(const Core::String&, uint32_t& index) override
    {
        index = 0;
        return true;
    }
    Level* CreateLevel(uint32_t) override
    {
        Level* level = new Level();
        // The name "Level01" is what the viewport-background test expects in the folder of the
        // loaded background path.
        level->SetName("Level01");
        Layer* layer = new Layer(0.0f);
        layer->SetName("layer1");
        level->AddLayer(layer);
        return level;
    }
};

// Each test gets a fresh game on the empty level. The fixed-step clock makes frame counts, not
// elapsed time, decide what has happened. layer is the level's only layer.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ApplicationSettings settings;
        settings.verticalSync = false;
        factory = new EmptyFactory();
        game = new Game(factory.Get(), settings, 0);
        game->SetClock(std::make_unique<FixedStepClock>(1000.0 / 60.0));
        // One frame is run before the current level is looked up, and the assertion below checks
        // that a level exists after it.
        game->Frame();
        ASSERT_NE(nullptr, game->GetCurrentLevel());
        layer = game->GetCurrentLevel()->GetLayer(0u);
    }
    void TearDown() override
    {
        // Shutdown runs while the fixture still holds the game; only then is the reference
        // dropped.
        game->Shutdown();
        game.Release();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            game->Frame();
    }
    Core::String Resource(const std::string& relative) const
    {
        return Core::String((std::string(PAL::GetExecutableDirectory()) + "/Resources/" + relative).c_str());
    }
    // Animation index 0 is "walk", eight frames of a 3 × 3 sheet at 0.1 s each. Index 1 is "idle",
    // six frames of a 3 × 2 sheet at 1 s each. Tests rely on index 1 being "idle".
    Core::RefPtr<Sprite> Guard()
    {
        Core::RefPtr<SpriteAnimation> walk(
            new SpriteAnimation(Resource("Animations/GUARD_WALK.png"), 3, 3, std::vector<float>(8, 0.1f)));
        walk->SetName("walk");
        Core::RefPtr<SpriteAnimation> idle(
            new SpriteAnimation(Resource("Animations/GUARD_IDLE.png"), 3, 2, std::vector<float>(6, 1.0f)));
        idle->SetName("idle");
        return Core::RefPtr<Sprite>(new Sprite({walk, idle}));
    }

    Core::RefPtr<LevelFactory> factory;
    Core::RefPtr<Game> game;
    Layer* layer = nullptr;
};

} // namespace

// Each case sets fields away from their defaults, then saves, loads and saves again. The two saves
// must match byte for byte, and the class name must survive, so any field that is saved but not
// restored shows up as a byte difference.
TEST_F(GameTest, TexturedKindsSaveLoadSaveToTheSameBytes)
{
    struct Case { const char* name; std::function<Core::RefPtr<Core::Object>()> make; };
    const Case cases[] = {
        {"sprite", [this] {
             Core::RefPtr<Sprite> s = Guard();
             s->SetCurrentAnimationIndex(1);
             s->SetCurrentFrameIndex(4);
             s->SetFlipHorizontal(true);
             s->SetAnimationSpeed(1.5f);
             s->SetLoop(false);
             s->Pause();
             s->SetHUDObject(true);
             s->SetPosition(Math::Vector2D(40, 50));
             s->SetCollisionDataColor(Renderer::Color(0, 1, 0, 1));
             return Core::RefPtr<Core::Object>(s.Get());
         }},
        {"tile map", [this] {
             Core::RefPtr<TileBank> bank(new TileBank(Resource("TileMaps/Level01/map1696/tileBank_map.png")));
             Core::RefPtr<TileMap> m(new TileMap(32, 32, bank, Resource("TileMaps/Level01/map1696/rendering_map.txt")));
             m->SetVisibleTile(3, 4, false);
             m->SetFlipVertical(5, 6, true);
             m->SetHUDObject(true);
             return Core::RefPtr<Core::Object>(m.Get());
         }},
        {"text", [this] {
             Core::RefPtr<Text> t(new Text("Hello, hive", Resource("Fonts/DefaultFont/DefaultFont")));
             t->SetModulationColor(1, 0, 0, 1);
             t->SetOpacity(0.5f);
             return Core::RefPtr<Core::Object>(t.Get());
         }},
        {"particle system", [this] {
             Core::RefPtr<ParticleSystem> p(
                 new ParticleSystem(Resource("ParticleSystems/flare10.png"), 20, 16.0f, Math::Vector2D(0, -10)));
             p->SetEmitter(Core::RefPtr<ParticleEmitter>(new CircleEmitter(Math::Vector2D(1, 2), 30.0f)));
             p->SetParticleSpeed(5, 10);
             p->SetSrcBlendFactor(6);
             p->SetDstBlendFactor(1);
             // Ten updates of 0.05 give 0.5 time units of simulation, so the saved state holds
             // running particles rather than an empty system.
             for (int i = 0; i < 10; ++i)
                 p->Update(0.05f);
             return Core::RefPtr<Core::Object>(p.Get());
         }},
        {"particle system base", [this] {
             Core::RefPtr<ParticleSystemBase> b(new ParticleSystemBase(Resource("ParticleSystems/flare10.png"), 3, 8.0f));
             // Changing one render record makes the saved records differ from a freshly built
             // system, so they must come back through the load.
             b->GetRenderRecords()[1].x = 7.0f;
             b->SetUseLocalCoordinates(false);
             return Core::RefPtr<Core::Object>(b.Get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::RefPtr<Core::Object> original = c.make();
        const std::vector<uint8_t> first = KindsTest::Save(original.Get());
        // Load may return null, so the assertion stops before the null object is dereferenced.
        Core::RefPtr<Core::Object> loaded(KindsTest::Load(first).Get());
        ASSERT_TRUE(loaded);
        EXPECT_STREQ(original->GetClassName(), loaded->GetClassName());
        EXPECT_EQ(first, KindsTest::Save(loaded.Get()));
    }
}

TEST_F(GameTest, LoadedKindsComeBackAsTheyWere)
{
    Core::RefPtr<Sprite> guard = Guard();
    guard->SetCurrentAnimationIndex(1);
    guard->SetCurrentFrameIndex(3);
    guard->SetFlipVertical(true);
    guard->Play(true);
    // The dynamic_cast yields null if the load fails or gives another kind; the assertion below
    // catches both.
    Core::RefPtr<Sprite> sprite(dynamic_cast<Sprite*>(KindsTest::Load(KindsTest::Save(guard.Get())).Get()));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(2, sprite->GetAnimationsCount());
    EXPECT_EQ(1, sprite->GetCurrentAnimationIndex());
    EXPECT_EQ(Core::String("idle"), sprite->GetCurrentAnimationName());
    EXPECT_EQ(3, sprite->GetCurrentFrameIndex());
    EXPECT_TRUE(sprite->GetFlipVertical());
    EXPECT_TRUE(sprite->IsPlaying());
    // The frame width of animation 1 must match the idle sheet as reloaded.
    EXPECT_EQ(64, sprite->GetFrameWidth(1));

    Core::RefPtr<Text> text(new Text("Hello", Resource("Fonts/DefaultFont/DefaultFont")));
    Core::RefPtr<Text> loadedText(dynamic_cast<Text*>(KindsTest::Load(KindsTest::Save(text.Get())).Get()));
    ASSERT_TRUE(loadedText);
    EXPECT_EQ(Core::String("Hello"), loadedText->GetText());
    ASSERT_TRUE(loadedText->GetSceneText()->GetFont());
    EXPECT_EQ(std::string(Resource("Fonts/DefaultFont/DefaultFont").c_str()),
              std::string(loadedText->GetSceneText()->GetFont()->GetName().c_str()));
    // The object's colour and opacity reach the node at the next update.
    loadedText->SetModulationColor(1, 0, 0, 1);
    loadedText->SetOpacity(0.5f);
    // After the update, the text's colour and opacity must show up on the scene text node.
    loadedText->Update(0.016f);
    EXPECT_EQ(Renderer::Color(1, 0, 0, 1), loadedText->GetSceneText()->color);
    EXPECT_EQ(0.5f, loadedText->GetSceneText()->opacity);
}

TEST_F(GameTest, NamesThatLeaveResourcesFailTheLoad)
{
    // A text whose saved font name climbs out of Resources/Fonts.
    Core::RefPtr<Text> text(new Text("x", Resource("Fonts/DefaultFont/DefaultFont")));
    std::vector<uint8_t> bytes = KindsTest::Save(text.Get());
    const std::string plain(bytes.begin(), bytes.end());
    // find gives the first "DefaultFont", which is the folder part of the font path. std::copy
    // then writes over bytes in place, so the saved data keeps its total length.
    const size_t at = plain.find("DefaultFont");
    ASSERT_NE(std::string::npos, at);
    // Same length, so the record stays well formed: "..\..\..\x" in place of the name.
    const std::string hostile = "..\\..\\..x";
    std::copy(hostile.begin(), hostile.end(), bytes.begin() + static_cast<long>(at));
    EXPECT_EQ(nullptr, KindsTest::Load(bytes).Get());

    // Sheets and tile sets whose names climb out of Resources, or are absolute.
    for (const char* outside : {"../../../outside.png", "/tmp/outside.png"}) {
        SCOPED_TRACE(outside);
        Core::RefPtr<SpriteAnimation> animation(new SpriteAnimation(KindsTest::Texture(64, 64, outside), 1, 1, {0.1f}));
        Core::RefPtr<Sprite> sprite(new Sprite({animation}));
        EXPECT_EQ(nullptr, KindsTest::Load(KindsTest::Save(sprite.Get())).Get());
        Core::RefPtr<TileBank> bank(new TileBank(KindsTest::Texture(256, 256, outside)));
        Core::RefPtr<TileMap> map(new TileMap(2, 2, bank, "/no/such/file.txt"));
        EXPECT_EQ(nullptr, KindsTest::Load(KindsTest::Save(map.Get())).Get());
    }
}

TEST_F(GameTest, TileMapCellsReachTheCollisionTileMap)
{
    Core::RefPtr<TileBank> bank(new TileBank(Resource("TileMaps/Level01/map1696/tileBank_map.png")));
    Core::RefPtr<TileMap> map(new TileMap(32, 32, bank, Resource("TileMaps/Level01/map1696/rendering_map.txt")));
    Collision2D::TileMap* collision = new Collision2D::TileMap();
    ASSERT_TRUE(collision->ReadInformation(Resource("TileMaps/Level01/map1696/collision_map.txt").c_str()));
    // A zero return means the attach failed.
    ASSERT_NE(0u, map->AttachCollisionTileMap(collision, layer->GetCollisionId()));
    ASSERT_EQ(collision, map->GetTileMapCollisionObject());
    ASSERT_EQ(32, collision->NumberOfColumns());

    // Bank tile (2, 3) shows scene tile 35 and gives the collision cell tile 50.
    map->SetTile(5, 7, TileBankEntry(2, 3));
    // The scene cell's tile index is read from above its lowest eight bits.
    EXPECT_EQ(35, map->GetSceneTileMap()->GetTile(5, 7) >> 8);
    EXPECT_EQ(TileBankEntry(2, 3), map->GetTile(5, 7));
    EXPECT_EQ(50, collision->GetCell(5, 7).myTileIndex);
    EXPECT_EQ(1, collision->GetCell(5, 7).isUsed);
    // Hiding a cell marks its collision cell unused; showing it marks it used again.
    map->SetVisibleTile(5, 7, false);
    EXPECT_FALSE(map->GetVisibleTile(5, 7));
    EXPECT_EQ(0, collision->GetCell(5, 7).isUsed);
    // After hiding all tiles and showing them again, every cell must be used, including (5, 7)
    // that was hidden just before.
    map->HideAllTiles();
    map->ShowAllTiles();
    for (int32_t c = 0; c < 32; ++c)
        for (int32_t r = 0; r < 32; ++r)
            ASSERT_EQ(1, collision->GetCell(c, r).isUsed) << c << "," << r;
    // Columns 40 and -1 both address column 31.
    map->SetVisibleTile(40, 3, false);
    EXPECT_EQ(0, collision->GetCell(31, 3).isUsed);
    map->SetVisibleTile(static_cast<uint32_t>(-1), 4, false);
    EXPECT_EQ(0, collision->GetCell(31, 4).isUsed);
    // Flips leave the collision map alone.
    map->SetFlipHorizontal(31, 4, true);
    EXPECT_EQ(0, collision->GetCell(31, 4).isUsed);
}

TEST_F(GameTest, SpriteCollisionDisplayFollowsTheShownFrame)
{
    // A collision actor: frame 0 with three segments and a circle, frame 1 with one segment.
    Collision2D::CollisionActor* actor = new Collision2D::CollisionActor();
    Collision2D::CollisionAnimation* animation = new Collision2D::CollisionAnimation();
    Collision2D::CollisionFrame* three = new Collision2D::CollisionFrame();
    three->SetBoundingRectangle(Collision2D::OrvRect(20, -20, 20, -20), true);
    three->AddLineSegment(Math::Vector2D(-10, 0), Math::Vector2D(10, 0), 1, true);
    three->AddLineSegment(Math::Vector2D(0, -10), Math::Vector2D(0, 10), 2, true);
    three->AddLineSegment(Math::Vector2D(-10, -10), Math::Vector2D(10, 10), 3, true);
    three->AddCircle(Math::Vector2D(0, 0), 8.0f, 4, true);
    Collision2D::CollisionFrame* one = new Collision2D::CollisionFrame();
    one->SetBoundingRectangle(Collision2D::OrvRect(20, -20, 20, -20), true);
    one->AddLineSegment(Math::Vector2D(-5, 0), Math::Vector2D(5, 0), 1, true);
    animation->AddCollisionFrame(three);
    animation->AddCollisionFrame(one);
    actor->AddCollisionAnimation(animation);
    // The sprite selects this actor below by actor index 0.
    game->AddCollisionAssets(actor);

    Core::RefPtr<Sprite> guard = Guard();
    guard->SetZOrder(3.0f);
    ASSERT_TRUE(layer->AddGameObject(guard.Get()));
    Collision2D::DynamicObject* proxy = new Collision2D::DynamicObject();
    // A zero return means the attach failed.
    ASSERT_NE(0u, guard->AttachCollisionObject(proxy, layer->GetCollisionId()));
    proxy->SetCollisionActor(actor, 0, 0);
    guard->SetCollisionActorIndex(0);
    guard->SetVisibleCollisionData(true);
    guard->SetVisibleBoundingRectangle(true);
    // The display is built during frames, so none of the counts below are checked before these
    // three frames run.
    Frames(3);
    ASSERT_EQ(3, guard->GetSegmentDisplayCount());
    EXPECT_EQ(1, guard->GetCircleDisplayCount());
    ASSERT_EQ(3u, guard->GetSegmentDisplayObjectsCount());
    for (size_t i = 0; i < 3; ++i) {
        Line* line = guard->GetSegmentDisplayObject(i);
        EXPECT_EQ(layer, line->GetLayer());
        // The display lines sit on the sprite's layer at 0.1 above the guard's z order of 3.0.
        EXPECT_FLOAT_EQ(3.1f, line->GetZOrder());
    }
    // With the bounding rectangle shown, all four edges, indices 0 to 3, exist.
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_NE(nullptr, guard->GetBoundingRectangleEdge(i));
    // The shown frame moves to frame 1: its one segment; the other two lines stay.
    guard->SetCurrentFrameIndex(1);
    Frames(2);
    EXPECT_EQ(1, guard->GetSegmentDisplayCount());
    EXPECT_EQ(3u, guard->GetSegmentDisplayObjectsCount());
    EXPECT_EQ(1, proxy->FrameLineSegmentCount());
    // Hiding destroys every line and circle of the display.
    Core::RefPtr<Line> first(guard->GetSegmentDisplayObject(0));
    guard->SetVisibleCollisionData(false);
    EXPECT_EQ(0u, guard->GetSegmentDisplayObjectsCount());
    EXPECT_EQ(0, guard->GetSegmentDisplayCount());
    EXPECT_TRUE(first->IsDestroyRequested());
    Frames(1);
    // A destroy is only requested at once; it takes effect during the next frame.
    EXPECT_TRUE(first->IsDestroyed());
    // With the actor index -1 nothing is shown even with the flag set.
    guard->SetCollisionActorIndex(-1);
    guard->SetVisibleCollisionData(true);
    Frames(2);
    EXPECT_EQ(0u, guard->GetSegmentDisplayObjectsCount());
}

TEST_F(GameTest, SpriteIsInAViewportUnlessWhollyOutsideItsCamera)
{
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    camera->SetPosition(Math::Vector2D(0, 0));
    // At z 927 with a 45-degree view, one unit is one pixel. The 1024 × 768 viewport then sees x
    // −512 to 512 and y −384 to 384, so y −500 lies wholly below it and x 700 wholly to the right.
    camera->SetZOrder(927.0f);
    ASSERT_TRUE(layer->AddGameObject(camera.Get()));
    Core::RefPtr<Viewport> viewport(new Viewport(0, 0, 1024, 768));
    viewport->SetCamera(camera.Get());
    // This viewport has no camera, so no sprite is ever in it.
    Core::RefPtr<Viewport> blind(new Viewport(0, 0, 1024, 768));
    struct Case { float x, y; bool inside; } cases[] = {
        {0, 0, true},        // in the middle
        {530, 0, true},      // straddles the right edge (the view reaches x = 512)
        {700, 0, false},     // wholly right of it
        {0, -500, false},    // wholly below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Core::RefPtr<Sprite> guard = Guard();
        guard->SetPosition(Math::Vector2D(c.x, c.y));
        ASSERT_TRUE(layer->AddGameObject(guard.Get()));
        Frames(2);
        EXPECT_EQ(c.inside, guard->IsInViewport(viewport.Get()));
        EXPECT_FALSE(guard->IsInViewport(blind.Get()));
        // Each guard is destroyed so that it does not stay on the layer through later cases.
        guard->Destroy();
    }
}

TEST_F(GameTest, CollisionPartnersTravelAsIdentifiers)
{
    Core::RefPtr<Sprite> a = Guard();
    Core::RefPtr<Sprite> b = Guard();
    Core::RefPtr<Sprite> c = Guard();
    for (Sprite* s : {a.Get(), b.Get(), c.Get()})
        ASSERT_TRUE(layer->AddGameObject(s));
    ASSERT_NE(0u, a->AttachCollisionObject(new Collision2D::DynamicObject(), layer->GetCollisionId()));
    Frames(1);
    Collision2D::CollisionResults* results = a->GetCollisionResults();
    ASSERT_NE(nullptr, results);
    // Two rectangle contacts (with b, then c) and one geometric contact (with c).
    ASSERT_GE(results->rectangleResults.size(), 2u);
    ASSERT_GE(results->geometryResults.size(), 1u);
    // The partners are written by hand and the counts fixed at two and one, so the save covers
    // exactly three partner entries.
    results->rectangleResults[0].partnerOwner = b->AsOwner();
    results->rectangleResults[1].partnerOwner = c->AsOwner();
    results->rectangleCount = 2;
    results->geometryResults[0].partnerOwner = c->AsOwner();
    results->geometryCount = 1;
    Core::MemoryFile out;
    a->SaveObjectReferenceLists(out);
    // Three partners in 12 bytes means four bytes each.
    ASSERT_EQ(12, out.GetSize());
    // The partners are cleared so that only the load can put them back.
    results->rectangleResults[0].partnerOwner = nullptr;
    results->rectangleResults[1].partnerOwner = nullptr;
    results->geometryResults[0].partnerOwner = nullptr;
    Core::MemoryFile in(out.GetData(), static_cast<size_t>(out.GetSize()));
    a->LoadObjectReferenceLists(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(b.Get(), GameObject::FromOwner(results->rectangleResults[0].partnerOwner));
    EXPECT_EQ(c.Get(), GameObject::FromOwner(results->rectangleResults[1].partnerOwner));
    EXPECT_EQ(c.Get(), GameObject::FromOwner(results->geometryResults[0].partnerOwner));
    // Fewer bytes than the results need: the load fails and leaves them alone.
    Core::MemoryFile shortIn(out.GetData(), 8);
    a->LoadObjectReferenceLists(shortIn);
    EXPECT_TRUE(shortIn.Failed());
    EXPECT_EQ(c.Get(), GameObject::FromOwner(results->geometryResults[0].partnerOwner));
}

TEST_F(GameTest, ParticleSystemIsInAViewportOnlyWithACamera)
{
    Core::RefPtr<ParticleSystem> sparks(
        new ParticleSystem(Resource("ParticleSystems/flare10.png"), 10, 16.0f, Math::Vector2D(0, 0)));
    ASSERT_TRUE(layer->AddGameObject(sparks.Get()));
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    camera->SetZOrder(927.0f);
    ASSERT_TRUE(layer->AddGameObject(camera.Get()));
    Core::RefPtr<Viewport> seeing(new Viewport(0, 0, 1024, 768));
    seeing->SetCamera(camera.Get());
    game->GetCurrentLevel()->AddViewport(seeing.Get());
    Core::RefPtr<Viewport> blind(new Viewport(0, 0, 1024, 768));
    game->GetCurrentLevel()->AddViewport(blind.Get());
    Frames(2);
    // The index counts the level's viewports in the order added: seeing is 0 and blind is 1. Index
    // 7 has no viewport and answers false.
    EXPECT_TRUE(sparks->IsInViewport(0));
    EXPECT_FALSE(sparks->IsInViewport(1));
    EXPECT_FALSE(sparks->IsInViewport(7));
    // x 5000 is far past the camera's view, which ends at x 512.
    sparks->SetPosition(Math::Vector2D(5000, 0));
    Frames(2);
    EXPECT_FALSE(sparks->IsInViewport(0));
}

TEST_F(GameTest, ALevelsViewportLetsGoOfADestroyedCameraAndDrawsOn)
{
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    camera->SetZOrder(927.0f);
    ASSERT_TRUE(layer->AddGameObject(camera.Get()));
    Core::RefPtr<Viewport> viewport(new Viewport(0, 0, 1024, 768));
    viewport->SetCamera(camera.Get());
    game->GetCurrentLevel()->AddViewport(viewport.Get());
    Frames(2);
    EXPECT_EQ(camera.Get(), viewport->GetCamera());
    camera->Destroy();
    Frames(2); // the layer ends and cleans the camera up
    EXPECT_TRUE(camera->IsDestroyed());
    EXPECT_EQ(nullptr, viewport->GetCamera());
    // After destroying the only camera, no active listener remains.
    EXPECT_EQ(nullptr, Camera::GetActiveListener());
    // The last reference is dropped and more frames run, so the level must go on drawing with a
    // viewport that has no camera.
    camera.Release();
    Frames(2);
}

TEST_F(GameTest, TheLevelsJukeboxPlaysThroughTheGamesSoundEngine)
{
    const std::string directory = KindsTest::ScratchDirectory("level_jukebox");
    std::vector<Core::String> paths;
    for (int i = 0; i < 2; ++i) {
        const std::string path = directory + "/tone" + std::to_string(i) + ".wav";
        // 22050 / 5 = 4410 samples per track keeps each tone short, so track 1 can start well
        // within the loop below.
        const SoundTest::Bytes wav = SoundTest::Wav16(1, 22050, SoundTest::Tone16(22050, 22050 / 5, {400.0 + 200 * i}, {6000}));
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
        paths.push_back(Core::String(path.c_str()));
    }
    Core::RefPtr<JukeBox> jukebox(new JukeBox());
    jukebox->SetTracks(paths);
    ASSERT_EQ(2u, jukebox->GetTracksCount());
    game->GetCurrentLevel()->SetJukeBox(jukebox.Get());
    ASSERT_TRUE(jukebox->PlayMusic(0));
    // The frames run on the fixed-step clock, the sound in real time: pace them.
    bool secondStarted = false;
    // Up to 200 sleeps of 16 ms give roughly 3.2 s of real time, and the loop ends as soon as
    // track 1 becomes current.
    for (int i = 0; i < 200 && !secondStarted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        Frames(1);
        secondStarted = jukebox->GetCurrentTrack() == 1;
    }
    EXPECT_TRUE(secondStarted);
}

TEST_F(GameTest, ViewportBackgroundComesBackFromTheLevelsBackgroundFolder)
{
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    ASSERT_TRUE(layer->AddGameObject(camera.Get()));
    Core::RefPtr<Viewport> viewport(new Viewport(0, 0, 512, 384));
    viewport->SetCamera(camera.Get());
    viewport->SetBackground(Resource("Animations/Animation0.png"));
    const std::vector<uint8_t> first = KindsTest::Save(viewport.Get());
    // The stream is kept so that objects loaded alongside the viewport, its camera and that
    // camera's layer, stay reachable here.
    const std::unique_ptr<KindsTest::LoadedStream> stream = KindsTest::LoadKeepingStream(first);
    Core::RefPtr<Viewport> loaded(dynamic_cast<Viewport*>(stream->object.Get()));
    ASSERT_TRUE(loaded);
    // The camera came with the layer it is in; in a game the level holds that layer.
    Core::RefPtr<Camera> loadedCamera(loaded->GetCamera());
    ASSERT_TRUE(loadedCamera);
    Core::RefPtr<Layer> loadedLayer(loadedCamera->GetLayer());
    ASSERT_TRUE(loadedLayer);
    // The current level is "Level01".
    EXPECT_EQ(std::string(PAL::GetExecutableDirectory()) + "/Resources/Viewports Backgrounds/Level01/Animation0.png",
              std::string(loaded->GetBackground().c_str()));
    ASSERT_TRUE(loaded->GetSceneViewport()->GetBackground());
    // Although the background path was rebuilt on load, saving again must give the same bytes as
    // the first save.
    EXPECT_EQ(first, KindsTest::Save(loaded.Get()));
    // Saved without a background: loads without one.
    Core::RefPtr<Viewport> plain(new Viewport(0, 0, 10, 10));
    Core::RefPtr<Viewport> plainLoaded(dynamic_cast<Viewport*>(KindsTest::Load(KindsTest::Save(plain.Get())).Get()));
    ASSERT_TRUE(plainLoaded);
    // A viewport saved with no background comes back with an empty name and no scene background.
    EXPECT_TRUE(plainLoaded->GetBackground().empty());
    EXPECT_FALSE(plainLoaded->GetSceneViewport()->GetBackground());
}
