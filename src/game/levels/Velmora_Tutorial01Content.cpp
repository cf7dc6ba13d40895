// Tutorial01: the swarm learns to move and to attack. One generator holds the door to the
// destination; two signs show the mouse buttons; toilets and a fallen guard are scenery. Its
// HUD also carries the three swarm sounds, and takes its rows in an order of its own.
#include "game/levels/Velmora_AnimationCatalogue.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MasterObjects.h"
#include "game/levels/Velmora_PlayHudContent.h"

namespace {
// This file's row makers: other content files have makers of the same names that build
// different rows, so each file keeps its own in a namespace of its own.
namespace Tutorial01Rows {

std::vector<ObjectRow> Hud()
{
    std::vector<ObjectRow> rows = PlayHudRows(0, -6);
    MoveRow(rows, "trans", 130, 204);
    MoveRow(rows, "pausemenu", 52, 178);
    MoveRow(rows, "controlscreen", -1018, 196);
    rows.push_back(ObjectRow::Sound("BeeSwarmLess", "\\Resources\\Sounds\\Swarm(less).wav"));
    rows.push_back(ObjectRow::Sound("BeeSwamMid", "\\Resources\\Sounds\\Swarm(mid).wav"));
    rows.push_back(ObjectRow::Sound("BeeSwarmMass", "\\Resources\\Sounds\\Swarm(Mass).wav"));
    return RowsInOrder(
        rows,
        {"debug",       "missionText",   "BeeSwarmLess", "BeeSwamMid", "BeeSwarmMass",     "beegui",     "leftwing",
         "rightwing",   "overlay",       "sound",        "pause",      "restart",          "levelclear", "trans",
         "MasterArrow", "gameover",      "pausemenu",    "exit",       "screenresolution", "resume",     "logo",
         "control",     "controlscreen", "return",       "beecursor"});
}

ObjectRow Toilet(float x, float y)
{
    return ObjectRow::Sprite("sprite1", {Anim("TOILET")}, 73, x, y, 1.5f, 1.5f, 0).Rotation(270);
}

} // namespace Tutorial01Rows
} // namespace

LevelContent Tutorial01Content()
{
    using namespace Tutorial01Rows;
    LevelContent c;
    c.layers = {
        Hud(),
        {
            ObjectRow::TileMap("graphic", "\\Resources\\TileMaps\\Tutorial01\\graphic1044\\", 0, 0),
            ObjectRow::TileMap("map", "\\Resources\\TileMaps\\Tutorial01\\map1458\\", 0, 0).Visible(false),
            ObjectRow::Sprite("itemneed", {Anim("Animation0")}, 48, -414, 1241, 1, 1, -5),
            ObjectRow::Sprite("beestartingpoint", {Anim("BEESTART")}, 57, 1871, 1472).Visible(false),
            ObjectRow::Sprite("targetDestination", {Anim("DESTIN")}, 52, 1185, 222),
            ObjectRow::Sprite("power", {Anim("GENERATOR"), Anim("CHARRED")}, 56, 734, 353, 1, 1, 0, "DestroyablePower"),
            ObjectRow::Sprite("door1", {Anim("DOOR0")}, 61, 991, 160, 1, 1, 0, "DoorClass_Close")
                .Rotation(90)
                .Centre(-64, 0),
            ObjectRow::Sprite("sprite0", {Anim("GUARD_DEAD")}, 72, 1799, 1474, 1.7f, 1.7f, 0)
                .Rotation(180)
                .Playing(false)
                .Frame(4)
                .Loop(false),
            Toilet(1936, 1473),
            Toilet(1936, 1666),
            Toilet(1935, 1853),
            MasterRow("MasterHit", -84, 1463).Visible(false),
            ObjectRow::Sprite("sprite2", {Anim("LeftClickTo Move")}, 74, 1524, 1206),
            ObjectRow::Sprite("sprite3", {Anim("RightClickToAttack")}, 75, 779, 520),
            MasterRow("MasterBar", -326, 842),
            MasterRow("MasterLife", -455, 822),
            MasterRow("MasterBee", -157, 1457),
            ObjectRow::Pointer("\\Resources\\ParticleSystems\\flare100.png", 1523, 1376),
        },
        {},
        {},
    };
    // The door opens when its generator is blown.
    c.mounts = {{1, 6, 1, 7}};
    return c;
}
