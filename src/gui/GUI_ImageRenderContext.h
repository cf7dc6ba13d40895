#pragma once
// GUI::ImageRenderContext: a screen quad of a skin image slice whose filter flag is handed
// to its GUI::ImageEffect just before the render queue draws it.
#include "engine/scene/Engine_TextRenderContext.h"

#include <cstdint>

namespace GUI {

class ImageRenderContext : public Engine::TextRenderContext {
public:
    ImageRenderContext() = default;
    void Reset() override;
    void Prepare() override;

    std::int32_t Filter = 0;
};

} // namespace GUI
