// Level07: the last level. The queen founds hives at twelve sites, eight of them down the west
// hall, while the guards keep coming: fresh ones appear at the seven respawn points of the
// barracks. No generator, no door, no master for a lost hive site: a lost site stays lost.
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_PlayHudContent.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level07Rows {

ObjectRow Guard(const char* name, float x, float y)
{
    return ObjectRow::Sprite(
        name, {Anim("GUARD_IDLE"), Anim("GUARD_WALK"), Anim("GUARD_ALERT"), Anim("GUARD_SHOCK"), Anim("GUARD_DEAD")},
        65, x, y, 1.7f, 1.7f, 0.5f, "DestroyableGuard");
}

ObjectRow Turret(float x, float y)
{
    return ObjectRow::Sprite("turret", {Anim("TURRENT_DEFAULT"), Anim("TURRENT_DETECTED"), Anim("TURRET_DESTROYED")},
                             55, x, y, 1, 1, 0, "Destroyable_Turret")
        .Centre(-9, 0);
}

ObjectRow HiveSite(float x, float y)
{
    return ObjectRow::Sprite("spawn", {Anim("HIVEPOINT")}, 53, x, y);
}

ObjectRow PatrolPoint(float x, float y)
{
    return ObjectRow::Sprite("patrol", {Anim("PATROL_POINT")}, 60, x, y).Visible(false);
}

// Where replacement guards appear.
ObjectRow RespawnPoint(float x, float y)
{
    return ObjectRow::Sprite("spawnpoint", {Anim("SPAWN_POINT")}, 59, x, y).Visible(false);
}

std::vector<ObjectRow> Layer1()
{
    return {
        ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level07\\graphic1431\\", 1, -1),
        ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level07\\map1466\\", 1, -1).Visible(false),
        ObjectRow::Sprite("itemneed", {Anim("Animation0")}, 48, -414, 1241, 1, 1, -5),
        ObjectRow::Sprite("QueenRing", {Anim("BLUE_INDICATE"), Anim("RED_INDICATE")}, 50, -318, 1198, 1, 1, 0,
                          "RingClass"),
        ObjectRow::Sprite("QueenPath", {Anim("PATHER")}, 51, -272, 1288),
        ObjectRow::Sprite("MasterBullet", {Anim("Bullet")}, 54, -390, 1478, 1, 1, 0, "Projectile_Bullet"),
        Turret(1116, 1057),
        ObjectRow::Sprite("beestartingpoint", {Anim("BEESTART")}, 57, 219, 1456).Visible(false),
        ObjectRow::Sprite("MasterHive", {Anim("BEE_SPAWN")}, 58, -714, 999, 1, 1, 0, "HiveBlock"),
        // Built visible; the level hides it when it starts.
        ObjectRow::Sprite("queenSpawn", {Anim("QUEEN_SPAWN_POINT")}, 62, 297, 1909),
        ObjectRow::Sprite("masterFire", {Anim("FIREBALL")}, 49, -183, 977, 1, 1, 0, "Projectile_FireBall")
            .Opacity(0.5f)
            .Visible(false),
        HiveSite(227, 1161),
        HiveSite(230, 1074),
        HiveSite(228, 904),
        HiveSite(231, 807),
        HiveSite(229, 650),
        HiveSite(230, 563),
        HiveSite(865, 354),
        HiveSite(1697, 411),
        HiveSite(1507, 1122),
        HiveSite(1828, 1813),
        ObjectRow::Sprite("MasterHit", {Anim("HitEffect")}, 64, -76, 1463, 1, 1, 0, "OpaqueReduce")
            .Opacity(0.8f)
            .Visible(false),
        RespawnPoint(1054, 1822),
        RespawnPoint(1189, 1822),
        RespawnPoint(1313, 1823),
        PatrolPoint(611, 614),
        PatrolPoint(605, 349),
        PatrolPoint(1694, 224),
        RespawnPoint(1058, 1693),
        PatrolPoint(612, 1123),
        RespawnPoint(1184, 1693),
        PatrolPoint(1693, 611),
        PatrolPoint(606, 866),
        RespawnPoint(1310, 1694),
        Turret(1648, 1055),
        PatrolPoint(1186, 611),
        RespawnPoint(928, 1691),
        HiveSite(225, 312),
        HiveSite(224, 399),
        ObjectRow::Sprite("MasterBar", {Anim("GUARD_BAR")}, 76, -373, 842, 1, 1, 0.1f, "LifeBarClass"),
        ObjectRow::Sprite("MasterLife", {Anim("GUARD_LIFE")}, 77, -436, 822, 1, 1, 0.2f).Centre(-64, 0),
        Guard("MasterEnemy", -360, 1023),
        Guard("enemy", 539, 1450),
        ObjectRow::Sprite("MasterBee", {Anim("Bees"), Anim("Red_Bee"), Anim("BEEDMG"), Anim("DEAD_BEE")}, 78, -154,
                          1460, 0.5f, 0.5f, 1, "BoidBee"),
        ObjectRow::Sprite("MasterSign", {Anim("SIGN")}, 68, -154, 1025, 1, 1, 1).Centre(-15, -25),
        ObjectRow::Sprite("MasterSpark", {Anim("SPARK")}, 69, -144, 994, 1, 1, 1),
        ObjectRow::Sprite("MasterFov", {Anim("FOV")}, 70, -133, 1020, 1, 1, 1).Centre(-32, 0),
        ObjectRow::Sprite("MasterQueen",
                          {Anim("Bees"), Anim("Red_Bee"), Anim("QUEEN3"), Anim("BEEDMG"), Anim("DEAD_BEE")}, 85, -377,
                          1282, 1, 1, 1, "QueenBoid"),
        ObjectRow::Sprite("TestLine", {Anim("LINE")}, 66, -331, 1482, 1, 1, 1).Centre(-32, 0).Visible(false),
        ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare108.png", 221, 1844),
    };
}

} // namespace Level07Rows
} // namespace

LevelContent Level07Content()
{
    using namespace Level07Rows;
    LevelContent c;
    c.layers = {PlayHudRows(566, -152, 250), Layer1(), {}, {}};
    return c;
}
