#pragma once
// GUI::Cursor: a cursor image drawn 32 × 32 with its bottom-left corner at the mouse
// position − Offset (the system's arrow uses offset (0, 32): its top-left corner, the
// tip, sits on the mouse point since GUI y grows upwards).
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_TextRenderContext.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Texture.h"

namespace GUI {

class Cursor : public Core::Object {
    CORE_OBJECT_CLASS(Cursor, "GUI::Cursor")
public:
    explicit Cursor(const Core::String& imagePath = Core::String());

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetOffset(const Math::Vector2D& offset) { Offset = offset; }
    const Math::Vector2D& GetOffset() const { return Offset; }
    const Core::String& GetImagePath() const { return ImagePath; }
    const Core::RefPtr<Engine::TextRenderContext>& GetContext() const { return CursorContext; }

    // Fills and submits the cursor quad over every other GUI item.
    void Draw(const Math::Vector2D& mouse, float dt);

    static constexpr float kSize = 32.0f;

private:
    Math::Vector2D Offset;
    Core::String ImagePath;
    Core::RefPtr<Renderer::ITexture> Texture;
    Core::RefPtr<Engine::TextRenderContext> CursorContext;
};

} // namespace GUI
