// Core::Base and Core::Object: the roots of the engine's class tree.
//
// Core::Base: single-owner classes (collision objects, shapes, engines) derive from it;
// it has the script-engine accessor and PushToScript only. Core knows nothing of the
// interpreter: pushing an object into a script goes through hooks that the script
// library installs.
//
// Core::Object adds an intrusive reference count (a new object starts at 0; each holder
// adds one; the release that finds 1 deletes the object) and the stream/factory slots.
// A subclass that can travel in object streams:
//
//   // Physics_RigidBody.h
//   class RigidBody : public Core::Object {
//       CORE_OBJECT_CLASS(RigidBody, "Physics2D::RigidBody")   // GetClassName, GetClassSize
//   public:
//       void SaveToFile(Core::File& file) override;  // write the payload (Core_File.h)
//       void LoadFromFile(Core::File& file) override; // read exactly what SaveToFile wrote
//       Core::Object* Clone() override;               // optional: a copy
//   };
//   // Physics_RigidBody.cpp  (the registrar must sit in a file that is linked in)
//   static Core::ClassRegistrar s_registrar("Physics2D::RigidBody", &Core::CreateInstance<RigidBody>);
//
// Allocation: objects come from the memory pool through the class operators below:
//   RigidBody* body = new ("Physics_RigidBody", __LINE__) RigidBody();   // tracked
//   Core::RefPtr<RigidBody> holder(body);                                // count 1
// Never `delete` an object that has holders; let the last RefPtr (or ReleaseReference) do it.
// The deleting destructor returns the block with sizeof the most-derived class.
//
// Reference counts are plain integers: one object's holders must be on one thread at a time.
#ifndef VELMORA_CORE_OBJECT_H
#define VELMORA_CORE_OBJECT_H

#include "core/Core_MemoryPool.h"

#include <cstddef>
#include <cstdint>

struct lua_State;
class LuaScript;

namespace Core {

class File;

class Base {
public:
    Base() = default;
    Base(const Base&) = default;
    Base& operator=(const Base&) = default;

    // Slot 0: the object's own script, null unless a class has one.
    virtual LuaScript* GetScriptEngine();
    // Slot 1: pushes the object as a userdata standing for it, with the metatable
    // registered under "Base"; subclasses push under their own name (see PushUserdata).
    // Returns the number of values pushed (1).
    virtual int PushToScript(lua_State* state);

    // Tells the script layer that scripts holding this object now hold nothing.
    virtual ~Base();

    // Pushes a userdata standing for `object` with the metatable named `metatable`.
    // Returns 1, or 0 (nothing pushed) when no script library is installed.
    static int PushUserdata(lua_State* state, Base* object, const char* metatable);

    // What the script library installs. push: pushes object under metatable; `handle` is
    // the object's slot for the script layer's own record of it (null until the first
    // push, kept until the object dies). gone: called once from the destructor of an
    // object whose slot is set.
    struct ScriptHooks {
        int (*push)(lua_State* state, Base* object, void** handle, const char* metatable);
        void (*gone)(void* handle);
    };
    static void InstallScriptHooks(const ScriptHooks& hooks) noexcept;

private:
    // The script layer's record of this object. A copy is another object, which scripts
    // holding the original do not reach: copying and assigning leave the handle behind.
    class ScriptHandle {
    public:
        ScriptHandle() = default;
        ScriptHandle(const ScriptHandle&) noexcept { }
        ScriptHandle& operator=(const ScriptHandle&) noexcept { return *this; }
        void* value = nullptr;
    };
    ScriptHandle m_scriptHandle;
};

class Object : public Base {
public:
    Object() noexcept;
    // A copy starts with count 0 and copies nothing else of Object.
    Object(const Object& other) noexcept;
    Object& operator=(const Object& other) noexcept; // keeps this object's count

    LuaScript* GetScriptEngine() override;       // null
    int PushToScript(lua_State* state) override; // metatable GetClassName()
    ~Object() override;

    // A new instance: a fresh default Object here; game objects return a copy.
    virtual Object* Clone();
    // The object's payload in an object stream; empty here.
    virtual void SaveToFile(File& file);
    virtual void LoadFromFile(File& file);
    // The registered class name ("Object") and sizeof the class.
    virtual const char* GetClassName() const;
    virtual std::size_t GetClassSize() const;

    void AddReference() noexcept;
    // Drops one reference; the release that finds the count at 1 deletes the object
    // (later, at Unpin, while a stream that is loading it has it pinned).
    void ReleaseReference();
    std::int32_t GetReferenceCount() const noexcept;

    // A stream pins every object it creates while the load runs, so a record that names an
    // object still loading cannot free it under its own loader. Unpin deletes the object
    // once no stream pins it and nobody holds it: whatever a load created and did not hand
    // to a holder (a record a list reader skipped, an object read into a plain pointer)
    // goes with the stream, after a good load as after a failed one.
    void Pin() noexcept;
    void Unpin();

    // The factory registered as "Object".
    static Object* Create();

    // Pool allocation for every Object subclass (sized release through the virtual destructor).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const char* file, int line);
    static void* operator new(std::size_t size, void* place) noexcept { return place; }
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete(void* block, const char* file, int line) noexcept;
    static void operator delete(void*, void*) noexcept { }

private:
    std::int32_t m_referenceCount;
    std::int32_t m_pins;
};

// A factory for ClassRegistrar: a default-constructed T from the pool.
template <class T> Object* CreateInstance()
{
    return new ("Core_ClassRegistry", __LINE__) T();
}

} // namespace Core

// Declares GetClassName (the registered name) and GetClassSize (sizeof) inside a
// Core::Object subclass. Leaves the access at public.
#define CORE_OBJECT_CLASS(Type, RegisteredName)                                                                        \
public:                                                                                                                \
    const char* GetClassName() const override                                                                          \
    {                                                                                                                  \
        return RegisteredName;                                                                                         \
    }                                                                                                                  \
    std::size_t GetClassSize() const override                                                                          \
    {                                                                                                                  \
        return sizeof(Type);                                                                                           \
    }

#include "core/Core_ClassRegistry.h"
#include "core/Core_RefPtr.h"

#endif
