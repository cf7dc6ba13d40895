#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_DisplayModes.h"

namespace PAL {
class Window;
}

namespace Renderer {

// A pixel-format request or catalogue entry.
struct PixelFormat {
    int32_t index = 0;
    int32_t colorBits = 0;
    int32_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    int32_t samples = 0;
    bool sampleBuffers = false;
    int32_t swapMethod = 0; // 1 exchange, 2 copy, 3 undefined, 0 none of these
};

// What the process knows about the display and the driver before the renderer exists:
// the display modes, the current mode, the window-system extensions and pixel formats.
// It also performs the display-mode switches of full screen.
//
// With SDL on X11 the window's visual is fixed when the window is made, from the request
// the window was given, and the window system offers no extension string, no catalogue of
// formats to choose from and no test-only mode change: the extension list and the
// catalogue stay empty, so swap control and multisample count as unsupported here (the
// renderer probes swap control itself), and a mode "can be set" when the display lists it.
class Adapter : public Core::Object {
public:
    // Adds a user; the first call creates the adapter.
    static Core::RefPtr<Adapter> GetInstance();
    // Gives up one user; the adapter is deleted with the last reference, and the
    // process-wide pointer is cleared then.
    static void Release(Core::RefPtr<Adapter>& holder);
    // The process-wide adapter, null before creation and after the last release.
    static Adapter* GetCurrent();

    Adapter();
    ~Adapter() override;

    // The window whose display mode full screen changes (set by the renderer).
    void SetWindow(PAL::Window* window) { this->window = window; }

    // The index of the format the window was created with (its request is fixed then).
    int32_t ChoosePixelFormat(const PixelFormat& request);
    bool HasPixelFormatExtension() const;
    bool HasSwapHint() const;
    bool HasWGLExtension(const char* name) const;
    bool IsSwapControlSupported() const { return swapControl; }
    bool IsMultisampleSupported() const { return multisample; }

    const DisplayModes& GetDisplayModes() const { return displayModes; }
    const DisplayMode& GetCurrentDisplayMode() const { return currentMode; }
    const DisplayMode& GetRequestedDisplayMode() const { return requestedMode; }
    const std::vector<PixelFormat>& GetPixelFormats() const { return pixelFormats; }

    void SetDisplayModeRequest(const DisplayMode& mode) { requestedMode = mode; }
    // Whether the display lists the closest mode to the request, and that mode has the
    // request's size (its depth and refresh rate may differ).
    bool CanSetDisplayMode() const;
    // Switches the window's display to the closest mode to the given one; false when it
    // cannot be listed, is of another size, or the switch fails (the window then stays
    // windowed).
    bool SetDisplayMode(const DisplayMode& mode);
    // On: switches to the requested mode unless already full screen. Off: back to the
    // desktop mode. Returns whether the display is now in the asked state.
    bool SetFullScreen(bool on);
    bool IsFullScreen() const { return fullScreen; }

private:
    bool swapControl = false;
    bool fullScreen = false;
    bool multisample = false;
    DisplayModes displayModes;
    DisplayMode requestedMode;
    DisplayMode currentMode;
    std::vector<PixelFormat> pixelFormats;
    std::vector<int32_t> sampleCounts;
    std::vector<std::string> wglExtensions;
    PAL::Window* window = nullptr;
};

} // namespace Renderer
