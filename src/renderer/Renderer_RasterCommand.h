#pragma once
#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Surface.h"

namespace Renderer {

class IRenderer;

// A command run in the raster pass at the start of Present.
class RasterCommand : public Core::Object {
public:
    virtual void Execute(IRenderer* renderer) = 0;
};

// Blits part of a surface to the window with glDrawPixels, clipped to the viewport.
class DrawSurfaceCommand : public RasterCommand {
public:
    DrawSurfaceCommand(const Core::RefPtr<Surface>& surface, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                       int32_t width, int32_t height, bool flipHorizontally, bool flipVertically);
    void Execute(IRenderer* renderer) override;

    Core::RefPtr<Surface> surface;
    int32_t x, y, sourceX, sourceY, width, height;
    bool flipHorizontally, flipVertically;
};

// The intersection of two rectangles given as (x, y, width, height); false when empty.
bool IntersectRectangles(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh,
                         int32_t& x, int32_t& y, int32_t& w, int32_t& h);

} // namespace Renderer
