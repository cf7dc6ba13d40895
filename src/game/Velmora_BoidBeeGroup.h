#pragma once
// BoidBeeGroup: the bookkeeping of a set of bees. Where they should go (the target), where
// they are on average (centre and mean heading), how many are counted in and how many may be,
// the name its bees bear, and the mode flags that tell its bees how to fly.
//
// The player's swarm is one group embedded in the level, which writes the pointer into its
// target and sets its mode flags every frame; every spawn point and hive embeds a holding
// group of its own that keeps its bees there until the swarm picks them up. Bees point at the
// group they belong to and at the level's swarm; the group holds no pointer to its bees.
#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"

class BoidBee;
class GameLevel;

class BoidBeeGroup : public Core::Object {
    CORE_OBJECT_CLASS(BoidBeeGroup, "BoidBeeGroup")
public:
    BoidBeeGroup();
    ~BoidBeeGroup() override;
    // A fresh group without a bee name: nothing is copied (nothing in the game copies a group).
    Core::Object* Clone() override;

    void SetTarget(float x, float y);
    // Count one more (or one fewer, never below 0); a null bee changes nothing.
    void AddBee(BoidBee* bee);
    void RemoveBee(BoidBee* bee);
    // A copy of the first BoidBee named `masterName`, named after the group, placed 16 to 64
    // units right of and below (x, y) on each axis, counted in this group and added to the
    // level's layer 1. Null (and nothing changes) at the maximum, without a master or a level.
    BoidBee* SpawnBee(GameLevel* level, const Core::String& masterName, float x, float y);
    // Centre and mean heading over every object bearing the bee name (whichever group counts
    // it); unchanged with fewer than two.
    void UpdateCentre();
    void Update(float dt);
    // The bee of the group's name nearest the target, strictly within `radius`; null if none.
    BoidBee* FindNearestBee(float radius) const;

    Math::Vector2D centre;
    Math::Vector3D meanHeading; // x, y: the mean of the bees' headings; z not kept
    float targetX = 0.0f;
    float targetY = 0.0f;
    bool scatter = false;    // bees flee the target
    bool follow = true;      // bees follow the target and flock
    bool attack = false;     // bees follow the target and attack what comes in reach
    int32_t count = 0;       // bees counted as members
    bool holding = false;    // a spawn point's or hive's group: keeps its bees at its place
    bool released = false;   // a holding group lets its bees go (its hive was destroyed)
    bool recall = false;     // bees on an errand come back
    bool gathering = false;  // the pointer picks bees up
    int32_t maximum = 100;   // spawning and joining stop here
    bool gatherable = false; // the swarm's pointer may pick up this holding group's bees
    Core::String beeName;
};
