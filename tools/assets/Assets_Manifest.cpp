/*
 * Parses the tab-separated asset list one line at a time into ManifestEntry records, checking each
 * kind's field count and numbers. It also turns each game path into a relative path and a bare
 * name, with Name built on RelativePath. Read clears earlier entries before parsing, so reading
 * twice does not append.
 */
#include "Assets_Manifest.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Assets {

std::string ManifestEntry::RelativePath() const {
    std::string p = path;
    const std::string prefix = "\\Resources\\";
    // Only a leading prefix is removed: "\Resources\Animations\BEE0.png" becomes
    // "Animations/BEE0.png". A path without the prefix keeps all its parts, with separators
    // changed to '/'.
    if (p.compare(0, prefix.size(), prefix) == 0) p = p.substr(prefix.size());
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

std::string ManifestEntry::Name() const {
    std::string rel = RelativePath();
    size_t slash = rel.rfind('/');
    // The extension starts at the last dot only, so "a.b.png" gives "a.b", and a name with no dot
    // comes back whole.
    std::string file = slash == std::string::npos ? rel : rel.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

namespace {
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    long x = std::strtol(s.c_str(), &end, 10);
    // Rejects empty text, trailing characters, negatives and values above one million; the upper
    // bound keeps the result within an int.
    if (s.empty() || *end != '\0' || x < 0 || x > 1000000) return false;
    v = static_cast<int>(x);
    return true;
}

bool ToDouble(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && v >= 0;
}
}  // namespace

bool Manifest::Read(const std::string& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot open " + file;
        return false;
    }
    entries.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The line is counted before blank and comment lines are skipped, so the number in an
        // error message matches the line in the file.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = SplitTabs(line);
        ManifestEntry e;
        bool ok = f.size() >= 2;
        if (ok) e.path = f[1];
        // A line with fewer than two fields gets an empty kind, falls through to the last branch
        // and fails.
        const std::string kind = ok ? f[0] : "";
        if (kind == "sheet" && f.size() == 8) {
            e.kind = Kind::Sheet;
            // Requiring 1 ≤ frames ≤ columns × rows forces both grid sizes above zero, so the
            // column count that later divides frame indices is never zero.
            ok = ToInt(f[2], e.columns) && ToInt(f[3], e.rows) && ToInt(f[4], e.frames) && ToInt(f[5], e.width) &&
                 ToInt(f[6], e.height) && ToDouble(f[7], e.frameTime) && e.frames >= 1 &&
                 e.frames <= e.columns * e.rows;
        } else if ((kind == "image" || kind == "font") && f.size() == 4) {
            e.kind = kind == "image" ? Kind::Image : Kind::Font;
            ok = ToInt(f[2], e.width) && ToInt(f[3], e.height);
        } else if (kind == "fontmetrics" && f.size() == 2) {
            e.kind = Kind::FontMetrics;
        } else if (kind == "skin" && f.size() == 3) {
            e.kind = Kind::Skin;
            ok = ToInt(f[2], e.records);
        } else if (kind == "icon" && f.size() == 3) {
            e.kind = Kind::Icon;
            // Sizes form a comma list such as "16,32,48". Each must lie between 1 and 256, and the
            // loop stops at the first bad one.
            std::istringstream sizes(f[2]);
            std::string one;
            while (ok && std::getline(sizes, one, ',')) {
                int v = 0;
                ok = ToInt(one, v) && v > 0 && v <= 256;
                e.iconSizes.push_back(v);
            }
        } else if (kind == "sound" && f.size() == 6) {
            e.kind = Kind::Sound;
            int loop = 0;
            // The loop field must be 0 or 1 and becomes a bool; channels must be 1 or 2 and the
            // rate positive.
            ok = ToDouble(f[2], e.seconds) && ToInt(f[3], loop) && loop <= 1 && ToInt(f[4], e.channels) &&
                 ToInt(f[5], e.rate) && e.channels >= 1 && e.channels <= 2 && e.rate > 0;
            e.loop = loop == 1;
        } else if (kind == "layercollision" && f.size() == 2) {
            e.kind = Kind::LayerCollision;
        } else if ((kind == "tilebank" || kind == "tilerendering" || kind == "tilecollision") && f.size() == 3) {
            e.kind = kind == "tilebank" ? Kind::TileBank : (kind == "tilerendering" ? Kind::TileRendering : Kind::TileCollision);
            e.layout = f[2];
            e.width = e.height = 1024;  // 16 tiles of 64 pixels
            // A ".." anywhere in the layout text rejects the line.
            ok = e.layout.find("..") == std::string::npos;
        } else {
            ok = false;
        }
        // Every kind must spell its path from "\Resources\", including kinds with no other check;
        // a line with under two fields has an empty path and fails here as well.
        if (!ok || e.path.compare(0, 11, "\\Resources\\") != 0) {
            if (error) *error = file + ":" + std::to_string(number) + ": malformed entry";
            return false;
        }
        // On a bad line Read returns at once, keeping the entries accepted before it.
        entries.push_back(e);
    }
    return true;
}

}  // namespace Assets
