/*
 * Turns content rows into game objects on a layer and lists the picture files those rows load.
 * CreateContentObject dispatches on the row's kind to one creator each for text, sound, tile map,
 * pointer and sprite. Sprites and the pointer's particle system are made as the class the row
 * names, looked up in two name-to-maker tables, and an unknown name makes no object. Each creator
 * fills the object from the row, adds it to the layer and returns it, or null when the layer
 * refuses it. AddContentPictureFiles builds its paths with the same helpers the creators load
 * from, so its list matches what a build reads.
 */
#include "game/levels/Velmora_ObjectCreator.h"

#include <cstdio>
#include <map>
#include <string>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_TileMap.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_Text.h"
#include "framework/Orvane_TileBank.h"
#include "framework/Orvane_TileMap.h"
#include "game/Velmora_BeeSpawnPoint_30.h"
#include "game/Velmora_BeeSpawnPoint_40.h"
#include "game/Velmora_BeeSpawnPoint_5.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_DestroyablePower.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_DoorClass_Close.h"
#include "game/Velmora_DoorClass_Open.h"
#include "game/Velmora_GUIClass.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_PauseMenuClass.h"
#include "game/Velmora_PointerClass.h"
#include "game/Velmora_Projectile.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_Projectile_FireBall.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_RingClass.h"
#include "pal/PAL_FileSystem.h"

namespace {

const char* const kObjectCreatorSource = "Velmora_MyLevelFactory";

// Each sprite table entry is an instantiation of this, so every listed class needs a constructor
// taking the animation list.
template <class T> Orvane::Sprite* Make(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
{
    return new (kObjectCreatorSource, __LINE__) T(animations);
}

// The classes a content row may name, each made from its list of sprite animations.
const std::map<std::string, SpriteClassMaker>& SpriteClasses()
{
    // Built once, on the first call, and shared by MakeSprite and the IsKnown checks; a row's
    // className must match a key exactly, and a new sprite class becomes usable by content only
    // through an entry here.
    static const std::map<std::string, SpriteClassMaker> classes = {
        {"Orvane::Sprite", &Make<Orvane::Sprite>},
        {"ArrowClass", &Make<ArrowClass>},
        {"GUIClass", &Make<GUIClass>},
        {"LifeBarClass", &Make<LifeBarClass>},
        {"OpaqueReduce", &Make<OpaqueReduce>},
        {"PauseMenuClass", &Make<PauseMenuClass>},
        {"TransitionClass", &Make<TransitionClass>},
        {"BoidBee", &Make<BoidBee>},
        {"Destroyable", &Make<Destroyable>},
        {"Projectile", &Make<Projectile>},
        {"Projectile_Bullet", &Make<Projectile_Bullet>},
        {"Projectile_FireBall", &Make<Projectile_FireBall>},
        {"BeeSpawnPoint", &Make<BeeSpawnPoint>},
        {"BeeSpawnPoint_5", &Make<BeeSpawnPoint_5>},
        {"BeeSpawnPoint_30", &Make<BeeSpawnPoint_30>},
        {"BeeSpawnPoint_40", &Make<BeeSpawnPoint_40>},
        {"DestroyablePower", &Make<DestroyablePower>},
        {"DoorClass", &Make<DoorClass>},
        {"DoorClass_Close", &Make<DoorClass_Close>},
        {"DoorClass_Open", &Make<DoorClass_Open>},
        {"HiveBlock", &Make<HiveBlock>},
        {"QueenBoid", &Make<QueenBoid>},
        {"RingClass", &Make<RingClass>},
        {"DestroyableGuard", &Make<DestroyableGuard>},
        {"Destroyable_Turret", &Make<Destroyable_Turret>},
    };
    return classes;
}

Orvane::Sprite* MakeSprite(const char* className, const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
{
    // A missing name gives null, which CreateSprite passes on as no object; the message goes to
    // stderr and the build carries on.
    auto found = SpriteClasses().find(className);
    if (found != SpriteClasses().end())
        return found->second(animations);
    // The content tables name only known classes (a test checks every row); should one
    // slip through, the row makes no object and says so.
    std::fprintf(stderr, "Velmora: level content names the unknown class \"%s\"; no object is made\n", className);
    return nullptr;
}

// Each particle table entry is an instantiation of this, so T needs a constructor taking image,
// count, size and gravity in that order.
template <class T>
Orvane::ParticleSystem* MakeParticles(const Core::String& image, uint32_t count, float size,
                                      const Math::Vector2D& gravity)
{
    return new (kObjectCreatorSource, __LINE__) T(image, count, size, gravity);
}

// The particle-system classes a content row may name (the pointer), each made from its
// particle image, particle count, particle size and gravity.
const std::map<std::string, ParticleClassMaker>& ParticleClasses()
{
    // Among the creators, only CreatePointer looks classes up here.
    static const std::map<std::string, ParticleClassMaker> classes = {
        {"Orvane::ParticleSystem", &MakeParticles<Orvane::ParticleSystem>},
        {"PointerClass", &MakeParticles<PointerClass>},
    };
    return classes;
}

Orvane::ParticleSystem* MakeParticleSystem(const char* className, const Core::String& image, uint32_t count, float size,
                                           const Math::Vector2D& gravity)
{
    auto found = ParticleClasses().find(className);
    if (found != ParticleClasses().end())
        return found->second(image, count, size, gravity);
    std::fprintf(stderr, "Velmora: level content names the unknown class \"%s\"; no object is made\n", className);
    return nullptr;
}

// True only when a game exists, it has a network engine, the game is networked and this machine is
// not the server; a single-player game, a server or no game at all gives false.
bool IsNetworkClient()
{
    Orvane::Game* game = Orvane::GetGame();
    const Orvane::OrvNet* net = game != nullptr ? game->GetNetworkEngine() : nullptr;
    return net != nullptr && net->IsNetworkGame() && !net->IsServer();
}

// Strips a trailing lower-case ".png" and nothing else: "walk.png" gives "walk", while "walk.PNG"
// or "walk" stay as they are. The result becomes the animation's name.
Core::String AnimationName(const char* image)
{
    std::string name(image);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    return Core::String(name.c_str());
}

// Sheets are always read from the Animations folder under the game directory;
// AddContentPictureFiles uses this same path, so loading and listing cannot drift apart.
Core::String AnimationSheetPath(const char* image)
{
    return Orvane::GetDirectory() + "\\Resources\\Animations\\" + image;
}

// The row's file is a folder prefix under the game directory and must end in a separator, since
// the bank name is appended directly: file "\\Maps\\" with name "m1" gives the directory plus
// "\\Maps\\tileBank_m1.png".
Core::String TileBankPath(const ObjectRow& row)
{
    return Orvane::GetDirectory() + row.file + "tileBank_" + Core::String(row.name) + ".png";
}

Orvane::GameObject* CreateSprite(const ObjectRow& row, Orvane::Layer* layer, int32_t layerNumber,
                                 Collision2D::CollisionActor* actor)
{
    // One animation per sheet, in the row's order, so row.animation below indexes this list; the
    // RefPtrs hold each animation while the sprite is made.
    std::vector<Core::RefPtr<Orvane::SpriteAnimation>> animations;
    for (const AnimationSpec& sheet : row.animations) {
        const Core::String path = AnimationSheetPath(sheet.image);
        Core::RefPtr<Orvane::SpriteAnimation> animation(new (kObjectCreatorSource, __LINE__) Orvane::SpriteAnimation(
            path, sheet.columns, sheet.rows, sheet.delays));
        animation->SetName(AnimationName(sheet.image));
        animations.push_back(animation);
    }
    // With an unknown class the animations made above are dropped with the vector and nothing is
    // added to the layer.
    Core::RefPtr<Orvane::Sprite> sprite(MakeSprite(row.className, animations));
    if (!sprite)
        return nullptr;

    // Network clients get no collision proxy; a single-player game or the server attaches one on
    // the layer's collision id with the row's actor, which the factory passes as null for an actor
    // index outside its table.
    if (!IsNetworkClient()) {
        Collision2D::DynamicObject* proxy = new Collision2D::DynamicObject();
        proxy->SetCollisionActor(actor, 0, 0);
        proxy->SetCollisionType(0); // tested by its bounding rectangle only
        proxy->SetCollisionThickness(4.0f);
        proxy->SetBoundingRectangleCheckingTileMap(true);
        proxy->SetZCollision(0);
        proxy->SetCanCollid(0, true);
        proxy->SetUpdateOnIdle(false); // not tested while it does not move
        sprite->AttachCollisionObject(proxy, layer->GetCollisionId());
    }
    sprite->SetName(Core::String(row.name));
    sprite->SetCollisionActorIndex(row.actor);
    sprite->SetOpacity(row.opacity);
    sprite->Play(row.playing);
    sprite->SetPosition(row.x, row.y);
    sprite->SetCurrentAnimationIndex(row.animation, false);
    sprite->SetCurrentFrameIndex(row.frame, false);
    sprite->SetLoop(row.loop);
    sprite->SetAnimationSpeed(1.0f);
    sprite->SetFlipHorizontal(false);
    sprite->SetFlipVertical(false);
    sprite->SetLifeTime(0.0f);
    sprite->SetVisible(row.visible);
    sprite->SetRotationAngle(row.rotation);
    sprite->SetScale(row.scaleX, row.scaleY);
    sprite->SetCenter(Math::Vector2D(row.centreX, row.centreY));
    sprite->SetZOrder(row.z);
    // Layer 0 is the HUD layer, so its objects are marked as HUD objects.
    if (layerNumber == 0)
        sprite->SetHUDObject(true);
    // Null when the layer refuses the sprite; the factory stores that null in its made list all
    // the same, so row numbering stays aligned.
    return layer->AddGameObject(sprite.Get(), false, nullptr) ? sprite.Get() : nullptr;
}

Orvane::GameObject* CreateText(const ObjectRow& row, Orvane::Layer* layer, int32_t layerNumber)
{
    // Every text uses the same default font, is named by the row and is always made visible,
    // whatever the row's visible flag says.
    Core::RefPtr<Orvane::Text> text(new (kObjectCreatorSource, __LINE__) Orvane::Text(
        Core::String("MyText"), Orvane::GetDirectory() + "\\Resources\\Fonts\\DefaultFont\\DefaultFont"));
    text->SetName(Core::String(row.name));
    text->SetPosition(row.x, row.y);
    text->SetLifeTime(0.0f);
    text->SetVisible(true);
    text->SetRotationAngle(row.rotation);
    text->SetScale(row.scaleX, row.scaleY);
    text->SetCenter(Math::Vector2D(row.centreX, row.centreY));
    text->SetOpacity(row.opacity);
    text->SetZOrder(row.z);
    if (layerNumber == 0)
        text->SetHUDObject(true);
    return layer->AddGameObject(text.Get(), false, nullptr) ? text.Get() : nullptr;
}

// A sound of the HUD layer: loaded (whole or streamed, by its size), never positioned and
// never played by anyone.
Orvane::GameObject* CreateSound(const ObjectRow& row, Orvane::Layer* layer)
{
    // The file is relative to the game directory; the constructor's remaining arguments are the
    // same for every sound row.
    Core::RefPtr<Orvane::Sound> sound(new (kObjectCreatorSource, __LINE__) Orvane::Sound(
        Orvane::GetDirectory() + row.file, 0, 10.0f, false, 0.0f, false));
    sound->SetName(Core::String(row.name));
    sound->SetPosition(0.0f, 0.0f);
    sound->SetVolume(1.0f);
    sound->SetPitch(1.0f);
    sound->SetLifeTime(0.0f);
    return layer->AddGameObject(sound.Get(), false, nullptr) ? sound.Get() : nullptr;
}

// A 32 x 32 tile map over its bank, with its collision map. The collision map is made on
// every machine, network client or not: it is the level's walls.
Orvane::GameObject* CreateTileMap(const ObjectRow& row, Orvane::Layer* layer)
{
    // The row's file is a folder holding the map's three files, each named after the row:
    // tileBank_<name>.png, rendering_<name>.txt and collision_<name>.txt.
    const Core::String folder = Orvane::GetDirectory() + row.file;
    const Core::String name(row.name);
    Core::RefPtr<Orvane::TileBank> bank(new (kObjectCreatorSource, __LINE__) Orvane::TileBank(TileBankPath(row)));
    Core::RefPtr<Orvane::TileMap> map(new (kObjectCreatorSource, __LINE__)
                                          Orvane::TileMap(32, 32, bank, folder + "rendering_" + name + ".txt"));
    map->SetPosition(row.x, row.y);
    map->SetName(name);
    map->SetLifeTime(0.0f);
    map->SetVisible(row.visible);
    map->SetRotationAngle(0.0f);
    map->SetScale(1.0f, 1.0f);
    map->SetCenter(Math::Vector2D(0.0f, 0.0f));
    map->SetOpacity(1.0f);
    map->SetZOrder(row.z);

    // Attached on every machine, unlike a sprite's proxy, and placed at the map's own position so
    // the walls line up with the drawn tiles.
    Collision2D::TileMap* collision = new Collision2D::TileMap();
    collision->ReadInformation(PAL::NativePath(folder + "collision_" + name + ".txt"));
    collision->SetBoundingRectangle(2048.0f, 0.0f, 2048.0f, 0.0f);
    collision->SetPosition(Math::Vector2D(row.x, row.y));
    collision->SetZCollision(0);
    map->AttachCollisionTileMap(collision, layer->GetCollisionId());
    // A saved game reads the map back through the map's own setters: each collision cell
    // gets the drawn tile's number (bank row x 16 + bank column) and is used exactly where a
    // tile is shown. The collision file lists the shown cells with those numbers already
    // (the map check proves it), but it can say nothing of a cell that does not collide; the
    // hidden cells take their tile numbers here, unused, as a load gives them.
    for (uint32_t c = 0; c < map->GetColumnsCount(); ++c)
        for (uint32_t r = 0; r < map->GetRowsCount(); ++r) {
            // Shown cells keep what the rendering file set; only hidden ones are rewritten.
            if (map->GetVisibleTile(c, r))
                continue;
            // The flips are read before SetTile and written back after it, together with the
            // hidden flag, so the rewrite leaves each cell's look unchanged whatever SetTile does
            // to those flags.
            const bool flipHorizontal = map->GetFlipHorizontal(c, r);
            const bool flipVertical = map->GetFlipVertical(c, r);
            map->SetTile(c, r, map->GetTile(c, r));
            map->SetVisibleTile(c, r, false);
            map->SetFlipHorizontal(c, r, flipHorizontal);
            map->SetFlipVertical(c, r, flipVertical);
        }
    return layer->AddGameObject(map.Get(), false, nullptr) ? map.Get() : nullptr;
}

// The mouse pointer: a glow that leaves a short trail of additive sparks where it goes.
Orvane::GameObject* CreatePointer(const ObjectRow& row, Orvane::Layer* layer)
{
    // The emitter reaches the system through a RefPtr of its base class; the system is made as
    // row.className, and an unknown class returns null before anything is added.
    Core::RefPtr<Orvane::PointEmitter> emitter(new (kObjectCreatorSource, __LINE__) Orvane::PointEmitter());
    Core::RefPtr<Orvane::ParticleSystem> pointer(
        MakeParticleSystem(row.className, Orvane::GetDirectory() + row.file, 200, 256.0f, Math::Vector2D(0.0f, 0.0f)));
    if (!pointer)
        return nullptr;
    pointer->SetEmitter(Core::RefPtr<Orvane::ParticleEmitter>(emitter.Get()));
    pointer->SetName(Core::String(row.name));
    pointer->SetLifeTime(0.0f);
    pointer->SetZOrder(0.0f);
    pointer->SetPosition(row.x, row.y);
    pointer->SetRotationAngle(0.0f);
    pointer->SetScale(1.0f, 1.0f);
    pointer->SetCenter(Math::Vector2D(0.0f, 0.0f));
    pointer->SetVisible(true);
    pointer->SetRecycleParticles(true);
    pointer->SetEmissionRate(256.0f, 256.0f);
    pointer->SetSrcBlendFactor(6); // source alpha
    pointer->SetDstBlendFactor(1); // one: the sparks add up
    pointer->SetParticleStartingColor(Renderer::Color(1.0f, 1.0f, 0.8f, 1.0f), Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f));
    pointer->SetParticleEndingColor(Renderer::Color(0.8f, 1.0f, 0.8f, 0.0f), Renderer::Color(0.8f, 1.0f, 1.0f, 0.0f));
    pointer->SetParticleLifeTime(0.1f, 0.4f);
    pointer->SetParticleSpeed(20.0f, 30.0f);
    pointer->SetParticleDirection(0);
    pointer->SetParticleStartingScale(Math::Vector2D(0.01f, 0.01f), Math::Vector2D(0.01f, 0.01f));
    pointer->SetParticleEndingScale(Math::Vector2D(0.05f, 0.05f), Math::Vector2D(0.1f, 0.1f));
    pointer->SetUseLocalCoordinates(false);
    pointer->WarmUp(0.0f);
    return layer->AddGameObject(pointer.Get(), false, nullptr) ? pointer.Get() : nullptr;
}

} // namespace

bool IsKnownContentClass(const char* className)
{
    // A class is known when either table has it or it is one of the three framework names that
    // CreateContentObject builds directly by kind.
    const std::string name(className);
    return SpriteClasses().count(name) != 0 || ParticleClasses().count(name) != 0 || name == "Orvane::Text" ||
        name == "Orvane::Sound" || name == "Orvane::TileMap";
}

bool IsKnownSpriteClass(const char* className)
{
    // Only the sprite table counts here, not the particle classes or the built-in names.
    return SpriteClasses().count(className) != 0;
}

Orvane::GameObject* CreateContentObject(const ObjectRow& row, Orvane::Layer* layer, int32_t layerNumber,
                                        Collision2D::CollisionActor* actor)
{
    // A null layer makes nothing for any kind, so the caller gets null rather than a crash.
    if (layer == nullptr)
        return nullptr;
    // Only sprites use the collision actor; the other kinds ignore it.
    switch (row.kind) {
    case ObjectRow::Kind::kText:
        return CreateText(row, layer, layerNumber);
    case ObjectRow::Kind::kSound:
        return CreateSound(row, layer);
    case ObjectRow::Kind::kTileMap:
        return CreateTileMap(row, layer);
    case ObjectRow::Kind::kPointer:
        return CreatePointer(row, layer);
    case ObjectRow::Kind::kSprite:
        break;
    }
    // Reached for kSprite and for any value outside the listed kinds.
    return CreateSprite(row, layer, layerNumber, actor);
}

void AddContentPictureFiles(const ObjectRow& row, std::vector<std::pair<std::string, bool>>& files)
{
    // The flag is true for animation sheets and the pointer image and false for tile banks; text
    // and sound rows add nothing, so the text font and sound files are never listed.
    switch (row.kind) {
    case ObjectRow::Kind::kSprite:
        for (const AnimationSpec& sheet : row.animations)
            files.emplace_back(AnimationSheetPath(sheet.image).c_str(), true);
        break;
    case ObjectRow::Kind::kTileMap:
        files.emplace_back(TileBankPath(row).c_str(), false);
        break;
    case ObjectRow::Kind::kPointer:
        files.emplace_back((Orvane::GetDirectory() + row.file).c_str(), true);
        break;
    case ObjectRow::Kind::kText:
    case ObjectRow::Kind::kSound:
        break;
    }
}
