#pragma once
// The record the mouse handlers receive: the button (0 left, 1 middle, 2 right, 3 none),
// two fields that are always 0, and the mouse position in GUI coordinates.
#include <cstdint>

namespace GUI {

struct MouseEvent {
    std::int32_t Button = 3;
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 0;
    float X = 0.0f;
    float Y = 0.0f;
};

} // namespace GUI
