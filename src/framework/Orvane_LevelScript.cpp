// Script face of Orvane::Level: the table "Level".
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_Viewport.h"

#include <vector>

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Hands the call and the whole Lua stack to the shared ScriptObjectFunction, with this level as
// the object.
int ObjectFunction(Level& level, lua_State* s)
{
    return ScriptObjectFunction(level, s);
}

// Needs the name at argument 2, while argument 1 must resolve to a Core::Object other than the
// level. Further refusals, and their stderr line, are left to Level::AddManagedObject. The script
// gets no result either way.
int AddManagedObject(Level& level, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    auto* object = dynamic_cast<Core::Object*>(ScriptBinding::ObjectAt(s, 1));
    if (object != nullptr && object != &level)
        level.AddManagedObject(object, String(s, 2));
    return 0;
}

// With no argument the name stays as it was.
int SetName(Level& level, lua_State* s)
{
    if (Has(s, 1))
        level.SetName(String(s, 1));
    return 0;
}

int GetName(Level& level, lua_State* s)
{
    return PushString(s, level.GetName());
}

// A null or non-Layer argument returns before the scan. A layer already in the level is ignored,
// so that one layer never holds two indices.
int AddLayer(Level& level, lua_State* s)
{
    Layer* layer = ScriptBinding::ObjectArgument<Layer>(s, 1);
    if (layer == nullptr)
        return 0;
    // A layer is in a level once: its index is its place there.
    for (uint32_t i = 0; i < level.GetLayersCount(); ++i)
        if (level.GetLayer(i) == layer)
            return 0;
    level.AddLayer(layer);
    return 0;
}

int GetLayersCount(Level& level, lua_State* s)
{
    return PushNumber(s, level.GetLayersCount());
}

// A number is an index (truncated toward zero), a string a name; nothing when not found.
template <class T, T* (Level::*ByIndex)(uint32_t) const, T* (Level::*ByName)(const Core::String&) const>
int Find(Level& level, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    T* found = nullptr;
    // The value's own Lua type is tested before the string case, so the string "3" is looked up as
    // a name, not as index 3.
    if (lua_type(s, 1) == LUA_TNUMBER) {
        const double index = lua_tonumber(s, 1);
        // The range keeps the uint32_t cast defined. 2.7 finds index 2, while -0.5, -1, NaN and
        // 4294967296 all find nothing.
        if (index >= 0.0 && index < 4294967296.0)
            found = (level.*ByIndex)(static_cast<uint32_t>(index));
    } else if (IsString(s, 1)) {
        found = (level.*ByName)(String(s, 1));
    }
    // When something is found, its own PushToScript decides how many values go back. When nothing
    // is found the caller gets no value.
    return found != nullptr ? found->PushToScript(s) : 0;
}

// An argument that is not a Viewport is ignored, and the level itself ignores a viewport it
// already holds.
int AddViewport(Level& level, lua_State* s)
{
    if (Viewport* viewport = ScriptBinding::ObjectArgument<Viewport>(s, 1))
        level.AddViewport(viewport);
    return 0;
}

int RemoveViewport(Level& level, lua_State* s)
{
    if (Viewport* viewport = ScriptBinding::ObjectArgument<Viewport>(s, 1))
        level.RemoveViewport(viewport);
    return 0;
}

int GetViewportsCount(Level& level, lua_State* s)
{
    return PushNumber(s, level.GetViewportsCount());
}

// Takes an existing JukeBox as argument 1 and hands it to the level. Without one the current
// jukebox stays.
int CreateJukeBox(Level& level, lua_State* s)
{
    if (JukeBox* jukebox = ScriptBinding::ObjectArgument<JukeBox>(s, 1))
        level.SetJukeBox(jukebox);
    return 0;
}

int GetJukeBox(Level& level, lua_State* s)
{
    return PushObject(s, level.GetJukeBox());
}

int SetClearBackBuffer(Level& level, lua_State* s)
{
    if (Has(s, 1))
        level.SetClearBackBuffer(Bool(s, 1));
    return 0;
}

int GetClearBackBuffer(Level& level, lua_State* s)
{
    return PushBool(s, level.GetClearBackBuffer());
}

// When ColorArgument cannot read a colour, the clear colour is left unchanged.
int SetClearColor(Level& level, lua_State* s)
{
    Renderer::Color c;
    if (ColorArgument(s, 1, c))
        level.SetClearColor(c.r, c.g, c.b, c.a);
    return 0;
}

int GetClearColor(Level& level, lua_State* s)
{
    const float* c = level.GetClearColor();
    LuaPushColor(s, c[0], c[1], c[2], c[3]);
    return 1;
}

// A table with keys 1..n, each object pushed by its own PushToScript.
int PushObjects(lua_State* s, const std::vector<GameObject*>& objects)
{
    // Without stack room for the table and the values pushed in the loop, no result is returned
    // rather than overrunning the Lua stack.
    if (!lua_checkstack(s, 4))
        return 0;
    lua_createtable(s, static_cast<int>(objects.size()), 0);
    int key = 0;
    for (GameObject* object : objects) {
        // Keys stay dense, because skipped objects take none. Three objects with a null in the
        // middle give keys 1 and 2.
        if (object == nullptr || object->PushToScript(s) != 1)
            continue;
        lua_rawseti(s, -2, ++key);
    }
    return 1;
}

// No argument: every object; a string: the objects of that name.
int GetGameObjects(Level& level, lua_State* s)
{
    std::vector<GameObject*> objects;
    // Any argument that IsString rejects is ignored, and every object is returned.
    if (Has(s, 1) && IsString(s, 1))
        level.GetGameObjectsByName(String(s, 1), objects);
    else
        level.GetGameObjects(objects);
    return PushObjects(s, objects);
}

int GetGameObjectsByName(Level& level, lua_State* s)
{
    // Unlike GetGameObjects, no argument returns nothing at all rather than an empty table.
    if (!Has(s, 1))
        return 0;
    std::vector<GameObject*> objects;
    level.GetGameObjectsByName(String(s, 1), objects);
    return PushObjects(s, objects);
}

int SetScript(Level& level, lua_State* s)
{
    // A missing or non-string argument leaves the script name unchanged.
    if (Has(s, 1) && IsString(s, 1))
        level.SetScript(String(s, 1));
    return 0;
}

int RunScript(Level& level, lua_State*)
{
    // Loads and starts the script named by SetScript straight away, from inside the script call.
    level.RunScript();
    return 0;
}

// The table ends with a null pair. GetLayer and GetViewport share Find, and the overload by index
// or by name is chosen by the member-pointer types of its template arguments.
const ScriptFunction<Level> kLevelTable[] = {
    {"ObjectFunction", &ObjectFunction},
    {"AddManagedObject", &AddManagedObject},
    {"SetName", &SetName},
    {"GetName", &GetName},
    {"AddLayer", &AddLayer},
    {"GetLayersCount", &GetLayersCount},
    {"GetLayer", &Find<Layer, &Level::GetLayer, &Level::GetLayer>},
    {"AddViewport", &AddViewport},
    {"RemoveViewport", &RemoveViewport},
    {"GetViewportsCount", &GetViewportsCount},
    {"GetViewport", &Find<Viewport, &Level::GetViewport, &Level::GetViewport>},
    {"CreateJukeBox", &CreateJukeBox},
    {"GetJukeBox", &GetJukeBox},
    {"SetClearBackBuffer", &SetClearBackBuffer},
    {"GetClearBackBuffer", &GetClearBackBuffer},
    {"SetClearColor", &SetClearColor},
    {"GetClearColor", &GetClearColor},
    {"GetGameObjects", &GetGameObjects},
    {"GetGameObjectsByName", &GetGameObjectsByName},
    {"SetScript", &SetScript},
    {"RunScript", &RunScript},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Level>* LevelScriptTable()
{
    return kLevelTable;
}

void RegisterLevelScript(lua_State* state)
{
    // Registers under "Level", the same name Level::PushToScript uses for its metatable.
    RegisterScriptClass(state, "Level", kLevelTable);
}

} // namespace Orvane
