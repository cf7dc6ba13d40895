// What the autoplayer's general play and its level tactics both read of a level.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/Orvane_GameObject.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_GameLevel.h"
#include "math/Math_Vector2D.h"

namespace AutoplayShared {

// How far ahead along its route the swarm is led, in cells.
constexpr std::size_t kLead = 5;

// The choices a player weighs differently on another try of a level: where the pointer leads
// the swarm from and how far ahead, how many bees it wants before it fetches more, takes on a
// turret or clears guards met late, how far ahead on her way it looks, and how far off the
// queen it waits. Plan 0 is the first try's.
struct Plan {
    float side = 0.0f;        // the pointer leads from this far to the left of the way (< 0: right)
    std::size_t lead = kLead; // cells ahead along the route the swarm is led
    int32_t thinSwarm = 30;   // fewer: the swarm fetches bees when it has time
    int32_t fullSwarm = 60;   // enough to take on a turret early, and to stop fetching
    int32_t strongSwarm = 80; // enough to clear guards she meets only much later
    float horizon = 1.0f;     // guards she meets later than the usual horizon times this wait
    float escort = 300.0f;    // where guards keep coming, the swarm waits this far off her
};

// The plan of a try: each choice walks its own short list, the first faster than the next,
// so the first tries differ in how the swarm is led and later ones in what it goes for; the
// same try always plays alike.
inline Plan PlanFor(int number)
{
    const unsigned n = static_cast<unsigned>(number < 0 ? 0 : number);
    Plan plan;
    static const float kSides[] = {0.0f, 18.0f, -18.0f};
    static const std::size_t kLeads[] = {kLead, kLead - 1, kLead + 1};
    struct Bees {
        int32_t thin, full, strong;
    };
    static const Bees kBees[] = {{30, 60, 80}, {20, 50, 70}, {40, 70, 90}};
    plan.side = kSides[n % 3];
    plan.lead = kLeads[(n / 3) % 3];
    const Bees& bees = kBees[(n / 9) % 3];
    plan.thinSwarm = bees.thin;
    plan.fullSwarm = bees.full;
    plan.strongSwarm = bees.strong;
    if ((n / 27) % 2 == 1) {
        plan.horizon = 0.8f;
        plan.escort = 250.0f;
    }
    return plan;
}

inline float Distance(const Math::Vector2D& a, const Math::Vector2D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline std::vector<Orvane::GameObject*> Named(const GameLevel& level, const char* name)
{
    std::vector<Orvane::GameObject*> objects;
    level.GetGameObjectsByName(Core::String(name), objects);
    return objects;
}

// Standing things the swarm can sting that fight back: guards (not dying) and turrets.
inline bool Standing(const Orvane::GameObject* object)
{
    const Destroyable* d = dynamic_cast<const Destroyable*>(object);
    if (d == nullptr || !d->IsTargetable())
        return false;
    if (const DestroyableGuard* guard = dynamic_cast<const DestroyableGuard*>(object))
        return !guard->IsDead();
    return true;
}

} // namespace AutoplayShared
