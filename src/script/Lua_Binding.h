// The binding tables: ScriptMethod, ScriptFunction, ScriptField, RegisterScriptClass and ScriptBinding.
#pragma once

// The form in which a script-visible class lists its methods and fields, and the one
// routine that registers such a list in a script state. A class's script face sits in its
// own file beside the class, as a flat table of thin functions:
//
//   // Input_KeyboardImpScript.cpp
//   int IsPressed(KeyboardImp& keyboard, lua_State* state) { ... }
//   const ScriptFunction<KeyboardImp> kFunctions[] = {
//       {"IsPressed", &IsPressed},
//       {nullptr, nullptr},
//   };
//   RegisterScriptClass(state, "KeyboardImp", kFunctions);
//
// (A table of member functions, ScriptMethod, registers the same way.) A wrapper runs with
// its arguments at stack positions 1 upward (the object the method was called on has been
// taken off the stack), pushes its results and returns how many; called with too few
// arguments it returns 0 without pushing. The glue calls it only with a live object of its
// own class: called on anything else, the method does nothing.
//
// A field entry names a field at a byte offset in the object with the typed getter and
// setter that read and write it (Lua_Values.h: LuaGetFloat, LuaSetFloat, ...). A getter
// pushes the field's value; a setter takes the value at stack position 3 (object, key,
// value, as in an assignment obj.Field = value).
//
// Objects are full userdata standing for the object (pushed by the class's PushToScript
// through Core::Base::PushUserdata); scripts hold no reference on them. A userdata reaches
// its object through a handle that the object's destructor clears, so a script that keeps
// an object past its end holds a dead userdata, not a dangling address; and each call
// checks the object's class, so one class's method never runs on another's object.

#include "core/Core_Object.h"

#include <lua.hpp>

#include <cstddef>
#include <cstring>
#include <type_traits>

template <class T> struct ScriptMethod {
    const char* name;
    int (T::*function)(lua_State* state);
};

// An entry of a flat table of thin functions: the object, then the script state.
template <class T> struct ScriptFunction {
    const char* name;
    int (*function)(T& object, lua_State* state);
};

using ScriptFieldAccessor = int (*)(lua_State* state, void* field);

struct ScriptField {
    const char* name;
    ScriptFieldAccessor setter;
    ScriptFieldAccessor getter;
    std::size_t offset;
};

// The byte offset of a data member, for field tables of classes that offsetof does not
// accept (every Core::Object class has a virtual table):
//   {"Speed", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&Probe::speed)},
template <class T, class F> std::size_t ScriptFieldOffset(F T::*member)
{
    // Never constructed: only the member's address inside it is taken.
    alignas(T) static unsigned char storage[sizeof(T)];
    const T* object = reinterpret_cast<const T*>(storage);
    return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&(object->*member)) - storage);
}

namespace ScriptBinding {
// Installs the object push into core (Core::Base::PushUserdata) and the destructor's
// notice; done by CreateMainState and Register, and safe to call again.
void Install();

// The live engine object standing behind the userdata at `index`, or null: for anything
// that is not one of our object userdata, and for an object that has been destroyed since
// it was pushed.
Core::Base* ObjectAt(lua_State* state, int index);

// The engine object of class T at `index`, or null for anything else (an object of another
// class or a destroyed one included), for methods that take objects as arguments.
template <class T> T* ObjectArgument(lua_State* state, int index)
{
    static_assert(std::is_base_of<Core::Base, T>::value, "script objects are engine objects");
    return dynamic_cast<T*>(ObjectAt(state, index));
}

// Builds (or extends) the metatable registered under className: "__index" finds a method
// first, then a field's getter; "__newindex" runs a field's setter. Methods and fields are
// lists ended by an entry whose name is null; either may be null. Each method entry is
// methodStride bytes long and starts with its name; invoker runs one entry. toObject gives
// the address of the class's part of an object (the base of field offsets), or null when
// the object is not of the class.
void Register(lua_State* state, const char* className, const char* const* methodNames, std::size_t methodStride,
              lua_CFunction invoker, const ScriptField* fields, void* (*toObject)(Core::Base* object));

template <class T> void* FieldBase(Core::Base* object)
{
    return dynamic_cast<T*>(object);
}

// The receiver of a method call: the object at stack position 1, taken off the stack, or
// null (and the stack left alone) when it is not a live object of class T. Raises a script
// error when position 1 holds no userdata at all (obj.Method() written for obj:Method()).
template <class T> T* TakeReceiver(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TUSERDATA)
        luaL_error(state, "method called without its object (use obj:Method())");
    T* object = ObjectArgument<T>(state, 1);
    if (object != nullptr)
        lua_remove(state, 1);
    return object;
}

// Charges one call of a method to the running script call: finding the method, checking
// the receiver and its arguments and the method's own work cost far more than one
// instruction, and a loop of calls must spend the budget at about the rate of a loop of
// instructions. Every method call of a binding table, and of the script classes that keep
// metatables of their own, pays it before it runs.
void ChargeMethodCall();

// Runs the member-function entry that is the closure's first upvalue on the receiver. A
// receiver of another class, or one destroyed since it was pushed, makes the call do
// nothing: no results.
template <class T> int Invoke(lua_State* state)
{
    ChargeMethodCall();
    const auto* entry = static_cast<const ScriptMethod<T>*>(lua_touserdata(state, lua_upvalueindex(1)));
    T* object = TakeReceiver<T>(state);
    if (object == nullptr)
        return 0;
    return (object->*(entry->function))(state);
}

// The same for an entry of a flat table of functions that take the object first.
template <class T> int InvokeFunction(lua_State* state)
{
    ChargeMethodCall();
    const auto* entry = static_cast<const ScriptFunction<T>*>(lua_touserdata(state, lua_upvalueindex(1)));
    T* object = TakeReceiver<T>(state);
    if (object == nullptr)
        return 0;
    return entry->function(*object, state);
}
} // namespace ScriptBinding

// Registers the class's binding table in the state (the program itself never creates a
// state, so nothing calls this outside tests and tools).
template <class T>
void RegisterScriptClass(lua_State* state, const char* className, const ScriptMethod<T>* methods,
                         const ScriptField* fields = nullptr)
{
    static_assert(std::is_base_of<Core::Base, T>::value, "script objects are engine objects");
    static_assert(offsetof(ScriptMethod<T>, name) == 0, "the name leads every entry");
    ScriptBinding::Register(state, className, methods != nullptr ? &methods->name : nullptr, sizeof(ScriptMethod<T>),
                            &ScriptBinding::Invoke<T>, fields, &ScriptBinding::FieldBase<T>);
}

// The same for a flat table of functions (a class's script face kept out of the class).
template <class T>
void RegisterScriptClass(lua_State* state, const char* className, const ScriptFunction<T>* functions,
                         const ScriptField* fields = nullptr)
{
    static_assert(std::is_base_of<Core::Base, T>::value, "script objects are engine objects");
    static_assert(offsetof(ScriptFunction<T>, name) == 0, "the name leads every entry");
    ScriptBinding::Register(state, className, functions != nullptr ? &functions->name : nullptr,
                            sizeof(ScriptFunction<T>), &ScriptBinding::InvokeFunction<T>, fields,
                            &ScriptBinding::FieldBase<T>);
}

// A class with fields only.
template <class T>
void RegisterScriptClass(lua_State* state, const char* className, std::nullptr_t, const ScriptField* fields)
{
    RegisterScriptClass(state, className, static_cast<const ScriptFunction<T>*>(nullptr), fields);
}
