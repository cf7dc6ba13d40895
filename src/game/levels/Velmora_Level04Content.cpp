// Level04: the swarm starts at the bottom left; the destination room at the top right opens
// through "door1" once the generator in the guard yard below it is blown. Nine guards walk
// their routes (one across the west, eight in the yard). Between two rows of captive rooms a
// corridor holds four generators, each opening the door of one room of ten bees; a hive
// stands beside each captive swarm.
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"
#include "game/levels/Velmora_PlayKinds.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level04Rows {

ObjectRow Power(float x, float y)
{
    return KindRow("DestroyablePower", "power", x, y);
}

ObjectRow Door(const char* name, float x, float y, float rotation)
{
    return KindRow("DoorClass_Close", name, x, y).Rotation(rotation);
}

ObjectRow PatrolPoint(const char* name, float x, float y)
{
    return KindRow("PATROL_POINT sprite", name, x, y).Visible(false);
}

ObjectRow Captives(const char* name, float x, float y)
{
    return KindRow("BeeSpawnPoint_5", name, x, y);
}

ObjectRow Hive(float x, float y)
{
    return KindRow("HiveBlock", "hive", x, y);
}

} // namespace Level04Rows
} // namespace

LevelContent Level04Content()
{
    using namespace Level04Rows;
    LevelContent c;
    c.layers = {
        PlayHudRows(551, -125),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level04\\graphic1286\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level04\\map1463\\", 0, 0).Visible(false),
            KindRow("Animation0 sprite", "itemneed", -414, 1241),
            KindRow("DESTIN sprite", "targetDestination", 1452, 1841),
            Power(669, 1503), // 5: opens door5
            KindRow("BEESTART sprite", "beestartingpoint", 219, 267),
            PatrolPoint("patrol", 605, 993), // 7
            Door("door5", 801, 1310, 90),    // 8
            MasterRow("masterFire", -183, 977),
            PatrolPoint("p011", 607, 740),     // 10
            PatrolPoint("p012", 1183, 739),    // 11
            Door("door3", 414, 1315, 90),      // 12
            Power(537, 1505),                  // 13: opens door3
            Door("door4", 799, 1696, 90),      // 14
            Power(676, 1617),                  // 15: opens door4
            Door("door2", 415, 1692, 90),      // 16
            Power(536, 1622),                  // 17: opens door2
            Door("door1", 1375, 1632, 0),      // 18
            Power(1634, 1274),                 // 19: opens door1
            PatrolPoint("patrol", 1377, 1052), // 20
            PatrolPoint("patrol", 1509, 1186), // 21
            PatrolPoint("patrol", 1763, 1188), // 22
            PatrolPoint("patrol", 1892, 1058), // 23
            PatrolPoint("patrol", 1507, 1373), // 24
            PatrolPoint("patrol", 1760, 1375), // 25
            PatrolPoint("patrol", 1890, 1503), // 26
            PatrolPoint("patrol", 1375, 1507), // 27
            PatrolPoint("p001", 1380, 1189),   // 28
            PatrolPoint("p021", 1511, 1048),   // 29
            PatrolPoint("p031", 1763, 1057),   // 30
            PatrolPoint("p041", 1894, 1185),   // 31
            PatrolPoint("p051", 1375, 1370),   // 32
            PatrolPoint("p061", 1507, 1503),   // 33
            PatrolPoint("p071", 1762, 1505),   // 34
            PatrolPoint("p081", 1890, 1375),   // 35
            Captives("BeeSpawn4", 967, 1406),  // 36
            MasterRow("MasterHit", -108, 1464).Opacity(0.8f).Visible(false),
            Hive(245, 1351),
            Hive(217, 1814),
            Hive(1021, 1790),
            Hive(978, 1355),
            Captives("BeeSpawn1", 220, 1818), // 42
            Captives("BeeSpawn2", 245, 1345), // 43
            Captives("BeeSpawn3", 960, 1790), // 44
            MasterRow("MasterBar", -471, 881),
            MasterRow("MasterLife", -534, 861),
            MasterRow("MasterEnemy", -360, 1023),
            MasterRow("MasterSpark", -144, 994),
            MasterRow("MasterFov", -133, 1020),
            MasterRow("MasterBee", -154, 1460),
            MasterRow("MasterSign", -154, 1025),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare105.png", 681, 281),
        },
        {},
        {},
    };
    // Generator -> door -> captive swarm chains ("door1" holds none), the west route of three
    // points and the yard's eight routes of two.
    c.mounts = {{1, 5, 1, 8},   {1, 7, 1, 10},  {1, 8, 1, 36},  {1, 10, 1, 11}, {1, 12, 1, 43},
                {1, 13, 1, 12}, {1, 14, 1, 44}, {1, 15, 1, 14}, {1, 16, 1, 42}, {1, 17, 1, 16},
                {1, 19, 1, 18}, {1, 20, 1, 28}, {1, 21, 1, 29}, {1, 22, 1, 30}, {1, 23, 1, 31},
                {1, 24, 1, 33}, {1, 25, 1, 34}, {1, 26, 1, 35}, {1, 27, 1, 32}};
    return c;
}
