// The game camera: the view kept inside the map, edge scrolling, and pans to a focus point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "game/Velmora_CameraClass.h"

namespace {

// A map of columns x rows floor tiles.
std::vector<std::string> Floor(size_t columns, size_t rows)
{
    return std::vector<std::string>(rows, std::string(columns, '.'));
}

class GameCameraTest : public PlayLevelFixture {
protected:
    CameraClass& Cam()
    {
        CameraClass* camera = dynamic_cast<CameraClass*>(Camera());
        EXPECT_NE(camera, nullptr);
        return *camera;
    }
    Math::Vector2D At() { return Cam().GetPosition(); }
};

TEST_F(GameCameraTest, BoundsComeFromTheMapLessOneTileOnEachSide)
{
    // 40 x 30 tiles from (-815, -384): x -815..1745, y -384..1536.
    SetMap(Floor(40, 30), Math::Vector2D(-815.0f, -384.0f));
    struct Case {
        Math::Vector2D start;
        Math::Vector2D settled;
    };
    const Case cases[] = {
        // Inside the bounds: stays.
        {{500, 600}, {500, 600}},
        // Past the low corner: the view's edges rest on x = -751, y = -320.
        {{-2000, -2000}, {-751 + 512, -320 + 384}},
        // Past the high corner: x = 1681, y = 1472.
        {{5000, 5000}, {1681 - 512, 1472 - 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.start.x << ", " << c.start.y << ")");
        SetCameraStart(c.start);
        Start(3);
        EXPECT_EQ(Cam().GetMinX(), -751);
        EXPECT_EQ(Cam().GetMinY(), -320);
        EXPECT_EQ(Cam().GetMaxX(), 1681);
        EXPECT_EQ(Cam().GetMaxY(), 1472);
        EXPECT_EQ(At(), c.settled);
        EXPECT_FALSE(Level().cameraPanning);
    }
}

TEST_F(GameCameraTest, OnAMapSmallerThanTheWindowTheLowSideWins)
{
    SetMap(Floor(10, 6), Math::Vector2D(0.0f, 0.0f));
    SetCameraStart(Math::Vector2D(300.0f, 200.0f));
    Start(3);
    EXPECT_EQ(At(), Math::Vector2D(64 + 512, 64 + 384));
    // The pointer near the window's corner: the scroll runs after the clamp, so each frame
    // ends one scroll step past the bound and the next clamp brings it back; it never drifts.
    PointAt(500, 380);
    for (int frame = 0; frame < 10; ++frame) {
        RunFrames(1);
        EXPECT_NEAR(At().x, 576.0f + 0.1f * (500 - 312), 1e-3);
        EXPECT_NEAR(At().y, 448.0f + 0.1f * (380 - 184), 1e-3);
    }
}

TEST_F(GameCameraTest, ThePointerNearAnEdgeScrollsTheView)
{
    SetMap(Floor(60, 60));
    SetCameraStart(Math::Vector2D(1900.0f, 1900.0f));
    Start(3);
    struct Case {
        int32_t x, y;
        float dx, dy;   // per frame
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        // The inner area: 312 x 184 pixels either side of the centre.
        {312, 184, 0, 0},
        {-312, -184, 0, 0},
        {400, 0, 8.8f, 0},
        {-400, 0, -8.8f, 0},
        {0, 200, 0, 1.6f},
        {0, -384, 0, -20.0f},
        {511, 383, 19.9f, 19.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at (" << c.x << ", " << c.y << ")");
        PointAt(c.x, c.y);
        const Math::Vector2D before = At();
        RunFrames(1);
        const Math::Vector2D after = At();
        EXPECT_NEAR(after.x - before.x, c.dx, 1e-3);
        EXPECT_NEAR(after.y - before.y, c.dy, 1e-3);
    }
    // Paused, the view stays put.
    PointAt(0, 0);
    Tap("Escape");
    ASSERT_TRUE(Game().paused);
    PointAt(500, 0);
    const Math::Vector2D paused = At();
    RunFrames(5);
    EXPECT_EQ(At(), paused);
}

TEST_F(GameCameraTest, APanMovesFivePixelsAFrameAndHoldsTheLevelStill)
{
    SetMap(Floor(60, 60));
    SetCameraStart(Math::Vector2D(1900.0f, 1900.0f));
    Start(3);
    PointAt(500, 0);   // would scroll, but a pan stops the scrolling
    const Math::Vector2D goal(2200.0f, 1900.0f);
    EXPECT_TRUE(Cam().FocusOn(goal));
    int frames = 0;
    while (Cam().FocusOn(goal) && frames < 200) {
        const Math::Vector2D before = At();
        RunFrames(1);
        ++frames;
        if (Cam().IsPanning()) {
            EXPECT_TRUE(Level().cameraPanning);
            EXPECT_NEAR(At().x - before.x, 5.0f, 1e-3);
            EXPECT_EQ(At().y, before.y);
        }
    }
    // 300 pixels at 5 a frame; the pan ends within 8 of its goal.
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);
    EXPECT_LE(std::fabs(At().x - goal.x), 8.0f);
    // Asking again for the point it came to: no new pan. The scrolling takes over again.
    PointAt(0, 0);
    RunFrames(1);
    EXPECT_FALSE(Level().cameraPanning);
    const Math::Vector2D rest = At();
    EXPECT_FALSE(Cam().FocusOn(goal));
    RunFrames(5);
    EXPECT_EQ(At(), rest);
}

TEST_F(GameCameraTest, APanBeyondTheBoundsEndsAtTheBound)
{
    SetMap(Floor(30, 30));   // maxX 1856: the camera's x stops at 1344
    SetCameraStart(Math::Vector2D(1000.0f, 1000.0f));
    Start(3);
    const Math::Vector2D goal(5000.0f, 1000.0f);
    int frames = 0;
    while (Cam().FocusOn(goal) && frames < 400) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_LT(frames, 400) << "the pan never ended";
    EXPECT_LE(At().x, 1344.0f);
    EXPECT_GE(At().x, 1344.0f - 20.0f);
    EXPECT_FALSE(Cam().FocusOn(goal));
}

} // namespace
