#pragma once
// GUI::ImageEffect: the effect of GUI images and glyphs: one pass with texture unit 0
// (modulated by the quad's colour, clamped to the edge), a depth test that does not
// write, alpha blending and an alpha test that drops fully transparent texels. The filter
// flag (0 nearest, 1 linear) is copied into the texture unit before every draw.
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_RenderStates.h"

#include <cstdint>

namespace GUI {

class ImageEffect : public Renderer::Effect {
public:
    explicit ImageEffect(std::int32_t filter);
    void Setup() override;

    void SetFilter(std::int32_t filter) { Filter = filter; }
    std::int32_t GetFilter() const { return Filter; }
    const Core::RefPtr<Renderer::TextureUnit0State>& GetTextureUnit() const { return TextureUnit; }

private:
    std::int32_t Filter;
    Core::RefPtr<Renderer::TextureUnit0State> TextureUnit;
};

} // namespace GUI
