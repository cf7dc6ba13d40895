#pragma once
// Engine::ScreenObject: a screen-space drawable the render queue draws in window pixels
// (origin at the window's lower left corner, y up): the GUI's images and strings and the
// viewports' background quads.
#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "math/Math_Matrix4.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

class ScreenObject : public Core::Object {
public:
    virtual int32_t GetKind() const = 0;
    virtual Core::RefPtr<Renderer::Effect> GetEffect() const = 0;
    virtual Core::RefPtr<Renderer::ITexture> GetTexture() const = 0;
    virtual const Math::Matrix4* GetMatrix() const = 0;
    virtual const Math::Matrix4* GetTextureMatrix() const = 0;
    virtual const float* GetVertices() const = 0;  // xyz
    virtual const float* GetTexCoords() const = 0; // uv
    virtual Renderer::Color GetColor() const = 0;
    virtual const uint16_t* GetIndices() const = 0;
    virtual int32_t GetIndexCount() const = 0;
    virtual float GetDepth() const = 0; // smaller depths are drawn first
    virtual void Reset() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool CanDraw() const = 0;
    virtual void Prepare() = 0;
    virtual int32_t GetPrimitiveKind() const = 0;
};

} // namespace Engine
