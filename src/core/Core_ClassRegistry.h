// Core::ClassRegistry (class name -> factory) and Core::ClassRegistrar, which fills it
// before main from static objects.
//   static Core::ClassRegistrar s_registrar("Orvane::Sprite", &Core::CreateInstance<Orvane::Sprite>);
// Put the registrar in the class's own .cpp: a static library only links in object files
// that something references, and a class that is not linked in is not registered.
// Object streams create objects by the name they carry (Core::ClassRegistry::CreateObject);
// an unregistered name gives null. Included by Core_Object.h.
#ifndef VELMORA_CORE_CLASSREGISTRY_H
#define VELMORA_CORE_CLASSREGISTRY_H

#include <cstddef>
#include <map>
#include <string>

namespace Core {

class Object;

using ClassFactory = Object* (*)();

class ClassRegistry {
public:
    // Created by the first registration (during static initialisation).
    static ClassRegistry& GetInstance();

    // A later registration of the same name replaces the factory.
    void Register(const char* className, ClassFactory factory);
    // The factory of that name; for an unregistered name one that returns null. Looking up
    // an unknown name does not add it.
    ClassFactory Find(const char* className) const;
    // A new object (count 0) from the registered factory; null for an unregistered name.
    Object* CreateObject(const char* className) const;

    bool IsRegistered(const char* className) const;
    std::size_t GetCount() const;

private:
    ClassRegistry() = default;
    // Names are ordered byte by byte as unsigned characters (as strcmp).
    std::map<std::string, ClassFactory> m_factories;
};

class ClassRegistrar {
public:
    ClassRegistrar(const char* className, ClassFactory factory);

    const char* GetClassName() const { return m_className; }
    ClassFactory GetFactory() const { return m_factory; }

private:
    const char* m_className;
    ClassFactory m_factory;
};

} // namespace Core

#endif
