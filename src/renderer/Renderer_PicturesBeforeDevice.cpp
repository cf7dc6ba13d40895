/*
 * Decodes listed picture files on worker threads and holds the results in one process-wide map.
 * Each entry moves from waiting to started to made. Start lists files and starts workers. A worker
 * pops a key, reads and decodes the file without holding the lock, then stores the bytes and the
 * picture. Take removes an entry, waiting while it is started but not yet made. One mutex guards
 * the map, the queue, the worker list and the stop flag, and every change is announced on the
 * shared condition variable. Stop joins the workers and clears every entry.
 */
#include "renderer/Renderer_PicturesBeforeDevice.h"

#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_PowerOfTwo.h"

namespace Renderer {
namespace PicturesBeforeDevice {
namespace {

// Only the worker that pops the key sets started. That worker sets made after storing its result,
// which is a null picture when the file could not be read or decoded.
struct Entry {
    std::string fileName;
    bool wholeChain = true;
    bool started = false;
    bool made = false;
    std::vector<uint8_t> fileBytes;
    TextureCache::PicturePtr picture;
};

struct Store {
    std::mutex mutex;
    std::condition_variable changed;
    // Keyed as the texture cache spells file names, so either separator names one file.
    std::map<std::string, Entry> entries;
    std::deque<std::string> waiting;
    std::vector<std::thread> workers;
    bool stopping = false;
};

// Never destroyed: a program that ends without Stop may still have a worker running, and
// it must find its store whole.
Store& TheStore()
{
    static Store* store = new Store();
    return *store;
}

void MakeOnWorker(Store& store)
{
    std::unique_lock<std::mutex> lock(store.mutex);
    for (;;) {
        // Wakes on any notify, but leaves the wait only to stop or when a key is queued.
        store.changed.wait(lock, [&] { return store.stopping || !store.waiting.empty(); });
        if (store.stopping)
            return;
        const std::string key = std::move(store.waiting.front());
        store.waiting.pop_front();
        auto it = store.entries.find(key);
        // Taken while it waited: its taker made it.
        if (it == store.entries.end() || it->second.started)
            continue;
        it->second.started = true;
        const std::string fileName = it->second.fileName;
        const bool wholeChain = it->second.wholeChain;
        // The file is read and decoded without the lock, so Start, Take and the other workers go
        // on in the meantime.
        lock.unlock();
        std::vector<uint8_t> bytes;
        TextureCache::PicturePtr picture;
        if (PAL::ReadWholeFile(fileName.c_str(), bytes))
            picture = TextureCache::MakePicture(bytes, wholeChain, true, INT32_MAX);
        lock.lock();
        // The entry is looked up again after relocking rather than trusted from before the unlock.
        it = store.entries.find(key);
        if (it != store.entries.end()) {
            // made is set even when reading or decoding failed, so Take and WaitForAll stop
            // waiting; Take then returns null for the null picture.
            it->second.made = true;
            it->second.fileBytes = std::move(bytes);
            it->second.picture = std::move(picture);
        }
        // Wakes every Take waiting on this key and any WaitForAll caller.
        store.changed.notify_all();
    }
}

} // namespace

void Start(const std::vector<std::pair<std::string, bool>>& files, unsigned workers)
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    // While Stop is between setting and clearing the flag, newly listed files are dropped.
    if (store.stopping)
        return;
    for (const auto& file : files) {
        const std::string key = PAL::FileKey(Core::String(file.first.c_str()));
        // A file that is already listed, under either spelling of its name, keeps its first
        // wholeChain choice and its place in the queue.
        if (store.entries.count(key) != 0)
            continue;
        Entry& entry = store.entries[key];
        entry.fileName = file.first;
        entry.wholeChain = file.second;
        store.waiting.push_back(key);
    }
    // `workers` is a total, not an increment: the pool only grows, and a smaller count later
    // leaves every running worker in place.
    while (store.workers.size() < workers)
        store.workers.emplace_back([&store] { MakeOnWorker(store); });
    store.changed.notify_all();
}

TextureCache::PicturePtr Take(const std::string& fileName, const std::vector<uint8_t>& fileBytes, bool wholeChain,
                              bool nonPowerOfTwoAllowed, int32_t maximumSize)
{
    Store& store = TheStore();
    const std::string key = PAL::FileKey(Core::String(fileName.c_str()));
    std::unique_lock<std::mutex> lock(store.mutex);
    auto it = store.entries.find(key);
    if (it == store.entries.end())
        return nullptr;
    // Waiting for its turn would cost more than making it now.
    if (!it->second.started) {
        // Once the entry is erased, the worker skips the key when it pops it.
        store.entries.erase(it);
        return nullptr;
    }
    // The predicate looks the key up again on each wake, so `it` never refers to an erased entry;
    // the wait ends when the entry is made or when Stop has cleared the map.
    store.changed.wait(lock, [&] {
        it = store.entries.find(key);
        return it == store.entries.end() || it->second.made;
    });
    if (it == store.entries.end())
        return nullptr;
    // Moving the entry out before erasing it lets the byte comparison and the size test run
    // without the lock.
    const Entry entry = std::move(it->second);
    store.entries.erase(it);
    lock.unlock();

    const TextureCache::PicturePtr& picture = entry.picture;
    // The whole file contents are compared, so a file that changed after it was listed yields
    // null, and the caller decodes it again.
    if (!picture || entry.fileBytes != fileBytes || picture->wholeChain != wholeChain)
        return nullptr;
    // The device's picture is the file's own size exactly when neither its power-of-two
    // rule nor its maximum size changes that size.
    const bool ownSize = (nonPowerOfTwoAllowed || (IsPowerOfTwo(picture->width) && IsPowerOfTwo(picture->height))) &&
        picture->width <= maximumSize && picture->height <= maximumSize;
    // For example, a 300 × 200 picture gives null for a device without non-power-of-two sizes or
    // with a maximum size of 256, and is returned for a device that allows them with a maximum of
    // 512.
    return ownSize ? picture : nullptr;
}

void Stop()
{
    Store& store = TheStore();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        // Idle workers return at their next wake, and Start ignores new files; a worker partway
        // through a file finishes it first.
        store.stopping = true;
        store.waiting.clear();
        // The threads are swapped out and joined without the lock, because a worker needs the lock
        // to store its file.
        workers.swap(store.workers);
        store.changed.notify_all();
    }
    for (std::thread& worker : workers)
        worker.join();
    std::lock_guard<std::mutex> lock(store.mutex);
    // Clearing happens after the joins and drops made and unmade pictures alike; resetting the
    // flag lets a later Start list files and start workers again.
    store.entries.clear();
    store.stopping = false;
    // A taker waiting for a picture finds it gone.
    store.changed.notify_all();
}

void WaitForAll()
{
    Store& store = TheStore();
    std::unique_lock<std::mutex> lock(store.mutex);
    // Made entries stay in the map until taken, so this waits only on the ones that are waiting or
    // being made; Take's erase and Stop's clear also end the wait.
    store.changed.wait(lock, [&] {
        for (const auto& entry : store.entries)
            if (!entry.second.made)
                return false;
        return true;
    });
}

size_t GetCount()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.entries.size();
}

} // namespace PicturesBeforeDevice
} // namespace Renderer
