#pragma once
#include <cstdint>

namespace PAL {
class Window;
}

namespace Renderer {

// What the renderer is asked to create: window size, full-screen mode, pixel format and
// vertical sync.
struct RendererSettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0; // asked for in full screen; the current mode's at construction
    int32_t samples = 0;     // multisample samples, 0 = none
    int32_t colorBits = 0;   // the current mode's bits per pixel at construction
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    PAL::Window* window = nullptr; // not owned
    bool fullScreen = false;       // true while the display runs in full-screen mode
    bool verticalSync = false;

    RendererSettings() = default;
    // Width and height as given; refresh rate and colour bits from the current display mode.
    RendererSettings(int32_t width, int32_t height);
};

// The record GetDefaultSettings fills: a flag, the value 1 and a flag. Nothing reads it.
struct DefaultSettings {
    bool first = false;
    int32_t value = 1;
    bool second = false;
};

} // namespace Renderer
