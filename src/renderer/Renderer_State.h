#pragma once
#include "core/Core_Object.h"

namespace Renderer {

class IRenderer;

// One group of fixed-function settings. A state never talks to OpenGL itself: Apply
// hands it to the renderer's Set operation for its class, which keeps a shadow copy
// and issues the calls; Retrieve fills it from that shadow.
class State : public Core::Object {
public:
    virtual void Apply(IRenderer* renderer) { }
    virtual void Retrieve(IRenderer* renderer) { }
    virtual void Reset() { }
};

// A strict order over the run-time classes of states, fixed for the run; two states of
// one class are never less than each other.
bool StateTypeLess(const State* a, const State* b);
// Whether the two states are of the very same run-time class.
bool StateSameType(const State* a, const State* b);

} // namespace Renderer
