/*
 * Reads the manifest once per process and keeps it, maps entries to paths under Resources, reads
 * whole files as bytes, and parses layer collision text, reporting whether it was read to its end.
 */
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
        // A manifest that cannot be read ends the process, so every caller gets a manifest that
        // was read.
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
    // Reads `fields` numbers with one separator character between each pair and none after the
    // last.
    auto record = [&in](int fields) {
        for (int i = 0; i < fields; ++i) {
            double v;
            char sep;
            if (!(in >> v)) return false;
            if (i + 1 < fields && !(in >> sep)) return false;
        }
        return true;
    };
    // A missing label or count, or a negative count, leaves ok false.
    if (!(in >> label >> out.segments) || out.segments < 0) return out;
    for (int i = 0; i < out.segments; ++i)
        if (!record(6)) return out;
    if (!(in >> label >> out.circles) || out.circles < 0) return out;
    for (int i = 0; i < out.circles; ++i)
        if (!record(5)) return out;
    std::string rest;
    // Any token after the circles makes ok false; "S 0\n" fails earlier, at the missing circles
    // label.
    out.ok = !(in >> rest);
    return out;
}

