/*
 * Passes the context's filter flag to its effect before drawing, only when the effect is a
 * GUI::ImageEffect.
 */
#include "gui/GUI_ImageRenderContext.h"

#include "gui/GUI_ImageEffect.h"

namespace GUI {

void ImageRenderContext::Reset()
{
    Filter = 0;
    Engine::TextRenderContext::Reset();
}

void ImageRenderContext::Prepare()
{
    if (auto* image = dynamic_cast<ImageEffect*>(effect.Get())) {
        image->SetFilter(Filter);
        image->Setup();
    }
}

} // namespace GUI
