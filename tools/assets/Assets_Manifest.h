#pragma once
// The one list of the game's data files (manifest.tsv): what each file is and the
// numbers its readers rely on. The generator makes exactly these files and the tests
// walk the same list.
#include <string>
#include <vector>

namespace Assets {

enum class Kind { Sheet, Image, Font, FontMetrics, Skin, Icon, Sound, LayerCollision, TileBank, TileRendering, TileCollision };

struct ManifestEntry {
    Kind kind = Kind::Image;
    std::string path;  // as the game spells it: "\Resources\Animations\BEE0.png"
    // Sheet: grid, frames, frame size, frame time. Image/Font: width and height.
    int columns = 1, rows = 1, frames = 1, width = 0, height = 0;
    double frameTime = 0;
    int records = 0;             // Skin
    std::vector<int> iconSizes;  // Icon
    double seconds = 0;          // Sound
    bool loop = false;
    int channels = 0, rate = 0;
    std::string layout;  // TileBank/TileRendering/TileCollision: the map's text layout,
                         // relative to the manifest's folder

    // Tile-map files: true for the visible "graphic" map, false for "map".
    bool IsGraphicMap() const { return path.find("_graphic.") != std::string::npos; }

    // The path below Resources with '/' separators: "Animations/BEE0.png".
    std::string RelativePath() const;
    // The animation name of a sheet: the file name without ".png".
    std::string Name() const;
};

class Manifest {
public:
    // Reads the tab-separated list; false with a message naming the bad line.
    bool Read(const std::string& file, std::string* error);
    const std::vector<ManifestEntry>& Entries() const { return entries; }

private:
    std::vector<ManifestEntry> entries;
};

}  // namespace Assets
