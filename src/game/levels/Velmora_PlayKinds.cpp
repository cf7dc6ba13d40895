/*
 * Builds the table of play kinds once and answers lookups into it. MakeKinds appends each kind
 * through Kind or Plain, then overrides only the start values that differ from PlayKind's
 * defaults. PlayKinds keeps the result in a function-local static, so every pointer FindPlayKind
 * hands out stays valid for the rest of the program. KindOfRow maps a row back to its kind, and
 * KindRow goes the other way, expanding a label into a full row.
 */
#include "game/levels/Velmora_PlayKinds.h"

#include <cstring>
#include <string>

#include "game/levels/Velmora_AnimationCatalogue.h"

namespace {

// Copies the four values every kind must give; all others keep the defaults declared in PlayKind.
PlayKind Kind(const char* label, const char* className, std::vector<const char*> animations, int32_t actor)
{
    PlayKind k;
    k.label = label;
    k.className = className;
    k.animations = std::move(animations);
    k.actor = actor;
    return k;
}

// Every call below passes a label equal to the animation name plus " sprite"; KindOfRow depends on
// that pairing to find a plain sprite's kind from its image.
PlayKind Plain(const char* label, const char* animation, int32_t actor)
{
    return Kind(label, "Orvane::Sprite", {animation}, actor);
}

std::vector<PlayKind> MakeKinds()
{
    std::vector<PlayKind> kinds;
    // Answers a reference into the vector, which the next push_back may reallocate. So each block
    // sets all its overrides on k before the next add, and no reference is kept past its block.
    auto add = [&kinds](PlayKind k) -> PlayKind& {
        kinds.push_back(std::move(k));
        return kinds.back();
    };
    add(Kind("DestroyablePower", "DestroyablePower", {"GENERATOR", "CHARRED"}, 56));
    {
        PlayKind& k = add(Kind("DestroyableGuard", "DestroyableGuard",
                               {"GUARD_IDLE", "GUARD_WALK", "GUARD_ALERT", "GUARD_SHOCK", "GUARD_DEAD"}, 65));
        k.scale = 1.7f;
        k.z = 0.5f;
    }
    {
        // A turret looks along +x from its pivot, nine units behind its picture's middle.
        PlayKind& k = add(Kind("Destroyable_Turret", "Destroyable_Turret",
                               {"TURRENT_DEFAULT", "TURRENT_DETECTED", "TURRET_DESTROYED"}, 55));
        k.rotation = 90.0f;
        k.centreX = -9.0f;
    }
    // A door turns about the start of its own cell: the picture covers that cell and the
    // next two along its direction, the cells it blocks.
    for (const char* door : {"DoorClass_Close", "DoorClass_Open", "DoorClass"})
        add(Kind(door, door, {"DOOR0"}, 61)).centreX = -64.0f;
    {
        PlayKind& k = add(Kind("Projectile_FireBall", "Projectile_FireBall", {"FIREBALL"}, 49));
        k.opacity = 0.5f;
        k.visible = false;
    }
    add(Kind("Projectile_Bullet", "Projectile_Bullet", {"Bullet"}, 54));
    {
        PlayKind& k = add(Kind("OpaqueReduce", "OpaqueReduce", {"HitEffect"}, 64));
        k.opacity = 0.8f;
        k.visible = false;
    }
    for (const char* spawn : {"BeeSpawnPoint_30", "BeeSpawnPoint_40", "BeeSpawnPoint_5"})
        add(Kind(spawn, spawn, {"BEESPAWN"}, 82)).visible = false;
    add(Kind("LifeBarClass", "LifeBarClass", {"GUARD_BAR"}, 76)).z = 0.1f;
    {
        PlayKind& k = add(Kind("BoidBee", "BoidBee", {"Bees", "Red_Bee", "BEEDMG", "DEAD_BEE"}, 78));
        k.scale = 0.5f;
        k.z = 1.0f;
    }
    add(Kind("HiveBlock", "HiveBlock", {"BEE_SPAWN"}, 58));
    add(Kind("RingClass", "RingClass", {"BLUE_INDICATE", "RED_INDICATE"}, 50));
    add(Kind("QueenBoid", "QueenBoid", {"Bees", "Red_Bee", "QUEEN3", "BEEDMG", "DEAD_BEE"}, 85)).z = 1.0f;

    // z -5 puts this marker behind the other play kinds, whose z values run from 0 to 1.
    add(Plain("Animation0 sprite", "Animation0", 48)).z = -5.0f;
    add(Plain("BEESTART sprite", "BEESTART", 57));
    add(Plain("DESTIN sprite", "DESTIN", 52));
    add(Plain("PATROL_POINT sprite", "PATROL_POINT", 60));
    {
        PlayKind& k = add(Plain("GUARD_LIFE sprite", "GUARD_LIFE", 77));
        k.centreX = -64.0f;
        k.z = 0.2f;
    }
    {
        PlayKind& k = add(Plain("FOV sprite", "FOV", 70));
        k.centreX = -32.0f;
        k.z = 1.0f;
    }
    {
        PlayKind& k = add(Plain("LINE sprite", "LINE", 66));
        k.visible = false;
        k.centreX = -32.0f;
        k.z = 1.0f;
    }
    {
        PlayKind& k = add(Plain("SIGN sprite", "SIGN", 68));
        k.centreX = -15.0f;
        k.centreY = -25.0f;
        k.z = 1.0f;
    }
    add(Plain("SPARK sprite", "SPARK", 69)).z = 1.0f;
    add(Plain("HIVEPOINT sprite", "HIVEPOINT", 53));
    add(Plain("PATHER sprite", "PATHER", 51));
    add(Plain("QUEEN_SPAWN_POINT sprite", "QUEEN_SPAWN_POINT", 62)).visible = false;
    add(Plain("SPAWN_POINT sprite", "SPAWN_POINT", 59));
    {
        // A dead bee lying on the ground: the last frame of the dying bee, held.
        PlayKind& k = add(Plain("DEAD_BEE sprite", "DEAD_BEE", 83));
        k.playing = false;
        k.frame = 4;
        k.loop = false;
    }
    add(Plain("QueenHelp sprite", "QueenHelp", 84));
    return kinds;
}

} // namespace

const std::vector<PlayKind>& PlayKinds()
{
    // Built on the first call only; C++ runs this initialisation once even with several threads,
    // and the vector is never changed afterwards.
    static const std::vector<PlayKind> kinds = MakeKinds();
    return kinds;
}

// Linear search by exact label; the labels added in MakeKinds are all distinct, so the first match
// is the only one.
const PlayKind* FindPlayKind(const char* label)
{
    for (const PlayKind& k : PlayKinds())
        if (std::strcmp(k.label, label) == 0)
            return &k;
    return nullptr;
}

const PlayKind* KindOfRow(const ObjectRow& row)
{
    if (std::strcmp(row.className, "Orvane::Sprite") != 0)
        return FindPlayKind(row.className);
    if (row.animations.empty())
        return nullptr;
    // Example: an image "PATROL_POINT.png" loses its suffix to become "PATROL_POINT" and finds
    // "PATROL_POINT sprite". A name of four characters or fewer, or one with another ending, is
    // used whole.
    std::string image(row.animations.front().image);
    if (image.size() > 4 && image.compare(image.size() - 4, 4, ".png") == 0)
        image.resize(image.size() - 4);
    return FindPlayKind((image + " sprite").c_str());
}

ObjectRow KindRow(const char* label, const char* name, float x, float y)
{
    const PlayKind* k = FindPlayKind(label);
    // An unknown label still yields a row, with actor -1 and no animations, rather than failing
    // here. For a known label the one scale goes to both axes, and only name and place come from
    // the caller.
    if (k == nullptr)
        return ObjectRow::Sprite(name, {}, -1, x, y);
    ObjectRow row = ObjectRow::Sprite(name, {}, k->actor, x, y, k->scale, k->scale, k->z, k->className);
    for (const char* animation : k->animations)
        row.animations.push_back(Anim(animation));
    return row.Centre(k->centreX, k->centreY)
        .Rotation(k->rotation)
        .Opacity(k->opacity)
        .Visible(k->visible)
        .Playing(k->playing)
        .Frame(k->frame)
        .Loop(k->loop);
}
