#include "renderer/Internal_TextureUploader.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>

namespace Renderer {

namespace {
std::atomic<bool> uploadsOnWorker {true};
}

void TextureUploader::SetEnabled(bool on)
{
    uploadsOnWorker = on;
}

bool TextureUploader::IsEnabled()
{
    return uploadsOnWorker;
}

std::unique_ptr<TextureUploader> TextureUploader::Create()
{
    if (!uploadsOnWorker)
        return nullptr;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext main = SDL_GL_GetCurrentContext();
    if (window == nullptr || main == nullptr)
        return nullptr;
    // SDL makes the new context current here; the renderer's is made current again at once.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext shared = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    SDL_GL_MakeCurrent(window, main);
    if (shared == nullptr)
        return nullptr;
    std::unique_ptr<TextureUploader> uploader(new TextureUploader(window, shared));
    std::unique_lock<std::mutex> lock(uploader->mutex);
    uploader->changed.wait(lock, [&] { return uploader->started != 0; });
    if (uploader->started < 0) {
        lock.unlock();
        return nullptr; // its destructor joins the worker and deletes the context
    }
    return uploader;
}

TextureUploader::TextureUploader(void* w, void* c) : window(w), context(c)
{
    worker = std::thread([this] { Run(); });
}

TextureUploader::~TextureUploader()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    if (worker.joinable())
        worker.join();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

TextureUploader::TicketPtr TextureUploader::Upload(uint32_t name, TextureCache::PicturePtr picture, size_t count)
{
    Job job;
    job.name = name;
    job.picture = std::move(picture);
    job.count = count;
    job.ticket = std::make_shared<Ticket>();
    TicketPtr ticket = job.ticket;
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(job));
    changed.notify_all();
    return ticket;
}

void TextureUploader::Wait(const TicketPtr& ticket)
{
    if (!ticket || ticket->done.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return ticket->done.load(std::memory_order_acquire); });
}

void TextureUploader::Run()
{
    // SDL keeps per-thread state (the current context, the last error) that it frees only
    // for threads it made itself; this worker is not one, so it frees its own on the way out.
    struct FreeSdlThreadState {
        ~FreeSdlThreadState() { SDL_TLSCleanup(); }
    } freeSdlThreadState;
    const bool current = SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context)) == 0;
    std::unique_lock<std::mutex> lock(mutex);
    started = current ? 1 : -1;
    changed.notify_all();
    if (!current)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (;;) {
        // Queued uploads are all done before the worker stops: a ticket is never left waiting.
        changed.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty())
            break;
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        glBindTexture(GL_TEXTURE_2D, job.name);
        const size_t count = std::min(job.count, job.picture->chain.size());
        for (size_t level = 0; level < count; ++level) {
            const TextureCache::PictureLevel& l = job.picture->chain[level];
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, l.width, l.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, l.texels.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // Complete in this context before any other binds it.
        glFinish();
        job.picture.reset();
        lock.lock();
        job.ticket->done.store(true, std::memory_order_release);
        changed.notify_all();
    }
    lock.unlock();
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
}

} // namespace Renderer
