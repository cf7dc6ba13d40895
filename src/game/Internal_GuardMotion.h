#pragma once
// The walking and looking parts a guard and an enemy share: the steering record, the plan
// (goal, destination, waypoint and the rest of the path), the gaze sweep and the wandering
// moves, the wall and namesake avoidance, and the sight test. Each character keeps one by
// value and adds its own moods, targets and attack.
#include <cstdint>

#include "core/Core_String.h"
#include "game/Game_PathWaypoint.h"
#include "game/Game_SteeringMotion.h"
#include "game/Game_VisionCone.h"
#include "math/Math_Vector2D.h"

class GameLevel;
namespace Orvane {
class Sprite;
}

class GuardMotion {
public:
    enum class PlanResult {
        kUnchanged, // the destination is the goal: nothing to plan
        kPlanned,   // a path was found and the first waypoint taken
        kNoPath,    // the own cell or the destination's cell is blocked: seek the goal directly
        kFailed     // A* found no route (now, or for this same destination before)
    };
    // What a failed search leaves behind: the guard takes its old goal back, the enemy keeps
    // the new one.
    enum class OnFailure { kRestoreGoal, kKeepGoal };

    GuardMotion();

    // The start of a character at (x, y): steering radius 12, slowing radius 3, first seek
    // towards (300, 400), two strafe weights drawn through the core generator, no plan.
    void Start(float x, float y);

    // Plans a route to the destination when it differs from the goal. A destination that
    // A* could not reach is remembered (with the grid's state) so that asking again costs
    // nothing while neither changes.
    PlanResult PlanPath(GameLevel* level, OnFailure onFailure);
    // Squared distance to the goal below 10.
    bool IsAtGoal() const;

    // Walks the plan: towards the current waypoint, then the next one, then straight to the
    // goal. Without a waypoint (a plan that found no path) it seeks the goal directly.
    // With avoidNamesakes the character also swerves around the objects of its own name
    // before each move.
    void Walk(GameLevel* level, Orvane::Sprite& self, bool avoidNamesakes);
    void Chase(GameLevel* level, Orvane::Sprite& self, const Math::Vector2D& point, bool avoidNamesakes);
    // Walks straight on and swerves by the strafe weights once a second.
    void Wander(GameLevel* level, Orvane::Sprite& self, const char* animation, float factor, float dt,
                bool avoidNamesakes);
    // Turns the sprite's shown direction by the sweep, which swings between -angle/2 and
    // +angle/2 degrees at rate radians per second.
    void LookAround(Orvane::Sprite& self, float angle, float rate, float dt);

    void AvoidNamesakes(const Core::String& name);
    // Swerves from the blocked cells around the character within wallReach.
    void AvoidWalls(GameLevel* level);

    // The sight test a guard and an enemy make of one target: the point seen inside the
    // cone, (range + the target's radius)^2 at least the squared distance between near and
    // far, and the level's line of sight from the looker to the point seen. Tested in that
    // order, cheapest first.
    static bool Sees(VisionCone& cone, const Math::Vector2D& seen, float reach, const Math::Vector2D& near,
                     const Math::Vector2D& far, const GameLevel& level, const Math::Vector2D& looker);

    SteeringMotion steering;
    Math::Vector2D goal;
    Math::Vector2D destination;
    float strafeWeight1 = 0.0f;
    float strafeWeight2 = 0.0f;
    int32_t sweepSign = 1;
    float sweepAngle = 0.0f;
    float step = 3.0f;
    float strafeTimer = 0.0f;
    // 64 * sqrt 2, in the precision each character states it.
    float wallReach = 90.5097f;
    PathWaypoint waypoint;
    bool hasWaypoint = false;
    PathWaypointList path;
    // Number of A* searches run: one per destination, however long it stays unreachable.
    int32_t searchCount = 0;

private:
    bool failedKnown = false;
    Math::Vector2D failedDestination;
    uint32_t failedGridRevision = 0;
};
