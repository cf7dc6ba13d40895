#pragma once
// Orvane::Replay: the player's input recorded frame by frame, and its file.
//
// One record per frame: whether the keyboard and the mouse reported changes, the mouse's
// motion, the changed keys and buttons with their five-byte records, and the frame's
// elapsed seconds. Playback feeds the records back into the keyboard and mouse.
//
// File (little-endian): uint32 N, then N records:
//   byte keyboard changed (0/1) [int32 K, K key indices, int32 K, K five-byte records]
//   byte mouse changed (0/1)    [int32 B, B button indices, int32 B, B five-byte records]
//   int32 mouse x, int32 mouse y, float dt
// The stopping frame is not written: N is the number of recorded frames minus one.
// The mouse's previous position and moved flag are not stored; a record read back has
// them zero.
//
// A replay is outside input (a file a player can be handed): the reader checks every count
// against the bytes left, asks that each index list and its record list be of one length,
// that key indices lie in the keyboard's table and button indices in the mouse's, and that
// dt is a finite time a frame can take; anything else fails the whole read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/Input_KeyRecord.h"
#include "input/Input_Mouse.h"

namespace Core {
class File;
} // namespace Core

namespace Orvane {

struct ReplayInputChanges {
    std::vector<uint8_t> indices;
    std::vector<Input::KeyRecord> records;
};

struct ReplayFrame {
    bool keyboardChanged = false;
    bool mouseChanged = false;
    Input::MouseMotion mouse;
    ReplayInputChanges keyboard; // empty unless keyboardChanged
    ReplayInputChanges buttons;  // empty unless mouseChanged
    float dt = 0.0f;
};

class Replay {
public:
    // Key indices index a 256-entry table; buttons are left, middle, right.
    static constexpr uint32_t kKeyTableSize = 256;
    static constexpr uint32_t kButtonTableSize = 3;
    // The longest frame a record may claim, in seconds.
    static constexpr float kMaxFrameSeconds = 60.0f;

    void Clear() { m_frames.clear(); }
    std::size_t GetCount() const { return m_frames.size(); }
    const ReplayFrame& Get(std::size_t index) const { return m_frames[index]; }
    void Append(ReplayFrame frame) { m_frames.push_back(std::move(frame)); }

    // Every frame but the last one.
    void Write(Core::File& file) const;
    // Appends the file's records; a damaged file appends nothing, marks the stream failed
    // and answers false.
    bool Read(Core::File& file);

private:
    std::vector<ReplayFrame> m_frames;
};

} // namespace Orvane
