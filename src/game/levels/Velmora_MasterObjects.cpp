/*
 * Maps each master name to the ObjectRow that describes it, built through ObjectRow::Sprite with
 * its animation list and the class the object is made as. MasterRow picks the row by exact,
 * case-sensitive name and falls back to a sprite without animations for any other name. GuardRow
 * and the "MasterEnemy" branch share one maker, so a placed guard and the master guard differ only
 * in name and rotation. IsMasterName answers from its own list, which has to stay in step with
 * MasterRow's branches.
 */
#include "game/levels/Velmora_MasterObjects.h"

#include <cstring>
#include <string>

#include "game/levels/Velmora_AnimationCatalogue.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace MasterRows {

// The order here is the guard's animation order, so reordering changes which animation every
// guard's animation index picks.
const char* const kGuardAnimations[] = {"GUARD_IDLE", "GUARD_WALK", "GUARD_ALERT", "GUARD_SHOCK", "GUARD_DEAD"};

// Shared by the "MasterEnemy" branch and GuardRow, so both rows come out alike apart from the name
// and any rotation set on top.
ObjectRow Guard(const char* name, float x, float y)
{
    return ObjectRow::Sprite(name,
                             {Anim(kGuardAnimations[0]), Anim(kGuardAnimations[1]), Anim(kGuardAnimations[2]),
                              Anim(kGuardAnimations[3]), Anim(kGuardAnimations[4])},
                             65, x, y, 1.7f, 1.7f, 0.5f, "DestroyableGuard");
}

} // namespace MasterRows
} // namespace

ObjectRow MasterRow(const char* name, float x, float y)
{
    using namespace MasterRows;
    // Built once so each branch compares by value; name must not be null, and matching is exact
    // and case-sensitive, hence the lower-case "masterFire".
    const std::string n(name);
    if (n == "masterFire")
        return ObjectRow::Sprite(name, {Anim("FIREBALL")}, 49, x, y, 1, 1, 0, "Projectile_FireBall")
            .Opacity(0.5f)
            .Visible(false);
    if (n == "MasterSpawn")
        return ObjectRow::Sprite(name, {Anim("HIVEPOINT")}, 53, x, y, 1, 1, 0);
    if (n == "MasterBullet")
        return ObjectRow::Sprite(name, {Anim("Bullet")}, 54, x, y, 1, 1, 0, "Projectile_Bullet");
    if (n == "MasterHive")
        return ObjectRow::Sprite(name, {Anim("BEE_SPAWN")}, 58, x, y, 1, 1, 0, "HiveBlock");
    if (n == "MasterHit")
        return ObjectRow::Sprite(name, {Anim("HitEffect")}, 64, x, y, 1, 1, 0, "OpaqueReduce");
    if (n == "MasterEnemy")
        return Guard(name, x, y);
    // Four animations, the last "DEAD_BEE"; TemplateBeeRow builds the same class with only the
    // first three and a different number.
    if (n == "MasterBee")
        return ObjectRow::Sprite(name, {Anim("Bees"), Anim("Red_Bee"), Anim("BEEDMG"), Anim("DEAD_BEE")}, 78, x, y,
                                 0.5f, 0.5f, 1, "BoidBee");
    if (n == "MasterSign")
        return ObjectRow::Sprite(name, {Anim("SIGN")}, 68, x, y, 1, 1, 1).Centre(-15, -25);
    if (n == "MasterSpark")
        return ObjectRow::Sprite(name, {Anim("SPARK")}, 69, x, y, 1, 1, 1);
    if (n == "MasterFov")
        return ObjectRow::Sprite(name, {Anim("FOV")}, 70, x, y, 1, 1, 1).Centre(-32, 0);
    if (n == "MasterQueen")
        return ObjectRow::Sprite(name, {Anim("Bees"), Anim("Red_Bee"), Anim("QUEEN3"), Anim("BEEDMG")}, 71, x, y, 1, 1,
                                 1, "QueenBoid");
    if (n == "MasterBar")
        return ObjectRow::Sprite(name, {Anim("GUARD_BAR")}, 76, x, y, 1, 1, 0.1f, "LifeBarClass");
    if (n == "MasterLife")
        return ObjectRow::Sprite(name, {Anim("GUARD_LIFE")}, 77, x, y, 1, 1, 0.2f).Centre(-64, 0);
    // Not a master: a plain sprite without animations, which the content tests reject.
    return ObjectRow::Sprite(name, {}, -1, x, y);
}

ObjectRow TemplateBeeRow(float x, float y)
{
    using namespace MasterRows;
    return ObjectRow::Sprite("MasterBee", {Anim("Bees"), Anim("Red_Bee"), Anim("BEEDMG")}, 67, x, y, 0.5f, 0.5f, 1,
                             "BoidBee");
}

ObjectRow GuardRow(float x, float y, float rotation)
{
    using namespace MasterRows;
    // The name "enemy" replaces the master's name, and Rotation is applied to the finished row, so
    // everything else matches the "MasterEnemy" row.
    return Guard("enemy", x, y).Rotation(rotation);
}

bool IsMasterName(const char* name)
{
    using namespace MasterRows;
    // Must list exactly the names MasterRow has branches for: a name missing here is not reported
    // as a master, and one added here without a branch gets MasterRow's fallback row.
    static const char* const kNames[] = {"masterFire",  "MasterSpawn", "MasterBullet", "MasterHive",  "MasterHit",
                                         "MasterEnemy", "MasterBee",   "MasterSign",   "MasterSpark", "MasterFov",
                                         "MasterQueen", "MasterBar",   "MasterLife"};
    // A linear strcmp over the thirteen entries; name must not be null.
    for (const char* n : kNames)
        if (std::strcmp(n, name) == 0)
            return true;
    return false;
}
