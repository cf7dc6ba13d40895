#pragma once
// The game's own state in a saved game. The framework's records hold what its classes keep
// (place, look, animation, names); what a game class keeps on top (a bee's true position and
// heading, a guard's plan and mood, a group's orders, a level's timers) follows its class's
// record, written and read in the same order, so a game read back plays on exactly as the
// one that was saved. Plain records of floats are written as their bytes (no padding, the
// file is little-endian as the machine); links to other objects as their identifiers, found
// again once every object of the level has been read.
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_String.h"
#include "game/navigation/Game_PathLeg.h"
#include "game/navigation/Game_PathWaypoint.h"
#include "game/navigation/Game_SteeringMotion.h"
#include "game/navigation/Game_VisionCone.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"

namespace Orvane {
class GameObject;
}
class BoidBeeGroup;

namespace SavedState {

// The identifier written for "no object".
constexpr uint32_t kNoObject = 0xFFFFFFFFu;

template <class T> void WritePlain(Core::File& file, const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "written as its bytes");
    file.Write(&value, sizeof(value));
}

template <class T> void ReadPlain(Core::File& file, T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "read as its bytes");
    T read = value;
    file.Read(&read, sizeof(read));
    if (!file.Failed())
        value = read;
}

// Records of 4-byte fields only: their bytes are the fields, nothing between them.
static_assert(sizeof(Math::Vector2D) == 8 && sizeof(Math::Vector3D) == 12, "vectors of floats");
static_assert(sizeof(SteeringMotion) == 7 * 4 + 3 * 12, "steering of floats");
static_assert(sizeof(PathWaypoint) == 5 * 4 + 12, "waypoint of floats");
static_assert(sizeof(VisionCone) == 6 * 4 + 6 * 12, "cone of floats");
static_assert(sizeof(PathLeg) == 5 * 4 + 12, "leg of floats");

void WriteId(Core::File& file, const Orvane::GameObject* object);
uint32_t ReadId(Core::File& file);

// A list of names: its length, then each. A length beyond what the file still holds (each
// name takes at least its length word) fails the stream.
void WriteNames(Core::File& file, const std::vector<Core::String>& names);
void ReadNames(Core::File& file, std::vector<Core::String>& names);

// A list of plain records: its length, then each. A length beyond what the file still holds
// fails the stream.
template <class T, class List> void WriteList(Core::File& file, const List& list)
{
    file.WriteUInt32(static_cast<uint32_t>(list.size()));
    for (const T& item : list)
        WritePlain(file, item);
}

template <class T, class List> void ReadList(Core::File& file, List& list)
{
    const uint32_t count = file.ReadUInt32();
    if (file.Failed() || static_cast<uint64_t>(count) * sizeof(T) > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    List read;
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        T item {};
        ReadPlain(file, item);
        read.push_back(item);
    }
    if (!file.Failed())
        list = std::move(read);
}

void WriteGroup(Core::File& file, const BoidBeeGroup& group);
void ReadGroup(Core::File& file, BoidBeeGroup& group);

} // namespace SavedState
