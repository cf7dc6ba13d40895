#pragma once
#include "core/Core_Object.h"

namespace PAL {
class Window;
}

namespace Renderer {

// The renderer's OpenGL context on the application window (SDL_GL_CreateContext).
// Creation, making current and deletion go through the platform call check.
class RenderingContext : public Core::Object {
public:
    explicit RenderingContext(PAL::Window* window);
    // Releases the context (none is current afterwards) and deletes it.
    ~RenderingContext() override;

    // Makes the context current on its window, or first moves it to a new window. Loads
    // the extension entry points. False when the platform refused (and the check let the
    // process go on).
    bool MakeCurrent(PAL::Window* newWindow = nullptr);

    void* GetHandle() const { return context; }
    int GetPixelFormat() const { return pixelFormat; }

private:
    PAL::Window* window;
    void* context = nullptr;
    int pixelFormat = 0;
};

} // namespace Renderer
