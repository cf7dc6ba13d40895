// Makes every data file of the manifest under a Resources folder:
//   velmora_assets <manifest.tsv> <Resources folder>
// The same inputs give the same bytes on every run.
#include "Assets_Audio.h"
#include "Assets_Canvas.h"
#include "Assets_Font.h"
#include "Assets_Icon.h"
#include "Assets_Manifest.h"
#include "Assets_Pictures.h"
#include "Assets_Skins.h"
#include "Assets_TileMap.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace fs = std::filesystem;
using namespace Assets;

namespace {

// Writes the file or files of one manifest entry under out and returns true on success; on failure
// it sets *error and returns false. Entries whose file another entry writes (a skin's image, a
// font's metrics) return true at once, so each file is made once whatever the manifest's order.
bool Make(const ManifestEntry& e, const fs::path& out, const fs::path& manifestDir,
          const std::map<std::string, std::pair<int, int>>& skinImages, int index,
          std::string* error) {
    // The parent folders are made before any writer opens the file; this overload of
    // create_directories throws on failure rather than returning false.
    const fs::path file = out / e.RelativePath();
    fs::create_directories(file.parent_path());
    switch (e.kind) {
    case Kind::Sheet: {
        Canvas c(e.columns * e.width, e.rows * e.height);
        if (!DrawSheet(e, c)) {
            *error = "no drawing for " + e.path;
            return false;
        }
        // On success the || stops; on failure the comma expression sets *error and yields false.
        return c.WritePng(file.string()) || (*error = "cannot write " + file.string(), false);
    }
    case Kind::Image: {
        if (skinImages.count(e.path)) return true;  // written with its skin
        Canvas c(e.width, e.height);
        if (!DrawImage(e, c)) {
            *error = "no drawing for " + e.path;
            return false;
        }
        return c.WritePng(file.string()) || (*error = "cannot write " + file.string(), false);
    }
    case Kind::Font: {
        fs::path base = file;
        base.replace_extension();
        return WriteFont(file.string(), base.string() + ".fbf", error);
    }
    case Kind::FontMetrics:
        return true;  // written with its font
    case Kind::Skin: {
        fs::path base = file;
        base.replace_extension();
        // The skin image's size comes from its own manifest line.
        auto image = skinImages.find(e.path.substr(0, e.path.size() - 4) + ".png");
        if (image == skinImages.end()) {
            *error = "no image line for " + e.path;
            return false;
        }
        return WriteSkin(e.Name(), base.string(), image->second.first, image->second.second, e.records, error);
    }
    case Kind::Icon:
        return WriteIcon(file.string(), e.iconSizes, error);
    case Kind::Sound: {
        // The sample count is seconds x rate, rounded: 1.5 s at 22050 Hz gives 33075 samples.
        const int samples = static_cast<int>(std::lround(e.seconds * e.rate));
        std::vector<float> mono = Synthesize(e.Name(), e.rate, samples);
        if (mono.empty()) {
            *error = "no synthesis for " + e.path;
            return false;
        }
        if (file.extension() == ".wav") return WriteWav(file.string(), mono, e.rate, error);
        // Music is long and streamed: the lowest quality keeps it small and quick to make.
        const float quality = e.seconds > 8 ? -0.1f : 0.3f;
        // 1000 + index differs for each manifest line, since index counts every entry in order.
        return WriteOgg(file.string(), mono, e.rate, quality, 1000 + index, error);
    }
    case Kind::TileBank:
        return WriteTileBank(file.string(), e.IsGraphicMap()) || (*error = "cannot write " + file.string(), false);
    case Kind::TileRendering:
    case Kind::TileCollision: {
        Layout layout;
        // The layout's path is taken relative to the manifest's folder, not the working folder.
        if (!ReadLayout((manifestDir / e.layout).string(), layout, error)) return false;
        std::ofstream f(file, std::ios::binary);
        f << (e.kind == Kind::TileRendering ? RenderingText(layout, e.IsGraphicMap())
                                            : CollisionText(layout, e.IsGraphicMap()));
        return static_cast<bool>(f) || (*error = "cannot write " + file.string(), false);
    }
    case Kind::LayerCollision: {
        // No static shapes yet: the levels' walls come from their tile maps.
        std::ofstream f(file, std::ios::binary);
        f << "Segments 0\nCircles 0\n";
        return static_cast<bool>(f) || (*error = "cannot write " + file.string(), false);
    }
    }
    // Reached only for a kind that none of the cases names.
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 is for wrong usage; 1 is for a manifest or lettering failure or for any entry
    // that failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_assets <manifest.tsv> <Resources folder>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    Manifest manifest;
    std::string error;
    // InitLettering runs only if the manifest was read; both report through the same error string.
    if (!manifest.Read(argv[1], &error) || !InitLettering(&error)) {
        std::fprintf(stderr, "velmora_assets: %s\n", error.c_str());
        return 1;
    }
    const fs::path out = argv[2];
    // Skin images are written together with their ".gui" files.
    std::map<std::string, std::pair<int, int>> skinImages;
    // For each skin, the image line with the same stem and ".png" gives the size WriteSkin draws
    // at; a skin without such a line fails later in Make.
    for (const ManifestEntry& skin : manifest.Entries()) {
        if (skin.kind != Kind::Skin) continue;
        const std::string png = skin.path.substr(0, skin.path.size() - 4) + ".png";
        for (const ManifestEntry& e : manifest.Entries())
            if (e.kind == Kind::Image && e.path == png) skinImages[png] = {e.width, e.height};
    }
    int index = 0, failed = 0;
    for (const ManifestEntry& e : manifest.Entries()) {
        // A failed entry is reported and the loop goes on, so one run lists every failure; error
        // is reused and holds only the latest message.
        if (!Make(e, out, fs::path(argv[1]).parent_path(), skinImages, index++, &error)) {
            std::fprintf(stderr, "velmora_assets: %s\n", error.c_str());
            ++failed;
        }
    }
    // Pairs with InitLettering, after every entry has been made.
    ShutdownLettering();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The count is of manifest lines, including those written with another line and those that
    // failed.
    std::printf("velmora_assets: %zu files in %.2f s\n", manifest.Entries().size(), seconds);
    return failed ? 1 : 0;
}
