// Core::PoolAllocator<T>: a standard allocator whose storage comes from Core::MemoryPool
// under the memory mutex. Core::String uses it; engine containers may too:
//   std::vector<int, Core::PoolAllocator<int>> values;
// Deallocation must name the same count as allocation (the standard containers do).
#ifndef VELMORA_CORE_POOLALLOCATOR_H
#define VELMORA_CORE_POOLALLOCATOR_H

#include "core/Core_MemoryPool.h"

#include <cstddef>
#include <limits>

namespace Core {

template <class T> class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept { }

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw BadAllocation();
        }
        return static_cast<T*>(PoolNew(count * sizeof(T)));
    }

    void deallocate(T* block, std::size_t count) noexcept { PoolDelete(block, count * sizeof(T)); }

    template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};

} // namespace Core

#endif
