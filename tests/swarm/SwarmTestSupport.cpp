/*
 * Helpers behind the swarm fixtures. Sheet loads a named strip from Resources\Animations and gives
 * it that name. MakeMasterBee and MakeMasterHit build the two template objects that the
 * SwarmLevelTest constructor adds to every level build. The level helpers then shape the map and
 * spawn or look up bees. HudLevelTest instead drives a SimRunner through the "Template" level, one
 * frame per Step, with input pressed and released between frames.
 */
#include "SwarmTestSupport.h"

#include <cmath>

#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_ObjectLookup.h"

namespace {

// `delays` gives one entry per frame; the callers pass as many as the columns × rows cells they
// use (4 for a 2×2 sheet, 5 for the 3×2 one).
Core::RefPtr<Orvane::SpriteAnimation> Sheet(const char* name, int32_t columns, int32_t rows, std::vector<float> delays)
{
    const Core::String path = Orvane::GetDirectory() + "\\Resources\\Animations\\" + name + ".png";
    Core::RefPtr<Orvane::SpriteAnimation> sheet(new ("SwarmTest", __LINE__)
                                                    Orvane::SpriteAnimation(path, columns, rows, delays));
    sheet->SetName(Core::String(name));
    return sheet;
}

} // namespace

float Distance(const Math::Vector2D& a, const Math::Vector2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

BoidBee* MakeMasterBee(float x, float y)
{
    const std::vector<float> fast(4, 0.01f);
    // The four sheets are passed in this order: normal, red, damage and dead.
    BoidBee* bee = new ("SwarmTest", __LINE__)
        BoidBee({Sheet("Bees", 2, 2, fast), Sheet("Red_Bee", 2, 2, fast), Sheet("BEEDMG", 1, 1, {0.01f}),
                 Sheet("DEAD_BEE", 3, 2, std::vector<float>(5, 0.1f))});
    bee->SetName(Core::String("MasterBee"));
    bee->SetPosition(x, y);
    bee->SetScale(0.5f, 0.5f);
    bee->SetZOrder(0.2f);
    return bee;
}

Orvane::Sprite* MakeMasterHit()
{
    OpaqueReduce* puff = new ("SwarmTest", __LINE__) OpaqueReduce({Sheet("HitEffect", 1, 1, {1.0f})});
    puff->SetName(Core::String("MasterHit"));
    puff->SetOpacity(0.8f);
    puff->SetVisible(false);
    return puff;
}

SwarmLevelTest::SwarmLevelTest()
{
    OnBuild([](PlayLevelBuild& build) {
        // The template bee is placed far outside any open field, so only the bees spawned from it
        // take part.
        build.Add(MakeMasterBee(-5000.0f, -5000.0f));
        build.Add(MakeMasterHit());
    });
}

void SwarmLevelTest::SetOpenField(int columns, int rows)
{
    std::vector<std::string> map;
    for (int r = 0; r < rows + 2; ++r) {
        const bool edge = r == 0 || r == rows + 1;
        // The wall ring adds one cell on every side. For example, columns 3 gives the wall rows
        // "#####" and the floor rows "#...#".
        map.push_back(edge ? std::string(columns + 2, '#') : "#" + std::string(columns, '.') + "#");
    }
    // The map origin is minus 32 times the walled width and height. For the 20 × 14 field that is
    // (-704, -512).
    SetMap(map, Math::Vector2D(-32.0f * (columns + 2), -32.0f * (rows + 2)));
    SetCameraStart(Math::Vector2D(0.0f, 0.0f));
}

void SwarmLevelTest::Spawn(int32_t count, float x, float y, BoidBeeGroup* group)
{
    // With no group given, bees go into the level's own swarm.
    Level().SpawnBees(group != nullptr ? group : &Level().swarm, count, Core::String("MasterBee"), x, y);
}

std::vector<BoidBee*> SwarmLevelTest::Bees()
{
    std::vector<BoidBee*> bees;
    // Only objects named "bee" are collected, so the template "MasterBee" itself is never
    // returned.
    CollectObjectsByName<BoidBee>(Core::String("bee"), bees);
    return bees;
}

BoidBee* SwarmLevelTest::FirstBeeOf(const BoidBeeGroup& group)
{
    // Returns the first match in Bees() order, or nullptr when the group has no live bee.
    for (BoidBee* bee : Bees())
        if (bee->GetSpawnGroup() == &group)
            return bee;
    return nullptr;
}

void HudLevelTest::Start(int64_t frames, std::vector<std::pair<int64_t, std::string>> shots)
{
    SimOptions options;
    options.level = "Template";
    options.frames = 1000000;
    options.shots = std::move(shots);
    // The old runner is destroyed before the new one is made, so two games never exist at once.
    runner.reset();
    runner.reset(new SimRunner(output));
    std::string error;
    ASSERT_TRUE(runner->Start(options, error)) << error;
    Run(frames);
}

void HudLevelTest::Run(int64_t frames)
{
    // An ASSERT failure here returns from Run only, not from the calling test, which keeps
    // running.
    for (int64_t i = 0; i < frames; ++i)
        ASSERT_TRUE(runner->Step()) << "the game stopped at frame " << runner->GetFrame();
}

void HudLevelTest::Tap(const char* key, int64_t after)
{
    // Press and Release are one frame apart, so the game sees the key held for exactly one Step.
    runner->GetInput().Press(key);
    Run(1);
    runner->GetInput().Release(key);
    Run(after);
}

GameLevel& HudLevelTest::Level()
{
    GameLevel* level = dynamic_cast<GameLevel*>(Game().GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "the current level is not a playing level";
    return *level;
}

Orvane::GameObject* HudLevelTest::Find(const char* name)
{
    std::vector<Orvane::GameObject*> found;
    Game().GetCurrentLevel()->GetGameObjectsByName(Core::String(name), found);
    // With several objects of the same name, the first one the level reports is returned.
    return found.empty() ? nullptr : found.front();
}
