/*
 * Lets the settings in force before a technique be put back after it. Build keeps one reset clone
 * per state class found in any pass. Begin reads the renderer's shadow values into those clones,
 * and End applies them again. Build must come before Begin, and Begin before End.
 */
#include "renderer/Renderer_Technique.h"

#include "renderer/Renderer_IRenderer.h"

#include <algorithm>

namespace Renderer {

Core::Object* Technique::Clone()
{
    Technique* copy = new ("Renderer_Technique", __LINE__) Technique();
    for (const Core::RefPtr<Pass>& p : passes)
        copy->passes.push_back(Core::RefPtr<Pass>(static_cast<Pass*>(p->Clone())));
    for (const Core::RefPtr<State>& s : restore)
        copy->restore.push_back(Core::RefPtr<State>(static_cast<State*>(s->Clone())));
    return copy;
}

void Technique::Build()
{
    auto less = [](const Core::RefPtr<State>& a, const Core::RefPtr<State>& b) {
        return StateTypeLess(a.Get(), b.Get());
    };
    auto same = [](const Core::RefPtr<State>& a, const Core::RefPtr<State>& b) {
        return StateSameType(a.Get(), b.Get());
    };
    for (const Core::RefPtr<Pass>& pass : passes)
        for (int i = 0; i < pass->GetStateCount(); ++i) {
            Core::RefPtr<State> clone(static_cast<State*>(pass->GetState(i)->Clone()));
            clone->Reset();
            restore.push_back(clone);
            // Sorting by class and dropping neighbours of one class leaves at most one state per
            // class in restore.
            std::sort(restore.begin(), restore.end(), less);
            restore.erase(std::unique(restore.begin(), restore.end(), same), restore.end());
        }
}

void Technique::Begin()
{
    IRenderer* renderer = GetCurrentRenderer();
    if (!renderer)
        return;
    for (const Core::RefPtr<State>& s : restore)
        s->Retrieve(renderer);
}

void Technique::End()
{
    IRenderer* renderer = GetCurrentRenderer();
    if (!renderer)
        return;
    for (const Core::RefPtr<State>& s : restore)
        s->Apply(renderer);
}

} // namespace Renderer
