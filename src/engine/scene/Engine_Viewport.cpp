/*
 * Holds a window rectangle, its clear color and an optional background texture. Between Begin and
 * End, it swaps the renderer's viewport and scissor to that rectangle.
 */
#include "engine/scene/Engine_Viewport.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_TextRenderContext.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

Viewport::Viewport(int32_t x_, int32_t y_, int32_t w, int32_t h, int32_t flags_)
    : x(x_), y(y_), width(w), height(h), flags(flags_), savedX(x_), savedY(y_), savedWidth(w), savedHeight(h)
{
    // Until Begin records the renderer's state, End would restore the viewport's own rectangle, a
    // 0..1 depth range and this disabled 640 × 480 scissor.
    savedScissor.x = 0;
    savedScissor.y = 0;
    savedScissor.width = 640;
    savedScissor.height = 480;
    savedScissor.enabled = false;
}

Viewport::~Viewport() = default;

void Viewport::SetBackground(const char* fileName)
{
    background = Renderer::LoadTexture(fileName, false);
}

void Viewport::Begin(Renderer::IRenderer* r)
{
    // Only one saved state is kept, so Begin and End on one viewport must alternate rather than
    // nest.
    r->GetViewport(savedX, savedY, savedWidth, savedHeight, savedNear, savedFar);
    r->GetScissor(savedScissor);
    r->SetViewport(x, y, width, height, 0.0f, 1.0f);
    Renderer::ScissorState scissor;
    scissor.x = x;
    scissor.y = y;
    scissor.width = width;
    scissor.height = height;
    scissor.enabled = true;
    r->SetScissor(scissor);
}

void Viewport::End(Renderer::IRenderer* r)
{
    r->SetViewport(savedX, savedY, savedWidth, savedHeight, savedNear, savedFar);
    r->SetScissor(savedScissor);
}

void Viewport::Clear(Renderer::IRenderer* r)
{
    r->Clear(clearColor, 1.0f, 0);
}

void Viewport::ClearColor(Renderer::IRenderer* r)
{
    r->ClearColor(clearColor);
}

void Viewport::DrawBackground()
{
    if (!background)
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    TextRenderContext quad;
    // The quad fills the rectangle: x 10, y 20, 300 × 200 gives corners (10, 20) to (310, 220),
    // with texture (0, 0) at the first corner and (1, 1) at the opposite one.
    const float x0 = float(x), y0 = float(y), x1 = float(x + width), y1 = float(y + height);
    quad.vertices[0] = Math::Vector3D(x0, y0, 0);
    quad.vertices[1] = Math::Vector3D(x1, y0, 0);
    quad.vertices[2] = Math::Vector3D(x1, y1, 0);
    quad.vertices[3] = Math::Vector3D(x0, y1, 0);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i)
        quad.texCoords[i] = uv[i];
    quad.color = Renderer::Color(1, 1, 1, 1);
    quad.texture = background;
    queue->AddScreenQuad(quad);
}

} // namespace Engine
