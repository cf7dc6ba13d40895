#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Renderer {

// One mode of the display: size in pixels, colour depth and refresh rate.
// SDL reports 0 Hz where the driver does not know the rate (Xvfb does so).
struct DisplayMode {
    int32_t width = 100;
    int32_t height = 100;
    int32_t bitsPerPixel = 16;
    int32_t refreshRate = 60;

    bool operator==(const DisplayMode& o) const
    {
        return width == o.width && height == o.height && bitsPerPixel == o.bitsPerPixel && refreshRate == o.refreshRate;
    }
    bool operator!=(const DisplayMode& o) const { return !(*this == o); }
};

struct Resolution {
    int32_t width;
    int32_t height;
    bool operator<(const Resolution& o) const { return width != o.width ? width < o.width : height < o.height; }
    bool operator==(const Resolution& o) const { return width == o.width && height == o.height; }
};

// The modes a display offers, enumerated once, ordered by depth, resolution and rate.
class DisplayModes {
public:
    // Enumerates the modes of the first display (SDL video is started for it when needed).
    DisplayModes();
    // Builds the tables from a given list in enumeration order; used with the display's
    // own list and by tests that describe a display.
    explicit DisplayModes(const std::vector<DisplayMode>& modes);

    // The mode the first display runs now.
    static DisplayMode GetCurrentDisplayMode();

    const std::vector<DisplayMode>& GetModes() const { return modes; }
    std::vector<int32_t> GetColorDepths() const;
    std::vector<Resolution> GetResolutions(int32_t depth) const;
    std::vector<int32_t> GetRefreshRates(int32_t depth, int32_t width, int32_t height) const;

    // The available mode closest to the request: the first depth not below it, then the
    // first resolution not below it in (width, height) order, then the first rate not
    // below it; the largest of each where none qualifies.
    DisplayMode GetClosestMode(const DisplayMode& request) const;

    // The table written to "DisplayModes.txt".
    std::string FormatTable() const;
    // Writes FormatTable() to the file; false when it cannot be opened.
    bool WriteTable(const std::string& path) const;

private:
    void Build();

    std::vector<DisplayMode> modes;
    std::map<int32_t, std::map<Resolution, std::set<int32_t>>> table;
};

} // namespace Renderer
