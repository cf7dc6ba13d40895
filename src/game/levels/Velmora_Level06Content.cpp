// Level06: the generator level. The queen founds hives at ten sites across the map while the
// swarm clears five placed guards, six patrols and four turrets; stinging the generator to
// death closes the west gate's door. Three patrol routes run through the mounted route
// markers p1, p2 and p3 and meet at p1.
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_PlayHudContent.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level06Rows {

ObjectRow Guard(const char* name, float x, float y, float rotation)
{
    return ObjectRow::Sprite(
               name,
               {Anim("GUARD_IDLE"), Anim("GUARD_WALK"), Anim("GUARD_ALERT"), Anim("GUARD_SHOCK"), Anim("GUARD_DEAD")},
               65, x, y, 1.7f, 1.7f, 0.5f, "DestroyableGuard")
        .Rotation(rotation);
}

ObjectRow Turret(float x, float y, float rotation)
{
    return ObjectRow::Sprite("turret", {Anim("TURRENT_DEFAULT"), Anim("TURRENT_DETECTED"), Anim("TURRET_DESTROYED")},
                             55, x, y, 1, 1, 0, "Destroyable_Turret")
        .Centre(-9, 0)
        .Rotation(rotation);
}

ObjectRow HiveSite(float x, float y)
{
    return ObjectRow::Sprite("spawn", {Anim("HIVEPOINT")}, 53, x, y);
}

// Patrol markers ("patrol") and the route markers mounted on them ("p1", "p2", "p3").
ObjectRow PatrolPoint(const char* name, float x, float y)
{
    return ObjectRow::Sprite(name, {Anim("PATROL_POINT")}, 60, x, y).Visible(false);
}

std::vector<ObjectRow> Layer1()
{
    return {
        ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level06\\graphic1383\\", 0, 0),
        ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level06\\map1465\\", 0, 0).Visible(false),
        ObjectRow::Sprite("itemneed", {Anim("Animation0")}, 48, -409, 1243, 1, 1, -5),
        ObjectRow::Sprite("QueenRing", {Anim("BLUE_INDICATE"), Anim("RED_INDICATE")}, 50, -318, 1198, 1, 1, 0,
                          "RingClass"),
        ObjectRow::Sprite("QueenPath", {Anim("PATHER")}, 51, -272, 1288),
        ObjectRow::Sprite("MasterSpawn", {Anim("HIVEPOINT")}, 53, -716, 1066),
        ObjectRow::Sprite("MasterBullet", {Anim("Bullet")}, 54, -390, 1478, 1, 1, 0, "Projectile_Bullet"),
        ObjectRow::Sprite("power", {Anim("GENERATOR"), Anim("CHARRED")}, 56, 480, 1822, 1, 1, 0, "DestroyablePower"),
        ObjectRow::Sprite("beestartingpoint", {Anim("BEESTART")}, 57, 1638, 152).Visible(false),
        ObjectRow::Sprite("MasterHive", {Anim("BEE_SPAWN")}, 58, -714, 999, 1, 1, 0, "HiveBlock").Visible(false),
        PatrolPoint("patrol", 215, 1443),
        ObjectRow::Sprite("door1", {Anim("DOOR0")}, 61, 160, 1121, 1, 1, 0, "DoorClass_Open").Centre(-64, 0),
        ObjectRow::Sprite("queenSpawn", {Anim("QUEEN_SPAWN_POINT")}, 62, 1631, 244).Visible(false),
        ObjectRow::Sprite("masterFire", {Anim("FIREBALL")}, 49, -183, 977, 1, 1, 0, "Projectile_FireBall")
            .Opacity(0.5f)
            .Visible(false),
        Turret(227, 993, 90),
        Turret(1654, 1735, 0),
        HiveSite(1817, 1424),
        HiveSite(1811, 609),
        HiveSite(1439, 1632),
        HiveSite(1205, 1824),
        HiveSite(226, 1273),
        HiveSite(611, 865),
        HiveSite(213, 199),
        HiveSite(804, 1632),
        PatrolPoint("patrol", 289, 1826),
        PatrolPoint("patrol", 671, 1826),
        Turret(765, 1079, 0),
        Turret(1051, 1070, 0),
        HiveSite(414, 1630),
        PatrolPoint("patrol", 414, 1226),
        PatrolPoint("p1", 1042, 1244),
        PatrolPoint("patrol", 1437, 1240),
        PatrolPoint("patrol", 1822, 1239),
        PatrolPoint("p2", 1829, 749),
        PatrolPoint("p3", 1426, 744),
        HiveSite(1826, 927),
        ObjectRow::Sprite("MasterHit", {Anim("HitEffect")}, 64, -94, 1465, 1, 1, 0, "OpaqueReduce").Visible(false),
        ObjectRow::Sprite("MasterBar", {Anim("GUARD_BAR")}, 76, -402, 856, 1, 1, 0.1f, "LifeBarClass"),
        ObjectRow::Sprite("MasterLife", {Anim("GUARD_LIFE")}, 77, -465, 836, 1, 1, 0.2f).Centre(-64, 0),
        Guard("enemy", 1034, 225, 90),
        Guard("enemy", 609, 741, 45),
        Guard("enemy", 1065, 853, 90),
        Guard("enemy", 438, 596, 0),
        Guard("MasterEnemy", -360, 1022, 0),
        Guard("enemy", 597, 352, 48),
        ObjectRow::Sprite("TestLine", {Anim("LINE")}, 66, -331, 1482, 1, 1, 1).Centre(-32, 0).Visible(false),
        ObjectRow::Sprite("MasterBee", {Anim("Bees"), Anim("Red_Bee"), Anim("BEEDMG"), Anim("DEAD_BEE")}, 78, -154,
                          1460, 0.5f, 0.5f, 1, "BoidBee"),
        ObjectRow::Sprite("MasterSign", {Anim("SIGN")}, 68, -154, 1025, 1, 1, 1).Centre(-15, -25),
        ObjectRow::Sprite("MasterSpark", {Anim("SPARK")}, 69, -144, 994, 1, 1, 1),
        ObjectRow::Sprite("MasterFov", {Anim("FOV")}, 70, -133, 1020, 1, 1, 1).Centre(-32, 0),
        ObjectRow::Sprite("MasterQueen",
                          {Anim("Bees"), Anim("Red_Bee"), Anim("QUEEN3"), Anim("BEEDMG"), Anim("DEAD_BEE")}, 85, -377,
                          1282, 1, 1, 1, "QueenBoid"),
        ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare107.png", 1631, 542),
    };
}

// Rows of "layer1" (from 1) that the mounts join.
constexpr int32_t kPower = 8, kDoor = 12, kPatrolWest = 30, kP1 = 31, kPatrolMiddle = 32, kPatrolEast = 33, kP2 = 34,
                  kP3 = 35;

} // namespace Level06Rows
} // namespace

LevelContent Level06Content()
{
    using namespace Level06Rows;
    LevelContent c;
    c.layers = {PlayHudRows(517, -108, 350), Layer1(), {}, {}};
    // The generator carries its door; then the three eastern routes, which all end at p1: a
    // later mount leaves p1 on its earlier parents, so each route keeps it.
    c.mounts = {
        {1, kPower, 1, kDoor},    {1, kPatrolWest, 1, kP1}, {1, kPatrolMiddle, 1, kP3},
        {1, kPatrolEast, 1, kP2}, {1, kP2, 1, kP1},         {1, kP3, 1, kP1},
    };
    return c;
}
