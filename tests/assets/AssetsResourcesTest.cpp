// Walks the manifest and reads every generated file with the game's own readers:
// images through the renderer's surface loader, sounds through the sound engine's
// decoder, collision tile maps through the collision reader, the icon through the
// window's icon reader, the font metrics through the font's reader, the skins through
// the GUI's ".gui" reader. Layer collision files are checked against their format by a
// test-side reader until the framework's reader lands.
#include "AssetsTestSupport.h"

#include "Assets_Font.h"
#include "collision2d/Collision_TileMapFile.h"
#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "gui/GUI_SkinFile.h"
#include "pal/PAL_IconFile.h"
#include "renderer/Renderer_Surface.h"
#include "sound/Sound_Data.h"
#include "TestSupport_Command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <unistd.h>

using Assets::Kind;
using Assets::ManifestEntry;

namespace {

Core::RefPtr<Renderer::Surface> Load(const std::string& path) {
    return Core::RefPtr<Renderer::Surface>(new Renderer::Surface(path.c_str()));
}

// Pixel at column x and row y counted from the BOTTOM, as the surface stores it.
const uint8_t* Pixel(const Renderer::Surface& s, int x, int y) { return s.GetPixels() + (y * s.GetWidth() + x) * 4; }

// The loader's fallback for an unreadable file: 256 x 256 grey bands, r = g = b = row ^ column.
bool IsFallbackPattern(const Renderer::Surface& s) {
    if (s.GetWidth() != 256 || s.GetHeight() != 256) return false;
    for (int y = 0; y < 256; y += 17)
        for (int x = 0; x < 256; x += 13) {
            const uint8_t* p = Pixel(s, x, y);
            if (p[0] != (x ^ y) || p[3] != 255) return false;
        }
    return true;
}

// Mean brightness of the opaque pixels of frame i, read where the engine reads it.
double FrameBrightness(const Renderer::Surface& s, const ManifestEntry& e, int frame) {
    const int x0 = (frame % e.columns) * e.width, y0 = (frame / e.columns) * e.height;
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y0 + e.height; ++y)
        for (int x = x0; x < x0 + e.width; ++x) {
            const uint8_t* p = Pixel(s, x, y);
            if (p[3] < 128) continue;
            sum += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            ++n;
        }
    return n ? sum / n : 0;
}

const ManifestEntry& Entry(const std::string& name) {
    for (const ManifestEntry& e : TheManifest().Entries())
        if (e.kind == Kind::Sheet && e.Name() == name) return e;
    ADD_FAILURE() << "no sheet " << name;
    return TheManifest().Entries().front();
}

}  // namespace

TEST(AssetsResources, EveryManifestFileExistsOnce) {
    std::set<std::string> seen;
    for (const ManifestEntry& e : TheManifest().Entries()) {
        EXPECT_TRUE(seen.insert(e.path).second) << "listed twice: " << e.path;
        EXPECT_TRUE(std::filesystem::is_regular_file(ResourcePath(e))) << e.path;
        EXPECT_GT(std::filesystem::file_size(ResourcePath(e)), 0u) << e.path;
    }
    EXPECT_GE(seen.size(), 200u);
}

TEST(AssetsResources, ImagesDecodeToTheirGridTimesFrameSize) {
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Sheet && e.kind != Kind::Image && e.kind != Kind::Font && e.kind != Kind::TileBank) continue;
        auto s = Load(ResourcePath(e));
        EXPECT_FALSE(IsFallbackPattern(*s)) << e.path << " did not decode";
        EXPECT_EQ(e.columns * e.width, s->GetWidth()) << e.path;
        EXPECT_EQ(e.rows * e.height, s->GetHeight()) << e.path;
    }
}

TEST(AssetsResources, SheetFramesAreFramedByTransparentPadding) {
    // Sheets are mipmapped: a frame whose edge touches its neighbour bleeds into it.
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Sheet || e.columns * e.rows == 1) continue;
        auto s = Load(ResourcePath(e));
        int touching = 0;
        for (int f = 0; f < e.frames; ++f) {
            const int x0 = (f % e.columns) * e.width, y0 = (f / e.columns) * e.height;
            for (int x = x0; x < x0 + e.width; ++x)
                touching += (Pixel(*s, x, y0)[3] != 0) + (Pixel(*s, x, y0 + e.height - 1)[3] != 0);
            for (int y = y0; y < y0 + e.height; ++y)
                touching += (Pixel(*s, x0, y)[3] != 0) + (Pixel(*s, x0 + e.width - 1, y)[3] != 0);
        }
        EXPECT_EQ(0, touching) << e.path;
    }
}

TEST(AssetsResources, FramesLieWhereTheEngineReadsThemRowZeroAtTheBottom) {
    // DOOR0: 3 x 3 cells, 7 frames; frame 0 (bottom-left cell) closed, frame 6
    // (top-left cell) open. The panels meet in the middle of a closed door.
    const ManifestEntry& door = Entry("DOOR0");
    auto s = Load(ResourcePath(door));
    // Probe the middle of the left panel of a closed door.
    auto centre = [&](int frame) {
        return Pixel(*s, (frame % door.columns) * door.width + door.width / 2 - 20,
                     (frame / door.columns) * door.height + door.height / 2);
    };
    EXPECT_GT(centre(0)[0], 120) << "frame 0 should show the closed wooden panels";
    EXPECT_LT(centre(6)[0], 60) << "frame 6 should show the open doorway";
    // START0 is one column of two rows: frame 1 (the highlighted look) is the TOP band.
    const ManifestEntry& start = Entry("START0");
    auto b = Load(ResourcePath(start));
    EXPECT_GT(FrameBrightness(*b, start, 1), FrameBrightness(*b, start, 0) + 30);
}

TEST(AssetsResources, TwoFrameButtonsAreHighlightedInFrameOne) {
    const char* const buttons[] = {"CONTROL", "EXIT", "FULLSCREEN", "L_WING", "R_WING", "RESTART", "RESUME",
                                   "RETURN", "WINDOW", "EXIT_MENU", "CREDITS0", "START0", "OPTIONS0", "T1", "T2",
                                   "L1", "L2", "L3", "L4", "L5", "L6", "L7", "BIG_MUTE", "BIG_UNMUTE"};
    for (const char* name : buttons) {
        const ManifestEntry& e = Entry(name);
        ASSERT_EQ(2, e.frames) << name;
        auto s = Load(ResourcePath(e));
        EXPECT_GT(FrameBrightness(*s, e, 1), FrameBrightness(*s, e, 0) + 20) << name;
    }
}

TEST(AssetsResources, SoundsDecodeToTheirLengthChannelsAndRate) {
    LoadVorbisFunctions();
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Sound) continue;
        SoundData data;
        ASSERT_EQ(SoundData::kOk, data.ReadAll(ResourcePath(e).c_str())) << e.path;
        EXPECT_EQ(e.channels, data.GetFormat().channels) << e.path;
        EXPECT_EQ(static_cast<uint32_t>(e.rate), data.GetFormat().samplesPerSec) << e.path;
        EXPECT_NEAR(e.seconds, data.GetDuration(), 0.002) << e.path;
        const uint32_t frames = data.GetPcmByteCount() / 2;
        ASSERT_NEAR(e.seconds * e.rate, frames, 2) << e.path;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(data.GetPcmBuffer());
        int peak = 0;
        for (uint32_t i = 0; i < frames; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        EXPECT_GT(peak, 4000) << e.path << " is nearly silent";
        EXPECT_LT(peak, 32767) << e.path << " clips";
        if (e.loop) {
            // A seamless loop: the step from the last sample back to the first is no
            // bigger than the steps inside the sound.
            int largestStep = 0;
            for (uint32_t i = 1; i < frames; ++i) largestStep = std::max(largestStep, std::abs(pcm[i] - pcm[i - 1]));
            EXPECT_LE(std::abs(pcm[0] - pcm[frames - 1]), largestStep) << e.path;
        }
        // The music is long enough that the engine streams it (262144 bytes and up).
        if (e.path.find("\\Music\\") != std::string::npos) {
            EXPECT_GE(data.GetPcmByteCount(), 262144u) << e.path;
        }
    }
}

TEST(AssetsResources, FontMetricsMatchTheGlyphCells) {
    std::string png, fbf;
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind == Kind::Font) png = ResourcePath(e);
        if (e.kind == Kind::FontMetrics) fbf = ResourcePath(e);
    }
    // The metrics go through the font's own reader.
    const std::vector<uint8_t> bytes = ReadBytes(fbf);
    Engine::BitmapFontMetrics metrics;
    ASSERT_TRUE(Engine::BitmapFont::ParseMetrics(bytes.data(), bytes.size(), metrics));
    const int cell = metrics.header[3];
    EXPECT_EQ(Assets::kFontCell, cell);
    EXPECT_GT(metrics.header[6], 0);  // line height
    auto s = Load(png);
    ASSERT_EQ(s->GetWidth(), s->GetHeight()) << "font textures are read as square";
    ASSERT_GE(s->GetWidth(), 10 * cell);
    for (int i = 0; i < 96; ++i) {
        const Engine::BitmapGlyph& g = metrics.glyphs[i];
        EXPECT_EQ(32 + i, g.code);
        EXPECT_GT(g.advance, 0) << "character " << 32 + i;
        // Ink rows of the cell, rows counted from the texture's top as the font reads them.
        const int cx = (i % 10) * cell, top = (i / 10) * cell;
        int first = -1, last = -1, inkLeft = cell, inkRight = -1;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                if (Pixel(*s, cx + x, s->GetHeight() - 1 - (top + y))[3] > 0) {
                    if (first < 0) first = y;
                    last = y;
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        if (i == 0) {
            EXPECT_EQ(-1, first) << "the space has no ink";
            continue;
        }
        ASSERT_GE(first, 0) << "character " << 32 + i << " has no ink";
        EXPECT_NEAR(g.verticalOffset, first, 1) << "character " << 32 + i;
        EXPECT_NEAR(g.height, last - first + 1, 1) << "character " << 32 + i;
        EXPECT_NEAR(g.width, inkRight - inkLeft + 1, 1) << "character " << 32 + i;
    }
}

TEST(AssetsResources, SkinRecordsCutStatesThatAreDrawn) {
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Skin) continue;
        // The records go through the GUI's own ".gui" reader.
        std::string png = ResourcePath(e);
        png.replace(png.size() - 4, 4, ".png");
        const std::string base = png.substr(0, png.size() - 4);
        std::vector<GUI::SkinRecord> records;
        ASSERT_TRUE(GUI::SkinFile::ReadFile(Core::String(base.c_str()), records)) << e.path;
        ASSERT_EQ(static_cast<size_t>(e.records), records.size()) << e.path;
        auto s = Load(png);
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            const GUI::SkinRecord& g = records[static_cast<size_t>(i)];
            const float r[8] = {g.X, g.Y, g.Width, g.Height, g.InnerLeft, g.InnerRight, g.InnerBottom, g.InnerTop};
            const float x = r[0], y = r[1], w = r[2], h = r[3];
            EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= s->GetWidth() && y + h <= s->GetHeight()) << e.path << " " << i;
            EXPECT_TRUE(r[4] >= 0 && r[4] <= r[5] && r[5] <= w && r[6] >= 0 && r[6] <= r[7] && r[7] <= h)
                << e.path << " record " << i << " inner rectangle";
            // y is counted in the texture's v direction, i.e. from the image's bottom row,
            // which is the surface's first row.
            EXPECT_GT(Pixel(*s, static_cast<int>(x + w / 2), static_cast<int>(y + h / 2))[3], 0)
                << e.path << " record " << i << " cuts an empty area";
        }
    }
}

TEST(AssetsResources, FormFramePiecesAreOpaqueWhereTheyMeet) {
    // The form lays its caption (record 0), left and right sides (1, 2) and bottom (3)
    // edge to edge: a transparent row where two pieces meet is a gap on the screen.
    // Rows are counted from the image's bottom, as the records count them.
    struct Edge {
        int record;
        bool topRow;  // else the bottom row
    };
    const Edge edges[] = {{0, false}, {1, true}, {1, false}, {2, true}, {2, false}, {3, true}};
    const std::string base = "Resources/Skins/DefaultFormSkin/DefaultFormSkin";
    std::vector<GUI::SkinRecord> records;
    ASSERT_TRUE(GUI::SkinFile::ReadFile(Core::String(base.c_str()), records));
    ASSERT_GE(records.size(), 4u);
    auto s = Load(base + ".png");
    for (const Edge& e : edges) {
        const GUI::SkinRecord& r = records[static_cast<size_t>(e.record)];
        const int row = static_cast<int>(e.topRow ? r.Y + r.Height - 1 : r.Y);
        int clear = 0;
        for (int x = static_cast<int>(r.X); x < static_cast<int>(r.X + r.Width); ++x) clear += Pixel(*s, x, row)[3] != 255;
        EXPECT_EQ(0, clear) << "record " << e.record << (e.topRow ? " top" : " bottom") << " row";
    }
}

TEST(AssetsResources, IconDecodesWithTheWindowsIconReader) {
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Icon) continue;
        const std::vector<uint8_t> bytes = ReadBytes(ResourcePath(e));
        PAL::IconImage image;
        ASSERT_TRUE(PAL::IconFile::DecodeLargest(bytes.data(), bytes.size(), image)) << e.path;
        EXPECT_EQ(e.iconSizes.back(), image.width);
        EXPECT_EQ(e.iconSizes.back(), image.height);
        const int w = image.width;
        EXPECT_GT(image.rgba[((w / 2) * w + w / 2) * 4 + 3], 200) << "centre is opaque";
        EXPECT_EQ(0, image.rgba[3]) << "top-left corner is transparent";
    }
}

TEST(AssetsResources, LevelTileMapsReadWithTheEngineReaders) {
    int collisions = 0, renderings = 0;
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind == Kind::TileCollision) {
            Collision2D::TileMapFileData data;
            std::string error;
            EXPECT_TRUE(Collision2D::TileMapFile::ReadFile(ResourcePath(e), data, &error)) << e.path << ": " << error;
            // "graphic" shows its floor, so it has no collision cells; "map" collides.
            const int cells = e.IsGraphicMap() ? 0 : 32;
            EXPECT_EQ(cells, data.columns) << e.path;
            EXPECT_EQ(cells, data.rows) << e.path;
            EXPECT_EQ(e.IsGraphicMap(), data.cells.empty()) << e.path;
            EXPECT_EQ(64, data.cellSize) << "the game counts cells of 64 units";
            ++collisions;
        } else if (e.kind == Kind::TileRendering) {
            Engine::TileMapRenderingFile file;
            EXPECT_TRUE(file.Load(ResourcePath(e))) << e.path;
            // "graphic" shows every cell, "map" its walls alone.
            if (e.IsGraphicMap()) {
                EXPECT_EQ(1024u, file.cells.size()) << e.path;
            } else {
                EXPECT_GT(1024u, file.cells.size()) << e.path;
            }
            EXPECT_FALSE(file.cells.empty()) << e.path;
            ++renderings;
        }
    }
    // "graphic" and "map" of the template, both tutorials and the seven levels.
    EXPECT_EQ(20, collisions);
    EXPECT_EQ(20, renderings);
}

TEST(AssetsResources, LayerCollisionFilesReadWhole) {
    int files = 0;
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::LayerCollision) continue;
        const std::vector<uint8_t> bytes = ReadBytes(ResourcePath(e));
        LayerCollisionContents c = ParseLayerCollision(std::string(bytes.begin(), bytes.end()));
        EXPECT_TRUE(c.ok) << e.path;
        ++files;
    }
    // 17 levels: the seven screens have three layers, the ten playable levels four.
    EXPECT_EQ(7 * 3 + 10 * 4, files);
}

TEST(AssetsResources, LayerCollisionReaderTakesShapesAndRefusesTruncation) {
    struct Case {
        const char* text;
        bool ok;
        int segments, circles;
    };
    const Case cases[] = {
        {"Segments 0\nCircles 0\n", true, 0, 0},
        {"S 1\n0,0,10,0,1,7\nC 1\n5;5;2.5;300.7;9\n", true, 1, 1},
        {"S 2\n0,0,10,0,1,7\nC 0\n", false, 2, 0},
        {"S 0\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        LayerCollisionContents r = ParseLayerCollision(c.text);
        EXPECT_EQ(c.ok, r.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.segments, r.segments);
            EXPECT_EQ(c.circles, r.circles);
        }
    }
}

TEST(AssetsResources, AFreshRunWritesTheSameBytes) {
    // The generator beside the tests makes everything again into a scratch folder; every
    // file must equal the build's copy byte for byte.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("velmora_assets_rerun_" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch);
    const std::string cmd = "./velmora_assets " + TestSupport::ShellQuoted(VELMORA_ASSETS_MANIFEST) + " " +
                            TestSupport::ShellQuoted(scratch.string()) + " > /dev/null";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    for (const ManifestEntry& e : TheManifest().Entries())
        EXPECT_TRUE(ReadBytes(ResourcePath(e)) == ReadBytes((scratch / e.RelativePath()).string())) << e.path;
    std::filesystem::remove_all(scratch);
}
