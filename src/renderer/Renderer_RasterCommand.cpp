/*
 * Draws a rectangle of a surface into the window with glDrawPixels. Execute cuts the source
 * rectangle to the surface and the destination to the viewport's size, then moves the source start
 * past what was cut. It then sets the pixel-store and zoom state, draws, and puts that state back.
 */
#include "renderer/Renderer_RasterCommand.h"

#include "renderer/Renderer_IRenderer.h"

#include <GL/gl.h>

#include <algorithm>

namespace Renderer {

DrawSurfaceCommand::DrawSurfaceCommand(const Core::RefPtr<Surface>& s, int32_t x_, int32_t y_, int32_t sx, int32_t sy,
                                       int32_t w, int32_t h, bool fh, bool fv)
    : surface(s), x(x_), y(y_), sourceX(sx), sourceY(sy), width(w), height(h), flipHorizontally(fh), flipVertically(fv)
{
}

bool IntersectRectangles(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw, int32_t bh,
                         int32_t& x, int32_t& y, int32_t& w, int32_t& h)
{
    // The sums are taken in 64 bits, so x + width cannot overflow for any pair of 32-bit values.
    const int64_t left = std::max<int64_t>(ax, bx), bottom = std::max<int64_t>(ay, by);
    const int64_t right = std::min<int64_t>(int64_t(ax) + aw, int64_t(bx) + bw);
    const int64_t top = std::min<int64_t>(int64_t(ay) + ah, int64_t(by) + bh);
    if (right - left <= 0 || top - bottom <= 0)
        return false;
    x = static_cast<int32_t>(left);
    y = static_cast<int32_t>(bottom);
    w = static_cast<int32_t>(right - left);
    h = static_cast<int32_t>(top - bottom);
    return true;
}

void DrawSurfaceCommand::Execute(IRenderer* renderer)
{
    if (!surface)
        return;
    // Every pixel read must lie within the surface: the source rectangle is cut to it.
    const int32_t sw = surface->GetWidth(), sh = surface->GetHeight();
    // Example: a surface 100 wide with sourceX 90 and width 30 gives sx = 90 and w = min(30, 10) =
    // 10; with sourceX 120, sx is clamped to 100 and w becomes 0, so nothing is drawn.
    int32_t sx = std::clamp(sourceX, 0, sw), sy = std::clamp(sourceY, 0, sh);
    int32_t w = std::min<int32_t>(width, sw - sx), h = std::min<int32_t>(height, sh - sy);
    if (w <= 0 || h <= 0)
        return;

    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    float n = 0.0f, f = 1.0f;
    renderer->GetViewport(vx, vy, vw, vh, n, f);
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    // The destination is cut to (0, 0, vw, vh): only the viewport's size is used, not its x and y.
    if (!IntersectRectangles(x, y, w, h, 0, 0, vw, vh, cx, cy, cw, ch))
        return;

    // Skip the source pixels whose destination was cut away: on the left (right when
    // mirrored) and at the bottom (top when mirrored).
    sx += flipHorizontally ? (x + w) - (cx + cw) : cx - x;
    // Example: x = -10 and w = 50 cut to cx = 0 and cw = 40. Unmirrored, this skips 10 source
    // columns. Mirrored, it skips 40 - 40 = 0, because the cut left edge then shows the last
    // source columns.
    sy += flipVertically ? (y + h) - (cy + ch) : cy - y;

    float zoomX = 1.0f, zoomY = 1.0f;
    // With a negative zoom the pixels run leftward or downward from the raster position, so the
    // position moves to the far edge of the cut rectangle.
    if (flipHorizontally) {
        cx += cw;
        zoomX = -1.0f;
    }
    if (flipVertically) {
        cy += ch;
        zoomY = -1.0f;
    }

    // The current unpack and zoom settings are saved so that the draw leaves them as it found
    // them.
    GLint alignment = 4, rowLength = 0, skipPixels = 0, skipRows = 0;
    GLfloat savedZoomX = 1.0f, savedZoomY = 1.0f;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetFloatv(GL_ZOOM_X, &savedZoomX);
    glGetFloatv(GL_ZOOM_Y, &savedZoomY);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length of the full surface, together with the skip counts, makes GL read the
    // sub-rectangle straight out of the surface's pixels; with 4-byte RGBA texels, an alignment of
    // 4 adds no row padding.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, sw);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, sx);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, sy);
    glPixelZoom(zoomX, zoomY);
    glRasterPos2i(cx, cy);
    glDrawPixels(cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, surface->GetPixels());

    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelZoom(savedZoomX, savedZoomY);
    // The raster position is not saved; it is set back to the origin.
    glRasterPos2i(0, 0);
}

} // namespace Renderer
