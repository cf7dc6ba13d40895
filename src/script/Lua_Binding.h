#pragma once

// The form in which a script-visible class lists its methods and fields, and the one
// routine that registers such a list in a script state.
//
//   // Input_KeyboardImpScript.cpp
//   const ScriptMethod<KeyboardImp> KeyboardImp::kScriptMethods[] = {
//       {"IsPressed", &KeyboardImp::ScriptIsPressed},
//       {nullptr, nullptr},
//   };
//   RegisterScriptClass(state, "KeyboardImp", KeyboardImp::kScriptMethods);
//
// A method wrapper is a member function taking the script state. It runs with its
// arguments at stack positions 1 upward (the object the method was called on has been
// taken off the stack), pushes its results and returns how many; called with too few
// arguments it returns 0 without pushing.
//
// A field entry names a field at a byte offset in the object with the typed getter and
// setter that read and write it (Lua_Values.h: LuaGetFloat, LuaSetFloat, ...). A getter
// pushes the field's value; a setter takes the value at stack position 3 (object, key,
// value, as in an assignment obj.Field = value).
//
// Objects are full userdata holding the object's address as a Core::Base* (pushed by the
// class's PushToScript); scripts hold no reference on them.

#include "core/Core_Object.h"

#include <lua.hpp>

#include <cstddef>
#include <cstring>
#include <type_traits>

template <class T>
struct ScriptMethod
{
    const char* name;
    int (T::*function)(lua_State* state);
};

using ScriptFieldAccessor = int (*)(lua_State* state, void* field);

struct ScriptField
{
    const char* name;
    ScriptFieldAccessor setter;
    ScriptFieldAccessor getter;
    std::size_t offset;
};

// The byte offset of a data member, for field tables of classes that offsetof does not
// accept (every Core::Object class has a virtual table):
//   {"Speed", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&Probe::speed)},
template <class T, class F>
std::size_t ScriptFieldOffset(F T::*member)
{
    // Never constructed: only the member's address inside it is taken.
    alignas(T) static unsigned char storage[sizeof(T)];
    const T* object = reinterpret_cast<const T*>(storage);
    return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&(object->*member)) - storage);
}

namespace ScriptBinding
{
// The object held by a userdata of ours at the given stack index, or null when the value
// is not such a userdata.
void* GetObjectAddress(lua_State* state, int index);

// The engine object of class T held by the userdata at `index`, or null for anything else
// (a userdata of another class included), for methods that take objects as arguments.
template <class T>
T* ObjectArgument(lua_State* state, int index)
{
    void* address = GetObjectAddress(state, index);
    return address ? dynamic_cast<T*>(static_cast<Core::Base*>(address)) : nullptr;
}

// Builds (or extends) the metatable registered under className: "__index" finds a method
// first, then a field's getter; "__newindex" runs a field's setter. Methods and fields are
// lists ended by an entry whose name is null; either may be null. Each method entry is
// methodStride bytes long and starts with its name; invoker runs one entry.
void Register(lua_State* state, const char* className, const char* const* methodNames, std::size_t methodStride,
              lua_CFunction invoker, const ScriptField* fields, void* (*toObject)(void* stored));

template <class T>
T* ToObject(void* address)
{
    if constexpr (std::is_base_of<Core::Base, T>::value)
        return static_cast<T*>(static_cast<Core::Base*>(address));
    else
        return static_cast<T*>(address);
}

// The address of the T an object userdata stands for (the base of field offsets).
template <class T>
void* ObjectAddress(void* stored)
{
    return ToObject<T>(stored);
}

// Calls the method whose entry is the closure's first upvalue on the object at stack
// position 1, after taking the object off the stack.
template <class T>
int Invoke(lua_State* state)
{
    const auto* entry = static_cast<const ScriptMethod<T>*>(lua_touserdata(state, lua_upvalueindex(1)));
    void* address = GetObjectAddress(state, 1);
    if (entry == nullptr || address == nullptr)
        return luaL_error(state, "method called without its object (use obj:Method())");
    lua_remove(state, 1);
    return (ToObject<T>(address)->*(entry->function))(state);
}
}

// Registers the class's binding table in the state (the program itself never creates a
// state, so nothing calls this outside tests and tools).
template <class T>
void RegisterScriptClass(lua_State* state, const char* className, const ScriptMethod<T>* methods,
                         const ScriptField* fields = nullptr)
{
    static_assert(offsetof(ScriptMethod<T>, name) == 0, "the name leads every entry");
    ScriptBinding::Register(state, className, methods != nullptr ? &methods->name : nullptr,
                            sizeof(ScriptMethod<T>), &ScriptBinding::Invoke<T>, fields, &ScriptBinding::ObjectAddress<T>);
}
