// The script faces of rectangles, collision actors and dynamic objects: a script builds
// an actor and sets an object up the way the game's collision-actor data does.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Script.h"

using namespace Collision2D;
using Math::Vector2D;

namespace {

// Each test gets a fresh Lua state whose globals actor, animation, frame, rect and object refer to
// the fixture's own members, so the C++ side can check what the script did to them.
class ObjectScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = luaL_newstate();
        luaL_openlibs(state);
        RegisterScriptClasses(state);
        // Defines a global CreatePoint that returns a table tagged className 'Point2D'.
        ASSERT_EQ(luaL_dostring(state, "function CreatePoint() return { className = 'Point2D' } end"), 0);
        // Each PushToScript leaves one value on the stack, and the lua_setglobal that follows pops
        // it into the named global, so every push must be paired with its setglobal before the
        // next push.
        actor.PushToScript(state);
        lua_setglobal(state, "actor");
        animation.PushToScript(state);
        lua_setglobal(state, "animation");
        frame.PushToScript(state);
        lua_setglobal(state, "frame");
        rect.PushToScript(state);
        lua_setglobal(state, "rect");
        object.PushToScript(state);
        lua_setglobal(state, "object");
    }
    void TearDown() override
    {
        lua_close(state);
        actor.animations.clear();  // the fixture owns the animation and the frame
        animation.frames.clear();
    }
    void Run(const char* chunk)
    {
        // On failure luaL_dostring leaves the error message on top of the stack; it is printed
        // with the failed assertion.
        ASSERT_EQ(luaL_dostring(state, chunk), 0) << lua_tostring(state, -1);
    }
    lua_State* state = nullptr;
    CollisionActor actor;
    CollisionAnimation animation;
    CollisionFrame frame;
    OrvRect rect;
    DynamicObject object;
};

TEST_F(ObjectScriptTest, AScriptBuildsAnActorAndSetsAnObjectUp)
{
    Run(R"(
        rect.top = 10; rect.left = 2; rect.right = 6; rect.bottom = 0
        frame:SetBoundingRectangle(rect)                        -- flag defaults to true
        frame:AddCollisionData({X = 1, Y = 2}, {X = 3, Y = 4}, 7.9, true)   -- a segment
        frame:AddCollisionData({X = 5, Y = -1}, 2, 8, false)    -- a circle
        frame:AddCollisionData({X = 0, Y = -5}, true)           -- a hot spot
        frame:AddCollisionData(1, 2, 3)                          -- three arguments: nothing
        animation:AddCollisionFrame(frame)
        actor:AddCollisionAnimation(animation)
        animation:AddCollisionFrame(rect)                        -- not a frame: ignored
        object:AddCollisionData(actor)
        object:SetZCollision(300)
        object:SetCanCollid(259, true)
        object:SetCollisionType(true)
        object:SetPosition({X = 40, Y = 50})
        object:SetCurrentCollisionFrame(0, 0, true, false)
    )");
    ASSERT_EQ(frame.lineSegments.size(), 1u);
    // The script passed 7.9.
    EXPECT_EQ(frame.lineSegments[0]->userValue, 7);  // truncated
    // The horizontally flipped variant mirrors x: its pointA is (-3,4), the mirror of the second
    // point (3,4).
    EXPECT_EQ(frame.lineSegments[0]->variants[HFlip]->pointA, Vector2D(-3, 4));
    ASSERT_EQ(frame.circles.size(), 1u);
    EXPECT_EQ(frame.circles[0]->variants[HFlip]->center, Vector2D(5, -1));  // no flip flag
    EXPECT_EQ(frame.hotSpots.size(), 1u);
    // The flipped rectangle negates and swaps left and right: left 2 and right 6 become -6 and -2,
    // while top 10 and bottom 0 stay.
    EXPECT_EQ(frame.rectangles[HFlip], OrvRect(10, -6, -2, 0));
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(object.GetCollisionActor(), &actor);
    // 300 is kept as 44, which is 300 mod 256; likewise 259 lands on layer 3.
    EXPECT_EQ(object.zCollision, 44);
    EXPECT_TRUE(object.GetCanCollid(3));
    EXPECT_EQ(object.collisionType, 1);
    EXPECT_EQ(object.position, Vector2D(40, 50));
    // Set by the third argument, true, of SetCurrentCollisionFrame, so the HFlip variants apply.
    EXPECT_EQ(object.horizontalFlip, 1);

    // Computes the current world shapes the second chunk reads. With position (40,50) and the
    // flipped rectangle, left is 40-6=34, right is 40-2=38 and top is 50+10=60; the hot spot
    // (0,-5) lands at (40,45).
    ASSERT_TRUE(object.UpdateGeometry(EngineSettings()));
    Run(R"(
        local r = object:GetCurrentBoundingRectangle()
        assert(r.left == 34 and r.right == 38 and r.top == 60, "rectangle " .. r.left .. " " .. r.right)
        assert(#object:GetLineSegments() == 1 and #object:GetCircles() == 1 and #object:GetHotSpots() == 1)
        assert(object:GetCanCollid(3) == true and object:GetCanCollid(4) == false)
        local p = object:GetCurrentHotSpot(0)
        assert(p.X == 40 and p.Y == 45, "hot spot " .. p.X .. " " .. p.Y)
        assert(#object:GetCurrentHotSpots() == 1)
        assert(object:GetBoundingRectangleCheckingTileMap() == true)
        object:SetZCollision()                                   -- too few arguments: nothing
    )");
    // The call without an argument left the value from the first chunk in place.
    EXPECT_EQ(object.zCollision, 44);
}

}  // namespace
