/*
 * Moves the queen between spawn sites. Each update she follows planned waypoints, steers straight
 * at the chosen site, or waits there before founding a hive and choosing the next site. Every
 * moving step adds several steering forces to the SteeringMotion and then copies its position to
 * the sprite. Health falls from projectile hits and stings; at zero or below, the dying branch
 * hands her to the camera and then to the level.
 */
#include "game/Velmora_QueenBoid.h"

#include <cmath>

#include "game/Velmora_CameraClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile.h"
#include "game/Velmora_SavedState.h"
#include "game/navigation/Game_AStarGraphFinder.h"
#include "game/navigation/Game_OrientedRect.h"

namespace {
constexpr float kCellSize = 64.0f;
// 64 * sqrt(2): a blocked cell whose centre is nearer than this is steered around.
constexpr float kWallReach = 90.50967f;
constexpr float kWaitAtSite = 1.0f;

const Core::String& AnimationFlying()
{
    static const Core::String name("Bees");
    return name;
}
const Core::String& AnimationApproach()
{
    static const Core::String name("Red_Bee");
    return name;
}
const Core::String& AnimationHurt()
{
    static const Core::String name("BEEDMG");
    return name;
}

float SquaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}
} // namespace

Core::Object* QueenBoid::Clone()
{
    return new ("Velmora_QueenBoid", __LINE__) QueenBoid(*this);
}

bool QueenBoid::IsTemplate() const
{
    return GetName() == Core::String("MasterQueen");
}

void QueenBoid::OnStart()
{
    steering = SteeringMotion(GetPositionX(), GetPositionY(), kRadius, 1.0f);
    steering.SeekTo(400.0f, 300.0f, 0.09f);
    speed = kSpeed;
    // Fetched before HeadForNearestSpawn, which plans the route on this level's grid from the
    // steering position built just above.
    level = GameLevel::GetCurrent();
    HeadForNearestSpawn();
    waitTimer = 0.0f;
    flashDuration = 0.2f;
    flashTimer = 0.2f;
    health = kHealth;
    dying = false;
    arrived = false;
    onPath = false;
}

void QueenBoid::TakeSting(Orvane::GameObject*)
{
    // This only lowers health and switches the animation; UpdateScript sets dying once health is 0
    // or below.
    health -= 5;
    SetCurrentAnimationName(AnimationHurt(), false);
}

void QueenBoid::UpdateScript(float dt)
{
    MyGame* game = MyGame::GetInstance();
    if (level == nullptr || game == nullptr || !game->IsNotPaused() || level->cameraPanning)
        return;
    if (IsTemplate())
        return;
    // Reset on every active update, so a hidden queen reports not arrived and on a path. Only the
    // straight approach clears onPath, and only founding a hive sets arrived, for that one update.
    arrived = false;
    onPath = true;
    if (!GetVisible())
        return;
    if (dying) {
        UpdateDying();
        return;
    }
    // A lost or hidden site costs this update: a new site is chosen and she moves on the next one.
    if (targetSite.Get() == nullptr || !targetSite->GetVisible()) {
        HeadForNearestSpawn();
        return;
    }

    if (!path.empty()) {
        FollowPath(dt);
        SetCurrentAnimationName(AnimationFlying(), false);
    } else if (approach.IsPassed(steering.positionX, steering.positionY)) {
        // The wait must strictly exceed one second of dt; at 60 updates per second about 61
        // updates pass before the hive is founded.
        if (waitTimer > kWaitAtSite) {
            arrived = true;
            const Math::Vector2D site = targetSite->GetPosition();
            if (level != nullptr)
                level->SpawnHive(site);
            // Renamed so the next search for sites named spawn skips it, and hidden so any queen
            // holding it chooses again.
            targetSite->SetName(Core::String("done"));
            targetSite->SetVisible(false);
            HeadForNearestSpawn();
            waitTimer = 0.0f;
        } else {
            waitTimer += dt;
            SetCurrentAnimationName(AnimationFlying(), false);
        }
    } else {
        // With no waypoints left and the site not yet passed, she flies straight at it with a
        // stronger seek than on the path.
        onPath = false;
        steering.SeekTo(targetSite->GetPositionX(), targetSite->GetPositionY(), 0.65f);
        Separate();
        DodgeProjectiles();
        AvoidObstacles();
        AvoidWalls();
        MoveStep();
        SetCurrentAnimationName(AnimationApproach(), false);
    }

    // A hit sets flashTimer to 0, so the hurt animation overrides the others for the next 0.2
    // seconds of dt.
    if (flashTimer < flashDuration) {
        flashTimer = std::fmin(flashTimer + dt, flashDuration);
        SetCurrentAnimationName(AnimationHurt(), false);
    }
    if (health <= 0)
        dying = true;
}

void QueenBoid::HeadForNearestSpawn()
{
    if (IsTemplate())
        return;
    std::vector<Orvane::GameObject*> sites;
    // With no site named spawn the target stays as it was, and UpdateScript calls this again on
    // each update while that target is missing or hidden.
    Orvane::FindGameObjectsByName(Core::String("spawn"), sites);
    if (sites.empty())
        return;
    // Distances compare as whole numbers; a nearer site replaces the choice only while the
    // choice is visible.
    auto distance = [this](const Orvane::GameObject* site) {
        return static_cast<int64_t>(
            SquaredDistance(steering.positionX, steering.positionY, site->GetPositionX(), site->GetPositionY()));
    };
    Orvane::GameObject* choice = sites.front();
    // For example, squared distances of 100.4 and 100.9 both become 100, and the earlier site in
    // the list is kept.
    for (size_t i = 1; i < sites.size(); ++i)
        if (choice->GetVisible() && distance(sites[i]) < distance(choice))
            choice = sites[i];
    targetSite = choice;
    // The approach leg runs from her present position to the site, and the route is planned over
    // the same span.
    approach.Set(steering.positionX, steering.positionY, choice->GetPositionX(), choice->GetPositionY());
    PlanPathTo(choice->GetPositionX(), choice->GetPositionY());
}

void QueenBoid::PlanPathTo(float x, float y)
{
    path.clear();
    currentWaypoint = 0;
    if (level == nullptr)
        return;
    // Cells outside the grid are still searched from (and never reached): the finder says so.
    int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
    level->WorldToCellIndex(Math::Vector2D(steering.positionX, steering.positionY), fromX, fromY);
    level->WorldToCellIndex(Math::Vector2D(x, y), toX, toY);
    AStarGraphFinder finder(&level->grid);
    finder.SetStartAndGoal(fromX, fromY, toX, toY);
    // The whole search runs inside this one call, so its cost falls on a single update.
    while (finder.SearchStep() == SearchState::Searching) {
    }
    // Without a route the path stays empty and she flies straight at the site.
    const Math::Vector2D origin = level->GetGridOrigin();
    finder.BuildPath(path, kCellSize, x, y, 0.5f, origin.x, origin.y);
}

void QueenBoid::FollowPath(float)
{
    // An index past the end, such as one read from a save, drops the route, and she switches to
    // the straight approach.
    if (currentWaypoint >= path.size()) {
        path.clear();
        return;
    }
    const PathWaypoint& waypoint = path[currentWaypoint];
    // She does not move on the update a waypoint is reached.
    if (waypoint.Contains(steering.positionX, steering.positionY, steering.radius)) {
        ++currentWaypoint;
        if (currentWaypoint >= path.size()) {
            path.clear();
            currentWaypoint = 0;
            // The leg is restarted from where the last waypoint was reached, so being past the
            // site is judged over the final straight stretch only.
            if (targetSite.Get() != nullptr)
                approach.Set(steering.positionX, steering.positionY, targetSite->GetPositionX(),
                             targetSite->GetPositionY());
        }
        return;
    }
    // This seek is weaker than the straight approach, so the avoidance forces weigh more on the
    // route; all forces are added before the single move.
    steering.SeekTo(waypoint.x, waypoint.y, 0.39f);
    AvoidObstacles();
    Separate();
    DodgeProjectiles();
    AvoidWalls();
    MoveStep();
}

void QueenBoid::UpdateDying()
{
    // Without a camera named camera01 she is destroyed at once, and the level never takes her
    // over.
    CameraClass* camera = FindObjectByName<CameraClass>(Core::String("camera01"));
    if (camera == nullptr) {
        Destroy();
        return;
    }
    // While FocusOn returns true she waits; the level is called on each update that it returns
    // false.
    if (camera->FocusOn(GetPosition()))
        return;
    if (level != nullptr)
        level->HandleQueen(this);
}

void QueenBoid::Separate()
{
    std::vector<QueenBoid*> queens;
    // Collects every object sharing her name, herself included, so a lone queen returns here.
    CollectObjectsByName<QueenBoid>(GetName(), queens);
    if (queens.size() < 2)
        return;
    // With radius 16 the reach is 58: another queen within 58 units (squared distance up to 3364)
    // pushes her away with weight 0.25.
    const float reach = 3.0f * steering.radius + 10.0f;
    for (QueenBoid* other : queens) {
        if (other == this)
            continue;
        const float ox = other->GetPositionX();
        const float oy = other->GetPositionY();
        if (ox == steering.positionX && oy == steering.positionY)
            continue;
        if (SquaredDistance(steering.positionX, steering.positionY, ox, oy) <= reach * reach)
            steering.FleeFrom(ox, oy, 0.25f);
    }
}

void QueenBoid::DodgeProjectiles()
{
    std::vector<Projectile*> projectiles;
    for (const Core::String& name : projectileNames) {
        CollectObjectsByName<Projectile>(name, projectiles);
        for (Projectile* projectile : projectiles) {
            const float px = projectile->GetPositionX();
            const float py = projectile->GetPositionY();
            // An overlap costs the projectile's damage on every update it lasts, because the
            // projectile is not ended here. A miss is steered around with a margin of her radius
            // plus 10.
            if (projectile->HitTest(GetPositionX(), GetPositionY(), steering.radius)) {
                health -= projectile->GetDamage();
                projectile->OnHit(GetPositionX(), GetPositionY());
                flashTimer = 0.0f;
                steering.FleeFrom(px, py, 0.65f);
            } else {
                steering.AvoidCircle(px, py, projectile->GetRadius(), steering.radius + 10.0f, 0.0f, 0.35f);
            }
        }
    }
}

void QueenBoid::AvoidObstacles()
{
    std::vector<Orvane::GameObject*> objects;
    // Each entry names the objects to keep clear of and the radius they are treated as; the margin
    // is her radius plus 10.
    for (const auto& entry : avoidList) {
        Orvane::FindGameObjectsByName(entry.first, objects);
        for (Orvane::GameObject* object : objects)
            steering.AvoidCircle(object->GetPositionX(), object->GetPositionY(), entry.second, steering.radius + 10.0f,
                                 0.0f, 0.35f);
    }
}

void QueenBoid::AvoidWalls()
{
    if (level == nullptr)
        return;
    std::vector<Math::Vector2D> centres;
    // Only cells within one cell size of her are listed, and open cells with value 0 are skipped.
    level->cellQuery.ListCellsAround(steering.positionX, steering.positionY, kCellSize, centres);
    for (const Math::Vector2D& centre : centres) {
        if (level->GetCellAt(centre) == 0)
            continue;
        // kWallReach squared is about 8192, so a wall centre 80 units away (6400) is handled and
        // one 91 away (8281) is not.
        if (SquaredDistance(steering.positionX, steering.positionY, centre.x, centre.y) > kWallReach * kWallReach)
            continue;
        // A wall square overlapping her circle pushes her straight away at full weight; a wall
        // that is only near is steered around.
        if (OrientedRect(centre.x, centre.y, 32.0f, 32.0f)
                .OverlapsCircle(steering.positionX, steering.positionY, steering.radius))
            steering.FleeFrom(centre.x, centre.y, 1.0f);
        else
            steering.AvoidCircle(centre.x, centre.y, kWallReach, 16.0f, 2.0f, 0.25f);
    }
}

void QueenBoid::MoveStep()
{
    steering.Move(speed);
    const float dx = steering.positionX - GetPositionX();
    const float dy = steering.positionY - GetPositionY();
    // Her heading changes only when she moved, so a zero step keeps her last heading.
    if (dx != 0.0f || dy != 0.0f)
        SetDirection(dx, dy);
    SetPosition(steering.positionX, steering.positionY);
}

void QueenBoid::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
    // The site is resolved from the identifier read in LoadFromFile, so this must run after
    // loading.
    targetSite = owner.FindLoadedObject(loadedTargetSite);
}

// After the sprite's record: her true position and heading, her way to the site she heads
// for (by identifier), her health and timers, and what she watches for.
void QueenBoid::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    SavedState::WritePlain(file, steering);
    file.WriteFloat(speed);
    SavedState::WritePlain(file, approach);
    SavedState::WriteList<PathWaypoint>(file, path);
    file.WriteUInt32(static_cast<uint32_t>(currentWaypoint));
    SavedState::WriteId(file, targetSite.Get());
    file.WriteFloat(waitTimer);
    file.WriteInt32(health);
    file.WriteBool(arrived);
    file.WriteBool(onPath);
    file.WriteBool(dying);
    file.WriteFloat(flashDuration);
    file.WriteFloat(flashTimer);
    file.WriteUInt32(static_cast<uint32_t>(avoidList.size()));
    for (const auto& entry : avoidList) {
        Core::WriteString(file, entry.first);
        file.WriteFloat(entry.second);
    }
    SavedState::WriteNames(file, projectileNames);
}

void QueenBoid::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    SavedState::ReadPlain(file, steering);
    speed = file.ReadFloat();
    SavedState::ReadPlain(file, approach);
    SavedState::ReadList<PathWaypoint>(file, path);
    currentWaypoint = file.ReadUInt32();
    loadedTargetSite = SavedState::ReadId(file);
    waitTimer = file.ReadFloat();
    health = file.ReadInt32();
    arrived = file.ReadBool();
    onPath = file.ReadBool();
    dying = file.ReadBool();
    flashDuration = file.ReadFloat();
    flashTimer = file.ReadFloat();
    const uint32_t avoidCount = file.ReadUInt32();
    // Each entry is counted at 8 bytes, so a count of 1000 needs 8000 bytes left. A larger count
    // or an earlier failed read marks the file failed and stops before the list is built.
    if (file.Failed() || static_cast<uint64_t>(avoidCount) * 8u > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    avoidList.assign(avoidCount, std::pair<Core::String, float>(Core::String(), 0.0f));
    for (auto& entry : avoidList) {
        Core::ReadString(file, entry.first);
        entry.second = file.ReadFloat();
    }
    SavedState::ReadNames(file, projectileNames);
}
