// The network records of the game objects: the creation record a client reads into the
// copy it clones from a template, and the sync record the host sends every send tick.
//
// Game object creation record: name (string); position, centre (two floats each);
// rotation, scale x, scale y (floats); visible (byte); life time, age, z order (floats);
// colour (four floats); two reserved int32 (0); has identity (byte) and, when 1, owner and
// object number (uint32 each); script enabled (byte); script file name (string); script
// cloned, script loaded (bytes).
//
// Game object sync record: name (string); position, centre (two floats each); rotation,
// scale x, scale y (floats); visible (byte); colour (four floats); script enabled, script
// loaded (bytes); the script file name (string) only when both are 1.
//
// Strings are a uint32 length and the bytes; a length of 0 reads as the empty string.
// The records come from another machine: each is read whole into a scratch record and
// applied only when it was there to its end, so a record cut short changes nothing.
//
// An object whose script runs adds its own values after the game object's part of each
// record: its script's "NetworkSave" / "NetworkSyncSend" write them (SaveNetworkData, into
// the stream the network layer set), and on the other side "NetworkLoad" /
// "NetworkSyncReceive" read them back (LoadNetworkData) before any kind's own fields. A copy
// made for the network starts its script without "Constructor": the host's object built
// it already.
#include "core/Core_File.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Text.h"
#include "math/Math_Vector4D.h"
#include "script/Lua_Script.h"

namespace Orvane {

namespace {

// The network string form read so that a length of 0 gives the empty string, never the
// text the target held before.
void ReadNetString(Core::File& file, Core::String& text)
{
    text.clear();
    Core::ReadString(file, text);
}

} // namespace

struct GameObject::NetPlacement {
    Core::String name;
    Math::Vector2D position;
    Math::Vector2D centre;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool visible = true;
};

struct GameObject::NetCreationFields : GameObject::NetPlacement {
    float lifeTime = 0.0f;
    float age = 0.0f;
    float zOrder = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool hasIdentity = false;
    uint32_t owner = 0;
    uint32_t number = 0;
    bool scriptEnabled = false;
    Core::String scriptFileName;
    bool scriptCloned = false;
    bool scriptLoaded = false;
};

struct GameObject::NetSyncFields : GameObject::NetPlacement {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool scriptEnabled = false;
    bool scriptLoaded = false;
    bool hasScriptFileName = false;
    Core::String scriptFileName;
};

// ---------------------------------------------------------------------------------------
// Identity

NetObjectID* GameObject::GetNetworkIdentity() const
{
    return static_cast<NetObjectID*>(m_networkIdentity.Get());
}

void GameObject::SetNetworkIdentity(NetObjectID* identity)
{
    m_networkIdentity.Assign(identity);
}

// ---------------------------------------------------------------------------------------
// Placement: the start of both records

void GameObject::WriteNetPlacement(Core::File& file) const
{
    Core::WriteString(file, m_name);
    Math::WriteVector2D(file, m_position);
    Math::WriteVector2D(file, m_centre);
    file.WriteFloat(m_rotation);
    file.WriteFloat(m_scaleX);
    file.WriteFloat(m_scaleY);
    file.WriteBool(GetVisible());
}

void GameObject::ReadNetPlacement(Core::File& file, NetPlacement& placement)
{
    ReadNetString(file, placement.name);
    Math::ReadVector2D(file, placement.position);
    Math::ReadVector2D(file, placement.centre);
    placement.rotation = file.ReadFloat();
    placement.scaleX = file.ReadFloat();
    placement.scaleY = file.ReadFloat();
    placement.visible = file.ReadBool();
}

// ---------------------------------------------------------------------------------------
// Creation record

void GameObject::NetworkSave(Core::File& file)
{
    WriteNetPlacement(file);
    file.WriteFloat(m_lifeTime);
    file.WriteFloat(m_age);
    file.WriteFloat(m_zOrder);
    Math::WriteFloat4(file, m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    file.WriteInt32(0);
    file.WriteInt32(0);
    const NetObjectID* identity = GetNetworkIdentity();
    file.WriteBool(identity != nullptr);
    if (identity != nullptr) {
        file.WriteUInt32(static_cast<uint32_t>(identity->GetOwner()));
        file.WriteUInt32(static_cast<uint32_t>(identity->GetNumber()));
    }
    file.WriteBool(m_scriptEnabled);
    Core::WriteString(file, m_scriptFileName);
    file.WriteBool(m_scriptCloned);
    file.WriteBool(m_scriptLoaded);
    if (m_scriptEnabled && m_scriptLoaded && m_ownScript != nullptr && !m_ownScript->IsNotLoaded())
        m_ownScript->Call("NetworkSave");
}

void GameObject::ReadNetCreationFields(Core::File& file, NetCreationFields& fields)
{
    ReadNetPlacement(file, fields);
    fields.lifeTime = file.ReadFloat();
    fields.age = file.ReadFloat();
    fields.zOrder = file.ReadFloat();
    Math::ReadFloat4(file, fields.colour[0], fields.colour[1], fields.colour[2], fields.colour[3]);
    file.ReadInt32(); // reserved
    file.ReadInt32(); // reserved
    fields.hasIdentity = file.ReadBool();
    if (fields.hasIdentity) {
        fields.owner = file.ReadUInt32();
        fields.number = file.ReadUInt32();
    }
    fields.scriptEnabled = file.ReadBool();
    ReadNetString(file, fields.scriptFileName);
    fields.scriptCloned = file.ReadBool();
    fields.scriptLoaded = file.ReadBool();
}

void GameObject::ApplyNetCreationFields(const NetCreationFields& fields)
{
    SetName(fields.name);
    SetCenter(fields.centre);
    SetPosition(fields.position);
    SetRotationAngle(fields.rotation);
    // The first sync record places the copy at once; later ones are approached by halves.
    m_networkTargetPosition = fields.position;
    m_networkTargetAngle = fields.rotation;
    m_networkTargetPending = true;
    SetScale(fields.scaleX, fields.scaleY);
    SetVisible(fields.visible);
    m_lifeTime = fields.lifeTime;
    m_age = fields.age;
    m_zOrder = fields.zOrder;
    SetModulationColor(fields.colour[0], fields.colour[1], fields.colour[2], fields.colour[3]);
    // A copy is moved by the host's records, not by its own physics.
    if (GetGame() != nullptr && m_rigidBodyId != 0)
        RemovePhysicalProperties();
    if (fields.hasIdentity) {
        Core::RefPtr<NetObjectID> identity(new ("Orvane_GameObjectNetRecords", __LINE__) NetObjectID(
            static_cast<int32_t>(fields.owner), static_cast<int32_t>(fields.number)));
        SetNetworkIdentity(identity.Get());
    }
    m_sourceScript = nullptr;
    m_scriptEnabled = fields.scriptEnabled;
    m_scriptFileName = fields.scriptFileName;
    m_scriptCloned = fields.scriptCloned;
    m_scriptLoaded = fields.scriptLoaded;
    UpdateTransform();
}

void GameObject::NetworkLoad(Core::File& file)
{
    NetCreationFields fields;
    ReadNetCreationFields(file, fields);
    if (file.Failed())
        return;
    ApplyNetCreationAndStartScript(fields);
}

bool GameObject::ScriptValuesFollow(const NetCreationFields& fields)
{
    return fields.scriptEnabled && fields.scriptLoaded;
}

void GameObject::ApplyNetCreationAndStartScript(const NetCreationFields& fields)
{
    ApplyNetCreationFields(fields);
    // A peer's record naming a script this machine lacks: the object runs without it.
    if (m_scriptEnabled && m_scriptLoaded && !m_scriptFileName.empty() &&
        ScriptFromDataCanRun(m_scriptFileName, "a network record")) {
        RunScript(true);
        if (m_ownScript != nullptr && !m_ownScript->IsNotLoaded())
            m_ownScript->Call("NetworkLoad");
    }
}

// ---------------------------------------------------------------------------------------
// Sync record

void GameObject::NetworkSyncSend(Core::File& file)
{
    WriteNetPlacement(file);
    Math::WriteFloat4(file, m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    file.WriteBool(m_scriptEnabled);
    file.WriteBool(m_scriptLoaded);
    if (m_scriptEnabled && m_scriptLoaded) {
        Core::WriteString(file, m_scriptFileName);
        if (m_ownScript != nullptr && !m_ownScript->IsNotLoaded())
            m_ownScript->Call("NetworkSyncSend");
    }
}

void GameObject::ReadNetSyncFields(Core::File& file, NetSyncFields& fields)
{
    ReadNetPlacement(file, fields);
    Math::ReadFloat4(file, fields.colour[0], fields.colour[1], fields.colour[2], fields.colour[3]);
    fields.scriptEnabled = file.ReadBool();
    fields.scriptLoaded = file.ReadBool();
    fields.hasScriptFileName = fields.scriptEnabled && fields.scriptLoaded;
    if (fields.hasScriptFileName)
        ReadNetString(file, fields.scriptFileName);
}

void GameObject::ApplyNetSyncFields(const NetSyncFields& fields)
{
    // Through SetName, so that the layer's name index keeps finding the object.
    SetName(fields.name);
    m_networkTargetPosition = fields.position;
    SetCenter(fields.centre);
    m_networkTargetAngle = fields.rotation;
    if (m_networkTargetPending) {
        SetPosition(m_networkTargetPosition);
        SetRotationAngle(m_networkTargetAngle);
        m_networkTargetPending = false;
    }
    SetScale(fields.scaleX, fields.scaleY);
    SetVisible(fields.visible);
    SetModulationColor(fields.colour[0], fields.colour[1], fields.colour[2], fields.colour[3]);
    m_scriptEnabled = fields.scriptEnabled;
    if (!fields.hasScriptFileName)
        return;
    m_scriptFileName = fields.scriptFileName;
    // The sender's script runs: this copy's starts once (for the network), then reads what
    // the sender's wrote.
    if (!m_scriptLoaded && !m_scriptFileName.empty() && ScriptFromDataCanRun(m_scriptFileName, "a network record"))
        RunScript(true);
    if (m_ownScript != nullptr && !m_ownScript->IsNotLoaded())
        m_ownScript->Call("NetworkSyncReceive");
}

void GameObject::NetworkSyncReceive(Core::File& file)
{
    NetSyncFields fields;
    ReadNetSyncFields(file, fields);
    if (file.Failed())
        return;
    ApplyNetSyncFields(fields);
}

// ---------------------------------------------------------------------------------------
// Sprite: the sync record adds the shown animation and frame, the flips and the HUD flag.

void Sprite::NetworkSyncSend(Core::File& file)
{
    GameObject::NetworkSyncSend(file);
    Core::WriteString(file, GetCurrentAnimationName());
    file.WriteInt32(GetCurrentAnimationIndex());
    file.WriteInt32(GetCurrentFrameIndex());
    file.WriteBool(GetFlipHorizontal());
    file.WriteBool(GetFlipVertical());
    file.WriteBool(IsHUDObject());
}

void Sprite::NetworkSyncReceive(Core::File& file)
{
    NetSyncFields fields;
    ReadNetSyncFields(file, fields);
    if (file.Failed())
        return;
    // The host's frame is shown as it is: the copy does not animate on its own. A running
    // script's values follow the game object's part, so then that part (and the script) is
    // taken first; otherwise the record is read whole before anything changes.
    const bool scriptValuesFollow = fields.hasScriptFileName;
    if (scriptValuesFollow) {
        Stop();
        ApplyNetSyncFields(fields);
    }
    Core::String animationName;
    ReadNetString(file, animationName);
    const int32_t animationIndex = file.ReadInt32();
    const int32_t frameIndex = file.ReadInt32();
    const bool flipHorizontal = file.ReadBool();
    const bool flipVertical = file.ReadBool();
    const bool hud = file.ReadBool();
    if (file.Failed())
        return;
    if (!scriptValuesFollow) {
        Stop();
        ApplyNetSyncFields(fields);
    }
    SetCurrentAnimationName(animationName);
    SetCurrentAnimationIndex(animationIndex);
    SetCurrentFrameIndex(frameIndex);
    SetFlipHorizontal(flipHorizontal);
    SetFlipVertical(flipVertical);
    SetHUDObject(hud);
}

// ---------------------------------------------------------------------------------------
// Text: both records add the displayed string; the sync record also the HUD flag.

void Text::NetworkSave(Core::File& file)
{
    GameObject::NetworkSave(file);
    Core::WriteString(file, GetText());
}

// A running script's values follow the object's part (its "NetworkSave" ran there), so then
// the object and its script take the record first and the string comes after them;
// otherwise the record is read whole before anything changes.
void Text::NetworkLoad(Core::File& file)
{
    NetCreationFields fields;
    ReadNetCreationFields(file, fields);
    if (file.Failed())
        return;
    const bool scriptValuesFollow = ScriptValuesFollow(fields);
    if (scriptValuesFollow)
        ApplyNetCreationAndStartScript(fields);
    Core::String text;
    ReadNetString(file, text);
    if (file.Failed())
        return;
    if (!scriptValuesFollow)
        ApplyNetCreationAndStartScript(fields);
    SetText(text);
}

void Text::NetworkSyncSend(Core::File& file)
{
    GameObject::NetworkSyncSend(file);
    Core::WriteString(file, GetText());
    file.WriteBool(IsHUDObject());
}

void Text::NetworkSyncReceive(Core::File& file)
{
    NetSyncFields fields;
    ReadNetSyncFields(file, fields);
    if (file.Failed())
        return;
    // As for the creation record: the script's values come before the string.
    const bool scriptValuesFollow = fields.hasScriptFileName;
    if (scriptValuesFollow)
        ApplyNetSyncFields(fields);
    Core::String text;
    ReadNetString(file, text);
    const bool hud = file.ReadBool();
    if (file.Failed())
        return;
    if (!scriptValuesFollow)
        ApplyNetSyncFields(fields);
    SetText(text);
    SetHUDObject(hud);
}

// ---------------------------------------------------------------------------------------
// Sound: the sync record adds volume, pitch, intensity, looping and playing.

void Sound::NetworkSyncSend(Core::File& file)
{
    GameObject::NetworkSyncSend(file);
    file.WriteFloat(GetVolume());
    file.WriteFloat(GetPitch());
    file.WriteFloat(intensity);
    file.WriteBool(looping);
    file.WriteBool(IsPlaying());
}

void Sound::NetworkSyncReceive(Core::File& file)
{
    NetSyncFields fields;
    ReadNetSyncFields(file, fields);
    if (file.Failed())
        return;
    // The script's values come before the sound's own fields, as for Sprite and Text.
    const bool scriptValuesFollow = fields.hasScriptFileName;
    if (scriptValuesFollow)
        ApplyNetSyncFields(fields);
    const float newVolume = file.ReadFloat();
    const float newPitch = file.ReadFloat();
    const float newIntensity = file.ReadFloat();
    const bool newLooping = file.ReadBool();
    const bool playing = file.ReadBool();
    if (file.Failed())
        return;
    if (!scriptValuesFollow)
        ApplyNetSyncFields(fields);
    SetLooping(newLooping);
    intensity = newIntensity;
    SetVolume(newVolume);
    SetPitch(newPitch);
    if (playing) {
        if (!IsPlaying())
            Play(true);
    } else {
        Stop();
    }
}

} // namespace Orvane
