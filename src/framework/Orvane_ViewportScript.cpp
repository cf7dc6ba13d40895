// Script face of Orvane::Viewport: the table "Viewport".
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_Viewport.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

int32_t Truncated(lua_State* s, int index)
{
    // Every integer argument comes through here; no clamping happens at this point.
    return LuaGetInt32(s, index);
}

int GetWidth(Viewport& v, lua_State* s)
{
    return PushNumber(s, v.GetWidth());
}

int GetHeight(Viewport& v, lua_State* s)
{
    return PushNumber(s, v.GetHeight());
}

// x, y, width, height; a negative width or height becomes 0.
int Set(Viewport& v, lua_State* s)
{
    // All four values are required; with fewer the viewport is left as it is.
    if (!Has(s, 4))
        return 0;
    const int32_t width = Truncated(s, 3);
    const int32_t height = Truncated(s, 4);
    v.Set(Truncated(s, 1), Truncated(s, 2), width < 0 ? 0 : width, height < 0 ? 0 : height);
    return 0;
}

int Get(Viewport& v, lua_State* s)
{
    const Math::Vector2D p = v.GetPosition();
    // The position is stored as integers, so converting the floats back to int32 is exact. Four
    // values are returned, as x, y, width, height.
    lua_pushnumber(s, static_cast<int32_t>(p.x));
    lua_pushnumber(s, static_cast<int32_t>(p.y));
    lua_pushnumber(s, v.GetWidth());
    lua_pushnumber(s, v.GetHeight());
    return 4;
}

int SetWidth(Viewport& v, lua_State* s)
{
    // A negative width is turned into 0 here, before it reaches Viewport::SetWidth.
    if (Has(s, 1))
        v.SetWidth(Truncated(s, 1) < 0 ? 0 : Truncated(s, 1));
    return 0;
}

int SetHeight(Viewport& v, lua_State* s)
{
    if (Has(s, 1))
        v.SetHeight(Truncated(s, 1) < 0 ? 0 : Truncated(s, 1));
    return 0;
}

// Two numbers, or one point table.
int SetPosition(Viewport& v, lua_State* s)
{
    // The two-number form is checked first, so any call with a second argument is read as numbers,
    // even when the first is a table.
    if (Has(s, 2)) {
        v.SetPosition(Truncated(s, 1), Truncated(s, 2));
    } else if (Has(s, 1) && lua_istable(s, 1)) {
        const Math::Vector2D p = LuaGetPoint2D(s, 1);
        // The point's coordinates are pushed so that they go through the same int32 conversion as
        // numeric arguments, then popped to leave the stack as it was.
        lua_pushnumber(s, p.x);
        lua_pushnumber(s, p.y);
        v.SetPosition(Truncated(s, -2), Truncated(s, -1));
        lua_pop(s, 2);
    }
    return 0;
}

int SetPositionX(Viewport& v, lua_State* s)
{
    // Keeps the current y; because it is stored as an integer, the conversion gives it back
    // unchanged.
    if (Has(s, 1))
        v.SetPosition(Truncated(s, 1), static_cast<int32_t>(v.GetPosition().y));
    return 0;
}

int SetPositionY(Viewport& v, lua_State* s)
{
    if (Has(s, 1))
        v.SetPosition(static_cast<int32_t>(v.GetPosition().x), Truncated(s, 1));
    return 0;
}

int GetPosition(Viewport& v, lua_State* s)
{
    const Math::Vector2D p = v.GetPosition();
    // A single point table is returned, unlike Get, which returns separate numbers.
    LuaPushPoint2D(s, p.x, p.y);
    return 1;
}

int GetPositionX(Viewport& v, lua_State* s)
{
    return PushNumber(s, v.GetPosition().x);
}

int GetPositionY(Viewport& v, lua_State* s)
{
    return PushNumber(s, v.GetPosition().y);
}

int SetClearColor(Viewport& v, lua_State* s)
{
    Renderer::Color c;
    // When the argument is not read as a colour, the clear colour stays unchanged.
    if (ColorArgument(s, 1, c))
        v.SetClearColor(c);
    return 0;
}

int GetClearColor(Viewport& v, lua_State* s)
{
    return PushColor(s, v.GetClearColor());
}

int SetCamera(Viewport& v, lua_State* s)
{
    // A missing argument or a non-camera object leaves the current camera in place, so from here a
    // camera can be replaced but never cleared.
    if (Camera* camera = ScriptBinding::ObjectArgument<Camera>(s, 1))
        v.SetCamera(camera);
    return 0;
}

int GetCamera(Viewport& v, lua_State* s)
{
    Camera* camera = v.GetCamera();
    // With no camera the call returns no value.
    return camera != nullptr ? camera->PushToScript(s) : 0;
}

int SetName(Viewport& v, lua_State* s)
{
    if (Has(s, 1))
        v.SetName(String(s, 1));
    return 0;
}

int GetName(Viewport& v, lua_State* s)
{
    return PushString(s, v.GetName());
}

// A picture under Resources (the resource-path rule): a name that would leave it loads nothing.
int SetBackground(Viewport& v, lua_State* s)
{
    std::string path;
    // The argument must be a string, and ResourceArgument resolves it under "Viewports
    // Backgrounds". The resolved path is what gets stored, not the name the script gave.
    if (Has(s, 1) && IsString(s, 1) && ResourceArgument(String(s, 1), "Viewports Backgrounds", path))
        v.SetBackground(Core::String(path.c_str()));
    return 0;
}

int GetBackground(Viewport& v, lua_State* s)
{
    return PushString(s, v.GetBackground());
}

// Terminated by the null entry; unlike TileMap, this table is used directly with no shared entries
// merged in.
const ScriptFunction<Viewport> kViewportTable[] = {
    {"GetWidth", &GetWidth},
    {"GetHeight", &GetHeight},
    {"Set", &Set},
    {"Get", &Get},
    {"SetWidth", &SetWidth},
    {"SetHeight", &SetHeight},
    {"SetPosition", &SetPosition},
    {"SetPositionX", &SetPositionX},
    {"SetPositionY", &SetPositionY},
    {"GetPosition", &GetPosition},
    {"GetPositionX", &GetPositionX},
    {"GetPositionY", &GetPositionY},
    {"SetClearColor", &SetClearColor},
    {"GetClearColor", &GetClearColor},
    {"SetCamera", &SetCamera},
    {"GetCamera", &GetCamera},
    {"SetName", &SetName},
    {"GetName", &GetName},
    {"SetBackground", &SetBackground},
    {"GetBackground", &GetBackground},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Viewport>* ViewportScriptTable()
{
    return kViewportTable;
}

void RegisterViewportScript(lua_State* state)
{
    RegisterScriptClass(state, "Viewport", kViewportTable);
}

} // namespace Orvane
