#include "core/Core_MemoryPool.h"

#include "core/Core_ThreadHooks.h"
#include "core/Internal_MemoryLock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pthread.h>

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
// The sanitizer marks memory in 8-byte granules, and blocks of an odd size share a granule
// with their neighbour: poisoning a released block's shared granule would poison the
// first bytes of a neighbour in use. Only the granules wholly inside the block are marked.
#define POOL_POISON_BLOCK(block, size)                                                                                 \
    do {                                                                                                               \
        const std::uintptr_t begin_ = (reinterpret_cast<std::uintptr_t>(block) + 7) & ~std::uintptr_t(7);              \
        const std::uintptr_t end_ = (reinterpret_cast<std::uintptr_t>(block) + (size)) & ~std::uintptr_t(7);           \
        if (begin_ < end_) {                                                                                           \
            ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(begin_), end_ - begin_);                                 \
        }                                                                                                              \
    } while (false)
#else
#define POOL_POISON(block, size) ((void)(block), (void)(size))
#define POOL_UNPOISON(block, size) ((void)(block), (void)(size))
#define POOL_POISON_BLOCK(block, size) ((void)(block), (void)(size))
#endif

namespace Core {

namespace {

struct Chunk {
    void* block;
    Chunk* next;
};

std::atomic<MemoryPool*> g_pool {nullptr};
pthread_mutex_t g_creationLock = PTHREAD_MUTEX_INITIALIZER;
// Set once, under the memory lock, when process exit has given the chunks back.
std::atomic<bool> g_tornDown {false};

// Each thread keeps a few free blocks of every size it uses, so the common allocation and
// release touch nothing shared and take no lock. A cache that runs empty takes a batch
// from the pool's list under the memory lock; one that grows past its limit gives half of
// its blocks back. A thread's cache goes back to the lists when the thread ends.
struct CacheList {
    void* head; // free blocks linked through their first word
    std::uint32_t count;
    std::uint32_t elementSize; // 0 until the thread first uses this size
};

// At most a chunk's worth of blocks of one size, and this many bytes, wait in one
// thread's cache (and at least 4 blocks).
constexpr std::size_t kCacheBytes = 131072;
constexpr std::size_t kCacheMaxBlocks = MemoryPool::kBlocksPerChunk;

std::uint32_t CacheLimit(std::size_t elementSize)
{
    return static_cast<std::uint32_t>(std::max<std::size_t>(4, std::min(kCacheMaxBlocks, kCacheBytes / elementSize)));
}

pthread_key_t g_cacheKey;
pthread_once_t g_cacheKeyOnce = PTHREAD_ONCE_INIT;
bool g_cacheKeyMade = false; // written once inside pthread_once

inline void* PopLink(void* block, std::size_t elementSize)
{
    POOL_UNPOISON(block, elementSize);
    void* next;
    std::memcpy(&next, block, sizeof(void*));
    return next;
}

inline void PushLink(void* block, void* next, std::size_t elementSize)
{
    std::memcpy(block, &next, sizeof(void*));
    POOL_POISON_BLOCK(block, elementSize);
}

} // namespace

struct MemoryPool::ThreadCache {
    CacheList lists[MemoryPool::kLargeBlock];
};

namespace {

// Trivially initialised, so the fast path reads it without a guard. Null until the
// thread's first pooled call needs a cache, and again once the thread has ended.
thread_local MemoryPool::ThreadCache* t_cache = nullptr;

void CreateCacheKey()
{
    // Where the key cannot be made, threads keep using the locked path.
    g_cacheKeyMade = pthread_key_create(&g_cacheKey, &MemoryPool::ReleaseThreadCache) == 0;
}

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

void AllocationHook(void* block, bool isArray, std::size_t size, const char* file, int line) { }

void ReleaseHook(void* block, bool isArray) { }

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
    if (size < kLargeBlock && !g_tornDown.load(std::memory_order_acquire)) {
        if (ThreadCache* cache = t_cache) {
            CacheList& list = cache->lists[size];
            if (list.head != nullptr) {
                void* block = list.head;
                list.head = PopLink(block, list.elementSize);
                --list.count;
                return block;
            }
        }
    }
    MemoryLock lock;
    return AllocateRefilling(size);
}

void MemoryPool::Free(void* block, std::size_t size)
{
    if (block == nullptr) {
        return;
    }
    if (size < kLargeBlock && !g_tornDown.load(std::memory_order_acquire)) {
        if (ThreadCache* cache = t_cache) {
            CacheList& list = cache->lists[size];
            if (list.elementSize != 0 && list.count < CacheLimit(list.elementSize)) {
                PushLink(block, list.head, list.elementSize);
                list.head = block;
                ++list.count;
                return;
            }
        }
    }
    MemoryLock lock;
    FreeTrimming(block, size);
}

void* MemoryPool::AllocateRefilling(std::size_t size)
{
    if (size >= kLargeBlock || g_tornDown.load(std::memory_order_relaxed)) {
        return AllocateUnlocked(size);
    }
    ThreadCache* cache = GetThreadCache();
    void* block = AllocateUnlocked(size);
    if (block == nullptr || cache == nullptr) {
        return block;
    }
    // Half a cache's worth more, taken in the order the list would give them, so the
    // thread receives blocks in the same order as one taking them one at a time.
    CacheList& list = cache->lists[size];
    list.elementSize = static_cast<std::uint32_t>(m_lists[size]->elementSize);
    const std::uint32_t batch = CacheLimit(list.elementSize) / 2;
    void* taken[kCacheMaxBlocks];
    std::uint32_t count = 0;
    while (count < batch) {
        void* next = TakeWithoutNewChunk(size);
        if (next == nullptr) {
            break;
        }
        taken[count++] = next;
    }
    while (count > 0) {
        void* next = taken[--count];
        PushLink(next, list.head, list.elementSize);
        list.head = next;
        ++list.count;
    }
    return block;
}

void MemoryPool::FreeTrimming(void* block, std::size_t size)
{
    if (size >= kLargeBlock || g_tornDown.load(std::memory_order_relaxed)) {
        FreeUnlocked(block, size);
        return;
    }
    FreeList* shared = m_lists[size];
    ThreadCache* cache = shared != nullptr ? GetThreadCache() : nullptr;
    if (cache == nullptr) {
        FreeUnlocked(block, size);
        return;
    }
    CacheList& list = cache->lists[size];
    list.elementSize = static_cast<std::uint32_t>(shared->elementSize);
    const std::uint32_t limit = CacheLimit(list.elementSize);
    // Full: the older half (the far end of the list) goes back to the pool's list.
    if (list.count >= limit) {
        void* keep = list.head;
        for (std::uint32_t i = 1; i < limit / 2; ++i) {
            void* next = PopLink(keep, list.elementSize);
            PushLink(keep, next, list.elementSize);
            keep = next;
        }
        void* rest = PopLink(keep, list.elementSize);
        PushLink(keep, nullptr, list.elementSize);
        list.count = limit / 2;
        while (rest != nullptr) {
            void* next = PopLink(rest, list.elementSize);
            FreeUnlocked(rest, size);
            rest = next;
        }
    }
    PushLink(block, list.head, list.elementSize);
    list.head = block;
    ++list.count;
}

MemoryPool::ThreadCache* MemoryPool::GetThreadCache()
{
    if (t_cache != nullptr) {
        return t_cache;
    }
    pthread_once(&g_cacheKeyOnce, &CreateCacheKey);
    if (!g_cacheKeyMade) {
        return nullptr;
    }
    auto* cache = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
    if (cache == nullptr) {
        return nullptr;
    }
    // The key's destructor gives the cache back when the thread ends (not for the main
    // thread, whose cache lives until process exit tears the pool down).
    if (pthread_setspecific(g_cacheKey, cache) != 0) {
        std::free(cache);
        return nullptr;
    }
    t_cache = cache;
    return cache;
}

void* MemoryPool::TakeWithoutNewChunk(std::size_t size)
{
    FreeList* list = m_lists[size];
    if (list->firstFree == nullptr && list->fresh == list->freshEnd) {
        return nullptr;
    }
    return AllocateUnlocked(size);
}

void* MemoryPool::AllocateUnlocked(std::size_t size)
{
    if (size >= kLargeBlock) {
        return std::malloc(size);
    }
    if (g_tornDown.load(std::memory_order_relaxed)) {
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
        list->firstFree = PopLink(block, list->elementSize);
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
    if (g_tornDown.load(std::memory_order_relaxed)) {
        return;
    }
    FreeList* list = m_lists[size];
    if (list == nullptr) {
        // Not a block of this size: there is no list it could belong to.
        return;
    }
    PushLink(block, list->firstFree, list->elementSize);
    list->firstFree = block;
}

void MemoryPool::ReturnCache(ThreadCache* cache)
{
    for (std::size_t size = 0; size < kLargeBlock; ++size) {
        CacheList& list = cache->lists[size];
        while (list.head != nullptr) {
            void* block = list.head;
            list.head = PopLink(block, list.elementSize);
            FreeUnlocked(block, size);
        }
        list.count = 0;
    }
}

void MemoryPool::ReleaseThreadCache(void* cache)
{
    {
        MemoryLock lock;
        t_cache = nullptr;
        // After the exit tear-down the chunks are gone and the blocks with them.
        MemoryPool* pool = g_pool.load();
        if (pool != nullptr && !g_tornDown.load(std::memory_order_relaxed)) {
            pool->ReturnCache(static_cast<ThreadCache*>(cache));
        }
    }
    std::free(cache);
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
    g_tornDown.store(true, std::memory_order_release);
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
    // The calling thread's cache pointed into the chunks; the exit's later releases take
    // the heap path.
    if (ThreadCache* cache = t_cache) {
        t_cache = nullptr;
        pthread_setspecific(g_cacheKey, nullptr);
        std::free(cache);
    }
}

void* TrackedNew(std::size_t size, const char* file, int line)
{
    void* block = MemoryPool::GetInstance().Allocate(size);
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
    if (block == nullptr) {
        return;
    }
    MemoryPool::GetInstance().Free(block, size);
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

void* operator new(std::size_t size)
{
    return HeapNewOrThrow(size, kPlain, false, "unknown", -1);
}
void* operator new[](std::size_t size)
{
    return HeapNewOrThrow(size, kPlain, true, "unknown", -1);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return HeapNew(size, kPlain, false, "unknown", -1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return HeapNew(size, kPlain, true, "unknown", -1);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return HeapNewOrThrow(size, static_cast<std::size_t>(align), false, "unknown", -1);
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return HeapNewOrThrow(size, static_cast<std::size_t>(align), true, "unknown", -1);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return HeapNew(size, static_cast<std::size_t>(align), false, "unknown", -1);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return HeapNew(size, static_cast<std::size_t>(align), true, "unknown", -1);
}
void* operator new(std::size_t size, const char* file, int line)
{
    return HeapNewOrThrow(size, kPlain, false, file, line);
}
void* operator new[](std::size_t size, const char* file, int line)
{
    return HeapNewOrThrow(size, kPlain, true, file, line);
}

void operator delete(void* block) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block) noexcept
{
    HeapDelete(block, true);
}
void operator delete(void* block, std::size_t) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block, std::size_t) noexcept
{
    HeapDelete(block, true);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    HeapDelete(block, true);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    HeapDelete(block, true);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    HeapDelete(block, true);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    HeapDelete(block, true);
}
void operator delete(void* block, const char*, int) noexcept
{
    HeapDelete(block, false);
}
void operator delete[](void* block, const char*, int) noexcept
{
    HeapDelete(block, true);
}
