#pragma once
// Engine::RenderItem: what a drawable hands the render queue for one draw. Built on the
// stack by the submitting node and copied into the queue's lists; copies hold their own
// references to the effect, mesh and texture.
#include <cstdint>

#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_Mesh.h"
#include "math/Math_Matrix4.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct RenderItem {
    Math::Matrix4 worldMatrix;   // its translation is the item's place in the depth sort
    Math::Matrix4 textureMatrix; // texture unit 0
    Renderer::Color color {1.0f, 1.0f, 1.0f, 1.0f};
    Core::RefPtr<Renderer::Effect> effect;
    Core::RefPtr<Mesh> mesh;                              // null for an item with its own vertex array
    Core::RefPtr<Renderer::ITexture> texture;             // for default-quad and own-blend items
    int32_t primitiveKind = Renderer::PrimitiveTriangles; // lines and points draw with their own effects
    const float* colorArray = nullptr;                    // not owned
    const float* vertexArray = nullptr;                   // not owned; must live until the flush
    float depthKey = 0.0f;
    int32_t meshSubset = -1;
    int32_t vertexCount = 0;
    int32_t sourceBlendFactor = 6;
    int32_t destinationBlendFactor = 7;
    bool ignoreView = false;
    bool defaultQuad = false;
    bool overlay = false;
    bool ownBlend = false;
};

} // namespace Engine
