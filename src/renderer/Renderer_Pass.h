#pragma once
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

// The states in force while geometry is drawn with it: at most one state of each class.
class Pass : public Core::Object {
public:
    Pass() = default;
    Core::Object* Clone() override;

    // Replaces the state of the same class when there is one (at its index), else appends.
    // Returns the index.
    int AddState(const Core::RefPtr<State>& state);
    // No bounds test: the caller keeps the index in range.
    Core::RefPtr<State> GetState(int index) const { return states[static_cast<size_t>(index)]; }
    int GetStateCount() const { return static_cast<int>(states.size()); }
    // Applies every state to the current renderer, in list order.
    void Apply();
    // Nothing to undo: the technique restores what the pass changed.
    void End() { }

private:
    std::vector<Core::RefPtr<State>> states;
};

} // namespace Renderer
