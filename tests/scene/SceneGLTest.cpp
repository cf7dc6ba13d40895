// The scene on a real window under Xvfb: the test picture against its golden image, the
// render queue's flush order in pixels, overlay items on the last viewport only, bitmap
// fonts read from their files and the layout of text.
// Set VELMORA_UPDATE_GOLDEN=1 to rewrite the golden picture (after looking at it).
#include "SceneTestAssets.h"
#include "SceneTestScene.h"
#include "SceneTestSupport.h"
#include "TestSupport_Command.h"

#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_Circle.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_Text.h"
#include "engine/scene/Engine_TileMap.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_Surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

using namespace Engine;

namespace {

const char* const kGolden = VELMORA_SOURCE_DIR "/tests/scene/fixtures/SceneGolden.png";

std::string TempDir(const std::string& name)
{
    return testing::TempDir() + "velmora_scene_" + std::to_string(getpid()) + "_" + name;
}

struct Pixel {
    int r, g, b;
};

Pixel At(const std::vector<uint8_t>& rgb, int width, int x, int y)
{
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return Pixel{p[0], p[1], p[2]};
}

// The band of the right viewport where the circle and the lines are: thin smoothed
// strokes whose pixels may move by one between drivers, so they are compared by coverage.
bool InStrokeBand(int x, int y)
{
    return x >= 256 && y >= 192;
}

TEST(SceneGL, TestPictureMatchesTheGoldenImage)
{
    std::vector<uint8_t> shot;
    {
        SceneTest::TestScene scene;
        ASSERT_TRUE(scene.Build(TempDir("assets")));
        for (int i = 0; i < 6; ++i)
            scene.Frame(0.1f);
        shot = scene.Screenshot();
    }
    const int w = SceneTest::TestScene::kWidth, h = SceneTest::TestScene::kHeight;
    ASSERT_EQ(size_t(w) * h * 3, shot.size());

    // What the scene says, probed where it must be (window pixels, top row 0).
    const Pixel green = At(shot, w, 83, 152), orange = At(shot, w, 173, 152);
    EXPECT_TRUE(green.g > 180 && green.r < 100) << "the animated sprite shows its green frame";
    EXPECT_TRUE(orange.r > 200 && orange.g > 100 && orange.g < 180 && orange.b < 60) << "the flipped sprite";
    // Above the flipped arrow's thin tail, where an unflipped arrow would have its head.
    const Pixel aboveTail = At(shot, w, 189, 144);
    EXPECT_FALSE(aboveTail.r > 200 && aboveTail.b < 60) << "the flipped arrow's head points left";
    const Pixel pond = At(shot, w, 128, 314);
    EXPECT_TRUE(pond.b > 230 && pond.g > 180) << "the pond shows the light frame of its animation";
    const Pixel grey = At(shot, w, 500, 10);
    EXPECT_NEAR(51, grey.r, 2);
    EXPECT_NEAR(56, grey.b, 2);
    // The backdrop (64 rows over the window's height) is brightest an eighth of the way
    // down and darkest at five eighths; upside down both places would be equal.
    const Pixel bright = At(shot, w, 5, h / 8), dark = At(shot, w, 5, h * 5 / 8);
    EXPECT_GT(bright.r, dark.r + 40) << "the backdrop's top row is at the top";
    // Its first and last rows meet under the wrap: the window's edge rows carry no band
    // of the opposite edge's colour.
    for (const int edge : {0, h - 1}) {
        const Pixel e = At(shot, w, 5, edge), inside = At(shot, w, 5, edge == 0 ? 6 : h - 7);
        EXPECT_NEAR(inside.r, e.r, 10) << "backdrop row " << edge;
        EXPECT_NEAR(inside.b, e.b, 10) << "backdrop row " << edge;
    }

    if (const char* update = std::getenv("VELMORA_UPDATE_GOLDEN"); update && update[0] == '1') {
        ASSERT_TRUE(SceneTest::WriteRgbPng(kGolden, w, h, shot));
        GTEST_SKIP() << "golden picture rewritten: " << kGolden;
    }
    std::vector<uint8_t> golden;
    int32_t gw = 0, gh = 0;
    ASSERT_TRUE(Renderer::Surface::ReadImageFile(kGolden, golden, gw, gh));
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);

    // Everything but the stroke band: close per pixel.
    double sum = 0;
    size_t compared = 0, far = 0;
    // The stroke band: the number of stroke pixels (clearly brighter than the grey).
    size_t strokesShot = 0, strokesGolden = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel s = At(shot, w, x, y);
            const uint8_t* g = &golden[(size_t(y) * w + x) * 4];
            if (InStrokeBand(x, y)) {
                strokesShot += std::max({s.r, s.g, s.b}) > 110;
                strokesGolden += std::max({g[0], g[1], g[2]}) > 110;
                continue;
            }
            const int d = std::max({std::abs(s.r - g[0]), std::abs(s.g - g[1]), std::abs(s.b - g[2])});
            sum += d;
            far += d > 48;
            ++compared;
        }
    }
    EXPECT_LE(sum / double(compared), 2.0) << "mean difference outside the strokes";
    EXPECT_LE(double(far) / double(compared), 0.005) << "pixels far from the golden image";
    ASSERT_GT(strokesGolden, 500u);
    EXPECT_NEAR(double(strokesShot), double(strokesGolden), 0.15 * double(strokesGolden)) << "stroke coverage";
}

// A thousand rotated, tinted, half-transparent sprites over the test scene: drawn in runs
// and drawn one item at a time, the two pictures agree to within one step per channel.
TEST(SceneGL, BatchedSpritesDrawTheSamePictureAsOneDrawPerItem)
{
    SceneTest::TestScene scene;
    const std::string dir = TempDir("batch");
    ASSERT_TRUE(scene.Build(dir));
    std::vector<SpriteFrame> frames{{0, 0, 0.5f}, {1, 0, 0.5f}};
    Core::RefPtr<SpriteAnimation> arrow(
        new SpriteAnimation(Renderer::LoadTexture((dir + "/hero.png").c_str(), true), 32, 32, frames));
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 1000; ++i) {
        Core::RefPtr<Sprite> sprite(new Sprite({arrow}));
        sprite->SetCurrentFrameIndex(uint32_t(i % 2), true);
        sprite->SetColor(Renderer::Color(0.4f + 0.6f * next(), 0.4f + 0.6f * next(), 0.4f + 0.6f * next(),
                                         0.3f + 0.7f * next()));
        Core::RefPtr<TransformationGroup> place(new TransformationGroup());
        const float x = (i % 2 ? 1000.0f : 0.0f) + 240.0f * (next() - 0.5f) * 2.0f;
        place->SetMatrix(Math::Matrix4::Translation(x, 180.0f * (next() - 0.5f) * 2.0f, 0.0f) *
                         Math::Matrix4::RotationZ(360.0f * next()) * Math::Matrix4::Scale(0.5f + next(), 0.5f + next(), 1.0f));
        place->AddChild(sprite);
        scene.GetScene().AddChild(place);
    }
    RenderQueue& queue = scene.GetScene().GetRenderQueue();
    ASSERT_TRUE(queue.GetBatching());
    scene.Frame(0.0f);
    const std::vector<uint8_t> batched = scene.Screenshot();
    queue.SetBatching(false);
    scene.Frame(0.0f);
    const std::vector<uint8_t> single = scene.Screenshot();
    ASSERT_EQ(batched.size(), single.size());
    int worst = 0;
    size_t differing = 0, covered = 0;
    for (size_t k = 0; k < batched.size(); ++k) {
        const int d = std::abs(int(batched[k]) - int(single[k]));
        worst = std::max(worst, d);
        differing += d > 1;
    }
    for (size_t k = 0; k + 2 < batched.size(); k += 3)
        covered += batched[k] > 120 && batched[k + 2] < 100;   // orange or green arrow, not the grey or blue
    EXPECT_GT(covered, 5000u) << "the sprites show";
    EXPECT_LE(worst, 1) << differing << " channels differ by more than one step";
}

class QueueGL : public testing::Test {
protected:
    static constexpr int kSize = 128;

    void SetUp() override
    {
        adapter = Renderer::Adapter::GetInstance();
        window = std::make_unique<PAL::Window>(kSize, kSize);
        window->SetVisible(true);
        Renderer::RendererSettings settings(kSize, kSize);
        settings.window = window.get();
        renderer = Renderer::CreateRenderer(settings);
        scene = std::make_unique<SceneGraph>(renderer.Get());
        dir = TempDir("queue");
        std::filesystem::create_directories(dir);
    }

    void TearDown() override
    {
        scene.reset();
        renderer.Release();
        window.reset();
        Renderer::Adapter::Release(adapter);
    }

    Core::RefPtr<Renderer::ITexture> Solid(const char* name, uint8_t r, uint8_t g, uint8_t b)
    {
        SceneTest::Image image(8, 8);
        image.Fill(0, 0, 8, 8, r, g, b);
        const std::string path = dir + "/" + name + ".png";
        EXPECT_TRUE(SceneTest::WritePng(path, image));
        return Renderer::LoadTexture(path.c_str(), false);
    }

    Core::RefPtr<Sprite> Square(Group& parent, const Core::RefPtr<Renderer::ITexture>& texture, int size, float x,
                                float y, float z)
    {
        std::vector<SpriteFrame> frames{{0, 0, 1.0f}};
        Core::RefPtr<Sprite> sprite(
            new Sprite({Core::RefPtr<SpriteAnimation>(new SpriteAnimation(texture, size, size, frames))}));
        Core::RefPtr<TransformationGroup> place(new TransformationGroup());
        place->SetMatrix(Math::Matrix4::Translation(x, y, z));
        place->AddChild(sprite);
        parent.AddChild(place);
        return sprite;
    }

    // A 45-degree camera on the z axis, far enough that one unit at depth 0 is one pixel, and a
    // viewport over the whole window; gives the camera's group.
    Core::RefPtr<TransformationGroup> LookFromFront()
    {
        const float d = float(kSize) / (2.0f * std::tan(3.14159265358979f / 8.0f));
        Core::RefPtr<TransformationGroup> eye(new TransformationGroup());
        eye->SetMatrix(Math::Matrix4::Translation(0, 0, d));
        camera = new Camera(45, 1, 10000);
        eye->AddChild(camera);
        scene->AddChild(eye);
        viewport = new Viewport(0, 0, kSize, kSize, 0);
        return eye;
    }

    // Renders viewport `index` of `count` over the whole window and reads it back.
    std::vector<uint8_t> Render(int index, int count)
    {
        scene->UpdateScene(0);
        scene->viewportCount = count;
        scene->currentViewportIndex = index;
        scene->Render(camera, viewport);
        std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
        EXPECT_TRUE(renderer->ReadScreen(rgb.data(), rgb.size()));
        return rgb; // bottom row first
    }

    Core::RefPtr<Renderer::Adapter> adapter;
    std::unique_ptr<PAL::Window> window;
    Core::RefPtr<Renderer::IRenderer> renderer;
    std::unique_ptr<SceneGraph> scene;
    Core::RefPtr<Camera> camera;
    Core::RefPtr<Viewport> viewport;
    std::string dir;
};

TEST_F(QueueGL, FlushDrawsBackgroundThenBlendedFarFirstThenOverlay)
{
    LookFromFront();
    Solid("red", 255, 0, 0);
    viewport->SetBackground((dir + "/red.png").c_str());

    // Submitted near first: the depth sort must still draw the far green square first,
    // so that the half-transparent blue one blends over it.
    Core::RefPtr<Sprite> nearBlue = Square(*scene, Solid("blue", 0, 0, 255), 40, 0, 0, 0);
    nearBlue->SetOpacity(0.5f);
    Square(*scene, Solid("green", 0, 255, 0), 80, 0, 0, -50); // 60 pixels wide at that depth
    Core::RefPtr<Sprite> overlay = Square(*scene, Solid("white", 255, 255, 255), 10, 50, 50, 0);
    overlay->SetOverlayFlag(true);

    const std::vector<uint8_t> last = Render(0, 1);
    auto px = [&](const std::vector<uint8_t>& rgb, int x, int y) { return At(rgb, kSize, x, y); };
    const Pixel corner = px(last, 2, 2), ring = px(last, 64 + 25, 64), centre = px(last, 64, 64),
                white = px(last, 64 + 50, 64 + 50);
    EXPECT_TRUE(corner.r > 240 && corner.g < 15) << "background quad behind everything: " << corner.r << " " << corner.g << " " << corner.b;
    EXPECT_TRUE(ring.g > 240 && ring.r < 15) << "the far square over the background: " << ring.r << " " << ring.g << " " << ring.b;
    EXPECT_NEAR(128, centre.g, 8) << "half of the green shows through the blue";
    EXPECT_NEAR(128, centre.b, 8);
    EXPECT_TRUE(white.r > 240 && white.g > 240 && white.b > 240) << "overlay item on the last viewport";

    const std::vector<uint8_t> first = Render(0, 2); // not the last viewport of two
    const Pixel noOverlay = px(first, 64 + 50, 64 + 50);
    EXPECT_TRUE(noOverlay.r > 240 && noOverlay.g < 15) << "no overlay item outside the last viewport";
}

// The queue keeps last frame's records, steps and run vertices and draws a frame that
// comes back the same from them. After each change (or none) the kept queue must draw,
// pixel for pixel, what a fresh queue draws from copies of the same nodes.
TEST_F(QueueGL, KeptFrameDrawsWhatAFreshQueueDrawsAfterEachChange)
{
    const Core::RefPtr<TransformationGroup> eye = LookFromFront();

    // Two sheets of two 8-pixel frames each.
    const auto sheet = [&](const char* name, uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1) {
        SceneTest::Image image(16, 8);
        image.Fill(0, 0, 8, 8, r0, g0, b0);
        image.Fill(8, 0, 8, 8, r1, g1, b1);
        const std::string path = dir + "/" + name + ".png";
        EXPECT_TRUE(SceneTest::WritePng(path, image));
        const std::vector<SpriteFrame> frames {{0, 0, 1.0f}, {1, 0, 1.0f}};
        return Core::RefPtr<SpriteAnimation>(
            new SpriteAnimation(Renderer::LoadTexture(path.c_str(), false), 8, 8, frames));
    };
    const Core::RefPtr<SpriteAnimation> warm = sheet("warm", 255, 0, 0, 255, 255, 0);
    const Core::RefPtr<SpriteAnimation> cold = sheet("cold", 0, 0, 255, 0, 255, 255);
    // Overlapping half-transparent squares, 24 pixels wide, the later ones nearer: the
    // order of the runs shows in the blend.
    std::vector<Core::RefPtr<Sprite>> sprites;
    std::vector<Core::RefPtr<TransformationGroup>> places;
    const auto placeAt = [](float x, float y, float z) {
        return Math::Matrix4::Translation(x, y, z) * Math::Matrix4::Scale(3, 3, 1);
    };
    for (int i = 0; i < 6; ++i) {
        Core::RefPtr<Sprite> sprite(new Sprite({i < 4 ? warm : cold, i < 4 ? cold : warm}));
        sprite->SetOpacity(0.6f);
        Core::RefPtr<TransformationGroup> place(new TransformationGroup());
        place->SetMatrix(placeAt(-45.0f + 15.0f * float(i), -30.0f + 10.0f * float(i), float(i)));
        place->AddChild(sprite);
        scene->AddChild(place);
        sprites.push_back(sprite);
        places.push_back(place);
    }
    Core::RefPtr<Circle> ring(new Circle(40, 10));
    ring->color = Renderer::Color(1, 1, 1, 1);
    Core::RefPtr<TransformationGroup> ringPlace(new TransformationGroup());
    ringPlace->AddChild(ring);
    // Only the bottom row differs from the plain placement: the corners the queue keeps stay
    // the same bits, and only the record's affinity tells the quad may no longer be batched.
    Math::Matrix4 projective = placeAt(15.0f, 10.0f, 4.0f);
    projective.At(3, 0) = 0.05f;
    RenderQueue& queue = scene->GetRenderQueue();

    // Each change but the repeats and the batching switches shows in the picture.
    const struct {
        const char* what;
        std::function<void()> change;
        bool shows = true;
    } steps[] = {
        {"first frame", [] {}},
        {"the same frame again", [] {}, false},
        {"one sprite's colour", [&] { sprites[2]->SetColor(Renderer::Color(0.3f, 1, 0.3f, 1)); }},
        {"one sprite's frame", [&] { sprites[1]->SetCurrentFrameIndex(1, true); }},
        {"one sprite's opacity", [&] { sprites[4]->SetOpacity(1.0f); }},
        {"the farthest moved nearest", [&] { places[0]->SetMatrix(placeAt(-45.0f, -30.0f, 10.0f)); }},
        {"another sheet inside a run", [&] { sprites[2]->SetCurrentAnimationIndex(1, true); }},
        {"a sprite flipped", [&] { sprites[3]->SetFlipHorizontal(true); }},
        {"a projective parent inside a run", [&] { places[4]->SetMatrix(projective); }},
        {"the nearest hidden", [&] { sprites[0]->SetVisible(false, false); }},
        {"the last added hidden", [&] { sprites[5]->SetVisible(false, false); }},
        {"shown again", [&] { sprites[5]->SetVisible(true, false); }},
        {"lines join the list", [&] { scene->AddChild(ringPlace); }},
        {"the same frame with lines", [] {}, false},
        // The lines are no quad record: only the draw order tells this frame from the last.
        {"the lines moved in front", [&] { ringPlace->SetMatrix(Math::Matrix4::Translation(0, 0, 20)); }},
        {"drawn one by one", [&] { queue.SetBatching(false); }, false},
        {"batched again", [&] { queue.SetBatching(true); }, false},
    };
    std::vector<uint8_t> before;
    for (const auto& step : steps) {
        step.change();
        SceneGraph::SetCurrent(scene.get());
        const std::vector<uint8_t> kept = Render(0, 1);
        std::vector<uint8_t> fresh(kept.size());
        {
            SceneGraph copy(renderer.Get());
            SceneGraph::SetCurrent(&copy);
            copy.GetRenderQueue().SetBatching(queue.GetBatching());
            for (const Core::RefPtr<Node>& child : scene->GetChildren())
                if (child != eye)
                    copy.AddChild(Core::RefPtr<Node>(static_cast<Node*>(child->Clone())));
            copy.UpdateScene(0);
            copy.viewportCount = 1;
            copy.currentViewportIndex = 0;
            copy.Render(camera, viewport);
            ASSERT_TRUE(renderer->ReadScreen(fresh.data(), fresh.size()));
        }
        SceneGraph::SetCurrent(scene.get());
        size_t differing = 0;
        for (size_t k = 0; k < kept.size(); ++k)
            differing += kept[k] != fresh[k];
        EXPECT_EQ(0u, differing) << step.what;
        if (step.shows) {
            EXPECT_NE(before, kept) << step.what;
        }
        before = kept;
    }
}

TEST_F(QueueGL, GuiObjectsDrawInWindowPixelsByDepthAndEmptyTheList)
{
    RenderQueue& queue = scene->GetRenderQueue();
    auto square = [&](const char* colour, uint8_t r, uint8_t g, uint8_t b, float x0, float y0, float size,
                      float depth) {
        Core::RefPtr<TextRenderContext> quad(new TextRenderContext());
        quad->effect = Renderer::CreateQuadEffect();
        quad->texture = Solid(colour, r, g, b);
        quad->vertices[0] = Math::Vector3D(x0, y0, 0);
        quad->vertices[1] = Math::Vector3D(x0 + size, y0, 0);
        quad->vertices[2] = Math::Vector3D(x0 + size, y0 + size, 0);
        quad->vertices[3] = Math::Vector3D(x0, y0 + size, 0);
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::copy(uv, uv + 8, quad->texCoords);
        quad->color = Renderer::Color(1, 1, 1, 1);
        quad->depth = depth;
        return quad;
    };
    renderer->Clear(Renderer::Color(0, 0, 0, 1), 1.0f, 0);
    // Added in the wrong order: the smaller depth is drawn first, so yellow ends on top.
    queue.AddScreenObject(square("yellow", 255, 255, 0, 40, 40, 40, 2.0f));
    queue.AddScreenObject(square("cyan", 0, 255, 255, 20, 20, 40, 1.0f));
    ASSERT_EQ(2u, queue.GetGuiObjects().size());
    queue.DrawGui();
    EXPECT_TRUE(queue.GetGuiObjects().empty());
    std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
    ASSERT_TRUE(renderer->ReadScreen(rgb.data(), rgb.size()));
    const Pixel cyan = At(rgb, kSize, 25, 25), overlap = At(rgb, kSize, 50, 50), yellow = At(rgb, kSize, 75, 75),
                outside = At(rgb, kSize, 100, 20);
    EXPECT_TRUE(cyan.r < 15 && cyan.g > 240 && cyan.b > 240);
    EXPECT_TRUE(overlap.r > 240 && overlap.g > 240 && overlap.b < 15) << "the deeper object is drawn last";
    EXPECT_TRUE(yellow.r > 240 && yellow.b < 15);
    EXPECT_TRUE(outside.r < 15 && outside.g < 15 && outside.b < 15);
}

TEST_F(QueueGL, ViewportAndCameraGiveTheRendererStateBack)
{
    Renderer::ScissorState scissor;
    scissor.x = 3;
    scissor.y = 4;
    scissor.width = 50;
    scissor.height = 60;
    scissor.enabled = false;
    renderer->SetScissor(scissor);
    renderer->SetViewport(1, 2, 100, 90, 0.25f, 0.75f);
    const Math::Matrix4 projection = Math::Matrix4::Ortho2D(0, 10, 0, 10);
    const Math::Matrix4 view = Math::Matrix4::Translation(1, 2, 3);
    renderer->SetProjectionMatrix(projection);
    renderer->SetViewMatrix(view);

    camera = new Camera(45, 0.1f, 10000);
    scene->AddChild(camera);
    viewport = new Viewport(10, 20, 80, 60, 0);
    Render(0, 1);

    Renderer::ScissorState after;
    renderer->GetScissor(after);
    EXPECT_EQ(3, after.x);
    EXPECT_EQ(60, after.height);
    EXPECT_FALSE(after.enabled);
    int32_t x, y, w, h;
    float n, f;
    renderer->GetViewport(x, y, w, h, n, f);
    EXPECT_EQ(1, x);
    EXPECT_EQ(90, h);
    EXPECT_EQ(0.75f, f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection.m[i], renderer->GetProjectionMatrix().m[i]) << i;
        EXPECT_EQ(view.m[i], renderer->GetViewMatrix().m[i]) << i;
    }
    // During the render the camera projected with the viewport's aspect 80 / 60.
    const Math::Matrix4 expected = Math::Matrix4::Perspective(45, 80.0f / 60.0f, 0.1f, 10000);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.m[i], camera->GetFrustum().projection.m[i]) << i;
}

// Every shown cell of a map drawn the plain way: one blended item per chunk over all its
// cells, from copies of the chunk meshes without index lists.
class PlainTileMapDraw : public Node {
public:
    PlainTileMapDraw(const TileMap& map, const Math::Matrix4& world, float opacity)
        : map(map), world(world), opacity(opacity)
    {
    }
    void DrawTree() override { Submit(); }
    void Submit() override
    {
        for (const auto& column : map.GetChunks())
            for (const TileChunk& chunk : column) {
                Core::RefPtr<Mesh> mesh(new Mesh());
                for (size_t i = 0; i < chunk.mesh->GetPositions().size(); ++i) {
                    mesh->AddPosition(chunk.mesh->GetPositions()[i]);
                    mesh->AddTexCoord(chunk.mesh->GetTexCoords()[i].u, chunk.mesh->GetTexCoords()[i].v);
                }
                mesh->AddSubset(Mesh::Subset {0, int32_t(mesh->GetPositions().size()) - 1, -1, true});
                RenderItem item;
                item.effect = map.GetEffect();
                item.mesh = mesh;
                item.worldMatrix = world;
                item.color = Renderer::Color(1, 1, 1, opacity);
                item.meshSubset = 0;
                RenderQueue::GetInstance()->AddItem(item);
            }
    }

private:
    const TileMap& map;
    Math::Matrix4 world;
    float opacity;
};

// A bank of 4-pixel tiles: every texel opaque, except those of tile 0x01 (half transparent)
// and one of tile 0x32 on the edge it shares with tile 0x22. Cells of opaque tiles are drawn
// apart, unblended at full opacity; the picture must be the one a plain blended draw of every
// cell makes, to the bit, before and after cells change kind, and at half opacity.
TEST_F(QueueGL, OpaqueTilesDrawApartWithTheSamePixelsAsOneBlendedDraw)
{
    constexpr int kTile = 4;
    SceneTest::Image image(16 * kTile, 16 * kTile);
    for (int y = 0; y < 16 * kTile; ++y)
        for (int x = 0; x < 16 * kTile; ++x)
            image.Set(x, y, uint8_t(x * 4), uint8_t(y * 4), uint8_t(255 - x * 2), 255);
    // Tile t: column t / 16 from the left, row t % 16 from the bottom (the image's top row first).
    const auto fillTile = [&](int tile, uint8_t alpha) {
        const int x0 = (tile / 16) * kTile, y0 = (15 - tile % 16) * kTile;
        for (int y = y0; y < y0 + kTile; ++y)
            for (int x = x0; x < x0 + kTile; ++x)
                image.Set(x, y, 200, 40, 90, alpha);
    };
    fillTile(0x01, 128);
    image.Set(3 * kTile, (15 - 2) * kTile + 1, 10, 10, 10, 0); // tile 0x32's left column
    const std::string path = dir + "/tiles.png";
    ASSERT_TRUE(SceneTest::WritePng(path, image));
    Core::RefPtr<TileBank> bank(new TileBank(Renderer::LoadTexture(path.c_str(), false)));
    const struct {
        uint8_t tile;
        bool opaque;
    } kinds[] = {{0x00, false} /* its ring reaches tile 0x01 */, {0x01, false}, {0x05, true}, {0x21, true}, {0x22, false},
                 {0x32, false}, {0x42, true}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.opaque, bank->IsTileOpaque(k.tile)) << "tile " << int(k.tile);

    LookFromFront();
    Solid("backdrop", 30, 160, 60);
    viewport->SetBackground((dir + "/backdrop.png").c_str());

    // 20 × 20 cells over 2 × 2 chunks: opaque, half-transparent, edge-transparent and hidden.
    Core::RefPtr<TransformationGroup> place(new TransformationGroup());
    place->SetMatrix(Math::Matrix4::Translation(-40, -40, 0));
    Core::RefPtr<TileMap> map(new TileMap(20, 20, bank));
    place->AddChild(map);
    scene->AddChild(place);
    const uint8_t pattern[] = {0x05, 0x01, 0x21, 0x22, 0x32, 0x42, 0x01};
    for (uint32_t c = 0; c < 20; ++c)
        for (uint32_t r = 0; r < 20; ++r)
            map->SetTile(c, r, uint16_t(pattern[(c * 3 + r) % 7] << 8 | ((c + r) % 5 != 0 ? TileMap::kVisible : 0)));
    ASSERT_TRUE(map->DrawsOpaqueTilesApart());

    Core::RefPtr<PlainTileMapDraw> plain(new PlainTileMapDraw(*map, Math::Matrix4::Translation(-40, -40, 0) * Math::Matrix4::Scale(kTile, kTile, 1), 1.0f));
    const auto compare = [&](const char* when, float opacity) {
        map->SetOpacity(opacity);
        plain = new PlainTileMapDraw(*map, Math::Matrix4::Translation(-40, -40, 0) * Math::Matrix4::Scale(kTile, kTile, 1), opacity);
        map->SetVisible(true, false);
        const std::vector<uint8_t> apart = Render(0, 1);
        // The split is what drew: unblended items for the opaque cells at full opacity.
        Math::Frustum frustum = scene->GetFrustum();
        scene->Draw(&frustum);
        size_t unblended = 0, items = 0;
        for (const RenderItem& item : scene->GetRenderQueue().GetBlendedItems()) {
            ++items;
            unblended += item.effect != map->GetEffect();
        }
        scene->GetRenderQueue().Clear();
        EXPECT_EQ(8u, items) << when << ": two items for each of the four chunks";
        EXPECT_EQ(opacity == 1.0f ? 4u : 0u, unblended) << when;
        map->SetVisible(false, false);
        scene->AddChild(plain);
        const std::vector<uint8_t> reference = Render(0, 1);
        scene->RemoveChild(plain);
        size_t differing = 0, mapPixels = 0;
        for (size_t k = 0; k < apart.size(); ++k)
            differing += apart[k] != reference[k];
        for (size_t k = 0; k + 2 < apart.size(); k += 3)
            mapPixels += !(apart[k] == 30 && apart[k + 1] == 160 && apart[k + 2] == 60);
        EXPECT_EQ(0u, differing) << when;
        EXPECT_GT(mapPixels, 4000u) << when << ": the map shows";
    };
    compare("first draw", 1.0f);
    // A hidden cell shown, an opaque cell made half-transparent and one the other way round.
    map->SetVisibleTile(0, 0, true);
    map->SetTile(1, 1, uint16_t(0x01 << 8 | TileMap::kVisible));
    map->SetTile(2, 0, uint16_t(0x42 << 8 | TileMap::kVisible));
    compare("after changes", 1.0f);
    compare("half opacity", 0.5f);
}

// A font written where stream reads may find it: <executable dir>/Resources/Fonts/...
std::string WriteFont(const std::string& base, int imageSize, int cell, bool withMetrics)
{
    std::filesystem::create_directories(std::filesystem::path(base).parent_path());
    SceneTest::Image image(imageSize, imageSize);
    image.Fill(0, 0, imageSize, imageSize, 255, 255, 255, 255);
    EXPECT_TRUE(SceneTest::WritePng(base + ".png", image));
    std::filesystem::remove(base + ".fbf");
    if (withMetrics) {
        const std::vector<uint8_t> bytes = SceneTest::FontMetricsFile(5, cell);
        std::ofstream(base + ".fbf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return base;
}

class FontGL : public QueueGL {};

TEST_F(FontGL, GlyphCellsCacheAndMissingMetrics)
{
    const std::string base = WriteFont(TempDir("fonts") + "/Big", 512, 32, true);
    Core::RefPtr<BitmapFont> font = BitmapFont::GetFont(Core::String(base.c_str()));
    EXPECT_EQ(font.Get(), BitmapFont::GetFont(Core::String(base.c_str())).Get());
    // Cell 32 on a 512-pixel texture: 'A' (index 33: column 3, row 3 from the top).
    float t[8];
    font->GetGlyphTexCoords('A', t);
    EXPECT_FLOAT_EQ(0.1875f, t[0]);
    EXPECT_FLOAT_EQ(0.75f, t[1]);   // bottom left
    EXPECT_FLOAT_EQ(0.25f, t[2]);
    EXPECT_FLOAT_EQ(0.8125f, t[5]); // top right
    BitmapGlyph glyph;
    font->GetGlyph(200, glyph);
    EXPECT_EQ(32, glyph.code);
    font->GetGlyph('A', glyph);
    EXPECT_EQ('A', glyph.code);
    EXPECT_EQ(float(SceneTest::kFontLineHeight), font->GetLineHeight());

    const std::string bare = WriteFont(TempDir("fonts") + "/Bare", 64, 16, false);
    Core::RefPtr<BitmapFont> missing = BitmapFont::GetFont(Core::String(bare.c_str()));
    EXPECT_EQ(0.0f, missing->GetLineHeight());
    missing->GetGlyph('A', glyph);
    EXPECT_EQ(0, glyph.advance);
    EXPECT_EQ(0, glyph.code);
    BitmapFont::ClearFallbackCache();
}

// Runs the probe program with these arguments and gives what it printed, or "failed" when it
// did not exit 0.
std::string RunProbe(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), std::string(PAL::GetExecutableDirectory()) + "/scene_sprite_sheet_probe");
    int status = -1;
    const std::string output = TestSupport::RunProgram(arguments, status);
    return status == 0 ? output : "failed";
}

TEST(SpriteSheetAcrossRuns, ASavedSpriteShowsItsSheetWhateverLoadDirectoryEachRunSets)
{
    // A sheet of one colour under the program's resources; the test pattern a missing
    // sheet gives is grey, black in its first pixel.
    const std::string exe = PAL::GetExecutableDirectory();
    const std::string sheet = "velmora_probe_" + std::to_string(getpid()) + ".png";
    std::filesystem::create_directories(exe + "/Resources/Animations");
    SceneTest::Image image(8, 8);
    image.Fill(0, 0, 8, 8, 200, 40, 90);
    ASSERT_TRUE(SceneTest::WritePng(exe + "/Resources/Animations/" + sheet, image));
    const std::string stream = testing::TempDir() + "velmora_sprite_" + std::to_string(getpid());

    // No load directory (a tool or test), the framework's animations folder, the resources.
    const std::string loadDirectories[] = {"-", exe + "\\Resources\\Animations", exe + "\\Resources"};
    for (const std::string& savedUnder : loadDirectories) {
        ASSERT_EQ("", RunProbe({"save", stream, "Animations\\" + sheet, savedUnder})) << savedUnder;
        for (const std::string& loadedUnder : loadDirectories)
            EXPECT_EQ("200 40 90 255\n", RunProbe({"load", stream, loadedUnder}))
                << "saved under " << savedUnder << ", loaded under " << loadedUnder;
    }
    std::filesystem::remove(exe + "/Resources/Animations/" + sheet);
    std::filesystem::remove(stream);
}

struct MeasureCase {
    const char* text;
    float width, height;
};

TEST_F(FontGL, MeasureText)
{
    const std::string base = WriteFont(TempDir("fonts") + "/Measure", 256, 16, true);
    Core::RefPtr<BitmapFont> font = BitmapFont::GetFont(Core::String(base.c_str()));
    // Glyphs: width 10, height 14, advance 12, spacing 1, vertical offset -1; h2 2, h6 12.
    const MeasureCase cases[] = {
        {"", 0, 0},
        {"\n", 1, 18},
        {"A", 10, 14},
        {"AB", 22, 14},     // B's rectangle starts at A's advance: 12 + 10
        {"A\rB", 10, 14},   // the carriage return goes back to the left edge
        // A: x 0..10, pen 11; space: +1 spacing, a rectangle at 12 of width 12 (height 1),
        // pen 24; B: +1, a rectangle at 25..35.
        {"A B", 35, 14},
        {"\t", 48, 1},      // four spaces' advance, one pixel high
        // A byte outside 32..127 other than 9, 10 and 13 takes the space's glyph record and
        // is measured as a glyph with that record's size (the space's advance 12 and height 1
        // are for the space character alone).
        {"\xC8", 10, 14},
        {"\x01", 10, 14},
        {"A\xC8", 22, 14},  // A to 11, then +1 spacing: 12..22
    };
    for (const MeasureCase& c : cases) {
        float w = -1, h = -1;
        font->MeasureText(Core::String(c.text), w, h);
        EXPECT_EQ(c.width, w) << c.text;
        EXPECT_EQ(c.height, h) << c.text;
    }
    BitmapFont::ClearFallbackCache();
}

TEST_F(FontGL, TextLayoutAndItsStreamForm)
{
    // Under the executable's resources, where a stream's font name may point.
    const std::string base = WriteFont(std::string(PAL::GetExecutableDirectory()) +
                                           "/Resources/Fonts/SceneTestFont/SceneTestFont",
                                       256, 16, true);
    Core::RefPtr<BitmapFont> font = BitmapFont::GetFont(Core::String(base.c_str()));
    Core::RefPtr<TransformationGroup> place(new TransformationGroup());
    scene->AddChild(place);
    Core::RefPtr<Text> text(new Text(Core::String("ab\ncd"), false));
    text->SetFont(font);
    place->AddChild(text);
    scene->UpdateScene(0);

    float minX, minY, maxX, maxY;
    ASSERT_TRUE(text->Layout(minX, minY, maxX, maxY));
    const std::vector<Math::Vector3D>& p = text->GetMesh()->GetPositions();
    ASSERT_EQ(30u, p.size());
    EXPECT_EQ(-0.5f, p[0].x);  // line start: bearing 0.5 not raised
    EXPECT_EQ(11.0f, p[6].x);  // b: pen 11 + spacing 1 - ceil(0.5)
    for (int i = 12; i < 18; ++i)
        EXPECT_EQ(0.0f, p[size_t(i)].x + p[size_t(i)].y); // the newline's quad is empty
    EXPECT_EQ(-0.5f, p[18].x); // c starts a line again
    EXPECT_EQ(-18.0f, p[18].y);
    EXPECT_EQ(16.0f, p[19].x - p[18].x); // cell-sized quads

    text->SetText(Core::String("A\xC8" "B\tC"));
    ASSERT_TRUE(text->Layout(minX, minY, maxX, maxY));
    ASSERT_EQ(30u, p.size());
    for (int i = 6; i < 12; ++i)
        EXPECT_EQ(0.0f, p[size_t(i)].x); // byte 200 draws as a space: nothing
    EXPECT_EQ(23.0f, p[12].x);           // B: 11 + 12 + 1 - 1
    EXPECT_EQ(83.0f, p[24].x);           // C: 35 + 48 + 1 - 1

    scene->DrawTree();
    ASSERT_EQ(1u, scene->GetRenderQueue().GetBlendedItems().size());
    scene->GetRenderQueue().Clear();
    for (auto hide : {0, 1}) {
        if (hide == 0)
            text->SetText(Core::String());
        else {
            text->SetText(Core::String("x"));
            text->SetVisible(false, false);
        }
        scene->DrawTree();
        EXPECT_TRUE(scene->GetRenderQueue().GetBlendedItems().empty());
    }

    // Stream form: the font comes back from its name under the resources. (The root
    // writes no payload, so the text is saved from a group of its own.)
    text->SetVisible(true, false);
    text->opacity = 0.5f;
    Core::RefPtr<TransformationGroup> holder(new TransformationGroup());
    holder->AddChild(text);
    Core::MemoryFile out;
    out.WriteObject(holder.Get()); // from the top of the subtree: every record has an owner
    SceneTest::KeepAsSeed("text_in_a_group", out);
    Core::RefPtr<TransformationGroup> holderCopy;
    {
        Core::MemoryFile in(out.GetData(), size_t(out.GetSize()));
        holderCopy.Assign(dynamic_cast<TransformationGroup*>(in.ReadObject()));
        ASSERT_FALSE(in.Failed());
    }
    ASSERT_TRUE(holderCopy);
    ASSERT_EQ(1u, holderCopy->GetChildren().size());
    Core::RefPtr<Text> copy(dynamic_cast<Text*>(holderCopy->GetChildren()[0].Get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Core::String("x"), copy->GetText());
    EXPECT_EQ(0.5f, copy->opacity);
    ASSERT_TRUE(copy->GetFont());
    EXPECT_EQ(float(SceneTest::kFontLineHeight), copy->GetFont()->GetLineHeight());

    // A stored font name outside the resources loads no font.
    Core::MemoryFile hostile;
    {
        Text probe(Core::String("y"), false);
        probe.Node::SaveToFile(hostile);
        Core::WriteString(hostile, Core::String("y"));
        Core::WriteString(hostile, Core::String("/etc/passwd"));
        for (int i = 0; i < 5; ++i)
            hostile.WriteFloat(1);
        hostile.WriteFloat(0);
        hostile.WriteFloat(0);
        hostile.WriteBool(false);
        for (int i = 0; i < 4; ++i)
            hostile.WriteFloat(0);
    }
    Core::MemoryFile hostileIn(hostile.GetData(), size_t(hostile.GetSize()));
    Text loaded(Core::String(), false);
    loaded.LoadFromFile(hostileIn);
    EXPECT_FALSE(hostileIn.Failed());
    EXPECT_FALSE(loaded.GetFont());
    BitmapFont::ClearFallbackCache();
    // The program's own resources are not the tests' to keep.
    std::filesystem::remove_all(std::filesystem::path(base).parent_path());
}

} // namespace
