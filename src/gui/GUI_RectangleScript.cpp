// Script face of GUI::NRectangle: the table "NRectangle".
#include <memory>

#include <lua.hpp>

#include "gui/GUI_ControlScript.h"
#include "gui/GUI_Rectangle.h"
#include "script/Lua_OwnedCopy.h"
#include "script/Lua_Values.h"

namespace GUI {
namespace {

// Counts the arguments after the bound object.
bool Has(lua_State* s, int count)
{
    return lua_gettop(s) >= count;
}

// lua_tonumber gives 0 for a value that is not a number.
float Float(lua_State* s, int index)
{
    return static_cast<float>(lua_tonumber(s, index));
}

// Resets all four fields to zero.
int LuaZeroize(NRectangle& r, lua_State*)
{
    r = NRectangle();
    return 0;
}

int SetPosition(NRectangle& r, lua_State* s)
{
    // A non-table argument is ignored and leaves the position as it was.
    if (lua_istable(s, 1))
        r.SetPosition(LuaGetPoint2D(s, 1));
    return 0;
}

int GetPosition(NRectangle& r, lua_State* s)
{
    LuaPushPoint2D(s, r.Left, r.Bottom);
    return 1;
}

int SetSize(NRectangle& r, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    GetSizeFromScript(s, 1, r.Width, r.Height);
    return 0;
}

int GetSize(NRectangle& r, lua_State* s)
{
    return PushSizeToScript(s, r.Width, r.Height);
}

// The member pointer picks the field, so one template serves the four setters. A missing argument
// leaves the field unchanged.
template <float NRectangle::*Field> int Set(NRectangle& r, lua_State* s)
{
    if (Has(s, 1))
        r.*Field = Float(s, 1);
    return 0;
}

template <float NRectangle::*Field> int Get(NRectangle& r, lua_State* s)
{
    lua_pushnumber(s, r.*Field);
    return 1;
}

int GetRight(NRectangle& r, lua_State* s)
{
    lua_pushnumber(s, r.GetRight());
    return 1;
}

int GetTop(NRectangle& r, lua_State* s)
{
    lua_pushnumber(s, r.GetTop());
    return 1;
}

int IsInside(NRectangle& r, lua_State* s)
{
    // With fewer than two arguments nothing is pushed, so the script receives no value.
    if (!Has(s, 2))
        return 0;
    lua_pushboolean(s, r.IsInside(Float(s, 1), Float(s, 2)) ? 1 : 0);
    return 1;
}

int IsValid(NRectangle& r, lua_State* s)
{
    lua_pushboolean(s, r.IsValid() ? 1 : 0);
    return 1;
}

// Moves the rectangle by the two offsets and keeps its size.
int Translate(NRectangle& r, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    r.Left += Float(s, 1);
    r.Bottom += Float(s, 2);
    return 0;
}

// a, b: a new rectangle (owned by the script) holding their intersection, empty or not.
int Intersect(NRectangle&, lua_State* s)
{
    // The bound object is not used; the rectangles come from arguments 1 and 2, and an argument
    // that is not a rectangle pushes nothing.
    if (!Has(s, 2))
        return 0;
    auto* a = dynamic_cast<NRectangle*>(ScriptBinding::ObjectAt(s, 1));
    auto* b = dynamic_cast<NRectangle*>(ScriptBinding::ObjectAt(s, 2));
    if (a == nullptr || b == nullptr)
        return 0;
    auto result = std::make_unique<NRectangle>();
    // The result is pushed even when the rectangles are apart and its sizes are negative; scripts
    // call IsValid to tell.
    IntersectRectangles(*result, *a, *b);
    return LuaPushOwnedCopy(s, std::move(result));
}

// The table ends at the null entry.
const ScriptFunction<NRectangle> kRectangleTable[] = {
    {"LuaZeroize", &LuaZeroize},
    {"SetPosition", &SetPosition},
    {"GetPosition", &GetPosition},
    {"SetSize", &SetSize},
    {"GetSize", &GetSize},
    {"SetLeft", &Set<&NRectangle::Left>},
    {"GetLeft", &Get<&NRectangle::Left>},
    {"SetBottom", &Set<&NRectangle::Bottom>},
    {"GetBottom", &Get<&NRectangle::Bottom>},
    {"SetWidth", &Set<&NRectangle::Width>},
    {"GetWidth", &Get<&NRectangle::Width>},
    {"SetHeight", &Set<&NRectangle::Height>},
    {"GetHeight", &Get<&NRectangle::Height>},
    {"GetRight", &GetRight},
    {"GetTop", &GetTop},
    {"IsInside", &IsInside},
    {"IsValid", &IsValid},
    {"Translate", &Translate},
    {"Intersect", &Intersect},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<NRectangle>* NRectangleScriptTable()
{
    return kRectangleTable;
}

void RegisterNRectangleScript(lua_State* state)
{
    RegisterScriptClass(state, "NRectangle", kRectangleTable);
}

} // namespace GUI
