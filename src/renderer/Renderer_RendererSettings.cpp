/*
 * Fills renderer settings for a given size, taking refresh rate and colour depth from the current
 * display mode.
 */
#include "renderer/Renderer_RendererSettings.h"

#include "renderer/Renderer_DisplayModes.h"

namespace Renderer {

RendererSettings::RendererSettings(int32_t w, int32_t h) : width(w), height(h)
{
    const DisplayMode current = DisplayModes::GetCurrentDisplayMode();
    refreshRate = current.refreshRate;
    colorBits = current.bitsPerPixel;
}

} // namespace Renderer
