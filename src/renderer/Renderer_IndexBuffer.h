// Renderer::IIndexBuffer (named for the index buffer it describes).
#pragma once
#include "core/Core_Object.h"

namespace Renderer {

// The one index buffer DrawIndexed reads from.
class IIndexBuffer : public Core::Object {
public:
    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    virtual bool Is32Bit() const = 0;
    virtual const void* GetData() const = 0;
};

} // namespace Renderer
