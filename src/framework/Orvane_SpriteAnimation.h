#pragma once
// Orvane::SpriteAnimation: one animation of a sprite cut from a sheet of equal frames.
//
// Frame order: frame i is column i mod columns, row i / columns, so the frames run along
// the sheet's rows. The scene graph counts a sheet's rows from the BOTTOM of the picture
// (Engine_SpriteAnimation.h), so frame 0 is the bottom-left frame and the rows climb; the
// asset tools draw their sheets in the same order (tools/assets, Frames()).
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_SpriteAnimation.h"
#include "renderer/Renderer_Texture.h"

namespace Orvane {

class SpriteAnimation : public Core::Object {
    CORE_OBJECT_CLASS(SpriteAnimation, "Orvane::SpriteAnimation")
public:
    // The sheet at the path from the texture cache (with mipmaps), cut into columns × rows
    // frames, one frame per delay (seconds).
    SpriteAnimation(const Core::String& imagePath, int32_t columns, int32_t rows, const std::vector<float>& delays);
    // The same cut of a texture already at hand.
    SpriteAnimation(Core::RefPtr<Renderer::ITexture> texture, int32_t columns, int32_t rows,
                    const std::vector<float>& delays);
    ~SpriteAnimation() override;

    // Column and row of frame i of a sheet with that many columns (columns < 1 counts as 1).
    static Engine::SpriteFrame CutFrame(int32_t index, int32_t columns, float delay);

    void SetName(const Core::String& name);
    Core::String GetName() const;
    int32_t GetFrameWidth() const;
    int32_t GetFrameHeight() const;
    int32_t GetFramesCount() const;
    float GetFrameDelay(int32_t index) const;
    void SetLoopStartingFrame(int32_t frame);
    void SetLoopEndingFrame(int32_t frame);
    int32_t GetLoopStartingFrame() const;
    int32_t GetLoopEndingFrame() const;
    const Core::String& GetImageFileName() const { return imageFileName; }

    Core::RefPtr<Engine::SpriteAnimation> GetSceneAnimation() const { return sceneAnimation; }

private:
    void Build(Core::RefPtr<Renderer::ITexture> texture, int32_t columns, int32_t rows,
               const std::vector<float>& delays);

    Core::RefPtr<Engine::SpriteAnimation> sceneAnimation;
    std::vector<Engine::SpriteFrame> frames;
    Core::String imageFileName;
    Core::String name;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t loopStartingFrame = 0;
    int32_t loopEndingFrame = 0;
};

} // namespace Orvane
