#include "script/Lua_Binding.h"

#include <cstring>

namespace ScriptBinding
{
namespace
{
struct ClassFields
{
    const ScriptField* fields;
    void* (*toObject)(void* stored);
};

const ScriptField* FindField(const ScriptField* fields, const char* name)
{
    if (fields == nullptr || name == nullptr)
        return nullptr;
    for (const ScriptField* f = fields; f->name != nullptr; ++f)
        if (std::strcmp(f->name, name) == 0)
            return f;
    return nullptr;
}

// __index(object, key): a method of the class, else a field's value, else nil.
int Index(lua_State* state)
{
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(1));
    if (!lua_isnil(state, -1))
        return 1;
    lua_pop(state, 1);
    const auto* info = static_cast<const ClassFields*>(lua_touserdata(state, lua_upvalueindex(2)));
    const ScriptField* field =
        lua_type(state, 2) == LUA_TSTRING ? FindField(info->fields, lua_tostring(state, 2)) : nullptr;
    void* stored = GetObjectAddress(state, 1);
    if (field == nullptr || field->getter == nullptr || stored == nullptr)
        return 0;
    return field->getter(state, static_cast<char*>(info->toObject(stored)) + field->offset);
}

// __newindex(object, key, value): a field's setter, which reads the value at position 3.
int NewIndex(lua_State* state)
{
    const auto* info = static_cast<const ClassFields*>(lua_touserdata(state, lua_upvalueindex(1)));
    const ScriptField* field =
        lua_type(state, 2) == LUA_TSTRING ? FindField(info->fields, lua_tostring(state, 2)) : nullptr;
    void* stored = GetObjectAddress(state, 1);
    if (field == nullptr || field->setter == nullptr || stored == nullptr)
        return luaL_error(state, "no writable field '%s'", lua_tostring(state, 2) != nullptr ? lua_tostring(state, 2) : "?");
    return field->setter(state, static_cast<char*>(info->toObject(stored)) + field->offset);
}
}

void* GetObjectAddress(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < sizeof(void*))
        return nullptr;
    void* stored = nullptr;
    std::memcpy(&stored, lua_touserdata(state, index), sizeof stored);
    return stored;
}

void Register(lua_State* state, const char* className, const char* const* methodNames, std::size_t methodStride,
              lua_CFunction invoker, const ScriptField* fields, void* (*toObject)(void* stored))
{
    lua_checkstack(state, 8);
    luaL_newmetatable(state, className);
    const int metatable = lua_gettop(state);

    lua_newtable(state);
    const int methods = lua_gettop(state);
    for (const char* const* entry = methodNames; entry != nullptr && *entry != nullptr;
         entry = reinterpret_cast<const char* const*>(reinterpret_cast<const char*>(entry) + methodStride))
    {
        lua_pushlightuserdata(state, const_cast<char**>(entry));
        lua_pushcclosure(state, invoker, 1);
        lua_setfield(state, methods, *entry);
    }

    auto* info = static_cast<ClassFields*>(lua_newuserdata(state, sizeof(ClassFields)));
    info->fields = fields;
    info->toObject = toObject;
    const int infoIndex = lua_gettop(state);

    lua_pushvalue(state, methods);
    lua_pushvalue(state, infoIndex);
    lua_pushcclosure(state, &Index, 2);
    lua_setfield(state, metatable, "__index");
    lua_pushvalue(state, infoIndex);
    lua_pushcclosure(state, &NewIndex, 1);
    lua_setfield(state, metatable, "__newindex");
    lua_settop(state, metatable - 1);
}
}
