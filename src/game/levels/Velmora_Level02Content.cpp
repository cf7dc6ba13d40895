// Level02: the swarm starts in the hall at the west and has to reach the destination room at
// the top left, whose only way in is "door1", opened by the generator at the top right. Two
// captive swarms wait behind "door2" (30 bees) and "door" (40); "door100" shuts an empty
// alcove and nothing opens it. Five turrets and four guards (two standing, two patrolling)
// hold the way.
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"
#include "game/levels/Velmora_PlayKinds.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level02Rows {

ObjectRow Door(const char* name, float x, float y, float rotation)
{
    return KindRow("DoorClass_Close", name, x, y).Rotation(rotation);
}

ObjectRow Turret(float x, float y)
{
    return KindRow("Destroyable_Turret", "turret", x, y);
}

ObjectRow PatrolPoint(const char* name, float x, float y)
{
    return KindRow("PATROL_POINT sprite", name, x, y).Visible(false);
}

ObjectRow StandingGuard(float x, float y)
{
    return KindRow("DestroyableGuard", "enemyStatic", x, y).Rotation(270);
}

} // namespace Level02Rows
} // namespace

LevelContent Level02Content()
{
    using namespace Level02Rows;
    LevelContent c;
    c.layers = {
        PlayHudRows(606, -72),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level02\\graphic1215\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level02\\map1697\\", 0, 0).Visible(false),
            KindRow("Animation0 sprite", "itemneed", -415, 1241),
            KindRow("DestroyablePower", "power", 974, 127), // 4: opens door2
            KindRow("BEESTART sprite", "beestartingpoint", 182, 589),
            Door("door2", 1120, 163, 90), // 6
            MasterRow("masterFire", -183, 977),
            Door("door1", 1248, 1823, 90),                    // 8
            KindRow("DestroyablePower", "power", 1373, 1923), // 9: opens door1
            Door("door", 607, 1057, 90),                      // 10
            MasterRow("MasterHit", -98, 1455).Opacity(0.8f).Visible(false),
            KindRow("DESTIN sprite", "targetDestination", 505, 1825),
            KindRow("BeeSpawnPoint_30", "BeeSpawn30", 1316, 218), // 13
            KindRow("BeeSpawnPoint_40", "BeeSpawn40", 434, 1117), // 14
            KindRow("DestroyablePower", "power", 803, 1247),      // 15: opens door
            Door("door100", 990, 1507, 180),                      // 16
            Turret(934, 1114),
            MasterRow("MasterBullet", -377, 1478),
            Turret(1345, 889),
            Turret(1597, 1275),
            Turret(1598, 1538),
            Turret(1850, 1905),
            PatrolPoint("patrol", 1549, 510), // 23
            PatrolPoint("p1", 1122, 507),     // 24
            PatrolPoint("patrol", 1378, 675), // 25
            PatrolPoint("p2", 1761, 669),     // 26
            MasterRow("MasterBar", -613, 777),
            MasterRow("MasterLife", -676, 757),
            StandingGuard(1204, 688),
            StandingGuard(796, 702),
            MasterRow("MasterEnemy", -360, 1023),
            MasterRow("MasterFov", -133, 1020),
            KindRow("LINE sprite", "TestLine", -318, 1482),
            MasterRow("MasterBee", -154, 1460),
            MasterRow("MasterSign", -154, 1025),
            MasterRow("MasterSpark", -144, 994),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare103.png", 351, 590),
        },
        {},
        {},
    };
    // Each door on its generator, each captive swarm on its door ("BeeSpawn40" on "door" and
    // then on "door100", whose child it stays as well), each route's second point on its
    // first.
    c.mounts = {{1, 4, 1, 6},   {1, 6, 1, 13},  {1, 9, 1, 8},   {1, 10, 1, 14},
                {1, 15, 1, 10}, {1, 16, 1, 14}, {1, 23, 1, 24}, {1, 25, 1, 26}};
    return c;
}
