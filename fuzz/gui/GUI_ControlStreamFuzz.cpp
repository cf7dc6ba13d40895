// The GUI controls' object streams (controls, forms, buttons, radio buttons, skin images,
// cursors) on arbitrary bytes: records are read one after another from the same stream,
// as a saved game reads them, and every control that comes back is walked through its
// tree (visibility, enablement, opacity and position go up the parents; layout and the
// tab order go down the children). A loop, a child with two parents, a tree too deep for
// the walks or a pointer to an object the load freed shows up as a crash, hang or leak.
#include "core/Core_File.h"
#include "engine/scene/Engine_BitmapFont.h"
#include "gui/GUI_Control.h"

#include <cstddef>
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
    Engine::BitmapFont::ClearFallbackCache();
    return 0;
}
