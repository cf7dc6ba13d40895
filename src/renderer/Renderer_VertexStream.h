// Renderer::IVertexStream (named for the vertex stream it describes).
#pragma once
#include "core/Core_Object.h"

namespace Renderer {

// A vertex source the device binds into one of its 16 stream slots. Nothing in the engine
// implements one yet; meshes pass null.
class IVertexStream : public Core::Object {
public:
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
};

} // namespace Renderer
