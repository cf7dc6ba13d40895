#pragma once
// Engine::SpriteAnimation: one animation of a sprite sheet, shared between sprites.
//
// Sheet layout (what the asset tools must produce): the sheet is a grid of equal frames
// of frameWidth × frameHeight pixels. Column 0 is at the left of the image. Row 0 is the
// BOTTOM row of the image (textures keep OpenGL's convention: v = 0 is the bottom edge),
// so on a sheet of R rows the frame of row r starts (R - 1 - r) × frameHeight pixels below
// the image's top edge. Only the low 8 bits of a frame's column and row are used.
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

struct SpriteFrame {
    int32_t column = 0;
    int32_t row = 0;
    float delay = 0.0f; // seconds of animation time
};

class SpriteAnimation : public Core::Object {
    CORE_OBJECT_CLASS(SpriteAnimation, "Engine::SpriteAnimation")
public:
    SpriteAnimation() = default;
    SpriteAnimation(Core::RefPtr<Renderer::ITexture> texture, int32_t frameWidth, int32_t frameHeight,
                    const std::vector<SpriteFrame>& frames);
    ~SpriteAnimation() override;

    static Core::Object* Create();
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetName(const Core::String& n) { name = n; }
    const Core::String& GetName() const { return name; }
    int32_t GetFrameWidth() const { return frameWidth; }
    int32_t GetFrameHeight() const { return frameHeight; }
    void SetLoopStartingFrame(int32_t f) { loopStartingFrame = f; }
    int32_t GetLoopStartingFrame() const { return loopStartingFrame; }
    void SetLoopEndingFrame(int32_t f) { loopEndingFrame = f; }
    int32_t GetLoopEndingFrame() const { return loopEndingFrame; }
    uint32_t GetFramesCount() const { return static_cast<uint32_t>(frames.size()); }
    const SpriteFrame& GetFrame(uint32_t index) const { return frames[index]; }
    const Core::RefPtr<Renderer::ITexture>& GetTexture() const { return texture; }
    // Moves on whenever any animation's frames, frame size or texture are read in again:
    // a sprite's quad made while it stayed the same is still right.
    static uint64_t GetSheetVersion();

private:
    std::vector<SpriteFrame> frames;
    Core::String name;
    Core::RefPtr<Renderer::ITexture> texture;
    int32_t loopStartingFrame = 0;
    int32_t loopEndingFrame = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};

} // namespace Engine
