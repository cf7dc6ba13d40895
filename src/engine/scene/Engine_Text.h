#pragma once
// Engine::Text: a leaf that draws a string with a bitmap font. At every submit it lays
// the string out into one quad per byte (6 vertices each, so byte i owns vertices
// 6i..6i+5) in its own mesh and queues one render item, placed by the parent's matrix.
// Bytes are taken unsigned; a byte the font has no cell for (below 32 other than tab,
// line break and carriage return, or 128 and above) lays out as a space.
#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_Mesh.h"
#include "engine/scene/Engine_Node.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {

class Text : public Node {
    CORE_OBJECT_CLASS(Text, "Engine::Text")
public:
    Text(const Core::String& text, bool pixel);
    Text(const Text& other);
    ~Text() override;

    static Core::Object* Create();
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void Update(float dt) override { RunUpdateCallback(dt); }
    void Draw(void*) override { Submit(); }
    void Submit() override;
    void DrawTree() override { Submit(); }

    void SetText(const Core::String& t) { text = t; }
    const Core::String& GetText() const { return text; }
    void SetFont(Core::RefPtr<BitmapFont> f) { font = f; }
    Core::RefPtr<BitmapFont> GetFont() const { return font; }
    const Core::RefPtr<Mesh>& GetMesh() const { return mesh; }
    const Core::RefPtr<Renderer::Effect>& GetEffect() const { return effect; }
    bool GetPixelFlag() const { return pixel; }

    // Lays the string out into the mesh; false when there is nothing to lay out.
    bool Layout(float& minX, float& minY, float& maxX, float& maxY);

    Renderer::Color color {1, 1, 1, 1};
    float opacity = 1.0f;

private:
    Core::String text;
    Core::RefPtr<Mesh> mesh;
    Core::RefPtr<BitmapFont> font;
    Math::Vector2D reservedVector;
    bool pixel;
    float reserved1 = 0.0f;
    float reserved2 = 0.0f;
    Core::RefPtr<Renderer::Effect> effect;
    float reserved3 = 1.0f;
    float reserved4 = 0.0f;
};

} // namespace Engine
