// Core::RefPtr<T>: the counted reference to a Core::Object (T defaults to Core::Object).
//   Core::RefPtr<Engine::Sprite> sprite(new ("Engine_Sprite", __LINE__) Engine::Sprite());
//   sprite = other;          // Assign: adds a reference to the new object, releases the old
//   sprite.Release();        // drops the reference now (the holder becomes empty)
// Assigning the object already held changes nothing. Copying adds a reference; moving
// transfers it. Included by Core_Object.h.
#ifndef VELMORA_CORE_REFPTR_H
#define VELMORA_CORE_REFPTR_H

#include "core/Core_Object.h"

#include <cstddef>
#include <utility>

namespace Core {

template <class T = Object> class RefPtr {
public:
    RefPtr() noexcept : m_object(nullptr) { }
    RefPtr(std::nullptr_t) noexcept : m_object(nullptr) { }
    RefPtr(T* object) : m_object(nullptr) { Assign(object); }
    RefPtr(const RefPtr& other) : m_object(nullptr) { Assign(other.m_object); }
    template <class U> RefPtr(const RefPtr<U>& other) : m_object(nullptr) { Assign(other.Get()); }
    RefPtr(RefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~RefPtr() { Release(); }

    RefPtr& operator=(const RefPtr& other)
    {
        Assign(other.m_object);
        return *this;
    }
    template <class U> RefPtr& operator=(const RefPtr<U>& other)
    {
        Assign(other.Get());
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            if (old != nullptr) {
                static_cast<Object*>(old)->ReleaseReference();
            }
        }
        return *this;
    }
    RefPtr& operator=(T* object)
    {
        Assign(object);
        return *this;
    }

    // Holds `object` instead of the current one; nothing when it is the same object.
    void Assign(T* object)
    {
        if (object == m_object) {
            return;
        }
        if (object != nullptr) {
            static_cast<Object*>(object)->AddReference();
        }
        T* old = m_object;
        m_object = object;
        if (old != nullptr) {
            static_cast<Object*>(old)->ReleaseReference();
        }
    }

    // Drops the held reference (deleting the object when it was the last) and empties
    // the holder, so a later release or assignment cannot drop it twice.
    void Release()
    {
        T* old = m_object;
        m_object = nullptr;
        if (old != nullptr) {
            static_cast<Object*>(old)->ReleaseReference();
        }
    }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    template <class U> bool operator==(const RefPtr<U>& other) const noexcept { return m_object == other.Get(); }
    template <class U> bool operator!=(const RefPtr<U>& other) const noexcept { return m_object != other.Get(); }
    bool operator==(const T* object) const noexcept { return m_object == object; }
    bool operator!=(const T* object) const noexcept { return m_object != object; }

private:
    T* m_object;
};

} // namespace Core

#endif
