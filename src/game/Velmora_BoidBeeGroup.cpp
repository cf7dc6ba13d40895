/*
 * Keeps one group's count, target and averages. SpawnBee copies a named master bee into the
 * level's layer 1 and counts it, and AddBee and RemoveBee adjust the count for bees that join or
 * leave. Update recomputes the centre and mean heading. The group keeps no list of its bees: both
 * the averaging and FindNearestBee look the bees up by the group's bee name on each call.
 * FindNearestBee measures from the target, so SetTarget has to run first for its answer to mean
 * anything.
 */
#include "game/Velmora_BoidBeeGroup.h"

#include <vector>

#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Random.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_ObjectLookup.h"

namespace {
// Passed, together with the line number, to the allocating new in Clone.
const char* const kBoidBeeGroupSource = "Velmora_BoidBeeGroup";

// Bees are spawned this far (on each axis) right of and below the point asked for.
constexpr float kSpawnOffsetLow = 16.0f;
constexpr float kSpawnOffsetHigh = 64.0f;
} // namespace

BoidBeeGroup::BoidBeeGroup() : beeName("bee") { }

BoidBeeGroup::~BoidBeeGroup() = default;

Core::Object* BoidBeeGroup::Clone()
{
    BoidBeeGroup* group = new (kBoidBeeGroupSource, __LINE__) BoidBeeGroup();
    group->beeName = Core::String("");
    return group;
}

void BoidBeeGroup::SetTarget(float x, float y)
{
    targetX = x;
    targetY = y;
}

void BoidBeeGroup::AddBee(BoidBee* bee)
{
    if (bee != nullptr)
        ++count;
}

void BoidBeeGroup::RemoveBee(BoidBee* bee)
{
    if (bee != nullptr && count > 0)
        --count;
}

BoidBee* BoidBeeGroup::SpawnBee(GameLevel* level, const Core::String& masterName, float x, float y)
{
    BoidBee* master = FindObjectByName<BoidBee>(masterName);
    // Every early return comes before the clone is made, so a refused spawn creates nothing and
    // leaves count as it was.
    if (count >= maximum || master == nullptr || level == nullptr)
        return nullptr;
    Orvane::Layer* layer = level->GetLayer(1);
    if (layer == nullptr)
        return nullptr;
    Core::RefPtr<BoidBee> bee(dynamic_cast<BoidBee*>(master->Clone()));
    if (!bee)
        return nullptr;
    bee->SetName(beeName);
    // Two draws, x first: the order is part of what a seed repeats.
    const float offsetX = Orvane::RandomFloat(kSpawnOffsetLow, kSpawnOffsetHigh);
    // Example: a request at (100, 200) puts the bee somewhere in x 116 to 164 and y 216 to 264.
    bee->SetPositionX(x + offsetX);
    const float offsetY = Orvane::RandomFloat(kSpawnOffsetLow, kSpawnOffsetHigh);
    bee->SetPositionY(y + offsetY);
    bee->SetSpawnGroup(this);
    if (!layer->AddGameObject(bee.Get(), false, nullptr))
        return nullptr;
    // The bee is counted only after the layer has taken it, so a refused add returns null without
    // raising count.
    bee->SetCounted(true);
    ++count;
    return bee.Get();
}

void BoidBeeGroup::UpdateCentre()
{
    std::vector<BoidBee*> bees;
    CollectObjectsByName<BoidBee>(beeName, bees);
    // With zero or one bee, the centre and mean heading keep whatever values they held before.
    if (bees.size() < 2)
        return;
    float sumX = 0.0f, sumY = 0.0f, headingX = 0.0f, headingY = 0.0f;
    for (const BoidBee* bee : bees) {
        sumX += bee->steering.positionX;
        sumY += bee->steering.positionY;
        headingX += bee->steering.heading.x;
        headingY += bee->steering.heading.y;
    }
    // Example: bees at (0, 0) and (10, 20) give the centre (5, 10), and headings (1, 0) and (0, 1)
    // give the mean (0.5, 0.5), which is not normalised.
    const float n = static_cast<float>(bees.size());
    centre = Math::Vector2D(sumX / n, sumY / n);
    meanHeading.x = headingX / n;
    meanHeading.y = headingY / n;
}

void BoidBeeGroup::Update(float)
{
    UpdateCentre();
}

BoidBee* BoidBeeGroup::FindNearestBee(float radius) const
{
    std::vector<BoidBee*> bees;
    CollectObjectsByName<BoidBee>(beeName, bees);
    BoidBee* nearest = nullptr;
    // Starting the best distance at radius squared makes the radius an exclusive bound; a radius
    // of 0 always returns null.
    float nearestSquared = radius * radius;
    for (BoidBee* bee : bees) {
        // Measured from the sprite position, whereas UpdateCentre reads the steering position.
        const float dx = bee->GetPositionX() - targetX;
        const float dy = bee->GetPositionY() - targetY;
        const float squared = dx * dx + dy * dy;
        // Strictly inside the radius, and strictly nearer than the best so far.
        if (squared < nearestSquared) {
            nearestSquared = squared;
            nearest = bee;
        }
    }
    return nearest;
}
