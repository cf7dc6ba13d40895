#include "core/Core_MemoryPool.h"

#include "core/Core_ThreadHooks.h"
#include "core/Internal_MemoryLock.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Free blocks are poisoned under AddressSanitizer, so a use after PoolDelete or a write
// past a pooled block is reported as it would be for the C heap.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_POOL_POISON 1
#endif
#endif
#ifdef VELMORA_POOL_POISON
#include <sanitizer/asan_interface.h>
#define POOL_POISON(block, size) ASAN_POISON_MEMORY_REGION((block), (size))
#define POOL_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION((block), (size))
#else
#define POOL_POISON(block, size) ((void)(block), (void)(size))
#define POOL_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace Core {

namespace {

struct Chunk {
    void* block;
    Chunk* next;
};

std::atomic<MemoryPool*> g_pool{nullptr};
pthread_mutex_t g_creationLock = PTHREAD_MUTEX_INITIALIZER;
bool g_tornDown = false;

} // namespace

// One list per exact size. Blocks of a fresh chunk are handed out in ascending address
// order straight from the chunk (fresh..freshEnd) before the chunk is ever linked, which
// gives the same order as linking them all up front but leaves untouched pages untouched.
struct MemoryPool::FreeList {
    Chunk* chunks;
    void* firstFree;
    std::size_t elementSize;
    std::size_t elementsPerChunk;
    char* fresh;
    char* freshEnd;
    std::size_t chunkCount;
};

const char* BadAllocation::what() const noexcept
{
    return "bad allocation";
}

void AllocationHook(void* block, bool isArray, std::size_t size, const char* file, int line)
{
}

void ReleaseHook(void* block, bool isArray)
{
}

MemoryPool::MemoryPool()
{
    std::fill(std::begin(m_lists), std::end(m_lists), nullptr);
}

MemoryPool& MemoryPool::GetInstance()
{
    MemoryPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool != nullptr) {
        return *pool;
    }
    // Its own lock: the first use may come with or without the memory lock held.
    pthread_mutex_lock(&g_creationLock);
    pool = g_pool.load(std::memory_order_relaxed);
    if (pool == nullptr) {
        void* storage = std::malloc(sizeof(MemoryPool));
        if (storage == nullptr) {
            pthread_mutex_unlock(&g_creationLock);
            throw BadAllocation();
        }
        pool = ::new (storage) MemoryPool();
        std::atexit(&MemoryPool::TearDown);
        g_pool.store(pool, std::memory_order_release);
    }
    pthread_mutex_unlock(&g_creationLock);
    return *pool;
}

void* MemoryPool::Allocate(std::size_t size)
{
    MemoryLock lock;
    return AllocateUnlocked(size);
}

void MemoryPool::Free(void* block, std::size_t size)
{
    MemoryLock lock;
    FreeUnlocked(block, size);
}

void* MemoryPool::AllocateUnlocked(std::size_t size)
{
    if (size >= kLargeBlock) {
        return std::malloc(size);
    }
    if (g_tornDown) {
        // Process exit has already given the chunks back.
        return std::malloc(size == 0 ? 1 : size);
    }
    FreeList*& list = m_lists[size];
    if (list == nullptr) {
        list = static_cast<FreeList*>(std::malloc(sizeof(FreeList)));
        if (list == nullptr) {
            return nullptr;
        }
        list->chunks = nullptr;
        list->firstFree = nullptr;
        // A free block holds the link to the next one, so it is at least a pointer wide.
        list->elementSize = std::max(size, sizeof(void*));
        list->elementsPerChunk = kBlocksPerChunk;
        list->fresh = nullptr;
        list->freshEnd = nullptr;
        list->chunkCount = 0;
    }
    if (list->firstFree != nullptr) {
        void* block = list->firstFree;
        POOL_UNPOISON(block, list->elementSize);
        std::memcpy(&list->firstFree, block, sizeof(void*));
        return block;
    }
    if (list->fresh == list->freshEnd) {
        Chunk* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
        if (chunk == nullptr) {
            return nullptr;
        }
        const std::size_t bytes = list->elementSize * list->elementsPerChunk;
        chunk->block = std::malloc(bytes);
        if (chunk->block == nullptr) {
            std::free(chunk);
            return nullptr;
        }
        chunk->next = list->chunks;
        list->chunks = chunk;
        list->fresh = static_cast<char*>(chunk->block);
        list->freshEnd = list->fresh + bytes;
        ++list->chunkCount;
        POOL_POISON(chunk->block, bytes);
    }
    void* block = list->fresh;
    list->fresh += list->elementSize;
    POOL_UNPOISON(block, list->elementSize);
    return block;
}

void MemoryPool::FreeUnlocked(void* block, std::size_t size)
{
    if (block == nullptr) {
        return;
    }
    if (size >= kLargeBlock) {
        std::free(block);
        return;
    }
    if (g_tornDown) {
        return;
    }
    FreeList* list = m_lists[size];
    if (list == nullptr) {
        // Not a block of this size: there is no list it could belong to.
        return;
    }
    std::memcpy(block, &list->firstFree, sizeof(void*));
    list->firstFree = block;
    POOL_POISON(block, list->elementSize);
}

std::size_t MemoryPool::GetChunkCount(std::size_t size) const
{
    if (size >= kLargeBlock || m_lists[size] == nullptr) {
        return 0;
    }
    return m_lists[size]->chunkCount;
}

std::size_t MemoryPool::GetElementSize(std::size_t size) const
{
    if (size >= kLargeBlock || m_lists[size] == nullptr) {
        return 0;
    }
    return m_lists[size]->elementSize;
}

void MemoryPool::TearDown()
{
    MemoryLock lock;
    // A thread that outlived its manager's shutdown may still hold pooled blocks; the
    // system takes the memory back with the process in that case.
    MemoryPool* pool = g_pool.load();
    const ThreadHooks* hooks = MemoryLock::GetThreadHooks();
    if (pool == nullptr || (hooks != nullptr && hooks->getLiveThreadCount() > 0)) {
        return;
    }
    g_tornDown = true;
    for (FreeList*& list : pool->m_lists) {
        if (list == nullptr) {
            continue;
        }
        Chunk* chunk = list->chunks;
        while (chunk != nullptr) {
            Chunk* next = chunk->next;
            POOL_UNPOISON(chunk->block, list->elementSize * list->elementsPerChunk);
            std::free(chunk->block);
            std::free(chunk);
            chunk = next;
        }
        std::free(list);
        list = nullptr;
    }
}

void* TrackedNew(std::size_t size, const char* file, int line)
{
    MemoryLock lock;
    void* block = MemoryPool::GetInstance().AllocateUnlocked(size);
    if (block == nullptr) {
        throw BadAllocation();
    }
    AllocationHook(block, false, size, file, line);
    return block;
}

void* PoolNew(std::size_t size)
{
    return TrackedNew(size, "unknown", -1);
}

void PoolDelete(void* block, std::size_t size) noexcept
{
    MemoryLock lock;
    if (block == nullptr) {
        return;
    }
    MemoryPool::GetInstance().FreeUnlocked(block, size);
    ReleaseHook(block, false);
}

void TrackedDelete(void* block, const char* file, int line) noexcept
{
    MemoryLock lock;
}

} // namespace Core

// ---------------------------------------------------------------------------------------
// Global operators: the C heap under the same lock. Every form is replaced, so libraries
// that allocate through operator new (the C++ run-time, GoogleTest, drivers) go the same
// way from any thread, before start-up and after shutdown.

namespace {

void* HeapNew(std::size_t size, std::size_t alignment, bool isArray, const char* file, int line) noexcept
{
    Core::MemoryLock lock;
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        block = std::malloc(size == 0 ? 1 : size);
    } else if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) {
        block = nullptr;
    }
    if (block != nullptr) {
        Core::AllocationHook(block, isArray, size, file, line);
    }
    return block;
}

void* HeapNewOrThrow(std::size_t size, std::size_t alignment, bool isArray, const char* file, int line)
{
    void* block = HeapNew(size, alignment, isArray, file, line);
    if (block == nullptr) {
        throw Core::BadAllocation();
    }
    return block;
}

void HeapDelete(void* block, bool isArray) noexcept
{
    Core::MemoryLock lock;
    if (block != nullptr) {
        Core::ReleaseHook(block, isArray);
        std::free(block);
    }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

} // namespace

void* operator new(std::size_t size) { return HeapNewOrThrow(size, kPlain, false, "unknown", -1); }
void* operator new[](std::size_t size) { return HeapNewOrThrow(size, kPlain, true, "unknown", -1); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return HeapNew(size, kPlain, false, "unknown", -1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return HeapNew(size, kPlain, true, "unknown", -1); }
void* operator new(std::size_t size, std::align_val_t align) { return HeapNewOrThrow(size, static_cast<std::size_t>(align), false, "unknown", -1); }
void* operator new[](std::size_t size, std::align_val_t align) { return HeapNewOrThrow(size, static_cast<std::size_t>(align), true, "unknown", -1); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return HeapNew(size, static_cast<std::size_t>(align), false, "unknown", -1); }
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return HeapNew(size, static_cast<std::size_t>(align), true, "unknown", -1); }
void* operator new(std::size_t size, const char* file, int line) { return HeapNewOrThrow(size, kPlain, false, file, line); }
void* operator new[](std::size_t size, const char* file, int line) { return HeapNewOrThrow(size, kPlain, true, file, line); }

void operator delete(void* block) noexcept { HeapDelete(block, false); }
void operator delete[](void* block) noexcept { HeapDelete(block, true); }
void operator delete(void* block, std::size_t) noexcept { HeapDelete(block, false); }
void operator delete[](void* block, std::size_t) noexcept { HeapDelete(block, true); }
void operator delete(void* block, const std::nothrow_t&) noexcept { HeapDelete(block, false); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { HeapDelete(block, true); }
void operator delete(void* block, std::align_val_t) noexcept { HeapDelete(block, false); }
void operator delete[](void* block, std::align_val_t) noexcept { HeapDelete(block, true); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { HeapDelete(block, false); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { HeapDelete(block, true); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { HeapDelete(block, false); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { HeapDelete(block, true); }
void operator delete(void* block, const char*, int) noexcept { HeapDelete(block, false); }
void operator delete[](void* block, const char*, int) noexcept { HeapDelete(block, true); }
