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
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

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
    // Every registered name, in the registry's order.
    std::vector<std::string> GetClassNames() const;

private:
    ClassRegistry() = default;

    // The registry lives from the first registration before main to the last exit handler,
    // and its names and nodes are taken from and given back to the C heap directly: the
    // replaced global operators can be inlined on one side of a pair and not the other,
    // which memory checkers report as a mismatched free or delete at exit.
    template <class T> struct HeapAllocator {
        using value_type = T;
        HeapAllocator() = default;
        template <class U> HeapAllocator(const HeapAllocator<U>&) noexcept { }
        T* allocate(std::size_t n)
        {
            void* block = std::malloc(n * sizeof(T));
            if (block == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(block);
        }
        void deallocate(T* block, std::size_t) noexcept { std::free(block); }
        template <class U> bool operator==(const HeapAllocator<U>&) const noexcept { return true; }
        template <class U> bool operator!=(const HeapAllocator<U>&) const noexcept { return false; }
    };
    using Name = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;
    // Names are ordered byte by byte as unsigned characters (as strcmp); a name is looked up
    // without a copy of it being made.
    struct NameOrder {
        using is_transparent = void;
        bool operator()(const Name& a, const Name& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
        bool operator()(const Name& a, const char* b) const { return std::strcmp(a.c_str(), b) < 0; }
        bool operator()(const char* a, const Name& b) const { return std::strcmp(a, b.c_str()) < 0; }
    };
    std::map<Name, ClassFactory, NameOrder, HeapAllocator<std::pair<const Name, ClassFactory>>> m_factories;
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
