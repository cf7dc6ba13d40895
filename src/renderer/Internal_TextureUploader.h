#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "renderer/Renderer_TextureCache.h"

namespace Renderer {

// Texture uploads on a second OpenGL context that shares its objects with the renderer's,
// current on a worker thread. Under a software driver, filling a large texture (its storage
// made, zeroed and copied into) costs about as much as decoding it did; on the worker it
// runs while the GL thread goes on with a screen's build. The GL thread names the texture
// and queues its levels; the texture must not be bound anywhere before its upload is done
// (Wait), after which the GL thread binds it and sees it whole.
class TextureUploader {
public:
    struct Ticket {
        std::atomic<bool> done {false};
    };
    using TicketPtr = std::shared_ptr<Ticket>;

    // Made on the GL thread while the renderer's context is current on its window; null
    // where the platform gives no shared context or it cannot be made current on another
    // thread (uploads then stay on the GL thread).
    static std::unique_ptr<TextureUploader> Create();
    // Finishes every queued upload, then releases and deletes its context. The GL thread's
    // context stays current.
    ~TextureUploader();

    // Queues the first `count` levels of the picture into the texture `name` (made by the
    // caller on the GL thread and bound nowhere yet).
    TicketPtr Upload(uint32_t name, TextureCache::PicturePtr picture, size_t count);
    // Returns once the ticket's upload is done and the texture complete for any context.
    void Wait(const TicketPtr& ticket);

    // Whether renderers made from now on upload on a worker where they can (on by default).
    static void SetEnabled(bool on);
    static bool IsEnabled();

    TextureUploader(const TextureUploader&) = delete;
    TextureUploader& operator=(const TextureUploader&) = delete;

private:
    struct Job {
        uint32_t name = 0;
        TextureCache::PicturePtr picture;
        size_t count = 0;
        TicketPtr ticket;
    };
    TextureUploader(void* window, void* context);
    void Run();

    void* window;
    void* context;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> jobs;
    bool stopping = false;
    int started = 0; // 1 once the worker's context is current, -1 when it cannot be
    std::thread worker;
};

} // namespace Renderer
