// The scene classes' object streams (nodes, groups, transformation groups, sprites, sprite
// animations, tile banks, text) on arbitrary bytes: records are read one after another
// from the same stream, as a saved game reads its objects, and every node that comes back
// is walked (search, visibility, bounding-volume flag, update, notify). A loop, a child
// with two parents, a tree too deep for the walks or an object kept alive after the load
// shows up here as a crash, a hang or a leak.
#include "core/Core_File.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_Node.h"

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// A saved game reads a few dozen top-level records; more only slows the search down.
constexpr std::size_t kMaxRecords = 64;
} // namespace

// Textures and fonts load as in the game, into a real OpenGL context (run the target on a
// display: xvfb-run -a -s "-screen 0 1024x768x24" bin/<target> ...).
class FuzzApplication : public Engine::RenderingApplication {
public:
    FuzzApplication() : Engine::RenderingApplication(Settings()) {}
    static Engine::ApplicationSettings Settings()
    {
        Engine::ApplicationSettings s;
        s.width = 64;
        s.height = 64;
        s.verticalSync = false;
        return s;
    }
};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The window system's libraries keep a few blocks of their own for the process's life;
    // only what the streams allocate is the leak check's business.
    __lsan::ScopedDisabler windowSystem;
    static Core::RefPtr<FuzzApplication> application(new FuzzApplication());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Core::RefPtr<Core::Object>> loaded;
    {
        Core::MemoryFile file(data, size);
        while (!file.Failed() && file.GetBytesLeft() > 0 && loaded.size() < kMaxRecords)
            loaded.emplace_back(file.ReadObject());
    }
    // The stream is gone: what it created is now held by the loaded records or freed.
    for (const Core::RefPtr<Core::Object>& object : loaded) {
        Engine::Node* node = dynamic_cast<Engine::Node*>(object.Get());
        if (node == nullptr)
            continue;
        node->FindByName(Core::String("fuzz"));
        node->SetVisible(false, true);
        node->ShowBoundingVolume(true, true);
        node->Update(0.25f);
        node->Notify();
    }
    loaded.clear();
    // Fonts are cached by name for the program's life; names from a stream are not kept.
    Engine::BitmapFont::ClearFallbackCache();
    if (Engine::FontCache* fonts = Engine::RenderingApplication::GetFontCache())
        fonts->clear();
    return 0;
}
