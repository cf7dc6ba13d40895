/*
 * Reset restores the starting state, which the constructor also uses: no geometry, effect or
 * texture, identity matrices, opaque black, drawable.
 */
#include "gui/Engine_StringRenderContext.h"

namespace Engine {

StringRenderContext::StringRenderContext()
{
    Reset();
}

void StringRenderContext::ClearGeometry()
{
    Vertices.clear();
    TexCoords.clear();
    Indices.clear();
}

void StringRenderContext::Reset()
{
    ClearGeometry();
    Effect.Release();
    Texture.Release();
    Depth = 0.0f;
    WorldMatrix.SetIdentity();
    TextureMatrix.SetIdentity();
    Color = Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f);
    Drawable = true;
}

} // namespace Engine
