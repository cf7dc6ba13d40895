// The game object's saved-game record and its collision-partner references.
//
// Record, in order: position, centre (two floats each); rotation (float); mounted count
// (uint32) and the mounted objects, the mount, the layer (object references); name
// (string); scale x, y, opacity (floats); colour (four floats); visible (byte); life time,
// age, z order (floats); identifier, collision id, rigid-body id (uint32); removed,
// destroyed, transform enabled, cleaned up, script enabled (bytes); script file name
// (string); script cloned, script loaded (bytes). Once an enabled script has started, the
// managed objects' records follow, then, while the script runs, its "Save".
//
// The script-loaded byte also says how the managed objects' records follow: 2 (loaded) in
// this program's records of an enabled script that started, running or stopped since,
// counted, with each object's name and class (Orvane_ManagedObjects.h); 1 for a script
// loaded but not enabled (none follow), and in earlier records, where as many records as the
// script's "Constructor" adds follow without a count; 0 when the script never started (none
// follow).
#include <algorithm>
#include <string>

#include "collision2d/Collision_Results.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_DiskEmitter.h"
#include "framework/Orvane_FilledRectangleEmitter.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Line.h"
#include "framework/Orvane_LineEmitter.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_ParticleSystemBase.h"
#include "framework/Orvane_Playlist.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_RectangleEmitter.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Text.h"
#include "framework/Orvane_TileMap.h"
#include "framework/Orvane_Viewport.h"
#include "math/Math_Vector4D.h"
#include "script/Lua_Script.h"

namespace Orvane {

namespace {

// The framework's object kinds register here: every program that has game objects links
// this file (it holds the game object's records), so an object stream can create any kind
// by its name. The sprite animation and the tile bank travel as the scene's own objects
// and are not registered.
const Core::ClassRegistrar s_kinds[] = {
    Core::ClassRegistrar("Orvane::Camera", &Core::CreateInstance<Camera>),
    Core::ClassRegistrar("Orvane::Circle", &Core::CreateInstance<Circle>),
    Core::ClassRegistrar("Orvane::CircleEmitter", &Core::CreateInstance<CircleEmitter>),
    Core::ClassRegistrar("Orvane::DiskEmitter", &Core::CreateInstance<DiskEmitter>),
    Core::ClassRegistrar("Orvane::FilledRectangleEmitter", &Core::CreateInstance<FilledRectangleEmitter>),
    Core::ClassRegistrar("Orvane::JukeBox", &Core::CreateInstance<JukeBox>),
    Core::ClassRegistrar("Orvane::Line", &Core::CreateInstance<Line>),
    Core::ClassRegistrar("Orvane::LineEmitter", &Core::CreateInstance<LineEmitter>),
    Core::ClassRegistrar("Orvane::ParticleEmitter", &Core::CreateInstance<ParticleEmitter>),
    Core::ClassRegistrar("Orvane::ParticleSystem", &Core::CreateInstance<ParticleSystem>),
    Core::ClassRegistrar("Orvane::ParticleSystemBase", &Core::CreateInstance<ParticleSystemBase>),
    Core::ClassRegistrar("Orvane::Playlist", &Core::CreateInstance<Playlist>),
    Core::ClassRegistrar("Orvane::PointEmitter", &Core::CreateInstance<PointEmitter>),
    Core::ClassRegistrar("Orvane::RectangleEmitter", &Core::CreateInstance<RectangleEmitter>),
    Core::ClassRegistrar("Orvane::Sound", &Core::CreateInstance<Sound>),
    Core::ClassRegistrar("Orvane::Sprite", &Core::CreateInstance<Sprite>),
    Core::ClassRegistrar("Orvane::Text", &Core::CreateInstance<Text>),
    Core::ClassRegistrar("Orvane::TileMap", &Core::CreateInstance<TileMap>),
    Core::ClassRegistrar("Orvane::Viewport", &Core::CreateInstance<Viewport>),
};

constexpr uint32_t kMaxMounted = 65536;
constexpr uint32_t kNoPartner = 0xFFFFFFFFu;

// The first sprite with that identifier in the layers, in layer order, of the level being
// read (a saved game's) or else the current one.
// The object of that identifier in the layer, live or waiting to be added (a partner made in
// the frame the save was taken is still in the layer's additions).
GameObject* FindInLayer(Layer* layer, uint32_t id)
{
    if (layer == nullptr)
        return nullptr;
    if (GameObject* found = layer->FindGameObject(id))
        return found;
    for (const Core::RefPtr<GameObject>& queued : layer->GetPendingAdditions())
        if (queued && queued->GetID() == id)
            return queued.Get();
    return nullptr;
}

GameObject* FindSpriteById(uint32_t id)
{
    Game* game = GetGame();
    Level* level = Level::GetLevelBeingLoaded();
    if (!level)
        level = game ? game->GetCurrentLevel() : nullptr;
    if (!level)
        return nullptr;
    for (uint32_t i = 0; i < level->GetLayersCount(); ++i) {
        GameObject* found = FindInLayer(level->GetLayer(i), id);
        if (found && dynamic_cast<Sprite*>(found))
            return found;
    }
    return nullptr;
}

uint32_t PartnerId(void* owner)
{
    GameObject* partner = GameObject::FromOwner(owner);
    return partner ? partner->GetID() : kNoPartner;
}

} // namespace

void GameObject::SaveToFile(Core::File& file)
{
    Math::WriteVector2D(file, m_position);
    Math::WriteVector2D(file, m_centre);
    file.WriteFloat(m_rotation);
    file.WriteUInt32(static_cast<uint32_t>(m_mounted.size()));
    for (GameObject* mounted : m_mounted)
        file.WriteObject(mounted);
    file.WriteObject(m_mount);
    file.WriteObject(m_layer);
    Core::WriteString(file, m_name);
    file.WriteFloat(m_scaleX);
    file.WriteFloat(m_scaleY);
    file.WriteFloat(m_opacity);
    Math::WriteFloat4(file, m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    file.WriteBool(GetVisible());
    file.WriteFloat(m_lifeTime);
    file.WriteFloat(m_age);
    file.WriteFloat(m_zOrder);
    file.WriteUInt32(m_id);
    file.WriteUInt32(m_collisionId);
    file.WriteUInt32(m_rigidBodyId);
    file.WriteBool(m_removed);
    file.WriteBool(m_destroyed);
    file.WriteBool(m_transformEnabled);
    file.WriteBool(m_cleanedUp);
    file.WriteBool(m_scriptEnabled);
    Core::WriteString(file, m_scriptFileName);
    file.WriteBool(m_scriptCloned);
    // Once an enabled script started, its managed objects' records follow in the counted
    // form, also after it stopped (an error, the budget): the reader starts it again, and its
    // "Constructor" adds the objects whose records the earlier form would have to hold.
    const bool scriptStarted = m_scriptEnabled && m_scriptLoaded;
    file.WriteByte(scriptStarted ? ManagedObjects::kCountedFormByte : (m_scriptLoaded ? 1 : 0));
    if (scriptStarted) {
        // The reader starts the script again from what the name gives: a name no running
        // script and no file answers (the script renamed after it started) would make the
        // record unreadable, so the save fails instead.
        if (!m_scriptFileName.empty() && !ScriptFromDataCanRun(m_scriptFileName, nullptr))
            RefuseSave(file, "\"" + std::string(m_name.c_str()) + "\" runs the script " + m_scriptFileName.c_str() +
                           ", which is not in Resources/Scripts (a load starts an object's script again)");
        m_managed.Write(file);
        if (m_ownScript != nullptr && !m_ownScript->IsNotLoaded())
            m_ownScript->Call("Save");
    }
}

void GameObject::LoadFromFile(Core::File& file)
{
    Math::ReadVector2D(file, m_position);
    Math::ReadVector2D(file, m_centre);
    m_rotation = file.ReadFloat();
    const uint32_t mountedCount = file.ReadUInt32();
    // Each reference takes at least one byte.
    if (file.Failed() || mountedCount > kMaxMounted || mountedCount > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    // The list read replaces the one the object has; each object listed knows its parents.
    for (GameObject* old : m_mounted) {
        std::vector<GameObject*>& parents = old->m_parents;
        parents.erase(std::remove(parents.begin(), parents.end(), this), parents.end());
    }
    m_mounted.clear();
    for (uint32_t i = 0; i < mountedCount && !file.Failed(); ++i) {
        GameObject* mounted = nullptr;
        Core::ReadObjectPointer(file, mounted);
        if (mounted && mounted != this) {
            m_mounted.push_back(mounted);
            if (std::find(mounted->m_parents.begin(), mounted->m_parents.end(), this) == mounted->m_parents.end())
                mounted->m_parents.push_back(this);
        }
    }
    GameObject* mount = nullptr;
    Core::ReadObjectPointer(file, mount);
    m_mount = mount != this ? mount : nullptr;
    Layer* layer = nullptr;
    Core::ReadObjectPointer(file, layer);
    m_layer = layer;
    // A zero-length name must not keep the previous one.
    m_name.clear();
    Core::ReadString(file, m_name);
    m_scaleX = file.ReadFloat();
    m_scaleY = file.ReadFloat();
    m_opacity = file.ReadFloat();
    Math::ReadFloat4(file, m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    const bool visible = file.ReadBool();
    m_lifeTime = file.ReadFloat();
    m_age = file.ReadFloat();
    m_zOrder = file.ReadFloat();
    m_id = file.ReadUInt32();
    m_collisionId = file.ReadUInt32();
    m_rigidBodyId = file.ReadUInt32();
    m_removed = file.ReadBool();
    m_destroyed = file.ReadBool();
    m_transformEnabled = file.ReadBool();
    m_cleanedUp = file.ReadBool();
    m_scriptEnabled = file.ReadBool();
    m_scriptFileName.clear();
    Core::ReadString(file, m_scriptFileName);
    m_scriptCloned = file.ReadBool();
    const uint8_t loaded = file.ReadByte();
    m_scriptLoaded = loaded != 0;
    const bool counted = loaded == ManagedObjects::kCountedFormByte;
    m_sourceScript = nullptr;
    SetVisible(visible);
    UpdateTransform();
    // The script starts again (its "Constructor" adds managed objects), the managed objects
    // read their records, then its "Load". Counted records are read whether it does or not.
    if (counted && (!m_scriptEnabled || m_scriptFileName.empty())) {
        m_managed.Read(file, true, nullptr);
    } else if (m_scriptEnabled && m_scriptLoaded && !m_scriptFileName.empty() && !file.Failed()) {
        if (!ScriptFromDataCanRun(m_scriptFileName, nullptr)) {
            file.MarkFailed();
            return;
        }
        RunScript(false);
        const bool runs = m_ownScript != nullptr && !m_ownScript->IsNotLoaded();
        m_managed.Read(file, counted, runs ? m_ownScript : nullptr);
    }
}

void GameObject::LetGoOfEnginePartsForRecord()
{
    // A proxy the object let go of itself stays let go of, as its record's id then names none.
    if (CollisionLink() != 0) {
        RemoveCollision();
        m_collisionRemoved = false;
    }
    RemovePhysicalProperties();
}

void GameObject::SaveObjectReferenceLists(Core::File& file)
{
    Collision2D::CollisionResults* results = GetCollisionResults();
    if (!results)
        return;
    for (int32_t i = 0; i < results->rectangleCount; ++i)
        file.WriteUInt32(PartnerId(results->rectangleResults[static_cast<size_t>(i)].partnerOwner));
    for (int32_t i = 0; i < results->geometryCount; ++i)
        file.WriteUInt32(PartnerId(results->geometryResults[static_cast<size_t>(i)].partnerOwner));
}

void GameObject::LoadObjectReferenceLists(Core::File& file)
{
    Collision2D::CollisionResults* results = GetCollisionResults();
    if (!results)
        return;
    const uint64_t needed = 4ull * static_cast<uint64_t>(results->rectangleCount > 0 ? results->rectangleCount : 0) +
        4ull * static_cast<uint64_t>(results->geometryCount > 0 ? results->geometryCount : 0);
    if (file.Failed() || needed > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    for (int32_t i = 0; i < results->rectangleCount; ++i) {
        GameObject* partner = FindSpriteById(file.ReadUInt32());
        results->rectangleResults[static_cast<size_t>(i)].partnerOwner = partner ? partner->AsOwner() : nullptr;
    }
    for (int32_t i = 0; i < results->geometryCount; ++i) {
        const uint32_t id = file.ReadUInt32();
        GameObject* partner = FindInLayer(m_layer, id);
        if (partner && !dynamic_cast<Sprite*>(partner))
            partner = nullptr;
        results->geometryResults[static_cast<size_t>(i)].partnerOwner = partner ? partner->AsOwner() : nullptr;
    }
}

} // namespace Orvane
