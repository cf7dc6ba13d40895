/*
 * Helpers that write and read the game's own state after the framework's records: object links as
 * identifiers, name lists, and a bee group's fields in one fixed order. ReadId and ReadGroup check
 * the stream's failure flag. ReadGroup also rejects a negative count or maximum. On a rejected or
 * failed record it marks the stream failed and leaves the group untouched. ReadId then returns
 * kNoObject.
 */
#include "game/Velmora_SavedState.h"

#include "framework/Orvane_GameObject.h"
#include "game/Velmora_BoidBeeGroup.h"

namespace SavedState {

void WriteId(Core::File& file, const Orvane::GameObject* object)
{
    // A null link is written as kNoObject. ReadId returns the same value on a failed read, so only
    // file.Failed() tells the two apart.
    file.WriteUInt32(object != nullptr ? object->GetID() : kNoObject);
}

uint32_t ReadId(Core::File& file)
{
    const uint32_t id = file.ReadUInt32();
    return file.Failed() ? kNoObject : id;
}

void WriteNames(Core::File& file, const std::vector<Core::String>& names)
{
    file.WriteUInt32(static_cast<uint32_t>(names.size()));
    for (const Core::String& name : names)
        Core::WriteString(file, name);
}

void ReadNames(Core::File& file, std::vector<Core::String>& names)
{
    const uint32_t count = file.ReadUInt32();
    // Each name takes at least its 4-byte length word. For example, a count of 1000 with 3000
    // bytes left fails before any strings are made.
    if (file.Failed() || static_cast<uint64_t>(count) * 4u > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    names.assign(count, Core::String());
    for (Core::String& name : names)
        Core::ReadString(file, name);
}

void WriteGroup(Core::File& file, const BoidBeeGroup& group)
{
    // The field order here must match ReadGroup exactly, or every later field reads shifted.
    WritePlain(file, group.centre);
    WritePlain(file, group.meanHeading);
    file.WriteFloat(group.targetX);
    file.WriteFloat(group.targetY);
    file.WriteBool(group.scatter);
    file.WriteBool(group.follow);
    file.WriteBool(group.attack);
    file.WriteInt32(group.count);
    file.WriteBool(group.holding);
    file.WriteBool(group.released);
    file.WriteBool(group.recall);
    file.WriteBool(group.gathering);
    file.WriteInt32(group.maximum);
    file.WriteBool(group.gatherable);
    Core::WriteString(file, group.beeName);
}

void ReadGroup(Core::File& file, BoidBeeGroup& group)
{
    // Read aside first: a damaged record leaves the group as it was.
    struct {
        Math::Vector2D centre;
        Math::Vector3D meanHeading;
        float targetX = 0.0f, targetY = 0.0f;
        bool scatter = false, follow = false, attack = false;
        int32_t count = 0;
        bool holding = false, released = false, recall = false, gathering = false;
        int32_t maximum = 0;
        bool gatherable = false;
        Core::String beeName;
    } read;
    ReadPlain(file, read.centre);
    ReadPlain(file, read.meanHeading);
    read.targetX = file.ReadFloat();
    read.targetY = file.ReadFloat();
    read.scatter = file.ReadBool();
    read.follow = file.ReadBool();
    read.attack = file.ReadBool();
    read.count = file.ReadInt32();
    read.holding = file.ReadBool();
    read.released = file.ReadBool();
    read.recall = file.ReadBool();
    read.gathering = file.ReadBool();
    read.maximum = file.ReadInt32();
    read.gatherable = file.ReadBool();
    Core::ReadString(file, read.beeName);
    // The name is read before the check, so a failure anywhere in the record, or a negative count
    // or maximum, leaves the group unchanged.
    if (file.Failed() || read.count < 0 || read.maximum < 0) {
        file.MarkFailed();
        return;
    }
    group.centre = read.centre;
    group.meanHeading = read.meanHeading;
    group.targetX = read.targetX;
    group.targetY = read.targetY;
    group.scatter = read.scatter;
    group.follow = read.follow;
    group.attack = read.attack;
    group.count = read.count;
    group.holding = read.holding;
    group.released = read.released;
    group.recall = read.recall;
    group.gathering = read.gathering;
    group.maximum = read.maximum;
    group.gatherable = read.gatherable;
    group.beeName = read.beeName;
}

} // namespace SavedState
