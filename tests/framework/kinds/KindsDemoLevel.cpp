/*
 * Builds a two-viewport demonstration level through a one-level factory and renders it into a
 * pixel buffer. DemoFactory answers any level name with index 0, and CreateLevel puts the cameras,
 * tile map, animated sprite, text, particle system, debug circle and line on a single layer.
 * Render sets the kinds directory and seeds the random generator, then runs the game on a
 * fixed-step clock for the requested frames. It reads the screen back, flips the rows so the top
 * row comes first, and after shutdown resets the directory to empty.
 */
#include "KindsDemoLevel.h"

#include "core/Core_Random.h"
#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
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
#include "renderer/Renderer_IRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace KindsDemo {

namespace {

using namespace Orvane;

// The distance at which one unit of the z = 0 plane covers one pixel of a 768-pixel high
// viewport with a 45-degree field of view.
float EyeDistance()
{
    // Half the 45-degree field of view is π/8 (22.5°), whose tangent is about 0.4142, so the
    // result is 768 / (2 × 0.4142) ≈ 927.1; the GL tests place their cameras at z = 927 for the
    // same one-unit-per-pixel scale.
    return static_cast<float>(kHeight) / (2.0f * std::tan(3.14159265358979f / 8.0f));
}

class DemoFactory : public LevelFactory {
public:
    explicit DemoFactory(const std::string& resources) : resources(resources) {}
    uint32_t GetLevelsCount() override { return 1; }
    void ResetObjects() override {}
    // Any name maps to the only level, index 0, and the lookup always succeeds.
    bool GetLevelIndex(const Core::String&, uint32_t& index) override
    {
        index = 0;
        return true;
    }
    Level* CreateLevel(uint32_t) override;

private:
    // Joins with a slash, so resources "/bin/Resources" and "Fonts/DefaultFont/DefaultFont" give
    // "/bin/Resources/Fonts/DefaultFont/DefaultFont".
    Core::String Path(const std::string& relative) const { return Core::String((resources + "/" + relative).c_str()); }

    std::string resources;
};

Level* DemoFactory::CreateLevel(uint32_t)
{
    Level* level = new Level();
    level->SetName("KindsDemo");
    level->SetClearColor(0, 0, 0, 1);
    Layer* ground = new Layer(0.0f);
    ground->SetName("layer1");
    level->AddLayer(ground);

    // At distance d each camera's view is 768 units tall, and in a 512-pixel-wide viewport 512
    // units wide. The left camera over (256, 384) therefore sees x 0 to 512 and y 0 to 768, and
    // the right one over (2000, 384) sees x 1744 to 2256.
    const float d = EyeDistance();
    Camera* left = new Camera(45.0f);
    left->SetPosition(Math::Vector2D(256, 384));
    left->SetZOrder(d);
    ground->AddGameObject(left);
    Camera* right = new Camera(45.0f);
    right->SetPosition(Math::Vector2D(2000, 384));
    right->SetZOrder(d);
    ground->AddGameObject(right);

    // The window is split in two halves of 512 × 768, the right one starting at window x 512.
    Viewport* leftView = new Viewport(0, 0, kWidth / 2, kHeight);
    leftView->SetName("left");
    leftView->SetCamera(left);
    leftView->SetBackground(Path("Animations/Animation0.png"));
    level->AddViewport(leftView);
    Viewport* rightView = new Viewport(kWidth / 2, 0, kWidth / 2, kHeight);
    rightView->SetName("right");
    rightView->SetCamera(right);
    rightView->SetClearColor(Renderer::Color(0.08f, 0.1f, 0.25f, 1.0f));
    level->AddViewport(rightView);

    // The Level01 floor: its tile bank and rendering file, 32 × 32 cells of 64 pixels.
    Core::RefPtr<TileBank> bank(new TileBank(Path("TileMaps/Level01/map1696/tileBank_map.png")));
    TileMap* map = new TileMap(32, 32, bank, Path("TileMaps/Level01/map1696/rendering_map.txt"));
    // The file shows the walls alone; the bank's floor tile (0, 0) fills the other cells.
    for (uint32_t c = 0; c < 32; ++c)
        for (uint32_t r = 0; r < 32; ++r)
            if (!map->GetVisibleTile(c, r))
                map->SetTile(c, r, TileBankEntry(0, 0));
    // At 32 cells of 64 pixels the map is 2048 units on a side, so this offset leaves most of it
    // outside the left camera's 512 × 768 view.
    map->SetPosition(Math::Vector2D(-700, -1700));
    ground->AddGameObject(map);

    // A guard walking on the spot: eight frames of a 3 × 3 sheet, 0.1 s each.
    Core::RefPtr<SpriteAnimation> walk(
        new SpriteAnimation(Path("Animations/GUARD_WALK.png"), 3, 3, std::vector<float>(8, 0.1f)));
    walk->SetName("walk");
    Sprite* guard = new Sprite({walk});
    guard->SetPosition(Math::Vector2D(190, 500));
    guard->SetScale(2.0f, 2.0f);
    guard->SetZOrder(1.0f);
    guard->Play(true);
    ground->AddGameObject(guard);

    Text* title = new Text("VELMORA FRAMEWORK", Path("Fonts/DefaultFont/DefaultFont"));
    title->SetPosition(Math::Vector2D(30, 700));
    title->SetZOrder(2.0f);
    title->SetModulationColor(1.0f, 0.85f, 0.3f, 1.0f);
    ground->AddGameObject(title);

    ParticleSystem* sparks = new ParticleSystem(Path("ParticleSystems/flare10.png"), 80, 28.0f, Math::Vector2D(0, -30));
    sparks->SetEmitter(Core::RefPtr<ParticleEmitter>(new CircleEmitter(Math::Vector2D(0, 0), 110.0f)));
    sparks->SetParticleSpeed(10.0f, 40.0f);
    sparks->SetParticleLifeTime(0.8f, 1.6f);
    sparks->SetEmissionRate(60.0f, 90.0f);
    sparks->SetParticleStartingColor(Renderer::Color(1, 0.8f, 0.2f, 1), Renderer::Color(1, 1, 0.5f, 1));
    sparks->SetParticleEndingColor(Renderer::Color(1, 0.2f, 0.1f, 0), Renderer::Color(1, 0.4f, 0.2f, 0));
    // At x 2000 the emitter sits under the right camera. World y 520 is 136 above its centre of
    // 384, so the ring's centre lands at window y 384 − 136 = 248, and its 110-unit radius reaches
    // window x 768 − 110 = 658.
    sparks->SetPosition(Math::Vector2D(2000, 520));
    ground->AddGameObject(sparks);

    Circle* ring = new Circle(100.0f);
    // World y 200 is 184 below the camera's 384, which puts the centre at window (768, 568). The
    // 100-unit radius puts the top at window y 468, where the screenshot test probes.
    ring->SetPosition(Math::Vector2D(2000, 200));
    ring->SetModulationColor(1, 0.2f, 0.2f, 1);
    ground->AddGameObject(ring);
    // Halfway along, at x offset 0, the line's y offset is −40 + 100 / 2 = 10. That gives world y
    // 210 and window y 558, the point the test checks.
    Line* line = new Line(Math::Vector2D(-180, -40), Math::Vector2D(180, 60));
    line->SetPosition(Math::Vector2D(2000, 200));
    line->SetModulationColor(1, 1, 0.2f, 1);
    ground->AddGameObject(line);
    return level;
}

} // namespace

std::vector<uint8_t> Render(const std::string& directory, int frames)
{
    Kinds::SetDirectory(directory);
    // A fixed seed makes the particle emission repeat from run to run, so the picture can be
    // compared against a stored golden one.
    Core::Random::Seed(1);
    Engine::ApplicationSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.verticalSync = false;
    // The factory is held outside the inner block, so it outlives the game that uses it.
    Core::RefPtr<Orvane::LevelFactory> factory(new DemoFactory(directory + "/Resources"));
    std::vector<uint8_t> topDown;
    {
        // The game lives in this block, so its last reference goes before the directory is reset
        // below.
        Core::RefPtr<Orvane::Game> game(new Orvane::Game(factory.Get(), settings, 0));
        // Each step advances by a constant 1000 / 60 of a time unit, independent of wall time, so
        // 40 frames always advance the same amount.
        game->SetClock(std::make_unique<Orvane::FixedStepClock>(1000.0 / 60.0));
        for (int i = 0; i < frames; ++i)
            game->Frame();
        // Three bytes per pixel: 1024 × 768 × 3 = 2,359,296 bytes.
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 3);
        // If the read fails, topDown is never resized and Render returns it empty.
        if (game->GetRenderer()->ReadScreen(bottomUp.data(), bottomUp.size())) {
            topDown.resize(bottomUp.size());
            const size_t row = static_cast<size_t>(kWidth) * 3;
            // The screen read gives the bottom row first, so output row y copies source row 767 −
            // y; row 0 takes the last row read.
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(&bottomUp[static_cast<size_t>(kHeight - 1 - y) * row], row, &topDown[static_cast<size_t>(y) * row]);
        }
        // The game is shut down explicitly while this block still holds its reference.
        game->Shutdown();
    }
    Kinds::SetDirectory("");
    return topDown;
}

} // namespace KindsDemo
