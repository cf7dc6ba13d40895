#pragma once

#include <cstdint>

namespace Input
{
// The state of one key or mouse button, five bytes as it is saved and sent.
struct KeyRecord
{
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
        if (isHeld && previous != 0)
        {
            triggered = 0;
            down = 0;
        }
        else if (isHeld)
        {
            triggered = previous = down = 1;
        }
        else
        {
            released = previous;
            triggered = previous = down = 0;
        }
    }
};
static_assert(sizeof(KeyRecord) == 5, "a key record is five bytes on the wire");
}
