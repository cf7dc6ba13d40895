/*
 * Implements the reference-counted Object and the script hooks of Base. Base pushes an object into
 * a Lua state through hooks that a script library installs; with none installed, a push returns 0
 * and destruction notifies nothing. An Object is deleted when its count drops from 1 while
 * unpinned, or by the Unpin that ends the last pin once no reference remains. Its class operators
 * take blocks from the memory pool and return them with the size the deleting destructor passes.
 */
#include "core/Core_Object.h"

namespace Core {

namespace {
ClassRegistrar s_objectRegistrar("Object", &Object::Create);

// Empty until the script library installs its push: a program without scripting pushes nothing.
Base::ScriptHooks& InstalledScriptHooks() noexcept
{
    // A function-local static, so it is initialised on first use, even when that use comes from
    // another file's static initialiser.
    static Base::ScriptHooks hooks {nullptr, nullptr};
    return hooks;
}
} // namespace

LuaScript* Base::GetScriptEngine()
{
    return nullptr;
}

int Base::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "Base");
}

Base::~Base()
{
    if (m_scriptHandle.value != nullptr && InstalledScriptHooks().gone != nullptr) {
        InstalledScriptHooks().gone(m_scriptHandle.value);
    }
}

int Base::PushUserdata(lua_State* state, Base* object, const char* metatable)
{
    const ScriptHooks& hooks = InstalledScriptHooks();
    if (hooks.push == nullptr || object == nullptr) {
        return 0;
    }
    return hooks.push(state, object, &object->m_scriptHandle.value, metatable);
}

void Base::InstallScriptHooks(const ScriptHooks& hooks) noexcept
{
    InstalledScriptHooks() = hooks;
}

Object::Object() noexcept : m_referenceCount(0), m_pins(0) { }

// A copy starts with no references and no pins; those counts stay with the original.
Object::Object(const Object& other) noexcept : Base(other), m_referenceCount(0), m_pins(0) { }

Object& Object::operator=(const Object& other) noexcept
{
    Base::operator=(other);
    return *this;
}

LuaScript* Object::GetScriptEngine()
{
    return nullptr;
}

int Object::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, GetClassName());
}

Object::~Object() = default;

Object* Object::Clone()
{
    return new ("Core_Object", 19) Object();
}

void Object::SaveToFile(File& file) { }

void Object::LoadFromFile(File& file) { }

const char* Object::GetClassName() const
{
    return "Object";
}

std::size_t Object::GetClassSize() const
{
    return sizeof(Object);
}

void Object::AddReference() noexcept
{
    ++m_referenceCount;
}

void Object::ReleaseReference()
{
    // A pinned object stays alive here at count 0 until Unpin brings its pins to 0.
    if (m_referenceCount == 1) {
        m_referenceCount = 0;
        if (m_pins > 0) {
            return; // Unpin deletes it
        }
        delete this;
        return;
    }
    --m_referenceCount;
}

void Object::Pin() noexcept
{
    ++m_pins;
}

void Object::Unpin()
{
    if (m_pins > 0) {
        --m_pins;
    }
    // Pin followed by Unpin, with no reference ever added, also deletes the object here.
    if (m_pins == 0 && m_referenceCount == 0) {
        delete this;
    }
}

std::int32_t Object::GetReferenceCount() const noexcept
{
    return m_referenceCount;
}

Object* Object::Create()
{
    return new ("Core_Object", 13) Object();
}

void* Object::operator new(std::size_t size)
{
    return PoolNew(size);
}

void* Object::operator new(std::size_t size, const char* file, int line)
{
    return TrackedNew(size, file, line);
}

void Object::operator delete(void* block, std::size_t size) noexcept
{
    PoolDelete(block, size);
}

// Runs only when a constructor throws after the tracked new; with the size unknown, the block is
// not given back.
void Object::operator delete(void* block, const char* file, int line) noexcept
{
    TrackedDelete(block, file, line);
}

} // namespace Core
