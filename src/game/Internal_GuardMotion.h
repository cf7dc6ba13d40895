#pragma once
// The walking, looking and mood parts a guard and an enemy share: the steering record, the plan
// (goal, destination, waypoint and the rest of the path), the gaze sweep and the wandering
// moves, the wall and namesake avoidance, and the sight test (GuardMotion); the awareness,
// suspicion, timer and life the moods keep and the steps they take alike (GuardMood). Each
// character keeps one of each by value and adds its own targets, attack, sounds and machines.
#include <cstdint>

#include "core/Core_File.h"
#include "core/Core_String.h"
#include "game/navigation/Game_PathWaypoint.h"
#include "game/navigation/Game_SteeringMotion.h"
#include "game/navigation/Game_VisionCone.h"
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
    // Every field, in a saved game after the guard's own record.
    void Save(Core::File& file) const;
    void Load(Core::File& file);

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

// The mood bookkeeping of a guard or an enemy and the steps of their moods that are the same
// for both; what differs (the targets, the attack and its timer, the sounds) stays with the
// character, which acts on what these steps return.
class GuardMood {
public:
    enum Awareness : int32_t { kCalm = 0, kSuspicious = 1, kAlert = 2, kHurt = 3 };
    static constexpr int32_t kFullLife = 1500;
    // What the alert mood does this step.
    enum class AlertStep {
        kChase,  // the target seen is farther than 0.75 of the sight range squared: run after it
        kAim,    // the target seen is near enough: stand and aim
        kSearch, // nothing seen: wander on, the mood's timer running
        kGiveUp  // nothing seen for more than 10 s: back to suspicious
    };

    // Full life, calm, nothing seen, the timer and suspicion at 0.
    void Start();
    void Save(Core::File& file) const;
    void Load(Core::File& file);
    // The timer and the gaze sweep back to 0: a watch (calm or suspicious) starts or ends.
    void ResetWatch(GuardMotion& motion);
    // The timer and the strafe timer back to 0: an alert or a shock starts or a mood ends.
    void ResetMoves(GuardMotion& motion);
    // Suspicion starts from 0 and the timer above 5, so the first suspicious update sets off
    // towards the last seen point at once.
    void BeginSuspicion(GuardMotion& motion);
    // Places the cone on the character and forgets what the last look saw.
    void BeginLook(VisionCone& cone, const Math::Vector2D& position, const Math::Vector2D& direction);
    // A target seen at that point: it becomes the last seen point and a calm character
    // grows suspicious (an alert one stays alert).
    void Sighted(const Math::Vector2D& seen);
    // Suspicion grows by the rate while something is seen and falls otherwise; above 1 the
    // character turns alert, below -1 calm.
    void UpdateSuspicion(float dt);
    // After the update: a life below 1000 that changed hurts; true once the life is gone
    // (the dead flag is then set).
    bool CheckLife();
    // One step of the calm or the suspicious watch: walk to the goal, look around there, and
    // after 5 s at it reset the timer and the sweep and return true: the caller then picks
    // the next destination.
    bool Watch(GuardMotion& motion, GameLevel* level, Orvane::Sprite& self, float dt, bool avoidNamesakes);
    // The alert mood's choice; with a target seen the facing turns towards it (a target on
    // the character's own spot leaves the facing as it was).
    AlertStep Alert(const GuardMotion& motion, const Math::Vector2D& position, Math::Vector2D& facing, float sightRange,
                    float dt);
    // One step of the shock: true while it lasts (the caller staggers); after 10 s the timer
    // restarts and, with nothing seen, the character turns alert.
    bool Shaken(float dt);

    int32_t awareness = kCalm;
    float suspicion = 0.0f;
    int32_t suspicionRate = 1;
    float stateTimer = 0.0f;
    bool targetSeen = false;
    Math::Vector2D lastSeen;
    int32_t life = kFullLife;
    int32_t lastLife = kFullLife;
    bool dead = false;
};

// Where the muzzle (the spark) sits: the offset turned by the facing, from the position.
Math::Vector2D MuzzlePoint(const Math::Vector2D& position, const Math::Vector2D& offset, const Math::Vector2D& facing);
