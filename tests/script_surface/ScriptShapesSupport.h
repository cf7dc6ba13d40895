#pragma once
// What the shape-table tests share: a state with the value constructors and every table
// registered through the one list, shapes set as globals (copies owned by their userdata),
// and a script function F that writes results out as text: numbers rounded to three
// places, booleans, points "(x,y)", and the shapes by kind.
#include "ScriptTablesSupport.h"

#include "script/Lua_ShapeScript.h"

#include <lua.hpp>

#include <string>

namespace ScriptShapesTest {

const char* const kFormat = R"lua(
local function N(x)
  local v = math.floor(x * 1000 + 0.5) / 1000
  if v == 0 then v = 0 end
  return string.format("%g", v)
end
local function P(p) return "(" .. N(p.X) .. "," .. N(p.Y) .. ")" end
local function One(v)
  if type(v) == "number" then return N(v) end
  if type(v) == "boolean" or v == nil then return tostring(v) end
  if type(v) == "table" then return P(v) end
  if v.GetPointB then return "seg" .. P(v:GetPointA()) .. P(v:GetPointB()) end
  if v.GetOrigin then return "ray" .. P(v:GetOrigin()) .. P(v:GetDirection()) end
  if v.GetRadius then return "circle" .. P(v:GetCenter()) .. N(v:GetRadius()) end
  if v.GetPoint then return "line" .. P(v:GetPoint()) .. P(v:GetDirection()) end
  return "?"
end
function F(...)
  local out = {}
  for i = 1, select("#", ...) do out[i] = One((select(i, ...))) end
  return table.concat(out, " ")
end
)lua";

class ShapeState : public ScriptTablesTest::State {
public:
    ShapeState()
    {
        if (get() != nullptr) {
            Orvane::RegisterScriptTables(get());
            Run(kFormat);
        }
    }

    void Put(const char* name, const Math::LineSegment2D& shape) { Global(name, LuaPushLineSegment2D(get(), shape)); }
    void Put(const char* name, const Math::Circle2D& shape) { Global(name, LuaPushCircle2D(get(), shape)); }
    void Put(const char* name, const Math::Ray2D& shape) { Global(name, LuaPushRay2D(get(), shape)); }
    void Put(const char* name, const Math::Line2D& shape) { Global(name, LuaPushLine2D(get(), shape)); }

private:
    void Global(const char* name, int pushed)
    {
        if (pushed == 1)
            lua_setglobal(get(), name);
    }
};

inline Math::LineSegment2D Seg(float ax, float ay, float bx, float by)
{
    return Math::LineSegment2D(Math::Vector2D(ax, ay), Math::Vector2D(bx, by));
}
inline Math::Circle2D Circle(float x, float y, float r)
{
    return Math::Circle2D(Math::Vector2D(x, y), r);
}
inline Math::Ray2D Ray(float ox, float oy, float dx, float dy)
{
    return Math::Ray2D(Math::Vector2D(ox, oy), Math::Vector2D(dx, dy));
}
inline Math::Line2D Line(float px, float py, float dx, float dy)
{
    return Math::Line2D(Math::Vector2D(px, py), Math::Vector2D(dx, dy));
}

} // namespace ScriptShapesTest
