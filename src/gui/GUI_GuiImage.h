#pragma once
// GUI::GuiImage: one state (record) of a skin drawn at any size by nine-slice scaling:
// corners keep their pixel size, edges stretch one way, the centre both. The slices are
// refilled only when something that changes the picture changed (dirty), otherwise the
// same filled contexts are submitted again each frame.
//
//   Core::RefPtr<GUI::GuiImage> image(new ("X", __LINE__) GUI::GuiImage(GUI::GetSkinPath("DefaultButtonSkin"), 75, 25));
//   image->SetState(2); image->SetPosition(pos); image->Render(clip);
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "gui/GUI_ImageRenderContext.h"
#include "gui/GUI_Rectangle.h"
#include "gui/GUI_SkinFile.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_Texture.h"

#include <cstdint>
#include <vector>

namespace GUI {

class GuiImage : public Core::Object {
    CORE_OBJECT_CLASS(GuiImage, "GUI::GuiImage")
public:
    enum Slice { kTopLeft, kTop, kTopRight, kLeft, kCentre, kRight, kBottomLeft, kBottom, kBottomRight };

    // An empty path reads nothing (the factory's image, the target of a load).
    GuiImage(const Core::String& basePath, float width, float height);
    // A new skin for a control: visible, opacity, size, depth and colour from the other
    // image; its state when the new skin has that record, else 0.
    GuiImage(const Core::String& basePath, const GuiImage& other);
    ~GuiImage() override;

    // The factory object streams use: an empty 32 x 32 image, the target of a load.
    static Core::Object* Create();

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetState(std::int32_t state);
    void SetWidth(float width);
    void SetHeight(float height);
    void SetPosition(const Math::Vector2D& position);
    void SetDepth(float depth);
    void SetOpacity(float opacity);
    void SetColor(const Renderer::Color& color);
    void SetVisible(bool visible) { Visible = visible; }

    std::int32_t GetState() const { return State; }
    float GetWidth() const { return Width; }
    float GetHeight() const { return Height; }
    float GetOpacity() const { return Opacity; }
    float GetDepth() const { return Depth; }
    bool IsVisible() const { return Visible; }
    bool IsDirty() const { return Dirty; }
    const Math::Vector2D& GetPosition() const { return Position; }
    const Renderer::Color& GetColor() const { return Color; }
    const TRectangle& GetSlice(int index) const { return Slices[index]; }
    const Core::String& GetBasePath() const { return BasePath; }
    const std::vector<SkinRecord>& GetRecords() const { return Records; }
    const Core::RefPtr<ImageRenderContext>& GetContext(int index) const { return Contexts[index]; }
    const Core::RefPtr<Renderer::ITexture>& GetTexture() const { return Texture; }

    // Refills the contexts when dirty or when the clip changed, then submits every slice
    // of at least one pixel each way.
    void Render(const NRectangle& clip);

private:
    void ReadSkin(const Core::String& basePath);
    void RebuildSlices();
    void PlaceSlices();
    void MakeContexts();

    Core::String BasePath;
    TRectangle Slices[9];
    float BorderLeft = 0.0f;
    float BorderRight = 0.0f;
    float BorderTop = 0.0f;
    float BorderBottom = 0.0f;
    Core::RefPtr<Renderer::ITexture> Texture;
    float TextureWidth = 0.0f;
    float TextureHeight = 0.0f;
    bool Visible = false;
    Renderer::Color Color {1.0f, 1.0f, 1.0f, 1.0f};
    float Opacity = 1.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float Depth = 0.0f;
    Math::Vector2D Position;
    std::int32_t State = 0;
    std::vector<SkinRecord> Records;
    Core::RefPtr<ImageRenderContext> Contexts[9];
    bool Dirty = false;
    NRectangle LastClip;
};

} // namespace GUI
