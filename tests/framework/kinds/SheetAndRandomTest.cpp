// Cutting a sheet into frames (and where each frame lands in the picture the asset tools
// draw), the tile bank's animations, and the framework's random functions.
#include "KindsTestSupport.h"

#include "core/Core_Random.h"
#include "engine/scene/Engine_Sprite.h"
#include "framework/Orvane_Random.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_TileBank.h"
#include "math/Math_Vector4D.h"

#include <gtest/gtest.h>

#include <map>

using namespace Orvane;

TEST(SheetCutting, A256By64SheetAsFourByTwoWithFiveDelays)
{
    SpriteAnimation animation(KindsTest::Texture(256, 64), 4, 2, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    EXPECT_EQ(64, animation.GetFrameWidth());
    EXPECT_EQ(32, animation.GetFrameHeight());
    ASSERT_EQ(5, animation.GetFramesCount());
    struct { int32_t column, row; float delay; } expected[] = {
        {0, 0, 0.1f}, {1, 0, 0.2f}, {2, 0, 0.3f}, {3, 0, 0.4f}, {0, 1, 0.5f}};
    Core::RefPtr<Engine::SpriteAnimation> scene = animation.GetSceneAnimation();
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].column, scene->GetFrame(i).column);
        EXPECT_EQ(expected[i].row, scene->GetFrame(i).row);
        EXPECT_EQ(expected[i].delay, animation.GetFrameDelay(static_cast<int32_t>(i)));
    }
    // A new animation loops over all its frames.
    EXPECT_EQ(0, animation.GetLoopStartingFrame());
    EXPECT_EQ(4, animation.GetLoopEndingFrame());
    animation.SetName("walk");
    EXPECT_EQ(Core::String("walk"), scene->GetName());
}

TEST(SheetCutting, FrameSizesTruncateAndDegenerateGridsDoNotDivideByZero)
{
    struct Case { int32_t width, height, columns, rows, frameWidth, frameHeight; } cases[] = {
        {250, 64, 4, 2, 62, 32},
        {256, 64, 0, 2, 256, 32},
        {256, 64, 4, 0, 64, 64},
        {100, 30, 3, 7, 33, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.columns * 10 + c.rows);
        SpriteAnimation animation(KindsTest::Texture(c.width, c.height), c.columns, c.rows, {0.1f, 0.1f});
        EXPECT_EQ(c.frameWidth, animation.GetFrameWidth());
        EXPECT_EQ(c.frameHeight, animation.GetFrameHeight());
    }
}

// The asset tools draw frame i of a sheet of C columns and R rows at column i mod C and
// band R - 1 - i / C counted from the picture's top (tools/assets, Frames()). Each frame
// the framework cuts, shown by the scene sprite, must sample the inside of that band: a
// numbered sheet where cell k holds the number k shows frame k.
TEST(SheetCutting, EachFrameShowsTheCellTheAssetToolsDrawItIn)
{
    const int32_t width = 256, height = 64, columns = 4, rows = 2, frameWidth = 64, frameHeight = 32;
    // The numbered sheet as the asset tools lay it out: picture cell (x, band) -> number.
    std::map<std::pair<int32_t, int32_t>, int32_t> numberAt;
    for (int32_t i = 0; i < columns * rows; ++i)
        numberAt[{i % columns, rows - 1 - i / columns}] = i;

    std::vector<float> delays(static_cast<size_t>(columns * rows), 0.1f);
    Core::RefPtr<SpriteAnimation> animation(new SpriteAnimation(KindsTest::Texture(width, height), columns, rows, delays));
    Engine::Sprite sprite({animation->GetSceneAnimation()});
    for (int32_t frame = 0; frame < columns * rows; ++frame) {
        SCOPED_TRACE(frame);
        sprite.SetCurrentFrameIndex(static_cast<uint32_t>(frame), true);
        Math::Matrix4 texture;
        sprite.GetTextureMatrix(texture);
        // The middle of the quad in texture coordinates (v = 0 at the picture's bottom).
        const Math::Vector4D uv = texture.TransformPoint(0.5f, 0.5f, 0.0f);
        const int32_t x = static_cast<int32_t>(uv.x * width);
        const int32_t yFromTop = static_cast<int32_t>((1.0f - uv.y) * height);
        const auto cell = numberAt.find({x / frameWidth, yFromTop / frameHeight});
        ASSERT_NE(numberAt.end(), cell);
        EXPECT_EQ(frame, cell->second);
    }
}

TEST(TileBank, EntriesNameTilesAndAnimationsReplaceEarlierOnes)
{
    EXPECT_EQ(37, TileBankEntry(2, 5).GetTileIndex());
    EXPECT_EQ(255, TileBankEntry(15, 15).GetTileIndex());
    TileBank bank(KindsTest::Texture(256, 256));
    bank.SetAnimation(TileBankEntry(0, 3), {TileBankEntry(0, 3), TileBankEntry(1, 0)}, {0.5f, 0.25f});
    const std::vector<Engine::TileFrame>& frames = bank.GetSceneTileBank()->GetTileAnimation(3);
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(3, frames[0].tileIndex);
    EXPECT_EQ(16, frames[1].tileIndex);
    EXPECT_EQ(0.25f, frames[1].delay);
    bank.SetAnimation(TileBankEntry(0, 3), {TileBankEntry(2, 2)}, {1.0f});
    ASSERT_EQ(1u, bank.GetSceneTileBank()->GetTileAnimation(3).size());
    EXPECT_EQ(34, bank.GetSceneTileBank()->GetTileAnimation(3)[0].tileIndex);
}

TEST(RandomFunctions, EachDrawTakesOneNumberOfTheSeededGenerator)
{
    // Every function consumes exactly one number and maps t = n / 32767 as stated.
    Core::Random::Seed(4242);
    std::vector<float> t;
    for (int i = 0; i < 6; ++i)
        t.push_back(static_cast<float>(Core::Random::Next()) / 32767.0f);
    Core::Random::Seed(4242);
    EXPECT_EQ(2.0f + t[0] * (5.0f - 2.0f), RandomFloat(2.0f, 5.0f));
    const Math::Vector2D p = RandomPoint(Math::Vector2D(0, 10), Math::Vector2D(4, 30));
    EXPECT_EQ(4.0f * t[1], p.x);
    EXPECT_EQ(10.0f + 20.0f * t[1], p.y);
    const Renderer::Color c = RandomColor(Renderer::Color(0, 0, 0, 1), Renderer::Color(1, 0.5f, 0, 0));
    EXPECT_EQ(t[2], c.r);
    EXPECT_EQ(0.5f * t[2], c.g);
    EXPECT_EQ(1.0f - t[2], c.a);
    const float x = t[3] * 7.0f;
    const int32_t k = static_cast<int32_t>(x) + ((x - static_cast<float>(static_cast<int32_t>(x))) > 0.5f ? 1 : 0);
    EXPECT_EQ(-k, RandomSignedInt(-7));
    EXPECT_EQ(5, RandomInt(5, 5));
}

TEST(RandomFunctions, SignedIntegersStayInRangeWithTheEndsHalfAsLikely)
{
    Core::Random::Seed(99);
    std::map<int32_t, int> counts;
    const int draws = 60000;
    for (int i = 0; i < draws; ++i)
        ++counts[RandomSignedInt(3)];
    ASSERT_EQ(4u, counts.size());
    EXPECT_EQ(0, counts.begin()->first);
    EXPECT_EQ(3, counts.rbegin()->first);
    // Shares 1/6, 1/3, 1/3, 1/6.
    EXPECT_NEAR(draws / 6.0, counts[0], draws * 0.01);
    EXPECT_NEAR(draws / 3.0, counts[1], draws * 0.01);
    EXPECT_NEAR(draws / 3.0, counts[2], draws * 0.01);
    EXPECT_NEAR(draws / 6.0, counts[3], draws * 0.01);
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = RandomSignedInt(-3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 0);
    }
}

TEST(RandomFunctions, RotateVectorTurnsByDegrees)
{
    const Math::Vector2D v = RotateVector(Math::Vector2D(2, 0), 90.0f);
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(2.0f, v.y, 1e-6f);
    const Math::Vector2D w = RotateVector(Math::Vector2D(1, 1), -45.0f);
    EXPECT_NEAR(1.41421356f, w.x, 1e-6f);
    EXPECT_NEAR(0.0f, w.y, 1e-6f);
}
