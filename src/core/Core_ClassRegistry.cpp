/*
 * Keeps the map from class names to factories that object streams create objects through.
 * Registrars add entries during static initialisation, and a lookup of a null or unknown name
 * falls back to a factory that returns null, so callers always get a function they can call.
 */
#include "core/Core_ClassRegistry.h"

#include "core/Core_Object.h"

namespace Core {

namespace {

Object* CreateNothing()
{
    return nullptr;
}

} // namespace

ClassRegistry& ClassRegistry::GetInstance()
{
    // A function-local static: registrars in other files run in no fixed order, and the
    // first of them creates the registry.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::Register(const char* className, ClassFactory factory)
{
    if (className == nullptr) {
        return;
    }
    // A null factory is stored as the null-returning one, so Find never hands out a null pointer
    // and CreateObject can call its result unchecked.
    const ClassFactory stored = factory != nullptr ? factory : &CreateNothing;
    // The transparent comparator compares the raw text, so a Name is built only when the name is
    // new.
    auto it = m_factories.find(className);
    if (it != m_factories.end())
        it->second = stored;
    else
        m_factories.emplace(Name(className), stored);
}

ClassFactory ClassRegistry::Find(const char* className) const
{
    if (className == nullptr) {
        return &CreateNothing;
    }
    auto it = m_factories.find(className);
    return it != m_factories.end() ? it->second : &CreateNothing;
}

Object* ClassRegistry::CreateObject(const char* className) const
{
    return Find(className)();
}

bool ClassRegistry::IsRegistered(const char* className) const
{
    return className != nullptr && m_factories.find(className) != m_factories.end();
}

std::size_t ClassRegistry::GetCount() const
{
    return m_factories.size();
}

std::vector<std::string> ClassRegistry::GetClassNames() const
{
    std::vector<std::string> names;
    names.reserve(m_factories.size());
    for (const auto& entry : m_factories)
        names.emplace_back(entry.first.c_str(), entry.first.size());
    return names;
}

ClassRegistrar::ClassRegistrar(const char* className, ClassFactory factory) : m_className(className), m_factory(factory)
{
    ClassRegistry::GetInstance().Register(className, factory);
}

} // namespace Core
