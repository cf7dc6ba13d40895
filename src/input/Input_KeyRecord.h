#pragma once

#include <cstdint>

namespace Input {
// The state of one key or mouse button, five bytes as it is saved and sent.
struct KeyRecord {
    std::uint8_t held;      // 0: held now
    std::uint8_t triggered; // 1: went down this frame
    std::uint8_t previous;  // 2: held at the previous update
    std::uint8_t down;      // 3: down event of this frame
    std::uint8_t released;  // 4: released this frame

    bool IsClear() const { return (held | triggered | previous | down | released) == 0; }
    bool operator==(const KeyRecord& o) const
    {
        return held == o.held && triggered == o.triggered && previous == o.previous && down == o.down &&
            released == o.released;
    }

    // One update of the record: held and previous set clears the edge bytes; held and
    // previous clear is the first frame down; not held records a release only on the
    // frame after a held one.
    void Update(bool isHeld)
    {
        held = isHeld ? 1 : 0;
        if (isHeld && previous != 0) {
            triggered = 0;
            down = 0;
        } else if (isHeld) {
            triggered = previous = down = 1;
        } else {
            released = previous;
            triggered = previous = down = 0;
        }
    }
};
static_assert(sizeof(KeyRecord) == 5, "a key record is five bytes on the wire");

// The saved and sent keyboard and mouse images hold their int32 fields little-endian,
// whatever the host's byte order.
inline void PutInt32(std::uint8_t* p, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::int32_t GetInt32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
} // namespace Input
