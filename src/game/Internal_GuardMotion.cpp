/*
 * Moves a guard and tracks its awareness. GuardMotion turns a changed destination into an A* path
 * of waypoints (PlanPath) and steers toward them (Walk), or chases, wanders and sweeps its gaze;
 * each move also steers around walls and same-named objects and sets the sprite's animation.
 * GuardMood holds awareness, suspicion, life and one stateTimer, which its Watch, Alert and Shaken
 * steps count, test and reset; some of its methods also reset GuardMotion's sweep or strafe state.
 * Save and Load write and read the fields in one fixed order, so both must change together.
 */
#include "game/Internal_GuardMotion.h"

#include <cmath>
#include <vector>

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Random.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_SavedState.h"
#include "game/navigation/Game_AStarGraphFinder.h"
#include "game/navigation/Game_OrientedRect.h"

namespace {

const Core::String kWalk("GUARD_WALK");
const Core::String kIdle("GUARD_IDLE");

// Squared, so every threshold compared with it is squared too: 10.0f means about 3.16 units.
float SquaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}

} // namespace

GuardMotion::GuardMotion() = default;

void GuardMotion::Start(float x, float y)
{
    // Goal and destination both start at the spawn point, so PlanPath answers kUnchanged until a
    // caller sets a new destination.
    steering = SteeringMotion(x, y, 12.0f, 3.0f);
    steering.SeekTo(300.0f, 400.0f, 0.12f);
    strafeWeight1 = Orvane::RandomFloat(0.0f, 1.0f);
    strafeWeight2 = Orvane::RandomFloat(0.0f, 1.0f);
    sweepSign = 1;
    sweepAngle = 0.0f;
    step = 3.0f;
    strafeTimer = 0.0f;
    waypoint = PathWaypoint();
    hasWaypoint = false;
    path.clear();
    goal = Math::Vector2D(x, y);
    destination = goal;
    failedKnown = false;
}

GuardMotion::PlanResult GuardMotion::PlanPath(GameLevel* level, OnFailure onFailure)
{
    if (destination == goal)
        return PlanResult::kUnchanged;
    const Math::Vector2D oldGoal = goal;
    goal = destination;
    // The old route is dropped before anything can fail, so kNoPath and kFailed leave Walk heading
    // straight for goal.
    waypoint = PathWaypoint();
    hasWaypoint = false;
    path.clear();
    // Goal already equals destination here, so the next call with the same destination returns
    // kUnchanged and does not retry.
    if (level == nullptr)
        return PlanResult::kNoPath;

    const uint32_t revision = level->grid.GetRevision();
    if (failedKnown && destination == failedDestination && revision == failedGridRevision) {
        // The same destination on the same grid: the search would fail again.
        if (onFailure == OnFailure::kRestoreGoal)
            goal = oldGoal;
        return PlanResult::kFailed;
    }

    int32_t startX = 0, startY = 0, goalX = 0, goalY = 0;
    level->WorldToCellIndex(Math::Vector2D(steering.positionX, steering.positionY), startX, startY);
    level->WorldToCellIndex(goal, goalX, goalY);
    // A non-zero cell is blocked. A blocked start or goal gives kNoPath without recording a
    // failure, so a later change of destination searches again.
    if (level->grid.GetCell(startX, startY) != 0 || level->grid.GetCell(goalX, goalY) != 0)
        return PlanResult::kNoPath;

    AStarGraphFinder finder(&level->grid);
    finder.SetStartAndGoal(startX, startY, goalX, goalY);
    ++searchCount;
    SearchState state = SearchState::Searching;
    // The whole search runs to its end inside this one call.
    do {
        state = finder.SearchStep();
    } while (state == SearchState::Searching);

    if (state == SearchState::Found) {
        const Math::Vector2D origin = level->GetGridOrigin();
        finder.BuildPath(path, GameLevel::kCellSize, goal.x, goal.y, 0.5f, origin.x, origin.y);
        if (!path.empty()) {
            // The first waypoint moves out of the list into waypoint, so path holds only the ones
            // still ahead.
            waypoint = path.front();
            path.pop_front();
            hasWaypoint = true;
        }
        failedKnown = false;
        return PlanResult::kPlanned;
    }
    // The failure is remembered for this destination on this grid revision. Any change to the grid
    // makes the next request search again.
    failedKnown = true;
    failedDestination = destination;
    failedGridRevision = revision;
    // Only goal comes back; the path it had was already cleared above.
    if (onFailure == OnFailure::kRestoreGoal)
        goal = oldGoal;
    return PlanResult::kFailed;
}

bool GuardMotion::IsAtGoal() const
{
    return SquaredDistance(steering.positionX, steering.positionY, goal.x, goal.y) < 10.0f;
}

void GuardMotion::Walk(GameLevel* level, Orvane::Sprite& self, bool avoidNamesakes)
{
    // The guard seeks its current waypoint until its radius touches it. It then takes the next
    // waypoint without moving that frame. With none left, it seeks the goal itself.
    if (hasWaypoint && !waypoint.Contains(steering.positionX, steering.positionY, steering.radius)) {
        self.SetCurrentAnimationName(kWalk, false);
        steering.SeekTo(waypoint.lookX, waypoint.lookY, 0.39f);
        if (avoidNamesakes)
            AvoidNamesakes(self.GetName());
        AvoidWalls(level);
        steering.Move(step);
        return;
    }
    if (!path.empty()) {
        self.SetCurrentAnimationName(kWalk, false);
        waypoint = path.front();
        path.pop_front();
        hasWaypoint = true;
        return;
    }
    steering.SeekTo(goal.x, goal.y, 0.8f);
    if (avoidNamesakes)
        AvoidNamesakes(self.GetName());
    AvoidWalls(level);
    // Walks while farther than about 3.16 units from the goal and idles inside that distance. This
    // is the same circle that IsAtGoal tests.
    if (SquaredDistance(steering.positionX, steering.positionY, goal.x, goal.y) > 10.0f) {
        self.SetCurrentAnimationName(kWalk, false);
        steering.Move(step);
    } else {
        self.SetCurrentAnimationName(kIdle, false);
    }
}

void GuardMotion::Chase(GameLevel* level, Orvane::Sprite& self, const Math::Vector2D& point, bool avoidNamesakes)
{
    self.SetCurrentAnimationName(kWalk, false);
    steering.SeekTo(point.x, point.y, 0.8f);
    if (avoidNamesakes)
        AvoidNamesakes(self.GetName());
    AvoidWalls(level);
    steering.Move(step);
}

void GuardMotion::Wander(GameLevel* level, Orvane::Sprite& self, const char* animation, float factor, float dt,
                         bool avoidNamesakes)
{
    self.SetCurrentAnimationName(Core::String(animation), false);
    // The random strafe applies only once strafeTimer passes one second. The timer then starts
    // again from zero, so swerves come at most about once a second.
    const bool swerve = strafeTimer > 1.0f;
    if (swerve) {
        strafeTimer = 0.0f;
        steering.Strafe(strafeWeight1, strafeWeight2, factor);
    } else {
        steering.Strafe(0.0f, 0.0f, 0.0f);
    }
    if (avoidNamesakes)
        AvoidNamesakes(self.GetName());
    AvoidWalls(level);
    steering.Move(step);
    if (!swerve)
        strafeTimer += dt;
}

void GuardMotion::LookAround(Orvane::Sprite& self, float angle, float rate, float dt)
{
    self.SetCurrentAnimationName(kIdle, false);
    // Half the sweep in radians: an angle of 30 degrees gives about 0.2618.
    const float half = angle * 0.5f / 180.0f * 3.1415f;
    // The sign flips only after sweepAngle has passed a bound, so the sweep can go past ±half by
    // one step.
    if (sweepAngle > half)
        sweepSign = -1;
    else if (sweepAngle < -half)
        sweepSign = 1;
    sweepAngle += static_cast<float>(sweepSign) * rate * dt;
    const Math::Vector2D d = self.GetDirection();
    const float c = std::cos(sweepAngle);
    const float s = std::sin(sweepAngle);
    // A standard 2D rotation of the sprite's current direction by sweepAngle radians.
    self.SetDirection(d.x * c - d.y * s, d.x * s + d.y * c);
}

void GuardMotion::AvoidNamesakes(const Core::String& name)
{
    std::vector<Orvane::GameObject*> namesakes;
    Orvane::FindGameObjectsByName(name, namesakes);
    for (Orvane::GameObject* other : namesakes)
        steering.AvoidCircle(other->GetPositionX(), other->GetPositionY(), 75.0f, 75.0f, 0.0f, 0.35f);
}

void GuardMotion::AvoidWalls(GameLevel* level)
{
    if (level == nullptr)
        return;
    std::vector<Math::Vector2D> centres;
    // Collects the cells within 64 units of the guard.
    level->cellQuery.ListCellsAround(steering.positionX, steering.positionY, 64.0f, centres);
    for (const Math::Vector2D& c : centres) {
        // Cells of value 0 are walkable and never push the guard.
        if (level->GetCellAt(c) == 0)
            continue;
        if (!steering.IsWithinDistance(c.x, c.y, wallReach))
            continue;
        const OrientedRect cell(c.x, c.y, 32.0f, 32.0f);
        // A wall cell that already overlaps the guard's circle makes it flee at once. A nearer
        // miss gets the softer circle avoidance.
        if (cell.OverlapsCircle(steering.positionX, steering.positionY, steering.radius))
            steering.FleeFrom(c.x, c.y, 0.5f);
        else
            steering.AvoidCircle(c.x, c.y, wallReach, 16.0f, 2.0f, 0.12f);
    }
}

bool GuardMotion::Sees(VisionCone& cone, const Math::Vector2D& seen, float reach, const Math::Vector2D& near,
                       const Math::Vector2D& far, const GameLevel& level, const Math::Vector2D& looker)
{
    // Three tests in order: inside the cone, then within reach, then line of sight. The first one
    // that fails gives false.
    if (!cone.ContainsPoint(seen.x, seen.y))
        return false;
    // Reach is measured between near and far, not between seen and looker.
    if (reach * reach < SquaredDistance(near.x, near.y, far.x, far.y))
        return false;
    return level.HasLineOfSight(seen, looker);
}

void GuardMood::Start()
{
    suspicion = 0.0f;
    stateTimer = 0.0f;
    awareness = kCalm;
    dead = false;
    targetSeen = false;
    life = kFullLife;
    lastLife = kFullLife;
    suspicionRate = 1;
    lastSeen = Math::Vector2D(0.0f, 0.0f);
}

void GuardMood::ResetWatch(GuardMotion& motion)
{
    stateTimer = 0.0f;
    motion.sweepAngle = 0.0f;
}

void GuardMood::ResetMoves(GuardMotion& motion)
{
    stateTimer = 0.0f;
    motion.strafeTimer = 0.0f;
}

void GuardMood::BeginSuspicion(GuardMotion& motion)
{
    suspicion = 0.0f;
    // The timer starts at 6, not 0, so Watch's check (over 5) and the over-10 checks in Alert and
    // Shaken come sooner.
    stateTimer = 6.0f;
    motion.sweepAngle = 0.0f;
}

void GuardMood::BeginLook(VisionCone& cone, const Math::Vector2D& position, const Math::Vector2D& direction)
{
    cone.apexX = position.x;
    cone.apexY = position.y;
    cone.LookAt(position.x + direction.x, position.y + direction.y);
    suspicionRate = 1;
    targetSeen = false;
}

void GuardMood::Sighted(const Math::Vector2D& seen)
{
    targetSeen = true;
    lastSeen = seen;
    // Sighting raises calm or hurt to suspicious but never lowers alert.
    if (awareness != kAlert)
        awareness = kSuspicious;
}

void GuardMood::UpdateSuspicion(float dt)
{
    // Suspicion climbs at suspicionRate per second while the target is seen and falls by 1 per
    // second otherwise. With rate 1 and frames of 0.5 s, three seen frames give 1.5, which makes
    // the guard alert. Without sight it drifts back below -1, which makes it calm.
    if (targetSeen)
        suspicion += static_cast<float>(suspicionRate) * dt;
    else
        suspicion -= dt;
    if (suspicion > 1.0f)
        awareness = kAlert;
    else if (suspicion < -1.0f)
        awareness = kCalm;
}

bool GuardMood::CheckLife()
{
    // A life below 1000 that differs from the last one recorded marks the guard hurt once per
    // change.
    if (life < 1000 && life != lastLife) {
        awareness = kHurt;
        lastLife = life;
    }
    // Zero or less sets dead and returns true on every call after that.
    if (life > 0)
        return false;
    dead = true;
    return true;
}

bool GuardMood::Watch(GuardMotion& motion, GameLevel* level, Orvane::Sprite& self, float dt, bool avoidNamesakes)
{
    // After more than 5 seconds of looking around, the sweep resets and the guard signals that the
    // watch is over.
    if (stateTimer > 5.0f) {
        stateTimer = 0.0f;
        motion.sweepAngle = 0.0f;
        return true;
    }
    if (motion.IsAtGoal()) {
        motion.LookAround(self, 30.0f, 0.25f, dt);
        // The timer runs only while the guard stands at its goal; walking there does not count.
        stateTimer += dt;
    } else {
        motion.Walk(level, self, avoidNamesakes);
    }
    return false;
}

GuardMood::AlertStep GuardMood::Alert(const GuardMotion& motion, const Math::Vector2D& position, Math::Vector2D& facing,
                                      float sightRange, float dt)
{
    if (targetSeen) {
        const float dx = lastSeen.x - position.x;
        const float dy = lastSeen.y - position.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A zero-length offset keeps the old facing, so the division is skipped.
        if (length > 0.0f)
            facing = Math::Vector2D(dx / length, dy / length);
        const float distance =
            SquaredDistance(lastSeen.x, lastSeen.y, motion.steering.positionX, motion.steering.positionY);
        // Compares squared distances, so the guard chases beyond about 0.866 of sightRange. With a
        // range of 200, the threshold is 30000, which is about 173 units.
        return distance > 0.75f * sightRange * sightRange ? AlertStep::kChase : AlertStep::kAim;
    }
    // After more than 10 seconds with no sighting, the guard drops back to suspicious.
    if (stateTimer > 10.0f) {
        awareness = kSuspicious;
        stateTimer = 0.0f;
        return AlertStep::kGiveUp;
    }
    stateTimer += dt;
    return AlertStep::kSearch;
}

bool GuardMood::Shaken(float dt)
{
    // Returns true for about 10 seconds. It then resets the timer and goes to alert unless the
    // target is in sight.
    if (stateTimer > 10.0f) {
        stateTimer = 0.0f;
        if (!targetSeen)
            awareness = kAlert;
        return false;
    }
    stateTimer += dt;
    return true;
}

Math::Vector2D MuzzlePoint(const Math::Vector2D& position, const Math::Vector2D& offset, const Math::Vector2D& facing)
{
    // Rotates offset by facing and adds it to position. With offset (10, 0) and facing (0, 1), the
    // point is position + (0, 10).
    return Math::Vector2D(position.x + (offset.x * facing.x - offset.y * facing.y),
                          position.y + (offset.x * facing.y + offset.y * facing.x));
}

void GuardMotion::Save(Core::File& file) const
{
    // Load reads these fields in exactly this order, so a new field must go in at the same place
    // in both.
    SavedState::WritePlain(file, steering);
    SavedState::WritePlain(file, goal);
    SavedState::WritePlain(file, destination);
    file.WriteFloat(strafeWeight1);
    file.WriteFloat(strafeWeight2);
    file.WriteInt32(sweepSign);
    file.WriteFloat(sweepAngle);
    file.WriteFloat(step);
    file.WriteFloat(strafeTimer);
    file.WriteFloat(wallReach);
    SavedState::WritePlain(file, waypoint);
    file.WriteBool(hasWaypoint);
    SavedState::WriteList<PathWaypoint>(file, path);
    file.WriteInt32(searchCount);
    file.WriteBool(failedKnown);
    SavedState::WritePlain(file, failedDestination);
    file.WriteUInt32(failedGridRevision);
}

void GuardMotion::Load(Core::File& file)
{
    SavedState::ReadPlain(file, steering);
    SavedState::ReadPlain(file, goal);
    SavedState::ReadPlain(file, destination);
    strafeWeight1 = file.ReadFloat();
    strafeWeight2 = file.ReadFloat();
    sweepSign = file.ReadInt32();
    sweepAngle = file.ReadFloat();
    step = file.ReadFloat();
    strafeTimer = file.ReadFloat();
    wallReach = file.ReadFloat();
    SavedState::ReadPlain(file, waypoint);
    hasWaypoint = file.ReadBool();
    SavedState::ReadList<PathWaypoint>(file, path);
    searchCount = file.ReadInt32();
    failedKnown = file.ReadBool();
    SavedState::ReadPlain(file, failedDestination);
    failedGridRevision = file.ReadUInt32();
}

void GuardMood::Save(Core::File& file) const
{
    file.WriteInt32(awareness);
    file.WriteFloat(suspicion);
    file.WriteInt32(suspicionRate);
    file.WriteFloat(stateTimer);
    file.WriteBool(targetSeen);
    SavedState::WritePlain(file, lastSeen);
    file.WriteInt32(life);
    file.WriteInt32(lastLife);
    file.WriteBool(dead);
}

void GuardMood::Load(Core::File& file)
{
    awareness = file.ReadInt32();
    suspicion = file.ReadFloat();
    suspicionRate = file.ReadInt32();
    stateTimer = file.ReadFloat();
    targetSeen = file.ReadBool();
    SavedState::ReadPlain(file, lastSeen);
    life = file.ReadInt32();
    lastLife = file.ReadInt32();
    dead = file.ReadBool();
    // An awareness outside kCalm..kHurt fails the load. The check runs only if the reads so far
    // succeeded.
    if (!file.Failed() && (awareness < kCalm || awareness > kHurt))
        file.MarkFailed();
}
