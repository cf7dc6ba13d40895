// Tutorial02: guards. Four guards stand in the swarm's way and a fifth walks a patrol route
// along the corridor; two generators each hold a door on the way to the destination.
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"

// Both doors repeat the door kinds' centre of -64 and add a 90 degree turn, written out here
// instead of through KindRow.
LevelContent Tutorial02Content()
{
    // The layers are the HUD with restart at (538, -90), the play layer, and two empty layers.
    LevelContent c;
    // The mounts below use positions in this layer counted from 1: 5 is the first power, 7 p001, 8
    // door1, 10 the second power, 11 door2 and 12 patrol. Both generators are named "power", so
    // only position tells them apart. Adding or removing a row above them changes which rows the
    // mounts join.
    c.layers = {
        PlayHudRows(538, -90),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Tutorial02\\graphic1092\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Tutorial02\\map1459\\", 0, -1).Visible(false),
            ObjectRow::Sprite("itemneed", {Anim("Animation0")}, 48, -414, 1241, 1, 1, -5),
            ObjectRow::Sprite("targetDestination", {Anim("DESTIN")}, 52, 212, 1446),
            ObjectRow::Sprite("power", {Anim("GENERATOR"), Anim("CHARRED")}, 56, 1507, 1444, 1, 1, 0,
                              "DestroyablePower"),
            ObjectRow::Sprite("beestartingpoint", {Anim("BEESTART")}, 57, 1837, 678).Visible(false),
            ObjectRow::Sprite("p001", {Anim("PATROL_POINT")}, 60, 673, 1427).Visible(false),
            ObjectRow::Sprite("door1", {Anim("DOOR0")}, 61, 1311, 1376, 1, 1, 0, "DoorClass_Close")
                .Rotation(90)
                .Centre(-64, 0),
            MasterRow("masterFire", -183, 977),
            ObjectRow::Sprite("power", {Anim("GENERATOR"), Anim("CHARRED")}, 56, 543, 987, 1, 1, 0, "DestroyablePower"),
            ObjectRow::Sprite("door2", {Anim("DOOR0")}, 61, 418, 1377, 1, 1, 0, "DoorClass_Close")
                .Rotation(90)
                .Centre(-64, 0),
            ObjectRow::Sprite("patrol", {Anim("PATROL_POINT")}, 60, 1122, 1439).Visible(false),
            MasterRow("MasterHit", -96, 1467).Opacity(0.8f).Visible(false),
            MasterRow("MasterBar", -247, 847),
            MasterRow("MasterLife", -310, 827),
            GuardRow(1221, 1166, 270),
            MasterRow("MasterEnemy", -256, 1024),
            GuardRow(1502, 994, 90),
            GuardRow(1019, 1160, 270),
            GuardRow(1115, 1058, 270),
            MasterRow("MasterFov", -133, 1020),
            MasterRow("MasterBee", -154, 1460),
            MasterRow("MasterSign", -154, 1025),
            MasterRow("MasterSpark", -144, 994),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare101.png", 1624, 668),
        },
        {},
        {},
    };
    // Each door on its generator; the patrol route's second point on its first.
    c.mounts = {{1, 5, 1, 8}, {1, 10, 1, 11}, {1, 12, 1, 7}};
    return c;
}
