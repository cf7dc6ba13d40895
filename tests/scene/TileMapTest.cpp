// Tile maps: chunks, cell vertices and texture coordinates, animated tiles, the rendering
// file's reader (table of well-formed and damaged files) and its application to a map.
#include "SceneTestSupport.h"

#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_TileMap.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

using namespace Engine;

namespace {

// A square sheet of the given width holding 16 tiles per row: 512 pixels gives 32-pixel tiles, 256
// gives 16.
Core::RefPtr<TileBank> Bank(int32_t width = 512)
{
    return Core::RefPtr<TileBank>(new TileBank(SceneTest::Texture(width, width, "TileMaps/set.png")));
}

// The six texture coordinates of a cell, from its chunk mesh.
std::vector<TexCoord> CellUV(const TileMap& map, uint32_t c, uint32_t r)
{
    // Chunks are indexed by column block then row block, 16 cells each way. Within a chunk, cells
    // run column by column with six vertices each. Example: cell (17, 3) of a 20 × 20 map is in
    // chunk [1][0], which has 16 rows, so it starts at 6 × ((17 − 16) × 16 + 3) = 114.
    const TileChunk& chunk = map.GetChunks()[c / 16][r / 16];
    const uint32_t first = 6 * ((c - chunk.firstColumn) * (chunk.endRow - chunk.firstRow) + (r - chunk.firstRow));
    return std::vector<TexCoord>(chunk.mesh->GetTexCoords().begin() + first,
                                 chunk.mesh->GetTexCoords().begin() + first + 6);
}

// Same indexing as CellUV, over the positions.
std::vector<Math::Vector3D> CellXY(const TileMap& map, uint32_t c, uint32_t r)
{
    const TileChunk& chunk = map.GetChunks()[c / 16][r / 16];
    const uint32_t first = 6 * ((c - chunk.firstColumn) * (chunk.endRow - chunk.firstRow) + (r - chunk.firstRow));
    return std::vector<Math::Vector3D>(chunk.mesh->GetPositions().begin() + first,
                                       chunk.mesh->GetPositions().begin() + first + 6);
}

TEST(TileMap, FortyByTwentyCellsMakeThreeByTwoChunks)
{
    // 40 columns in blocks of 16 make column blocks starting at 0, 16 and 32; 20 rows make two
    // blocks. The last chunk holds 8 × 4 cells.
    TileMap map(40, 20, Bank());
    const auto& chunks = map.GetChunks();
    ASSERT_EQ(3u, chunks.size());
    ASSERT_EQ(2u, chunks[0].size());
    EXPECT_EQ(32u, chunks[2][1].firstColumn);
    EXPECT_EQ(40u, chunks[2][1].endColumn);
    EXPECT_EQ(16u, chunks[2][1].firstRow);
    EXPECT_EQ(20u, chunks[2][1].endRow);
    // Edge chunks keep the full 16-tile box: 16 × 32 pixels.
    EXPECT_EQ(3 * 512.0f, chunks[2][1].box.corners[0].x);
    // (1 + 1) × 16 tiles × 32 pixels = 1024.
    EXPECT_EQ(2 * 512.0f, chunks[2][1].box.corners[0].y);
    EXPECT_EQ(8u * 4u * 6u, chunks[2][1].mesh->GetPositions().size());
    // The one subset spans every vertex: 8 × 4 × 6 − 1 = 191.
    EXPECT_EQ(int32_t(8 * 4 * 6 - 1), chunks[2][1].mesh->GetSubset(0).lastIndex);
    // The chunk mesh keeps the map's effect alive.
    ASSERT_EQ(1u, chunks[0][0].mesh->GetTextures().size());
    EXPECT_EQ(static_cast<Core::Object*>(map.GetEffect().Get()), chunks[0][0].mesh->GetTextures()[0].Get());
    // The map's box ends at the real edge: 40 × 32 = 1280, unlike the chunk box.
    EXPECT_EQ(40u * 32u, uint32_t(map.GetBox().corners[0].x));
}

TEST(TileMap, CellsStartHiddenAndShowTheirDefaultTile)
{
    TileMap map(20, 20, Bank());
    // All six vertices sit on the cell's (column, row) point.
    for (const Math::Vector3D& p : CellXY(map, 17, 3)) { // a hidden cell's triangles have no area
        EXPECT_EQ(17.0f, p.x);
        EXPECT_EQ(3.0f, p.y);
    }
    const std::vector<TexCoord> before = CellUV(map, 17, 3);
    map.SetVisibleTile(17, 3, true);
    const std::vector<Math::Vector3D> shown = CellXY(map, 17, 3);
    // Two triangles sharing the diagonal from (18, 4) to (17, 3).
    const float quad[6][2] = {{17, 3}, {18, 3}, {18, 4}, {18, 4}, {17, 4}, {17, 3}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(quad[i][0], shown[i].x) << i;
        EXPECT_EQ(quad[i][1], shown[i].y) << i;
    }
    // Default tile ((17 % 16) * 16) + 3 = 0x13; showing keeps the texture coordinates.
    EXPECT_EQ(uint16_t(0x1301), map.GetTile(17, 3));
    const std::vector<TexCoord> after = CellUV(map, 17, 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(before[i].u, after[i].u);
}

TEST(TileMap, TileTexCoordsWithInsetAndFlips)
{
    // 512-pixel set: tiles of 32 pixels, B = 1/1024. Tile 0x35: column 3, row 5.
    TileMap map(4, 4, Bank(512));
    // High byte the tile, low byte the cell's flags, here only kVisible.
    map.SetTile(1, 2, uint16_t(0x35 << 8 | TileMap::kVisible));
    const float s = 1.0f / 16, B = 1.0f / 1024;
    struct Row {
        bool h, v;
        float uLeft, uRight, vBottom, vTop;
    };
    // The inset B moves the left u and the top v inward, and a flip swaps which edge carries it.
    // Unflipped, the left u is 3/16 + 1/1024; flipped across, it becomes 4/16 − 1/1024.
    const Row rows[] = {
        {false, false, 3 * s + B, 4 * s, 5 * s, 6 * s - B},
        {true, false, 4 * s - B, 3 * s, 5 * s, 6 * s - B},
        {false, true, 3 * s + B, 4 * s, 6 * s, 5 * s + B},
        {true, true, 4 * s - B, 3 * s, 6 * s, 5 * s + B},
    };
    for (const Row& row : rows) {
        map.SetFlipHorizontal(1, 2, row.h);
        map.SetFlipVertical(1, 2, row.v);
        const std::vector<TexCoord> uv = CellUV(map, 1, 2);
        // Vertices: (c,r), (c+1,r), (c+1,r+1), (c+1,r+1), (c,r+1), (c,r)
        const float expected[6][2] = {{row.uLeft, row.vBottom}, {row.uRight, row.vBottom}, {row.uRight, row.vTop},
                                      {row.uRight, row.vTop},   {row.uLeft, row.vTop},     {row.uLeft, row.vBottom}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(expected[i][0], uv[i].u) << row.h << row.v << " vertex " << i;
            EXPECT_FLOAT_EQ(expected[i][1], uv[i].v) << row.h << row.v << " vertex " << i;
        }
    }
}

TEST(TileMap, AnimatedTileSwitchesEveryCellTogether)
{
    Core::RefPtr<TileBank> bank = Bank(256);
    bank->SetTileAnimation(0x01, {{0x01, 0.5f}, {0x02, 0.5f}});
    SceneGraph root(nullptr);
    Core::RefPtr<TileMap> map(new TileMap(3, 3, bank));
    root.AddChild(map);
    map->SetTile(0, 0, uint16_t(0x01 << 8 | 1));
    map->SetTile(2, 2, uint16_t(0x01 << 8 | 1));
    const float s = 1.0f / 16;
    // Vertex 1's v divided by 1/16 gives the sheet row, which is the tile's low digit: tile 0x01
    // shows row 1 and tile 0x02 row 2.
    auto shownRow = [&](uint32_t c, uint32_t r) { return CellUV(*map, c, r)[1].v / s; }; // bottom edge = row
    EXPECT_FLOAT_EQ(1.0f, shownRow(0, 0));

    map->Update(0.5f); // exactly the delay: no switch
    EXPECT_EQ(0, map->GetCurrentFrame(0x01));
    map->Update(0.01f);
    EXPECT_EQ(1, map->GetCurrentFrame(0x01));
    root.DrawTree(); // the submit rewrites the animated cells of drawn chunks
    EXPECT_FLOAT_EQ(2.0f, shownRow(0, 0));
    EXPECT_FLOAT_EQ(2.0f, shownRow(2, 2));
    // 0.6 s passes the 0.5 s delay, so the animation wraps from frame 1 back to 0.
    map->Update(0.6f);
    EXPECT_EQ(0, map->GetCurrentFrame(0x01));
    ASSERT_EQ(1u, root.GetRenderQueue().GetBlendedItems().size()); // one chunk, one item
    EXPECT_EQ(16.0f, root.GetRenderQueue().GetBlendedItems()[0].worldMatrix.At(0, 0)); // tile size
}

TEST(TileMap, OutOfRangeCellsClampAndEmptyMapsIgnoreThem)
{
    TileMap map(5, 4, Bank());
    // Both coordinates are clamped to the last cell, (4, 3).
    map.SetTile(99, 99, uint16_t(0x22 << 8 | 1));
    EXPECT_EQ(uint16_t(0x2201), map.GetTile(4, 3));
    TileMap empty(0, 0, Bank());
    EXPECT_EQ(0u, empty.GetRowsCount());
    // With no cells the write is dropped and any read gives 0.
    empty.SetTile(0, 0, 0x0101);
    EXPECT_EQ(0, empty.GetTile(3, 3));
    EXPECT_TRUE(empty.GetChunks().empty());
}

// Header lines end in CRLF and the rest in LF, so both endings are read. Entries are numbered from
// 0 in file order. A frame's reference picks an entry whose XY gives the tile, as the expectations
// show: "water" refers to itself (XY 0 1, tile 0x01), then to "water 2" (XY 0 2, tile 0x02). Each
// cell line is (column, row, X, Y).
const char* const kGoodFile =
    "W: 6\r\n"
    "H: 4\r\n"
    "Set: 1\r\n"
    "Animations: 3\r\n"
    "\r\n"
    "water 2\n"
    "XY: 0 2\n"
    "Cnt: 1\n"
    "Delays:    0.5\n"
    "References:  0\n"
    "Ign 0\n"
    "\n"
    "water\n"
    "XY: 0 1\n"
    "Cnt: 2\n"
    "Delays:    0.25 0.75\n"
    "References:  1 0\n"
    "Ign 0 0\n"
    "\n"
    "grass\n"
    "XY: 3 5\n"
    "Cnt: 1\n"
    "Delays:    0\n"
    "References:  2\n"
    "Ign 0\n"
    "\n"
    "Cells:      4\n"
    "(0,0,3,5)\n"
    "(5,3,0,1)\n"
    "(9,-2,0,1)\n"
    "(-7,99,3,5)";

TEST(TileMapRenderingFile, ReadsAnimationsAndCellsAndClampsIntoTheMap)
{
    TileMapRenderingFile file;
    ASSERT_TRUE(file.Parse(kGoodFile, std::strlen(kGoodFile)));
    ASSERT_EQ(3u, file.entries.size());
    ASSERT_EQ(4u, file.cells.size());
    Core::RefPtr<TileBank> bank = Bank();
    TileMap map(6, 4, bank);
    file.Apply(map, *bank);
    const std::vector<TileFrame>& water = bank->GetTileAnimation(0x01);
    ASSERT_EQ(2u, water.size());
    EXPECT_EQ(0x01, water[0].tileIndex);
    EXPECT_EQ(0.25f, water[0].delay);
    EXPECT_EQ(0x02, water[1].tileIndex);
    EXPECT_EQ(0.75f, water[1].delay);
    EXPECT_TRUE(bank->GetTileAnimation(0x02).empty()); // one frame: defines a tile only
    EXPECT_EQ(uint16_t(0x3501), map.GetTile(0, 0));
    EXPECT_EQ(uint16_t(0x0101), map.GetTile(5, 3));
    EXPECT_EQ(uint16_t(0x0101), map.GetTile(5, 0)); // (9, -2) clamped from both sides
    EXPECT_EQ(uint16_t(0x3501), map.GetTile(0, 3)); // (-7, 99)
    // A cell the file never names stays hidden.
    EXPECT_FALSE(map.GetVisibleTile(1, 1));
}

// The counts are checked even when Parse fails, so they show what was kept before the damage.
struct DamagedCase {
    const char* what;
    std::string text;
    bool parses;
    size_t entries, cells;
    bool animates; // tile 0x01 gets an animation
};

// Test names show the case, not the bytes of the record.
void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.what;
}


// The entry count is passed as text so cases can give huge or negative counts.
std::string Header(const char* animations)
{
    return std::string("W: 6\nH: 4\nSet: 1\nAnimations: ") + animations + "\n\n";
}

// One complete two-frame entry whose frames both refer to entry 0 (XY 0 1), so applying it gives
// tile 0x01 an animation.
const std::string kEntry = "a\nXY: 0 1\nCnt: 2\nDelays:    1 1\nReferences:  0 0\nIgn 0 0\n\n";

class DamagedRenderingFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedRenderingFile, StopsCleanly)
{
    const DamagedCase& c = GetParam();
    TileMapRenderingFile file;
    EXPECT_EQ(c.parses, file.Parse(c.text.data(), c.text.size())) << c.what;
    EXPECT_EQ(c.entries, file.entries.size()) << c.what;
    EXPECT_EQ(c.cells, file.cells.size()) << c.what;
    Core::RefPtr<TileBank> bank = Bank();
    TileMap map(2, 2, bank);
    // Applied even after a failed parse, to check that whatever was read is used and nothing more.
    file.Apply(map, *bank);
    EXPECT_EQ(c.animates, !bank->GetTileAnimation(0x01).empty()) << c.what;
}

// Entries and cells read before the damage are kept and applied. A negative entry count reads as
// none and the parse succeeds. A reference to a later or negative entry keeps the entry but gives
// no animation. An eleven-digit value saturates and parses, while a twelve-digit field fails even
// when its value is 1.
const DamagedCase kDamaged[] = {
    {"empty file", "", false, 0, 0, false},
    {"cut in the header", "W: 6\nH:", false, 0, 0, false},
    {"twelve-digit count", "W: 123456789012\n", false, 0, 0, false},
    {"huge entry count, file ends", Header("2000000000"), false, 0, 0, false},
    {"negative entry count", Header("-5") + "Cells:      0\n", true, 0, 0, false},
    {"entry cut in its delays", Header("1") + "a\nXY: 0 1\nCnt: 2\nDelays:    1", false, 1, 0, false},
    {"reference to a later entry", Header("1") + "a\nXY: 0 1\nCnt: 2\nDelays:    1 1\nReferences:  0 1\nIgn 0 0\n\nCells:      0\n",
     true, 1, 0, false},
    {"negative reference", Header("1") + "a\nXY: 0 1\nCnt: 2\nDelays:    1 1\nReferences:  -1 0\nIgn 0 0\n\nCells:      0\n",
     true, 1, 0, false},
    {"huge frame count, file ends", Header("1") + "a\nXY: 0 1\nCnt: 99999999\nDelays:    1 1\n", false, 1, 0, false},
    {"complete entry, cells cut", Header("1") + kEntry + "Cells:      3\n(0,0,0,1)\n(1,1", false, 1, 1, true},
    {"overlong cell field", Header("1") + kEntry + "Cells:      1\n(0,0,000000000001,1)\n", false, 1, 0, true},
    {"cell count beyond the lines", Header("0") + "Cells:      99999999\n(0,0,0,1)\n", false, 0, 1, false},
    {"values beyond 32 bits saturate", Header("0") + "Cells:      1\n(99999999999,-9999999999,0,1)\n", true, 0, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedRenderingFile, testing::ValuesIn(kDamaged));

TEST(TileMapRenderingFile, MissingFileLeavesNothing)
{
    TileMapRenderingFile file;
    // A file that cannot be opened makes Load return false and leaves no entries.
    EXPECT_FALSE(file.Load("/nonexistent/rendering_graphic.txt"));
    EXPECT_TRUE(file.entries.empty());
}

} // namespace

namespace {

TEST(TileBank, StreamFormKeepsAnimationsAndRefusesEscapingNames)
{
    // The stored name is cut to start at "TileMaps" and written with backslashes, as every
    // saved picture name is; this one then climbs out of the resource tree, so the reader
    // loads no texture but keeps the animations.
    Core::RefPtr<TileBank> bank(
        new TileBank(SceneTest::Texture(256, 256, "/game/Resources/TileMaps/../../../etc/tiles.png")));
    bank->SetTileAnimation(0x101, {{0x07, 0.25f}, {0x08, 0.5f}}); // index taken modulo 256
    Core::MemoryFile out;
    bank->SaveToFile(out);
    // A 4-byte length, the 31 name bytes, 256 × 4 bytes, then 5 bytes for each of the two frames:
    // 1069 in all.
    ASSERT_EQ(int32_t(4 + std::strlen("TileMaps/../../../etc/tiles.png") + 256 * 4 + 2 * 5), out.GetSize());
    // The name starts after the 4-byte length, with each slash turned into a backslash.
    EXPECT_EQ(0, std::memcmp(out.GetData() + 4, "TileMaps\\..\\..\\..\\etc\\tiles.png", 31));

    Core::MemoryFile in(out.GetData(), size_t(out.GetSize()));
    Core::RefPtr<TileBank> read(new TileBank());
    read->LoadFromFile(in);
    EXPECT_FALSE(in.Failed());
    EXPECT_FALSE(read->GetTexture());
    // Saved under 0x101, the animation is read back under 0x01.
    ASSERT_EQ(2u, read->GetTileAnimation(0x01).size());
    EXPECT_EQ(0x08, read->GetTileAnimation(0x01)[1].tileIndex);
    EXPECT_EQ(0.5f, read->GetTileAnimation(0x01)[1].delay);

    // A frame count larger than the bytes left fails the stream instead of allocating.
    Core::MemoryFile damaged;
    Core::WriteString(damaged, Core::String()); // no name: no texture to load without a context
    damaged.WriteUInt32(0xFFFFFFF0u);
    Core::MemoryFile damagedIn(damaged.GetData(), size_t(damaged.GetSize()));
    Core::RefPtr<TileBank> broken(new TileBank());
    broken->LoadFromFile(damagedIn);
    EXPECT_TRUE(damagedIn.Failed());
    // A failed read leaves tile 0 without an animation.
    EXPECT_TRUE(broken->GetTileAnimation(0).empty());
}

} // namespace
