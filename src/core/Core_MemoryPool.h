// Core::MemoryPool, the pooled allocator, with the tracked allocation calls, the hooks and
// Core::BadAllocation.
//
// How it is used:
//   * Reference-counted objects (Core::Object subclasses) come from the pool through
//     the class operators of Core::Object:  new ("Physics_RigidBody", __LINE__) RigidBody();
//     their deleting destructor hands the block back with the right size on its own.
//   * Other pooled blocks: void* p = Core::TrackedNew(sizeof(T), "Unit_Name", __LINE__);
//     ... Core::PoolDelete(p, sizeof(T));  The size given back must be the size asked for.
//     Core::NewTracked<T>(file, line, args...) / Core::DeleteTracked(T*) do both steps for
//     a class T that is deleted as exactly T (not through a base pointer).
//   * Container and string storage: Core::PoolAllocator<T> (Core_PoolAllocator.h).
//   * Everything else uses the global new/delete, which go to the C heap under the same
//     memory mutex; new (file, line) T is the tracked form of the global operator.
// A failed allocation throws Core::BadAllocation (a std::bad_alloc whose what() is
// "bad allocation"); the pool never returns null to these calls.
//
// Block sizes are exact: one free list per size below 4096 bytes (256 blocks per chunk),
// larger blocks from the C heap. There is no header in front of a block.
//
// Each thread keeps a small cache of free blocks per size, so the common pooled allocation
// and release take no lock; the lists behind the caches are guarded by the memory lock,
// taken when a cache runs empty or full. A block may be released on any thread. The hooks
// run outside the lock on that common path (they do nothing and must not allocate).
#ifndef VELMORA_CORE_MEMORYPOOL_H
#define VELMORA_CORE_MEMORYPOOL_H

#include <cstddef>
#include <new>
#include <utility>

namespace Core {

class BadAllocation : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

// Called for every allocation and release of both paths (under the memory mutex on the
// heap path and when the pool refills or trims a thread's cache). They do nothing in this
// program; they must never allocate.
void AllocationHook(void* block, bool isArray, std::size_t size, const char* file, int line);
void ReleaseHook(void* block, bool isArray);

void* TrackedNew(std::size_t size, const char* file, int line);
void* PoolNew(std::size_t size);
void PoolDelete(void* block, std::size_t size) noexcept;
// Only for a constructor that threw after TrackedNew: the size is unknown, so the block
// stays allocated.
void TrackedDelete(void* block, const char* file, int line) noexcept;

class MemoryPool {
public:
    static constexpr std::size_t kLargeBlock = 4096; // this size and up: C heap
    static constexpr std::size_t kBlocksPerChunk = 256;

    // Created by the first pooled allocation; torn down at process exit.
    static MemoryPool& GetInstance();

    // Safe from any thread, like TrackedNew/PoolDelete (they take the memory lock when the
    // calling thread's cache has to go to the lists); they call no hook. Allocate returns
    // null when the C heap refuses; Free must be given the size the block was allocated
    // with.
    void* Allocate(std::size_t size);
    void Free(void* block, std::size_t size);

    // Inspection for tests and benchmarks.
    std::size_t GetChunkCount(std::size_t size) const;
    std::size_t GetElementSize(std::size_t size) const; // 0 when that list does not exist

    struct FreeList;
    struct ThreadCache;

    // The lists themselves, past every cache: for callers that hold the memory lock.
    void* AllocateUnlocked(std::size_t size);
    void FreeUnlocked(void* block, std::size_t size);

    // A thread's cache goes back to the lists when the thread ends (a thread-key destructor).
    static void ReleaseThreadCache(void* cache);

private:
    MemoryPool();
    static void TearDown();

    // Under the memory lock: the calling thread's cache is empty (or full); a block comes
    // from the lists with a batch more for the cache (or the cache gives half back).
    void* AllocateRefilling(std::size_t size);
    void FreeTrimming(void* block, std::size_t size);
    void* TakeWithoutNewChunk(std::size_t size);
    ThreadCache* GetThreadCache();
    void ReturnCache(ThreadCache* cache);

    FreeList* m_lists[kLargeBlock];
};

template <class T, class... Args> T* NewTracked(const char* file, int line, Args&&... args)
{
    void* block = TrackedNew(sizeof(T), file, line);
    try {
        return ::new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        PoolDelete(block, sizeof(T));
        throw;
    }
}

template <class T> void DeleteTracked(T* object)
{
    if (object == nullptr) {
        return;
    }
    object->~T();
    PoolDelete(object, sizeof(T));
}

} // namespace Core

// Tracked forms of the global operators (C heap, memory mutex, hooks get file and line).
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;

#endif
