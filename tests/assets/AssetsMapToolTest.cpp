// The map tool turns the sample layout into tile maps the game reads: the collision
// file through the collision engine's reader, the rendering file through the tile
// map's reader, the bank image through the renderer's loader.
#include "AssetsTestSupport.h"

#include "Assets_TileMap.h"
#include "collision2d/Collision_TileMapFile.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "renderer/Renderer_Surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kSample = std::string(VELMORA_SOURCE_DIR) + "/tools/assets/maps/sample.txt";

struct MapFiles {
    Assets::Layout layout;
    fs::path dir;
};

const MapFiles& Sample() {
    static MapFiles m;
    static bool made = false;
    if (!made) {
        std::string error;
        EXPECT_TRUE(Assets::ReadLayout(kSample, m.layout, &error)) << error;
        // One folder per process: ctest runs these tests side by side.
        m.dir = fs::temp_directory_path() / ("velmora_maptool_test_" + std::to_string(getpid()));
        fs::remove_all(m.dir);
        fs::create_directories(m.dir);
        std::atexit([] { fs::remove_all(m.dir); });
        EXPECT_TRUE(Assets::WriteTileMap(m.layout, m.dir.string(), "graphic", &error)) << error;
        EXPECT_TRUE(Assets::WriteTileMap(m.layout, m.dir.string(), "map", &error)) << error;
        made = true;
    }
    return m;
}

// A 32 x 32 layout from a few ASCII rows placed at its top-left; the rest is floor.
Assets::Layout Patch(std::vector<std::string> rows) {
    Assets::Layout l;
    l.columns = l.rows = 32;
    for (int i = 0; i < 32; ++i) {
        std::string line(32, '.');
        if (i < static_cast<int>(rows.size())) line.replace(0, rows[i].size(), rows[i]);
        l.text.push_back(line);
    }
    return l;
}

}  // namespace

TEST(AssetsMapTool, CollisionFilesListTheShownWallsByTheNumberALoadGivesThem) {
    const MapFiles& m = Sample();
    Collision2D::TileMapFileData data;
    std::string error;
    // "graphic" shows its floor too: its collision map has no cells at all.
    ASSERT_TRUE(Collision2D::TileMapFile::ReadFile((m.dir / "collision_graphic.txt").string(), data, &error)) << error;
    EXPECT_EQ(0, data.columns);
    EXPECT_EQ(0, data.rows);
    EXPECT_TRUE(data.cells.empty());

    ASSERT_TRUE(Collision2D::TileMapFile::ReadFile((m.dir / "collision_map.txt").string(), data, &error)) << error;
    EXPECT_EQ(32, data.columns);
    EXPECT_EQ(32, data.rows);
    EXPECT_EQ(Assets::kTilePixels, data.cellSize);
    // Tile n is bank tile (n mod 16, n div 16): its image the rendering index column x 16 +
    // row, its id n. The walls, bank tile (1, 1), are tile 17.
    ASSERT_EQ(18u, data.tiles.size());
    for (size_t n = 0; n < data.tiles.size(); ++n) {
        ASSERT_EQ(1u, data.tiles[n].ids.size());
        EXPECT_EQ(n, data.tiles[n].ids[0]);
        EXPECT_EQ(static_cast<int>((n % 16) * 16 + n / 16), data.tiles[n].images[0]);
    }
    std::set<std::pair<int, int>> walls, listed;
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 32; ++r)
            if (m.layout.Wall(c, r)) walls.insert({c, r});
    for (const auto& cell : data.cells) {
        EXPECT_TRUE(listed.insert({cell.column, cell.row}).second) << "cell listed twice";
        EXPECT_EQ(17, cell.tile);
    }
    EXPECT_EQ(walls, listed);
}

TEST(AssetsMapTool, GraphicShowsEveryCellAndMapOnlyItsWalls) {
    const MapFiles& m = Sample();
    for (const char* name : {"graphic", "map"}) {
        const bool graphic = std::string(name) == "graphic";
        Engine::TileMapRenderingFile r;
        ASSERT_TRUE(r.Load((m.dir / ("rendering_" + std::string(name) + ".txt")).string())) << name;
        EXPECT_TRUE(r.entries.empty()) << "nothing is animated";
        std::set<std::pair<int, int>> seen;
        int walls = 0;
        for (const auto& c : r.cells) {
            EXPECT_TRUE(seen.insert({c.column, c.row}).second);
            const bool wall = m.layout.Wall(c.column, c.row);
            walls += wall ? 1 : 0;
            const int index = c.x * 16 + c.y;
            // The game marks a cell blocked when its shown tile's bank column (index / 16) is 1.
            EXPECT_EQ(wall, index / 16 == 1) << name << " (" << c.column << "," << c.row << ")";
            if (!graphic) {
                // ...and "map" also reads the same when the row (index % 16) is taken.
                EXPECT_EQ(17, index);
            }
        }
        if (graphic) {
            EXPECT_EQ(1024u, r.cells.size());
        } else {
            EXPECT_EQ(static_cast<int>(r.cells.size()), walls) << "\"map\" shows its walls alone";
            EXPECT_GT(walls, 0);
        }
    }
}

TEST(AssetsMapTool, BankTilesLieRowZeroAtTheBottomOfTheImage) {
    const MapFiles& m = Sample();
    Core::RefPtr<Renderer::Surface> bank(new Renderer::Surface((m.dir / "tileBank_map.png").string().c_str()));
    ASSERT_EQ(16 * Assets::kTilePixels, bank->GetWidth());
    ASSERT_EQ(16 * Assets::kTilePixels, bank->GetHeight());
    auto alphaAt = [&](int tx, int ty) {
        // The surface's first row is the image's bottom: tile row ty starts at ty*64.
        int x = tx * Assets::kTilePixels + 32, y = ty * Assets::kTilePixels + 32;
        return bank->GetPixels()[(y * bank->GetWidth() + x) * 4 + 3];
    };
    EXPECT_EQ(255, alphaAt(0, 0));
    EXPECT_EQ(255, alphaAt(1, 1));
    EXPECT_EQ(0, alphaAt(0, 15));
    EXPECT_EQ(0, alphaAt(2, 2));
}

TEST(AssetsMapTool, GraphicWallsJoinTheirNeighbours) {
    // Rows from the top; the map's row index counts from the bottom (row 31 is the top).
    Assets::Layout l = Patch({
        "....",
        ".#..",
        "....",
        ".###",
        "....",
    });
    struct Case {
        int column, row, mask;  // mask: 1 north, 2 east, 4 south, 8 west are walls
    };
    const Case cases[] = {{1, 30, 0}, {1, 28, 2}, {2, 28, 2 | 8}, {3, 28, 8}};
    for (const Case& c : cases) {
        Assets::TileChoice t = Assets::ChooseTile(l, true, c.column, c.row);
        EXPECT_EQ(1, t.x);
        EXPECT_EQ(c.mask, t.y) << c.column << "," << c.row;
    }
    Assets::TileChoice floor = Assets::ChooseTile(l, true, 0, 31);
    EXPECT_EQ(0, floor.x);
    EXPECT_LT(floor.y, 4);
}

TEST(AssetsMapTool, MalformedLayoutsAreRefused) {
    const std::string good(32, '.');
    struct Case {
        const char* what;
        std::string text;
    };
    std::string rows31, wide, badChar;
    for (int i = 0; i < 31; ++i) rows31 += good + "\n";
    wide = rows31 + good + ".\n";
    badChar = rows31 + std::string(31, '.') + "x\n";
    const Case cases[] = {{"31 rows", rows31}, {"a row of 33", wide}, {"an unknown character", badChar}};
    const fs::path file = fs::temp_directory_path() / ("velmora_bad_layout_" + std::to_string(getpid()) + ".txt");
    for (const Case& c : cases) {
        std::ofstream(file) << c.text;
        Assets::Layout l;
        std::string error;
        EXPECT_FALSE(Assets::ReadLayout(file.string(), l, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::ofstream(file) << rows31 + good + "\n";
    Assets::Layout l;
    EXPECT_TRUE(Assets::ReadLayout(file.string(), l, nullptr));
    fs::remove(file);
}
