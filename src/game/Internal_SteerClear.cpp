#include "game/Internal_SteerClear.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_Projectile.h"
#include "game/navigation/Game_GridCellQuery.h"
#include "game/navigation/Game_OrientedRect.h"
#include "game/navigation/Game_SteeringMotion.h"
#include "game/navigation/Game_WalkabilityGrid.h"

namespace {
// The cells around a character are listed within one cell of it on each axis.
constexpr float kCellSize = 64.0f;
constexpr float kHalfCell = 32.0f;
// A hit throws the character off the projectile; the others are swerved around.
constexpr float kHitFleeWeight = 0.65f;
constexpr float kDodgeWeight = 0.35f;

// A blocked cell centred on (cx, cy) within reach.
void AvoidWallCell(SteeringMotion& steering, const WallSteering& how, float cx, float cy)
{
    if (OrientedRect(cx, cy, kHalfCell, kHalfCell)
            .OverlapsCircle(steering.positionX, steering.positionY, steering.radius))
        steering.FleeFrom(cx, cy, how.fleeWeight);
    else
        steering.AvoidCircle(cx, cy, how.reach, how.lookDistance, how.lookExtra, how.avoidWeight);
}
} // namespace

void SteerClearOfWalls(const GameLevel& level, SteeringMotion& steering, const WallSteering& how)
{
    // The cells around the character, rows outer, as the level's cell query lists them. A
    // centre's cell is read the way GetCellAt reads it, one axis at a time: each column and
    // row is turned back into a cell number once, not once per cell.
    const GridCellQuery& query = level.cellQuery;
    int xFrom = 0, xTo = -1, yFrom = 0, yTo = -1;
    query.CellRangeAround(steering.positionX, steering.positionY, kCellSize, xFrom, xTo, yFrom, yTo);
    constexpr int kMostColumns = 8;
    if (xTo - xFrom >= kMostColumns) {
        // Wider than any cell query of one cell around a point; only a level whose cells are
        // not the query's size gets here.
        static std::vector<Math::Vector2D> centres;
        centres.clear();
        query.ListCellsAround(steering.positionX, steering.positionY, kCellSize, centres);
        for (const Math::Vector2D& c : centres)
            if (steering.IsWithinDistance(c.x, c.y, how.reach) && level.GetCellAt(c) != 0)
                AvoidWallCell(steering, how, c.x, c.y);
        return;
    }
    const Math::Vector2D origin = level.GetGridOrigin();
    float columnCentre[kMostColumns];
    int32_t column[kMostColumns];
    for (int x = xFrom; x <= xTo; ++x) {
        columnCentre[x - xFrom] = query.CentreX(x);
        column[x - xFrom] = GameLevel::CellNumberAlong(columnCentre[x - xFrom], origin.x);
    }
    for (int y = yFrom; y <= yTo; ++y) {
        const float cy = query.CentreY(y);
        const int32_t row = GameLevel::CellNumberAlong(cy, origin.y);
        for (int x = xFrom; x <= xTo; ++x) {
            const float cx = columnCentre[x - xFrom];
            // Both tests only look; the distance is the cheaper one and turns most cells away.
            if (!steering.IsWithinDistance(cx, cy, how.reach))
                continue;
            // The grid reads 0 outside itself, as GetCellAt does.
            if (level.grid.GetCell(column[x - xFrom], row) != 0)
                AvoidWallCell(steering, how, cx, cy);
        }
    }
}

void SteerAroundObjects(SteeringMotion& steering, const Core::String& name, float radius, float weight)
{
    for (const Orvane::GameObject* object : ObjectsByName<Orvane::GameObject>(name))
        steering.AvoidCircle(object->GetPositionX(), object->GetPositionY(), radius, steering.radius + 10.0f, 0.0f,
                             weight);
}

int32_t TakeProjectiles(SteeringMotion& steering, float x, float y, const std::vector<Core::String>& names,
                        int32_t& hits)
{
    int32_t damage = 0;
    hits = 0;
    // A hit may end the projectile, which changes the name's list: walk a copy.
    static std::vector<Projectile*> projectiles;
    for (const Core::String& name : names) {
        CollectObjectsByName<Projectile>(name, projectiles);
        for (Projectile* projectile : projectiles) {
            const float px = projectile->GetPositionX();
            const float py = projectile->GetPositionY();
            if (projectile->HitTest(x, y, steering.radius)) {
                damage += projectile->GetDamage();
                ++hits;
                projectile->OnHit(x, y);
                steering.FleeFrom(px, py, kHitFleeWeight);
            } else {
                steering.AvoidCircle(px, py, projectile->GetRadius(), steering.radius + 10.0f, 0.0f, kDodgeWeight);
            }
        }
    }
    return damage;
}
