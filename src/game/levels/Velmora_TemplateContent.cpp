// The template level: the play HUD, and a play layer whose objects all wait in the store
// area left of the map: one of each kind of marker, a turret, a generator, a door, the queen's
// ring and path, and eleven masters. Nothing is mounted.
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"

// All play rows sit at negative x, left of the tile maps placed at (0, 0); the HUD's restart entry
// is at (585, -80).
LevelContent TemplateContent()
{
    // Four layers, against three on the screens: the HUD, the play layer and two left empty.
    LevelContent c;
    // Rows here are written out in full rather than through KindRow, repeating the kinds' values:
    // turret centre -9, door centre -64, TestLine hidden at centre -32 and z 1, and itemneed at z
    // -5. A change to a kind in PlayKinds therefore does not reach these rows.
    c.layers = {
        PlayHudRows(585, -80),
        {
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Template\\map878\\", 0, 0).Visible(false),
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Template\\graphic879\\", 0, 0),
            ObjectRow::Sprite("itemneed", {Anim("Animation0")}, 48, -414, 1241, 1, 1, -5),
            MasterRow("masterFire", -219, 946),
            ObjectRow::Sprite("QueenRing", {Anim("BLUE_INDICATE"), Anim("RED_INDICATE")}, 50, -318, 1198, 1, 1, 0,
                              "RingClass"),
            ObjectRow::Sprite("QueenPath", {Anim("PATHER")}, 51, -272, 1288),
            ObjectRow::Sprite("targetDestination", {Anim("DESTIN")}, 52, -746, 1484),
            MasterRow("MasterSpawn", -720, 1078),
            MasterRow("MasterBullet", -390, 1478),
            ObjectRow::Sprite("turret", {Anim("TURRENT_DEFAULT"), Anim("TURRENT_DETECTED"), Anim("TURRET_DESTROYED")},
                              55, -349, 1413, 1, 1, 0, "Destroyable_Turret")
                .Centre(-9, 0),
            ObjectRow::Sprite("power", {Anim("GENERATOR"), Anim("CHARRED")}, 56, -538, 1171, 1, 1, 0,
                              "DestroyablePower"),
            ObjectRow::Sprite("beestartingpoint", {Anim("BEESTART")}, 57, -101, 1453),
            MasterRow("MasterHive", -714, 999),
            ObjectRow::Sprite("spawnpoint", {Anim("SPAWN_POINT")}, 59, -402, 794),
            ObjectRow::Sprite("patrol", {Anim("PATROL_POINT")}, 60, -324, 801),
            ObjectRow::Sprite("door2", {Anim("DOOR0")}, 61, -719, 1190, 1, 1, 0, "DoorClass")
                .Rotation(90)
                .Centre(-64, 0),
            ObjectRow::Sprite("queenSpawn", {Anim("QUEEN_SPAWN_POINT")}, 62, -317, 1195),
            ObjectRow::Sprite("dummy", {Anim("DummyBrick")}, 63, -683, 1433),
            MasterRow("MasterHit", -60, 1482),
            MasterRow("MasterEnemy", -467, 794),
            ObjectRow::Sprite("TestLine", {Anim("LINE")}, 66, -331, 1482, 1, 1, 1).Centre(-32, 0).Visible(false),
            TemplateBeeRow(-154, 1460),
            MasterRow("MasterSign", -190, 994),
            MasterRow("MasterSpark", -205, 899),
            MasterRow("MasterFov", -240, 791),
            MasterRow("MasterQueen", -377, 1282),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare10.png", -330, 1292),
        },
        {},
        {},
    };
    // Among the sprite rows, dummy's animation DummyBrick has no "DummyBrick sprite" kind in
    // PlayKinds, and its actor 63 belongs to no kind there.
    return c;
}
