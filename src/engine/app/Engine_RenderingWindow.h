#pragma once
#include <vector>

#include "pal/PAL_Window.h"

namespace Engine {

// The window the rendering application draws into.
class RenderingWindow : public PAL::Window {
public:
    RenderingWindow(int clientWidth, int clientHeight, const PAL::GLRequest& gl)
        : PAL::Window(clientWidth, clientHeight, gl)
    {
    }
};

} // namespace Engine
