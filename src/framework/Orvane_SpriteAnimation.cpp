/*
 * Builds one sprite animation by cutting a sheet texture into equal frames and wrapping them in a
 * scene-graph animation. Both constructors go through Build, which records frame size, each
 * frame's column, row and delay, and the image file name, then creates the scene animation.
 * Getters prefer the scene animation's values and fall back to the local fields when there is
 * none. Setters write the local field first, then forward to the scene animation.
 */
#include "framework/Orvane_SpriteAnimation.h"

#include "renderer/Renderer_Texture.h"

namespace Orvane {

SpriteAnimation::SpriteAnimation(const Core::String& imagePath, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays)
{
    Build(Renderer::LoadTexture(imagePath.c_str(), true), columns, rows, delays);
}

SpriteAnimation::SpriteAnimation(Core::RefPtr<Renderer::ITexture> texture, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays)
{
    Build(texture, columns, rows, delays);
}

SpriteAnimation::~SpriteAnimation() = default;

// Example: with 4 columns, index 6 gives column 2, row 1; columns below 1 count as 1 so the modulo
// and division cannot divide by zero.
Engine::SpriteFrame SpriteAnimation::CutFrame(int32_t index, int32_t columns, float delay)
{
    if (columns < 1)
        columns = 1;
    Engine::SpriteFrame frame;
    frame.column = index % columns;
    frame.row = index / columns;
    frame.delay = delay;
    return frame;
}

void SpriteAnimation::Build(Core::RefPtr<Renderer::ITexture> texture, int32_t columns, int32_t rows,
                            const std::vector<float>& delays)
{
    // Zero columns or rows would divide by zero; such a sheet is one frame wide or high.
    const int32_t safeColumns = columns < 1 ? 1 : columns;
    const int32_t safeRows = rows < 1 ? 1 : rows;
    // A null texture gives 0×0 frames and an empty file name, yet frames are still cut and a scene
    // animation is still made.
    const int32_t width = texture ? texture->GetWidth() : 0;
    const int32_t height = texture ? texture->GetHeight() : 0;
    // Integer division drops leftover pixels: a 130-pixel-wide sheet with 4 columns gives 32-pixel
    // frames.
    frameWidth = width / safeColumns;
    frameHeight = height / safeRows;
    frames.clear();
    // The frame count follows the delays, not columns × rows: three delays on a 2×2 sheet give
    // three frames.
    frames.reserve(delays.size());
    for (size_t i = 0; i < delays.size(); ++i)
        frames.push_back(CutFrame(static_cast<int32_t>(i), safeColumns, delays[i]));
    imageFileName = texture ? Core::String(texture->GetFileName()) : Core::String();
    sceneAnimation.Assign(new ("Orvane_SpriteAnimation", __LINE__)
                              Engine::SpriteAnimation(texture, frameWidth, frameHeight, frames));
}

void SpriteAnimation::SetName(const Core::String& n)
{
    name = n;
    if (sceneAnimation)
        sceneAnimation->SetName(n);
}

Core::String SpriteAnimation::GetName() const
{
    return sceneAnimation ? sceneAnimation->GetName() : name;
}

int32_t SpriteAnimation::GetFrameWidth() const
{
    return sceneAnimation ? sceneAnimation->GetFrameWidth() : frameWidth;
}

int32_t SpriteAnimation::GetFrameHeight() const
{
    return sceneAnimation ? sceneAnimation->GetFrameHeight() : frameHeight;
}

int32_t SpriteAnimation::GetFramesCount() const
{
    return sceneAnimation ? static_cast<int32_t>(sceneAnimation->GetFramesCount())
                          : static_cast<int32_t>(frames.size());
}

float SpriteAnimation::GetFrameDelay(int32_t index) const
{
    // A missing scene animation or an index outside the frames yields 0 instead of reading a
    // frame.
    if (!sceneAnimation || index < 0 || static_cast<uint32_t>(index) >= sceneAnimation->GetFramesCount())
        return 0.0f;
    return sceneAnimation->GetFrame(static_cast<uint32_t>(index)).delay;
}

void SpriteAnimation::SetLoopStartingFrame(int32_t frame)
{
    // No range check here; the script table refuses frames outside the animation before calling.
    loopStartingFrame = frame;
    if (sceneAnimation)
        sceneAnimation->SetLoopStartingFrame(frame);
}

void SpriteAnimation::SetLoopEndingFrame(int32_t frame)
{
    loopEndingFrame = frame;
    if (sceneAnimation)
        sceneAnimation->SetLoopEndingFrame(frame);
}

int32_t SpriteAnimation::GetLoopStartingFrame() const
{
    return sceneAnimation ? sceneAnimation->GetLoopStartingFrame() : loopStartingFrame;
}

int32_t SpriteAnimation::GetLoopEndingFrame() const
{
    return sceneAnimation ? sceneAnimation->GetLoopEndingFrame() : loopEndingFrame;
}

} // namespace Orvane
