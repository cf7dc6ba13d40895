// Runs a level of 500 bee sprites, each with a collision proxy and a rigid body, in a walled
// arena through the game's real main loop on the fixed-step clock, and prints a hash of
// every object's pose at the end:
//
//   cd build/bin && xvfb-run -a -s "-screen 0 1024x768x24" ./framework_pose_hash [frames]
//
// prints one line "pose hash <16 hex digits> objects <n> frames <frames>" (300 frames by
// default). The frames are drawn (a camera and a viewport over the arena); the hash covers
// each object's position and angle bit for bit, layers in order and objects in identifier
// order, so two runs on any machine print the same line.
#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_Random.h"
#include "engine/app/Engine_Main.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_Viewport.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kBees = 500;
constexpr float kArenaWidth = 1024.0f;
constexpr float kArenaHeight = 768.0f;
constexpr float kBeeRadius = 12.0f;

int g_frames = 300;

class ArenaFactory : public Orvane::LevelFactory {
public:
    uint32_t GetLevelsCount() override { return 1; }
    void ResetObjects() override {}
    bool GetLevelIndex(const Core::String& name, uint32_t& index) override
    {
        index = 0;
        return name == "Arena";
    }
    Orvane::Level* CreateLevel(uint32_t) override
    {
        Orvane::Game* game = Orvane::GetGame();
        auto* level = new ("framework_pose_hash", __LINE__) Orvane::Level();
        level->SetName("Arena");
        auto* layer = new ("framework_pose_hash", __LINE__) Orvane::Layer(0.0f);
        layer->SetName("layer1");
        level->AddLayer(layer);
        layer->SetCollisionProperties(Math::Vector2D(0.0f, 0.0f), static_cast<int32_t>(kArenaWidth),
                                      static_cast<int32_t>(kArenaHeight), 64);
        // The arena's walls.
        const Math::Vector2D corners[4] = {
            {0.0f, 0.0f}, {kArenaWidth, 0.0f}, {kArenaWidth, kArenaHeight}, {0.0f, kArenaHeight}};
        for (int i = 0; i < 4; ++i)
            layer->AddStaticLineSegment(corners[i], corners[(i + 1) % 4], 0, i + 1);

        auto* actor = new Collision2D::CollisionActor();
        auto* animation = new Collision2D::CollisionAnimation();
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(Collision2D::OrvRect(kBeeRadius, -kBeeRadius, kBeeRadius, -kBeeRadius), false);
        frame->AddCircle(Math::Vector2D(0.0f, 0.0f), kBeeRadius, 1, false);
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        game->AddCollisionAssets(actor);

        std::vector<Core::RefPtr<Orvane::SpriteAnimation>> animations;
        animations.emplace_back(new ("framework_pose_hash", __LINE__) Orvane::SpriteAnimation(
            Orvane::GetDirectory() + "\\Resources\\Animations\\Bees.png", 2, 2, std::vector<float>(4, 0.1f)));

        // Bees on a grid, each with its own start velocity from the seeded generator.
        Core::Random::Seed(1234);
        const Physics2D::MassProperties mass(1.0f, 50.0f, Math::Vector2D(0.0f, 0.0f));
        for (int i = 0; i < kBees; ++i) {
            auto* bee = new ("framework_pose_hash", __LINE__) Orvane::Sprite(animations);
            bee->SetName("bee");
            bee->SetPosition(40.0f + 38.0f * static_cast<float>(i % 25), 40.0f + 34.0f * static_cast<float>(i / 25));
            auto* proxy = new Collision2D::DynamicObject();
            proxy->SetCollisionActor(actor, 0, 0);
            proxy->SetCollisionType(1);
            proxy->SetCanCollid(0, true);
            bee->AttachCollisionObject(proxy, layer->GetCollisionId());
            bee->AddPhysicalProperties(mass, Physics2D::IntegratorEuler);
            const float vx = static_cast<float>(Core::Random::Next() % 201) - 100.0f;
            const float vy = static_cast<float>(Core::Random::Next() % 201) - 100.0f;
            game->GetPhysicsEngine()->SetRigidBodyVelocity(static_cast<int>(bee->GetPhysicsId()), Math::Vector2D(vx, vy));
            bee->Play(true);
            layer->AddGameObject(bee);
        }

        auto* camera = new ("framework_pose_hash", __LINE__) Orvane::Camera(45.0f);
        camera->SetPosition(kArenaWidth * 0.5f, kArenaHeight * 0.5f);
        layer->AddGameObject(camera);
        auto* viewport = new ("framework_pose_hash", __LINE__) Orvane::Viewport(0, 0, 1024, 768);
        viewport->SetCamera(camera);
        level->AddViewport(viewport);
        return level;
    }
};

class ArenaGame : public Orvane::Game {
public:
    ArenaGame(Orvane::LevelFactory* factory, const Engine::ApplicationSettings& settings)
        : Orvane::Game(factory, settings, 0)
    {
        SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(1000.0 / 60.0)));
    }

    void Update(float) override
    {
        // The loop ends after the frame that asks for it.
        if (++m_frames >= g_frames)
            Quit();
    }

    void Shutdown() override
    {
        PrintHash();
        Orvane::Game::Shutdown();
    }

private:
    void PrintHash()
    {
        Orvane::Level* level = GetCurrentLevel();
        std::vector<Orvane::GameObject*> objects;
        if (level != nullptr)
            level->GetGameObjects(objects);
        // FNV-1a over each pose's bits.
        uint64_t hash = 14695981039346656037ull;
        auto mix = [&hash](float value) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                hash ^= (bits >> (8 * i)) & 0xFFu;
                hash *= 1099511628211ull;
            }
        };
        for (Orvane::GameObject* object : objects) {
            mix(object->GetPositionX());
            mix(object->GetPositionY());
            mix(object->GetRotationAngle());
        }
        std::printf("pose hash %016" PRIx64 " objects %zu frames %d\n", hash, objects.size(), m_frames);
        std::fflush(stdout);
    }

    int m_frames = 0;
};

Core::RefPtr<Engine::Application> CreateArena(const char*)
{
    Engine::ApplicationSettings settings;
    settings.width = 1024;
    settings.height = 768;
    settings.verticalSync = false;
    auto* factory = new ("framework_pose_hash", __LINE__) ArenaFactory();
    return Core::RefPtr<Engine::Application>(new ("framework_pose_hash", __LINE__) ArenaGame(factory, settings));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        char* end = nullptr;
        const long frames = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || frames < 1 || frames > 1000000) {
            std::fprintf(stderr, "usage: %s [frames 1..1000000]\n", argv[0]);
            return 2;
        }
        g_frames = static_cast<int>(frames);
    }
    return Engine::Main("", &CreateArena);
}
