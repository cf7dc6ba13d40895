#pragma once
// Engine::Viewport: a rectangle of the window (pixels, origin at the lower left corner)
// into which the scene graph renders one camera's view. Begin confines the renderer's
// viewport and scissor to it and End gives the previous ones back; the two are paired.
#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_RenderStates.h"
#include "renderer/Renderer_Texture.h"

namespace Renderer {
class IRenderer;
}

namespace Engine {

class Viewport : public Core::Object {
public:
    Viewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags);
    ~Viewport() override;

    void SetClearColor(const Renderer::Color& color) { clearColor = color; }
    const Renderer::Color& GetClearColor() const { return clearColor; }
    void SetBackground(const char* fileName);
    const Core::RefPtr<Renderer::ITexture>& GetBackground() const { return background; }

    void Begin(Renderer::IRenderer* renderer);
    void End(Renderer::IRenderer* renderer);
    void Clear(Renderer::IRenderer* renderer);
    void ClearColor(Renderer::IRenderer* renderer);
    void DrawBackground();

    int32_t x, y, width, height;
    int32_t flags;

private:
    Renderer::Color clearColor {0, 0, 0, 1};
    int32_t savedX, savedY, savedWidth, savedHeight;
    float savedNear = 0.0f, savedFar = 1.0f;
    Renderer::ScissorState savedScissor;
    Core::RefPtr<Renderer::ITexture> background;
};

} // namespace Engine
