/*
 * Restores every field to a blank quad: no effect or texture, identity matrices, zero corners and
 * coordinates, opaque black, depth 0, visible.
 */
#include "engine/scene/Engine_TextRenderContext.h"

#include "renderer/Renderer_IRenderer.h"

namespace Engine {

void TextRenderContext::ResetFields()
{
    effect.Release();
    texture.Release();
    worldMatrix.SetIdentity();
    textureMatrix.SetIdentity();
    for (Math::Vector3D& v : vertices)
        v = Math::Vector3D(0, 0, 0);
    for (float& t : texCoords)
        t = 0.0f;
    color = Renderer::Color(0, 0, 0, 1);
    // Two triangles, 0 1 2 and 0 2 3, share the diagonal from corner 0 to corner 2.
    static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = kQuad[i];
    depth = 0.0f;
    visible = true;
    primitiveKind = Renderer::PrimitiveTriangles;
}

} // namespace Engine
