// Level03: the swarm starts at the bottom right and has to reach the destination room at the
// top left behind "door5". Four doors stand open between the west, middle and east wings;
// the generator in the middle wing opens "door5", each of the other four shuts its own door.
// Four guards patrol across the wings and two stand at the middle wing's foot.
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"
#include "game/levels/Velmora_PlayKinds.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level03Rows {

ObjectRow Power(float x, float y)
{
    return KindRow("DestroyablePower", "power", x, y);
}

ObjectRow Door(const char* name, const char* kind, float x, float y)
{
    return KindRow(kind, name, x, y).Rotation(90);
}

ObjectRow PatrolPoint(const char* name, float x, float y)
{
    return KindRow("PATROL_POINT sprite", name, x, y).Visible(false);
}

} // namespace Level03Rows
} // namespace

LevelContent Level03Content()
{
    using namespace Level03Rows;
    LevelContent c;
    c.layers = {
        PlayHudRows(552, -109),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level03\\graphic1238\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level03\\map1462\\", 0, 0).Visible(false),
            KindRow("Animation0 sprite", "itemneed", -414, 1241),
            KindRow("DESTIN sprite", "targetDestination", 424, 1799),
            Power(1434, 1115), // 5: shuts door4
            KindRow("BEESTART sprite", "beestartingpoint", 1830, 291).Visible(false),
            PatrolPoint("patrol", 1183, 608),          // 7
            Door("door1", "DoorClass_Open", 608, 797), // 8
            MasterRow("masterFire", -183, 977),
            Power(219, 1374),                            // 10: shuts door2
            Power(1435, 603),                            // 11: shuts door3
            Power(227, 874),                             // 12: shuts door1
            Power(836, 984),                             // 13: opens door5
            Door("door2", "DoorClass_Open", 607, 1312),  // 14
            Door("door4", "DoorClass_Open", 1058, 1059), // 15
            Door("door3", "DoorClass_Open", 1056, 549),  // 16
            Door("door5", "DoorClass_Close", 609, 1759), // 17
            PatrolPoint("p011", 477, 611),               // 18
            PatrolPoint("patrol", 1181, 1115),           // 19
            PatrolPoint("p021", 474, 1117),              // 20
            PatrolPoint("p031", 1184, 1383),             // 21
            PatrolPoint("patrol", 478, 1379),            // 22
            PatrolPoint("patrol", 482, 862),             // 23
            PatrolPoint("p041", 1188, 866),              // 24
            MasterRow("MasterHit", -95, 1460).Opacity(0.8f).Visible(false),
            MasterRow("MasterBar", -577, 877),
            MasterRow("MasterLife", -640, 857),
            GuardRow(903, 508, 270),
            GuardRow(764, 505, 270),
            MasterRow("MasterEnemy", -360, 1023),
            MasterRow("MasterSign", -154, 1025),
            MasterRow("MasterSpark", -144, 994),
            MasterRow("MasterFov", -133, 1020),
            MasterRow("MasterBee", -154, 1460),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare104.png", 1376, 281),
        },
        {},
        {},
    };
    // Each door on its generator, each route's second point on its first.
    c.mounts = {{1, 5, 1, 15},  {1, 7, 1, 18},  {1, 10, 1, 14}, {1, 11, 1, 16}, {1, 12, 1, 8},
                {1, 13, 1, 17}, {1, 19, 1, 20}, {1, 22, 1, 21}, {1, 23, 1, 24}};
    return c;
}
