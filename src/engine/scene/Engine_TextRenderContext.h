/*
 * Every getter hands out a public field as it stands, so what a caller writes is exactly what the
 * renderer reads. Construction and Reset both go through ResetFields.
 */
#pragma once
// Engine::TextRenderContext: a textured quad in window pixels with its own effect,
// matrices, colour and depth. The GUI and the viewports fill the fields directly.
#include "engine/scene/Engine_ScreenObject.h"
#include "math/Math_Vector3D.h"

namespace Engine {

class TextRenderContext : public ScreenObject {
public:
    TextRenderContext() { ResetFields(); }
    // Copies are member-wise, so both copies share the effect and texture RefPtrs.
    TextRenderContext(const TextRenderContext& other) = default;
    TextRenderContext& operator=(const TextRenderContext& other) = default;

    int32_t GetKind() const override { return 0; }
    Core::RefPtr<Renderer::Effect> GetEffect() const override { return effect; }
    Core::RefPtr<Renderer::ITexture> GetTexture() const override { return texture; }
    // Returns the address of a member; it stays valid only while this object lives.
    const Math::Matrix4* GetMatrix() const override { return &worldMatrix; }
    const Math::Matrix4* GetTextureMatrix() const override { return &textureMatrix; }
    // Hands the four corners out as 12 floats in a row, three per corner.
    const float* GetVertices() const override { return &vertices[0].x; }
    const float* GetTexCoords() const override { return texCoords; }
    Renderer::Color GetColor() const override { return color; }
    const uint16_t* GetIndices() const override { return indices; }
    // Always six indices: the two triangles set in ResetFields.
    int32_t GetIndexCount() const override { return 6; }
    float GetDepth() const override { return depth; }
    void Reset() override { ResetFields(); }
    bool IsVisible() const override { return visible; }
    // Only a missing effect stops drawing; a null texture does not.
    bool CanDraw() const override { return bool(effect); }
    // Nothing to compute: callers fill the fields before drawing.
    void Prepare() override { }
    int32_t GetPrimitiveKind() const override { return primitiveKind; }

    Core::RefPtr<Renderer::Effect> effect;
    Core::RefPtr<Renderer::ITexture> texture;
    Math::Matrix4 worldMatrix;
    Math::Matrix4 textureMatrix;
    Math::Vector3D vertices[4];
    float texCoords[8];
    Renderer::Color color;
    uint16_t indices[6];
    float depth;
    bool visible;
    int32_t primitiveKind;

private:
    void ResetFields();
};

} // namespace Engine
