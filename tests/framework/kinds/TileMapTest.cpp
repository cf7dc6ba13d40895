// The tile-map object: its rendering file read into the cells and the bank's animations
// through the object's own setters, and its cell clamps.
#include "KindsTestSupport.h"

#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "framework/Orvane_TileMap.h"
#include "pal/PAL_FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orvane;

namespace {

std::string WriteText(const std::string& name, const std::string& text)
{
    const std::string path = KindsTest::ScratchDirectory("tilemap") + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Two blocks: tile (0, 3) still, tile (1, 0) alternating between the tiles of blocks 0 and
// 1 every half second; then three placed tiles, the last two outside a 32 × 32 map.
const char* const kRendering =
    "Cl=32\n"
    "Rw=32\n"
    "Size=64\n"
    "Animations: 3\n"
    "\n"
    "Block 0\n"
    "XY: 0 3\n"
    "Cnt: 1\n"
    "Delays:    1\n"
    "References:  0\n"
    "Ign 0\n"
    "\n"
    "Block 1\n"
    "XY: 1 0\n"
    "Cnt: 2\n"
    "Delays:    0.5 0.5\n"
    "References:  0 1\n"
    "Ign 0 0\n"
    "\n"
    "Block 2 names a block not read yet\n"
    "XY: 4 4\n"
    "Cnt: 2\n"
    "Delays:    0.5 0.5\n"
    "References:  2 3\n"
    "Ign 0 0\n"
    "\n"
    "Cells count:3\n"
    "(5,7,2,3)\n"
    "(40,2,1,0)\n"
    "(-1,0,0,3)\n";

} // namespace

TEST(TileMapObject, RenderingFileFillsCellsAndAnimationsThroughTheObject)
{
    Core::RefPtr<TileBank> bank(new TileBank(KindsTest::Texture(1024, 1024)));
    Core::RefPtr<TileMap> map(new TileMap(32, 32, bank, Core::String(WriteText("rendering.txt", kRendering).c_str())));
    EXPECT_EQ(32u, map->GetColumnsCount());
    EXPECT_EQ(32u, map->GetRowsCount());
    // Placed tiles: visible, the bank tile column × 16 + row; columns 40 and -1 both
    // address the last column.
    EXPECT_EQ(TileBankEntry(2, 3), map->GetTile(5, 7));
    EXPECT_EQ(35, map->GetSceneTileMap()->GetTile(5, 7) >> 8);
    EXPECT_TRUE(map->GetVisibleTile(5, 7));
    EXPECT_EQ(TileBankEntry(1, 0), map->GetTile(31, 2));
    EXPECT_EQ(TileBankEntry(0, 3), map->GetTile(31, 0));
    EXPECT_TRUE(map->GetVisibleTile(40, 2));
    EXPECT_FALSE(map->GetVisibleTile(6, 7));
    // Block 1 animates tile 16 through tiles 3 and 16; block 0 (one frame) and block 2
    // (names a block after itself) give none.
    const Engine::TileBank& scene = *bank->GetSceneTileBank();
    ASSERT_EQ(2u, scene.GetTileAnimation(16).size());
    EXPECT_EQ(3, scene.GetTileAnimation(16)[0].tileIndex);
    EXPECT_EQ(16, scene.GetTileAnimation(16)[1].tileIndex);
    EXPECT_EQ(0.5f, scene.GetTileAnimation(16)[1].delay);
    EXPECT_TRUE(scene.GetTileAnimation(3).empty());
    EXPECT_TRUE(scene.GetTileAnimation(68).empty());
}

TEST(TileMapObject, TheGamesOwnRenderingFileGivesTheSameCellsAsTheScenesReader)
{
    const std::string path = std::string(PAL::GetExecutableDirectory()) + "/Resources/TileMaps/Level01/map1696/rendering_map.txt";
    Engine::TileMapRenderingFile file;
    ASSERT_TRUE(file.Load(path)) << path;
    Core::RefPtr<TileBank> bank(new TileBank(KindsTest::Texture(1024, 1024)));
    Core::RefPtr<TileMap> map(new TileMap(32, 32, bank, Core::String(path.c_str())));
    ASSERT_FALSE(file.cells.empty());
    for (const Engine::TileMapRenderingFile::Cell& cell : file.cells) {
        const uint32_t c = static_cast<uint32_t>(cell.column), r = static_cast<uint32_t>(cell.row);
        ASSERT_EQ(TileBankEntry(static_cast<uint8_t>(cell.x), static_cast<uint8_t>(cell.y)), map->GetTile(c, r))
            << c << "," << r;
        ASSERT_TRUE(map->GetVisibleTile(c, r));
    }
}

TEST(TileMapObject, AMissingFileLeavesTheInitialCellsAndFlipsStayOnTheirCell)
{
    Core::RefPtr<TileBank> bank(new TileBank(KindsTest::Texture(1024, 1024)));
    Core::RefPtr<TileMap> map(new TileMap(4, 3, bank, "/no/such/rendering.txt"));
    for (uint32_t c = 0; c < 4; ++c)
        for (uint32_t r = 0; r < 3; ++r)
            EXPECT_FALSE(map->GetVisibleTile(c, r));
    map->SetFlipHorizontal(9, 9, true); // clamps to (3, 2)
    EXPECT_TRUE(map->GetFlipHorizontal(3, 2));
    EXPECT_FALSE(map->GetFlipVertical(3, 2));
    EXPECT_FALSE(map->GetFlipHorizontal(2, 2));
    map->ShowAllTiles();
    EXPECT_TRUE(map->GetVisibleTile(0, 0));
    map->HideAllTiles();
    EXPECT_FALSE(map->GetVisibleTile(3, 2));
}
