// Level01: five guards, two patrol routes, four generators and five doors between the swarm's
// start at the top left and the destination at the bottom right. Two doors start open and
// close when their generators are blown; one has no generator and stays shut.
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Level01Rows {

ObjectRow Power(float x, float y)
{
    return ObjectRow::Sprite("power", {Anim("GENERATOR"), Anim("CHARRED")}, 56, x, y, 1, 1, 0, "DestroyablePower");
}

ObjectRow Door(const char* name, const char* className, float x, float y, float rotation)
{
    return ObjectRow::Sprite(name, {Anim("DOOR0")}, 61, x, y, 1, 1, 0, className).Rotation(rotation).Centre(-64, 0);
}

ObjectRow PatrolPoint(const char* name, float x, float y)
{
    return ObjectRow::Sprite(name, {Anim("PATROL_POINT")}, 60, x, y).Visible(false);
}

} // namespace Level01Rows
} // namespace

LevelContent Level01Content()
{
    using namespace Level01Rows;
    LevelContent c;
    c.layers = {
        PlayHudRows(565, -117),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Level01\\graphic1166\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Level01\\map1696\\", 0, 0).Visible(false),
            ObjectRow::Sprite("itemneed", {Anim("Animation0")}, 48, -411, 1225, 1, 1, -5),
            Power(1816, 969),
            ObjectRow::Sprite("beestartingpoint", {Anim("BEESTART")}, 57, 483, 1836).Visible(false),
            PatrolPoint("p011", 1054, 1432),
            Door("door3", "DoorClass_Close", 1632, 161, 90),
            MasterRow("masterFire", -183, 977),
            Door("door1", "DoorClass_Open", 1632, 1375, 90),
            Power(1444, 1822),
            Door("door100", "DoorClass_Close", 993, 1633, 0),
            Door("door", "DoorClass_Close", 1374, 1249, 0),
            Door("door2", "DoorClass_Open", 992, 419, 0),
            Power(1194, 873),
            PatrolPoint("patrol", 1828, 1430),
            PatrolPoint("p021", 645, 220),
            PatrolPoint("patrol", 807, 1438),
            MasterRow("MasterHit", -103, 1449).Opacity(0.8f).Visible(false),
            ObjectRow::Sprite("targetDestination", {Anim("DESTIN")}, 52, 1923, 226),
            Power(1228, 1326),
            ObjectRow::Sprite("sprite0", {Anim("Ctrl")}, 79, 1564, 715, 0.8f, 0.8f, 0),
            ObjectRow::Sprite("sprite1", {Anim("Lure")}, 80, 1049, 613),
            ObjectRow::Sprite("sprite2", {Anim("Space")}, 81, 1337, 710, 0.8f, 0.8f, 0),
            MasterRow("MasterBar", -608, 827),
            MasterRow("MasterLife", -671, 807),
            GuardRow(1517, 218, 180),
            GuardRow(1239, 314, 270),
            GuardRow(896, 317, 270),
            MasterRow("MasterEnemy", -360, 1023),
            GuardRow(975, 132, 90),
            GuardRow(1099, 131, 90),
            MasterRow("MasterFov", -133, 1020),
            MasterRow("MasterBee", -154, 1460),
            MasterRow("MasterSign", -154, 1025),
            MasterRow("MasterSpark", -144, 994),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare102.png", 862, 1825),
        },
        {},
        {},
    };
    // Each door on the generator that switches it, each patrol route's second point on its
    // first; "door100" has no generator.
    c.mounts = {{1, 4, 1, 7}, {1, 10, 1, 9}, {1, 14, 1, 13}, {1, 15, 1, 6}, {1, 17, 1, 16}, {1, 20, 1, 12}};
    return c;
}
