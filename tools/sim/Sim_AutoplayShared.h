// What the autoplayer's general play and its level tactics both read of a level.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "framework/Orvane_GameObject.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_GameLevel.h"
#include "math/Math_Vector2D.h"

namespace AutoplayShared {

// How far ahead along its route the swarm is led, in cells.
constexpr std::size_t kLead = 5;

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
