#pragma once
// Engine::StringRenderContext: a screen-space indexed triangle mesh of glyph quads that
// the GUI fills (GUI::Graphics::DrawText) and the render queue draws in its GUI pass.
// Drawable only with both an effect and a texture.
#include "engine/scene/Engine_ScreenObject.h"
#include "math/Math_Matrix4.h"

#include <cstdint>
#include <vector>

namespace Engine {

class StringRenderContext : public ScreenObject {
public:
    StringRenderContext();

    std::int32_t GetKind() const override { return 1; }
    Core::RefPtr<Renderer::Effect> GetEffect() const override { return Effect; }
    Core::RefPtr<Renderer::ITexture> GetTexture() const override { return Texture; }
    const Math::Matrix4* GetMatrix() const override { return &WorldMatrix; }
    const Math::Matrix4* GetTextureMatrix() const override { return &TextureMatrix; }
    const float* GetVertices() const override { return Vertices.empty() ? nullptr : Vertices.data(); }
    const float* GetTexCoords() const override { return TexCoords.empty() ? nullptr : TexCoords.data(); }
    Renderer::Color GetColor() const override { return Color; }
    const std::uint16_t* GetIndices() const override { return Indices.empty() ? nullptr : Indices.data(); }
    std::int32_t GetIndexCount() const override { return static_cast<std::int32_t>(Indices.size()); }
    float GetDepth() const override { return Depth; }
    void Reset() override;
    bool IsVisible() const override { return Drawable; }
    bool CanDraw() const override { return bool(Effect) && bool(Texture); }
    void Prepare() override { }
    std::int32_t GetPrimitiveKind() const override { return 4; }

    // Empties the three arrays, keeping their capacity.
    void ClearGeometry();

    Core::RefPtr<Renderer::Effect> Effect;
    Core::RefPtr<Renderer::ITexture> Texture;
    Math::Matrix4 WorldMatrix;
    Math::Matrix4 TextureMatrix;
    std::vector<float> Vertices;  // x, y, z per vertex
    std::vector<float> TexCoords; // u, v per vertex
    Renderer::Color Color;
    std::vector<std::uint16_t> Indices;
    float Depth = 0.0f;
    bool Drawable = true;
};

} // namespace Engine
