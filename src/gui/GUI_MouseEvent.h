#pragma once
// The record the mouse handlers receive: the button, two fields that are always 0, and the mouse position in GUI coordinates.
#include <cstdint>

namespace GUI {

struct MouseEvent {
    // The button an event is about, in the order the HUD numbers the mouse's buttons; a move
    // or a hover with no button held says kNoButton.
    static constexpr std::int32_t kLeftButton = 0;
    static constexpr std::int32_t kMiddleButton = 1;
    static constexpr std::int32_t kRightButton = 2;
    static constexpr std::int32_t kNoButton = 3;

    std::int32_t Button = kNoButton;
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 0;
    float X = 0.0f;
    float Y = 0.0f;
};

} // namespace GUI
