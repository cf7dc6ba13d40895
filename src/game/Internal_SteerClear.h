#pragma once
// The steering the level's flying characters share (the bees and the queen): swerving around
// the blocked cells of the level's grid near them, around every object of a name taken as a
// circle, and around the projectiles they watch (taking the hits of those they overlap). The
// characters differ only in the numbers, which they pass in.
#include <cstdint>
#include <vector>

#include "core/Core_String.h"

class GameLevel;
class SteeringMotion;
namespace Orvane {
class GameObject;
}

struct WallSteering {
    float reach;        // blocked cells whose centre lies within this are looked at
    float fleeWeight;   // touching a cell's square: flee its centre this hard
    float lookDistance; // otherwise swerve around a circle of `reach` round the centre
    float lookExtra;
    float avoidWeight;
};

// The cells listed around the character (within 64 on each axis) that are blocked: flee those
// whose square it touches, swerve around the others within reach.
void SteerClearOfWalls(const GameLevel& level, SteeringMotion& steering, const WallSteering& how);

// Every object named `name` as a circle of `radius` to swerve around.
void SteerAroundObjects(SteeringMotion& steering, const Core::String& name, float radius, float weight);

// Every projectile of the names either overlaps the character's circle at (x, y): it is told
// of the hit, its damage is added to the result and the character flees it; or it is swerved
// around. `hits` is set to the number of hits.
int32_t TakeProjectiles(SteeringMotion& steering, float x, float y, const std::vector<Core::String>& names,
                        int32_t& hits);
