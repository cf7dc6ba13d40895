/*
 * Builds the two-viewport test scene on a real window and renders it for a screenshot. The
 * constructor creates the adapter, window, renderer and scene graph, and the destructor releases
 * them in the reverse order. Build writes the assets, then hangs every node under its own
 * translation group. It must succeed before Frame, because it creates the cameras and viewports
 * that Frame renders with. Frame updates and draws both viewports without presenting, and
 * Screenshot reads the back buffer and flips its rows.
 */
#include "SceneTestScene.h"

#include "SceneTestAssets.h"

#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_Circle.h"
#include "engine/scene/Engine_Lines.h"
#include "engine/scene/Engine_ParticleSystem.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_Text.h"
#include "engine/scene/Engine_TileMap.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "renderer/Renderer_Texture.h"

#include <cmath>

namespace SceneTest {

using namespace Engine;

namespace {

// Attaches a new translation group to the parent and returns it, so the caller can place one node
// at (x, y, z) by adding it as the group's child.
Core::RefPtr<TransformationGroup> At(Group& parent, float x, float y, float z = 0.0f)
{
    Core::RefPtr<TransformationGroup> group(new TransformationGroup());
    group->SetMatrix(Math::Matrix4::Translation(x, y, z));
    parent.AddChild(group);
    return group;
}

} // namespace

TestScene::TestScene()
{
    adapter = Renderer::Adapter::GetInstance();
    window = std::make_unique<PAL::Window>(kWidth, kHeight);
    window->SetVisible(true);
    Renderer::RendererSettings settings(kWidth, kHeight);
    settings.window = window.get();
    renderer = Renderer::CreateRenderer(settings);
    scene = std::make_unique<SceneGraph>(renderer.Get());
}

TestScene::~TestScene()
{
    // Cameras and viewports go first and the scene graph next; the font fallback cache is cleared
    // before the renderer, window and adapter are released.
    cameras[0].Release();
    cameras[1].Release();
    viewports[0].Release();
    viewports[1].Release();
    scene.reset();
    BitmapFont::ClearFallbackCache();
    renderer.Release();
    window.reset();
    Renderer::Adapter::Release(adapter);
}

bool TestScene::Build(const std::string& dir)
{
    if (!WriteSceneAssets(dir))
        return false;
    SceneGraph& root = *scene;
    // The distance at which one unit of the z = 0 plane covers one pixel of a 384-pixel
    // high viewport with a 45-degree field of view.
    const float d = float(kHeight) / (2.0f * std::tan(3.14159265358979f / 8.0f));
    // With kHeight = 384, d = 384 / (2 × tan 22.5°) ≈ 384 / 0.828 ≈ 463.5. The second eye sits
    // over x = 1000, where the right-hand nodes are placed.
    for (int i = 0; i < 2; ++i) {
        Core::RefPtr<TransformationGroup> eye = At(root, i == 0 ? 0.0f : 1000.0f, 0.0f, d);
        cameras[i] = new Camera(45.0f, 1.0f, 10000.0f);
        eye->AddChild(cameras[i]);
        // Viewport i starts at x = i × 256 and is 256 wide, so viewport 0 is the left half and
        // viewport 1 the right half.
        viewports[i] = new Viewport(i * kWidth / 2, 0, kWidth / 2, kHeight, 0);
    }
    viewports[0]->SetBackground((dir + "/backdrop.png").c_str());
    viewports[1]->SetClearColor(Renderer::Color(0.2f, 0.2f, 0.22f, 1.0f));

    // Left: tile map, sprites, text.
    Core::RefPtr<TileBank> bank(new TileBank(Renderer::LoadTexture((dir + "/tiles.png").c_str(), false)));
    Core::RefPtr<TileMap> map(new TileMap(8, 6, bank));
    TileMapRenderingFile rendering;
    if (!rendering.Load(dir + "/rendering.txt"))
        return false;
    rendering.Apply(*map, *bank);
    // The map sits at z = -1, one unit farther from the cameras than the sprites and text at z =
    // 0.
    At(root, -64.0f, -170.0f, -1.0f)->AddChild(map);

    // Each frame lasts 0.5 s. After main's six steps of 0.1 s (0.6 s), the playing sprite has
    // moved to frame 1, while the unplayed flipped one stays on frame 0.
    std::vector<SpriteFrame> frames{{0, 0, 0.5f}, {1, 0, 0.5f}};
    Core::RefPtr<SpriteAnimation> arrow(
        new SpriteAnimation(Renderer::LoadTexture((dir + "/hero.png").c_str(), true), 32, 32, frames));
    Core::RefPtr<Sprite> playing(new Sprite({arrow}));
    playing->Play(true);
    At(root, -50.0f, 40.0f)->AddChild(playing);
    Core::RefPtr<Sprite> flipped(new Sprite({arrow}));
    flipped->SetFlipHorizontal(true);
    At(root, 50.0f, 40.0f)->AddChild(flipped);

    Core::RefPtr<Text> text(new Text(Core::String("VELMORA 2D"), false));
    text->SetFont(BitmapFont::GetFont(Core::String((dir + "/font").c_str())));
    text->color = Renderer::Color(1.0f, 0.9f, 0.3f, 1.0f);
    At(root, -60.0f, 140.0f)->AddChild(text);

    // Right: particles, circle, lines.
    Core::RefPtr<ParticleSystem> particles(
        new ParticleSystem(Renderer::LoadTexture((dir + "/particle.png").c_str(), false), 12));
    particles->SetParticleSize(160);
    for (int k = 0; k < 12; ++k) {
        // Entry k sits 30° further round the ring; 0.017453292 converts degrees to radians. For k
        // = 0, cos = 1 and sin = 0 give the values 60, 0 and 1.0, 0.5.
        const float angle = float(k) * 30.0f * 0.017453292f;
        ParticleSystem::Particle& p = particles->GetParticles()[size_t(k)];
        p = ParticleSystem::Particle{60.0f * std::cos(angle), 60.0f * std::sin(angle), 0, 1.5f, 1.5f, 0,
                                     0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle), 0.8f, 1.0f};
    }
    At(root, 1000.0f, 90.0f)->AddChild(particles);

    Core::RefPtr<Circle> circle(new Circle(50.0f, 10));
    circle->color = Renderer::Color(1.0f, 0.85f, 0.1f, 1.0f);
    At(root, 1000.0f, -90.0f)->AddChild(circle);
    Core::RefPtr<Lines> lines(new Lines());
    // The triangle spans y = -170 to -20 around the group at x = 1000.
    const Math::Vector3D a(-100, -170, 0), b(100, -170, 0), c(0, -20, 0);
    lines->AddLine(a, b, Renderer::Color());
    lines->AddLine(b, c, Renderer::Color());
    lines->AddLine(c, a, Renderer::Color());
    At(root, 1000.0f, 0.0f)->AddChild(lines);
    return true;
}

void TestScene::Frame(float dt)
{
    SceneGraph& root = *scene;
    root.UpdateScene(dt);
    // The whole screen is cleared once before either viewport renders.
    root.ClearScreen(Renderer::Color(0, 0, 0, 1));
    root.viewportCount = 2;
    for (int i = 0; i < 2; ++i) {
        // The index is set to i before each Render so that it names the viewport being drawn.
        root.currentViewportIndex = i;
        root.Render(cameras[i], viewports[i]);
    }
}

std::vector<uint8_t> TestScene::Screenshot()
{
    std::vector<uint8_t> bottomUp(size_t(kWidth) * kHeight * 3);
    // On a failed read, the empty result is what main reports as an error.
    if (!renderer->ReadScreen(bottomUp.data(), bottomUp.size()))
        return {};
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = size_t(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&bottomUp[size_t(kHeight - 1 - y) * row], row, &topDown[size_t(y) * row]);
    return topDown;
}

} // namespace SceneTest
