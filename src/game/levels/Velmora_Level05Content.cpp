// Level05: the queen starts in the north band and founds a hive at each of four sites, two in
// the generator band between the door rows, one at its east end and one in the north-east
// corner. The four doors start shut; blowing a generator opens its door and sends the queen
// on to her nearest site. The swarm starts in the north-west; four guards stand in the way,
// and a fifth, cloned at the level's start on the store-area patrol point, never enters.
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"
#include "game/levels/Velmora_PlayKinds.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level05Rows {

ObjectRow Power(float x, float y)
{
    return KindRow("DestroyablePower", "power", x, y);
}

ObjectRow Door(const char* name, float x, float y)
{
    return KindRow("DoorClass", name, x, y);
}

ObjectRow DeadBee(float x, float y)
{
    return KindRow("DEAD_BEE sprite", "sprite0", x, y);
}

ObjectRow HiveSite(float x, float y)
{
    ObjectRow row = KindRow("HIVEPOINT sprite", "spawn", x, y);
    row.z = 1.0f; // drawn above the ground objects and the guards
    return row;
}

} // namespace Level05Rows
} // namespace

LevelContent Level05Content()
{
    using namespace Level05Rows;
    LevelContent c;
    c.layers = {
        PlayHudRows(554, -112),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level05\\graphic1334\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level05\\map1464\\", 0, 0).Visible(false),
            KindRow("Animation0 sprite", "itemneed", -414, 1241),
            KindRow("PATHER sprite", "QueenPath", -272, 1288),
            MasterRow("MasterSpawn", -713, 1076),
            Power(926, 923), // 6: opens door1
            KindRow("BEESTART sprite", "beestartingpoint", 225, 1848).Visible(false),
            MasterRow("MasterHive", -714, 999),
            Door("door1", 734, 992), // 9
            KindRow("QUEEN_SPAWN_POINT sprite", "queenSpawn", 799, 1112),
            KindRow("RingClass", "QueenRing", -322, 1199),
            Door("door2", 1186, 991), // 12
            Door("door3", 735, 610),  // 13
            Door("door4", 1182, 610), // 14
            Power(1123, 927),         // 15: opens door2
            Power(925, 680),          // 16: opens door3
            Power(1122, 675),         // 17: opens door4
            DeadBee(1260, 1106),
            DeadBee(1257, 494),
            DeadBee(793, 493),
            MasterRow("MasterHit", -91, 1451).Opacity(0.8f).Visible(false),
            KindRow("SPAWN_POINT sprite", "spawnpoint", -416, 678),
            KindRow("PATROL_POINT sprite", "patrol", -338, 685),
            MasterRow("masterFire", -233, 830),
            KindRow("QueenHelp sprite", "sprite1", 347, 800),
            MasterRow("MasterBar", -495, 887),
            MasterRow("MasterLife", -558, 867),
            MasterRow("MasterEnemy", -481, 678),
            GuardRow(1478, 873, 230),
            GuardRow(737, 731, 90),
            GuardRow(1806, 1284, 270),
            GuardRow(1899, 1459, 270),
            HiveSite(1823, 1841),
            MasterRow("MasterBee", -154, 1460),
            // The queen of these levels also has her dying animation and an actor of her own.
            KindRow("QueenBoid", "MasterQueen", -379, 1287),
            HiveSite(1243, 801),
            MasterRow("MasterFov", -254, 675),
            MasterRow("MasterSpark", -219, 783),
            HiveSite(1823, 778),
            MasterRow("MasterSign", -204, 878),
            HiveSite(801, 800),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare106.png", 227, 1436),
        },
        {},
        {},
    };
    // Each door on the generator that opens it.
    c.mounts = {{1, 6, 1, 9}, {1, 15, 1, 12}, {1, 16, 1, 13}, {1, 17, 1, 14}};
    return c;
}
