#include "script/Lua_Binding.h"

#include "script/Lua_Budget.h"

#include <cstring>
#include <new>

namespace ScriptBinding {
namespace {
// What one method call costs, in instructions: the look-up of the method, the receiver's
// and the arguments' checks and a plain method's work (a setter that moves an object,
// its proxy and its body) take about this many instructions' time
// (bench/script/Script_ChargesBench.cpp), so that a loop of such calls is stopped after
// about the time of a loop of plain instructions.
constexpr long kMethodCallCost = 50;
// What every userdata of one object shares: the object while it lives (cleared by its
// destructor), the object's own slot that points back here, and how many userdata hold
// the handle (the last one collected frees it, unless the object still lives and pushes
// again). Scripts run on the main thread, where every pushed object also dies.
struct ObjectHandle {
    Core::Base* object;
    void** slot;
    int userdata;
};

// The key under which our metatables carry a mark, so that a userdata made by anything
// else (another library's, one of the interpreter's own) is never taken for an object.
// Scripts cannot make light userdata, so they cannot forge the mark.
const char kOurs = 0;

// Stands in for a class whose binding table is not registered in the state: the object
// is still pushed, has no methods, and its handle is still released when collected.
const char* const kPlainMetatable = "Core::Base";

struct ClassFields {
    const ScriptField* fields;
    void* (*toObject)(Core::Base* object);
};

void ReleaseHandle(ObjectHandle* handle)
{
    if (--handle->userdata > 0)
        return;
    if (handle->slot != nullptr)
        *handle->slot = nullptr;
    delete handle;
}

// __gc of every object userdata.
int Collect(lua_State* state)
{
    auto** stored = static_cast<ObjectHandle**>(lua_touserdata(state, 1));
    if (stored == nullptr || lua_objlen(state, 1) != sizeof(ObjectHandle*) || *stored == nullptr)
        return 0;
    ObjectHandle* handle = *stored;
    *stored = nullptr;
    ReleaseHandle(handle);
    return 0;
}

// The object is gone: every userdata of it now stands for nothing.
void ObjectGone(void* handle)
{
    auto* h = static_cast<ObjectHandle*>(handle);
    h->object = nullptr;
    h->slot = nullptr;
    if (h->userdata == 0)
        delete h;
}

bool IsOurs(lua_State* state, int metatable)
{
    lua_pushlightuserdata(state, const_cast<char*>(&kOurs));
    lua_rawget(state, metatable);
    const bool ours = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return ours;
}

// Marks the metatable at the top as ours: the mark, the collector's release of the handle,
// and "__metatable" so that a state that opens getmetatable still cannot reach it.
void MakeOurs(lua_State* state)
{
    const int metatable = lua_gettop(state);
    if (IsOurs(state, metatable))
        return;
    lua_pushlightuserdata(state, const_cast<char*>(&kOurs));
    lua_pushboolean(state, 1);
    lua_rawset(state, metatable);
    lua_pushcfunction(state, &Collect);
    lua_setfield(state, metatable, "__gc");
    lua_pushliteral(state, "locked");
    lua_setfield(state, metatable, "__metatable");
}

int PushObject(lua_State* state, Core::Base* object, void** slot, const char* metatable)
{
    if (!lua_checkstack(state, 4))
        return 0;
    // The metatable first: once the userdata exists nothing may fail before its __gc is set.
    luaL_getmetatable(state, metatable != nullptr ? metatable : kPlainMetatable);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        luaL_newmetatable(state, kPlainMetatable);
    }
    MakeOurs(state);

    auto* handle = static_cast<ObjectHandle*>(*slot);
    if (handle == nullptr) {
        handle = new (std::nothrow) ObjectHandle {object, slot, 0};
        if (handle == nullptr) {
            lua_pop(state, 1);
            lua_pushnil(state);
            return 1;
        }
        *slot = handle;
    }
    auto** stored = static_cast<ObjectHandle**>(lua_newuserdata(state, sizeof(ObjectHandle*)));
    *stored = handle;
    ++handle->userdata;
    lua_insert(state, -2);
    lua_setmetatable(state, -2);
    return 1;
}

const ScriptField* FindField(const ScriptField* fields, const char* name)
{
    if (fields == nullptr || name == nullptr)
        return nullptr;
    for (const ScriptField* f = fields; f->name != nullptr; ++f)
        if (std::strcmp(f->name, name) == 0)
            return f;
    return nullptr;
}

// The class's part of the live object at position 1, or null.
void* FieldBaseAt(lua_State* state, const ClassFields* info)
{
    Core::Base* object = ObjectAt(state, 1);
    return object != nullptr ? info->toObject(object) : nullptr;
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
    if (field == nullptr || field->getter == nullptr)
        return 0;
    void* base = FieldBaseAt(state, info);
    if (base == nullptr)
        return 0;
    return field->getter(state, static_cast<char*>(base) + field->offset);
}

// __newindex(object, key, value): a field's setter, which reads the value at position 3.
// An unknown field is a script error; a destroyed object or one of another class takes
// nothing.
int NewIndex(lua_State* state)
{
    const auto* info = static_cast<const ClassFields*>(lua_touserdata(state, lua_upvalueindex(1)));
    const ScriptField* field =
        lua_type(state, 2) == LUA_TSTRING ? FindField(info->fields, lua_tostring(state, 2)) : nullptr;
    if (field == nullptr || field->setter == nullptr)
        return luaL_error(state, "no writable field '%s'",
                          lua_tostring(state, 2) != nullptr ? lua_tostring(state, 2) : "?");
    void* base = FieldBaseAt(state, info);
    if (base == nullptr)
        return 0;
    return field->setter(state, static_cast<char*>(base) + field->offset);
}
} // namespace

void ChargeMethodCall()
{
    LuaChargeWork(kMethodCallCost);
}

void Install()
{
    Core::Base::InstallScriptHooks(Core::Base::ScriptHooks {&PushObject, &ObjectGone});
}

Core::Base* ObjectAt(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(ObjectHandle*))
        return nullptr;
    if (!lua_checkstack(state, 2))
        return nullptr;
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(state) + index + 1;
    if (!lua_getmetatable(state, index))
        return nullptr;
    const bool ours = IsOurs(state, lua_gettop(state));
    lua_pop(state, 1);
    if (!ours)
        return nullptr;
    const ObjectHandle* handle = *static_cast<ObjectHandle* const*>(lua_touserdata(state, index));
    return handle != nullptr ? handle->object : nullptr;
}

void Register(lua_State* state, const char* className, const char* const* methodNames, std::size_t methodStride,
              lua_CFunction invoker, const ScriptField* fields, void* (*toObject)(Core::Base* object))
{
    Install();
    lua_checkstack(state, 8);
    luaL_newmetatable(state, className);
    const int metatable = lua_gettop(state);
    MakeOurs(state);

    lua_newtable(state);
    const int methods = lua_gettop(state);
    for (const char* const* entry = methodNames; entry != nullptr && *entry != nullptr;
         entry = reinterpret_cast<const char* const*>(reinterpret_cast<const char*>(entry) + methodStride)) {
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

namespace {
// A program that links the glue pushes objects from the start, before any state exists.
const bool s_installed = (Install(), true);
} // namespace
} // namespace ScriptBinding
