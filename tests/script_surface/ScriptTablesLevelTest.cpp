// The Level, Layer and Viewport tables through a script: lookups by index and name answer
// nothing when there is nothing, a layer joins a level once, numbers are truncated as the
// tables say, and paths scripts pass for collision files and backgrounds stay inside Resources.
#include "ScriptTablesSupport.h"

#include "framework/Orvane_Camera.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Viewport.h"

#include <gtest/gtest.h>

#include <string>

using ScriptTablesTest::State;

namespace {

// Each test gets a fresh script state and fresh engine objects, owned here through RefPtr and
// reachable from scripts as the globals level, layer, viewport, camera and o.
class ScriptTablesLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT stops SetUp here if no state could be opened, so no call below runs on a null
        // state.
        ASSERT_NE(state.get(), nullptr);
        // The tables are registered before any object is set as a global, so each object is pushed
        // after its script class exists.
        Orvane::RegisterScriptTables(state.get());
        state.Set("level", level.Get());
        state.Set("layer", layer.Get());
        state.Set("viewport", viewport.Get());
        state.Set("camera", camera.Get());
        state.Set("o", object.Get());
    }
    void TearDown() override
    {
        // Clearing the globals and running a collection lets the script drop its hold on the
        // objects while the fixture's RefPtr members still exist.
        state.Run("level, layer, viewport, camera, o = nil");
        state.Collect();
    }

    // Declared first, so it is destroyed after the RefPtr members below, because C++ destroys
    // members in reverse order of declaration.
    State state;
    Core::RefPtr<Orvane::Level> level {new Orvane::Level()};
    Core::RefPtr<Orvane::Layer> layer {new Orvane::Layer()};
    // Starts as 64 by 48 at the origin; the viewport test overwrites it with Set.
    Core::RefPtr<Orvane::Viewport> viewport {new Orvane::Viewport(0, 0, 64, 48)};
    Core::RefPtr<Orvane::Camera> camera {new Orvane::Camera()};
    Core::RefPtr<Orvane::GameObject> object {new Orvane::GameObject()};
};

TEST_F(ScriptTablesLevel, LookupsByIndexOrNameAndALayerJoinsOnce)
{
    // Trace: the second AddLayer(layer) and AddLayer(o), which is no layer, leave the count at 1;
    // index 1, index -1, the unknown name 'sky' and no argument each return no value at all, which
    // select('#') shows as 0 rather than as a nil.
    EXPECT_EQ(state.Run("layer:SetName('ground'); level:AddLayer(layer); level:AddLayer(layer); level:AddLayer(o); "
                        "return level:GetLayersCount(), level:GetLayer(0):GetName(), level:GetLayer('ground'):GetIndex(), "
                        "select('#', level:GetLayer(1)), select('#', level:GetLayer(-1)), select('#', level:GetLayer('sky')), "
                        "select('#', level:GetLayer())"),
              "1,ground,0,0,0,0,0");
    // GetViewport(0.9) truncates to index 0; the repeated AddViewport is ignored, so a single
    // RemoveViewport brings the count from 1 to 0.
    EXPECT_EQ(state.Run("viewport:SetName('main'); level:AddViewport(viewport); level:AddViewport(viewport); "
                        "local n = level:GetViewportsCount(); local v = level:GetViewport(0.9):GetName(); "
                        "level:RemoveViewport(viewport); return n, v, level:GetViewportsCount()"),
              "1,main,0");
    // SetClearColor(3) passes no color and keeps the R of 0.5 set just before; GetJukeBox answers
    // nil because no CreateJukeBox ran.
    EXPECT_EQ(state.Run("local c = CreateColor(); c.R = 0.5; level:SetClearColor(c); level:SetClearColor(3); "
                        "level:SetClearBackBuffer(true); return level:GetClearColor().R, level:GetClearBackBuffer(), "
                        "type(level:GetGameObjects()), level:GetJukeBox()"),
              "0.5,true,table,nil");
}

TEST_F(ScriptTablesLevel, LayerTakesAnObjectThatIsInNoLayer)
{
    Core::RefPtr<Orvane::Layer> other(new Orvane::Layer());
    state.Set("other", other.Get());
    // o joins layer first; other:AddGameObject(o) leaves it there because it already has a layer,
    // and a layer passed as a game object is refused.
    EXPECT_EQ(state.Run("layer:AddGameObject(o); other:AddGameObject(o); layer:AddGameObject(layer); "
                        "return o:GetLayer() ~= nil"),
              "true");
    EXPECT_EQ(object->GetLayer(), layer.Get());
    // SetScale(4) with a single number leaves the 2, 3 set before; GetScale returns a table whose
    // className is Vector2D.
    EXPECT_EQ(state.Run("layer:SetScale(2, 3); layer:SetScale(4); layer:SetRotation(30); layer:SetZOrder(-1); "
                        "local s = layer:GetScale(); return s.className, s.X, s.Y, layer:GetRotation(), layer:GetZOrder()"),
              "Vector2D,2,3,30,-1");
    // Layer's table lists no ObjectFunction, so reading that field gives nil.
    EXPECT_EQ(state.Run("local c = CreateColor(); c.G = 1; layer:SetLayerPartitionColor(c); "
                        "layer:SetVisibleLayerPartition(true); return layer:GetLayerPartitionColor().G, "
                        "layer:GetVisibleLayerPartition(), layer.ObjectFunction"),
              "1,true,nil");
}

TEST_F(ScriptTablesLevel, ViewportNumbersAndBackgroundPaths)
{
    // 10.9 truncates to 10, and the negative third number becomes 0.
    EXPECT_EQ(state.Run("viewport:Set(10.9, 20, -5, 30); return viewport:Get()"), "10,20,0,30");
    // Set with only three numbers and SetWidth(-9) both leave the rectangle as the previous line
    // left it.
    EXPECT_EQ(state.Run("viewport:Set(1, 2, 3); viewport:SetWidth(-9); return viewport:Get()"), "10,20,0,30");
    EXPECT_EQ(state.Run("local p = CreatePoint(); p.X = 7.8; p.Y = 8; viewport:SetPosition(p); "
                        "return viewport:GetPositionX(), viewport:GetPosition().Y"),
              "7,8");
    // o is no camera, so GetCamera then returns no value (count 0); once the real camera is set,
    // its own methods such as MakeActiveListener are reachable.
    EXPECT_EQ(state.Run("viewport:SetCamera(o); local a = select('#', viewport:GetCamera()); viewport:SetCamera(camera); "
                        "return a, viewport:GetCamera().MakeActiveListener ~= nil"),
              "0,true");
    // Recorded before any script call, so each rejected path must leave exactly this value.
    const std::string before = viewport->GetBackground().c_str();
    // Each path reaches outside Resources: parent steps, an absolute path, a drive-letter path
    // (the C++ literal puts two backslashes into the Lua source, which makes one in the Lua
    // string), and a relative path whose .. steps climb past its start.
    for (const char* path : {"../../../etc/passwd", "/etc/passwd", "C:\\\\x.png", "a/../../b.png"}) {
        state.Run(std::string("viewport:SetBackground('") + path + "')");
        EXPECT_EQ(std::string(viewport->GetBackground().c_str()), before) << path;
    }
}

} // namespace
