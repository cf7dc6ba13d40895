// The GUI controls' object streams (controls, forms, buttons, radio buttons, skin images,
// cursors) on arbitrary bytes: records are read one after another from the same stream,
// as a saved game reads them, and every control that comes back is walked through its
// tree (visibility, enablement, opacity and position go up the parents; layout and the
// tab order go down the children). A loop, a child with two parents, a tree too deep for
// the walks or a pointer to an object the load freed shows up as a crash, hang or leak.
#include "core/Core_File.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "engine/scene/Engine_BitmapFont.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Control.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_RadioButton.h"

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <iterator>
#include <cstdint>
#include <vector>

namespace {
constexpr std::size_t kMaxRecords = 64;

void Walk(GUI::Control& top)
{
    std::vector<GUI::Control*> pending{&top};
    while (!pending.empty()) {
        GUI::Control* control = pending.back();
        pending.pop_back();
        control->IsVisible();
        control->IsEnabled();
        control->GetEffectiveOpacity();
        control->GetAbsolutePosition();
        control->UpdateLayout();
        control->RebuildTabOrder();
        control->RestoreSelection();
        for (std::int32_t i = 0; i < control->GetControlsCount(); ++i)
            pending.push_back(control->GetControl(i));
    }
}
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
    // One of each control held for the run keeps their skins, cursors and fonts in the
    // caches, so each input costs its stream and not the same textures read again.
    static Core::RefPtr<GUI::Form> form(new GUI::Form());
    static Core::RefPtr<GUI::Button> button(new GUI::Button());
    static Core::RefPtr<GUI::RadioButton> radio(new GUI::RadioButton());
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
    for (const Core::RefPtr<Core::Object>& object : loaded)
        if (GUI::Control* control = dynamic_cast<GUI::Control*>(object.Get()))
            Walk(*control);
    loaded.clear();
    // Fonts are cached by name for the program's life; names from a stream are not kept.
    Engine::BitmapFont::ClearFallbackCache();
    if (Engine::FontCache* fonts = Engine::RenderingApplication::GetFontCache())
        for (auto it = fonts->begin(); it != fonts->end();)
            it = it->second->GetReferenceCount() > 1 ? std::next(it) : fonts->erase(it);
    return 0;
}
