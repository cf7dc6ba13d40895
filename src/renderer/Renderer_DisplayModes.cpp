/*
 * Enumerates the first display's modes through SDL, or takes a given list, and Build indexes them
 * into a map from depth to resolution to a set of refresh rates. Because of this, the query
 * methods return ascending, duplicate-free lists. GetClosestMode narrows step by step: a depth
 * first, then a resolution within that depth, then a rate within that resolution. FormatTable
 * renders the same map as text, which is written beside the executable when diagnostics are on.
 * GetCurrentDisplayMode is static and asks SDL directly, not the table.
 */
#include "renderer/Renderer_DisplayModes.h"

#include "pal/PAL_CallCheck.h"
#include "renderer/Renderer_Diagnostics.h"

#include <SDL.h>

#include <cstdio>

namespace Renderer {

namespace {

// Display queries need SDL's video subsystem; the adapter is built before the window,
// so it may be the first to ask. It is started once and kept: every start and stop opens
// and closes a connection to the X server, and the window needs it next anyway.
bool VideoStarted()
{
    // Already started, for example by the window, so nothing more is done.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    // The hint must be set before the subsystem starts for SDL to pick the X11 driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

DisplayMode FromSdl(const SDL_DisplayMode& m)
{
    DisplayMode d;
    d.width = m.w;
    d.height = m.h;
    // SDL packs the depth into the pixel format code; the macro extracts it.
    d.bitsPerPixel = static_cast<int32_t>(SDL_BITSPERPIXEL(m.format));
    d.refreshRate = m.refresh_rate;
    return d;
}

} // namespace

DisplayModes::DisplayModes()
{
    if (VideoStarted()) {
        // Display index 0 only; a negative count on error leaves the loop unrun and the list
        // empty.
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m {};
            // Stops at the first failed query, keeping the modes gathered so far.
            if (SDL_GetDisplayMode(0, i, &m) != 0)
                break;
            modes.push_back(FromSdl(m));
        }
    }
    // Runs even for an empty list, giving an empty table whose queries return empty lists.
    Build();
    if (DiagnosticsEnabled)
        WriteTable(DiagnosticsPath("DisplayModes.txt"));
}

DisplayModes::DisplayModes(const std::vector<DisplayMode>& list) : modes(list)
{
    Build();
}

void DisplayModes::Build()
{
    table.clear();
    for (const DisplayMode& m : modes)
        table[m.bitsPerPixel];
    for (const DisplayMode& m : modes)
        table[m.bitsPerPixel][Resolution {m.width, m.height}].insert(m.refreshRate);
}

DisplayMode DisplayModes::GetCurrentDisplayMode()
{
    SDL_DisplayMode m {};
    // Begin and Check bracket the query for the PAL call checker; failure covers both video not
    // starting and SDL reporting an error.
    PAL::BeginWin32Call("SDL_GetCurrentDisplayMode", "Renderer::DisplayModes::GetCurrentDisplayMode", __LINE__,
                        "Renderer_DisplayModes");
    const bool failed = !VideoStarted() || SDL_GetCurrentDisplayMode(0, &m) != 0;
    PAL::CheckWin32Call(failed);
    if (failed)
        return DisplayMode {};
    return FromSdl(m);
}

std::vector<int32_t> DisplayModes::GetColorDepths() const
{
    std::vector<int32_t> out;
    // Map order gives the depths in ascending order.
    for (const auto& d : table)
        out.push_back(d.first);
    return out;
}

std::vector<Resolution> DisplayModes::GetResolutions(int32_t depth) const
{
    std::vector<Resolution> out;
    auto it = table.find(depth);
    if (it != table.end())
        for (const auto& r : it->second)
            out.push_back(r.first);
    return out;
}

std::vector<int32_t> DisplayModes::GetRefreshRates(int32_t depth, int32_t width, int32_t height) const
{
    std::vector<int32_t> out;
    auto it = table.find(depth);
    if (it == table.end())
        return out;
    auto r = it->second.find(Resolution {width, height});
    if (r == it->second.end())
        return out;
    out.assign(r->second.begin(), r->second.end());
    return out;
}

DisplayMode DisplayModes::GetClosestMode(const DisplayMode& request) const
{
    DisplayMode result; // {100, 100, 16, 60} stays where a list is empty
    const std::vector<int32_t> depths = GetColorDepths();
    if (depths.empty())
        return result;
    // Starts from the largest depth as the fallback: with depths {16, 24, 32}, a request of 24
    // gives 24, and a request of 40 leaves 32.
    result.bitsPerPixel = depths.back();
    for (int32_t d : depths)
        if (d >= request.bitsPerPixel) {
            result.bitsPerPixel = d;
            break;
        }

    const std::vector<Resolution> resolutions = GetResolutions(result.bitsPerPixel);
    if (resolutions.empty())
        return result;
    Resolution chosen = resolutions.back();
    for (const Resolution& r : resolutions)
        if (r.width > request.width || (r.width == request.width && r.height >= request.height)) {
            chosen = r;
            break;
        }
    result.width = chosen.width;
    result.height = chosen.height;

    const std::vector<int32_t> rates = GetRefreshRates(result.bitsPerPixel, chosen.width, chosen.height);
    if (rates.empty())
        return result;
    // With rates {0, 60, 75}, a request of 70 gives 75 and a request of 85 falls back to 75, the
    // largest.
    result.refreshRate = rates.back();
    for (int32_t r : rates)
        if (r >= request.refreshRate) {
            result.refreshRate = r;
            break;
        }
    return result;
}

std::string DisplayModes::FormatTable() const
{
    std::string out = "Color Bits    Resolution    Refresh Rates\n"
                      "==========    ==========    =============\n";
    char buf[64];
    for (const auto& depth : table) {
        std::snprintf(buf, sizeof buf, "%d\n", depth.first);
        out += buf;
        for (const auto& res : depth.second) {
            // The width of 17 indents each resolution under its depth line, which follows the
            // header's column layout.
            std::snprintf(buf, sizeof buf, "%17d X %4d    ", res.first.width, res.first.height);
            out += buf;
            for (int32_t rate : res.second) {
                std::snprintf(buf, sizeof buf, "%d ", rate);
                out += buf;
            }
            out += "\n";
        }
    }
    return out;
}

bool DisplayModes::WriteTable(const std::string& path) const
{
    return WriteTextFile(path, FormatTable());
}

} // namespace Renderer
