#include "AssetsTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

const Assets::Manifest& TheManifest() {
    static Assets::Manifest m;
    static bool read = false;
    if (!read) {
        std::string error;
        read = m.Read(VELMORA_ASSETS_MANIFEST, &error);
        if (!read) std::abort();
    }
    return m;
}

std::string ResourcePath(const Assets::ManifestEntry& e) { return "Resources/" + e.RelativePath(); }

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LayerCollisionContents ParseLayerCollision(const std::string& text) {
    LayerCollisionContents out;
    std::istringstream in(text);
    std::string label;
    auto record = [&in](int fields) {
        for (int i = 0; i < fields; ++i) {
            double v;
            char sep;
            if (!(in >> v)) return false;
            if (i + 1 < fields && !(in >> sep)) return false;
        }
        return true;
    };
    if (!(in >> label >> out.segments) || out.segments < 0) return out;
    for (int i = 0; i < out.segments; ++i)
        if (!record(6)) return out;
    if (!(in >> label >> out.circles) || out.circles < 0) return out;
    for (int i = 0; i < out.circles; ++i)
        if (!record(5)) return out;
    std::string rest;
    out.ok = !(in >> rest);
    return out;
}

namespace {
struct Cursor {
    const std::string& s;
    size_t at = 0;
    bool Skip(size_t n) {
        if (at + n > s.size()) return false;
        at += n;
        return true;
    }
    bool Number(char end, long& v) {
        size_t stop = s.find(end, at);
        if (stop == std::string::npos || stop - at > 11 || stop == at) return false;
        char* e = nullptr;
        std::string field = s.substr(at, stop - at);
        v = std::strtol(field.c_str(), &e, 10);
        at = stop + 1;
        return *e == '\0';
    }
};
}  // namespace

RenderingContents ParseRendering(const std::string& text) {
    RenderingContents out;
    Cursor c{text};
    long v = 0, n = 0;
    if (!(c.Skip(3) && c.Number('\n', v) && c.Skip(3) && c.Number('\n', v) && c.Skip(5) && c.Number('\n', v) &&
          c.Skip(12) && c.Number('\n', n) && c.Skip(1)))
        return out;
    out.animations = static_cast<int>(n);
    if (n != 0) return out;  // the generated maps animate nothing
    long m = 0;
    if (!(c.Skip(12) && c.Number('\n', m))) return out;
    for (long i = 0; i < m; ++i) {
        long col, row, x, y;
        if (!(c.Skip(1) && c.Number(',', col) && c.Number(',', row) && c.Number(',', x) && c.Number(')', y) &&
              c.Skip(1)))
            return out;
        out.cells.push_back({static_cast<int>(col), static_cast<int>(row), static_cast<int>(x), static_cast<int>(y)});
    }
    out.ok = c.at == text.size();
    return out;
}
