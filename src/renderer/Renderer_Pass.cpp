/*
 * Keeps at most one state per dynamic class. Clone deep-copies every state, AddState replaces a
 * state of the same class in place or appends a new one, and Apply sends each state to the current
 * renderer in list order.
 */
#include "renderer/Renderer_Pass.h"

#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

Core::Object* Pass::Clone()
{
    Pass* copy = new ("Renderer_Pass", __LINE__) Pass();
    for (const Core::RefPtr<State>& s : states)
        copy->states.push_back(Core::RefPtr<State>(static_cast<State*>(s->Clone())));
    return copy;
}

int Pass::AddState(const Core::RefPtr<State>& state)
{
    for (size_t i = 0; i < states.size(); ++i)
        if (StateSameType(states[i].Get(), state.Get())) {
            // Replacing in place keeps the index that earlier calls returned for that class.
            states[i] = state;
            return static_cast<int>(i);
        }
    states.push_back(state);
    return static_cast<int>(states.size()) - 1;
}

void Pass::Apply()
{
    IRenderer* renderer = GetCurrentRenderer();
    if (!renderer)
        return;
    for (const Core::RefPtr<State>& s : states)
        s->Apply(renderer);
}

} // namespace Renderer
