#pragma once
// GUI::Graphics: the GUI's one drawing state (clip rectangle, colour, opacity, depth,
// font, smoothing) and its two fills: a clipped textured quad and a clipped glyph mesh.
// Elements reset the state, set what they need, fill a context they own and submit it to
// the render queue's GUI pass, which sorts by depth. Created and owned by the HUD.
//
//   GUI::Graphics& g = *GUI::Graphics::GetInstance();
//   g.Reset(); g.SetDepth(depth); g.SetClipRectangle(clip);
//   g.DrawImage(*context, rect, texture); g.SubmitImage(context);
#include "core/Core_File.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_BitmapFont.h"
#include "engine/scene/Engine_TextRenderContext.h"
#include "gui/Engine_StringRenderContext.h"
#include "gui/GUI_ImageEffect.h"
#include "gui/GUI_Rectangle.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_Texture.h"

#include <cstdint>

namespace GUI {

class Graphics {
public:
    Graphics();
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // The state the HUD made (null before the HUD exists).
    static Graphics* GetInstance();
    static void SetInstance(Graphics* graphics);

    // Window size from the current renderer's settings (0 without a renderer).
    static int GetScreenWidth();
    static int GetScreenHeight();
    static NRectangle GetScreenRectangle();

    // A texture of the renderer's cache; null when no renderer exists (tests, tools).
    static Core::RefPtr<Renderer::ITexture> LoadTexture(const Core::String& path, bool mipmaps);
    // The font of the cache for GetFontPath (name); null for an empty name.
    static Core::RefPtr<Engine::BitmapFont> LoadFont(const Core::String& name);

    void Reset();
    void SetDepth(float depth) { Depth = depth; }
    void SetOpacity(float opacity) { Opacity = opacity; }
    void SetSmooth(bool smooth) { Smooth = smooth; }
    void SetColor(float r, float g, float b, float a) { Color = Renderer::Color(r, g, b, a); }
    void SetColor(const Renderer::Color& color) { Color = color; }
    void SetClipRectangle(const NRectangle& clip)
    {
        Clip = NRectangle(clip.Left, clip.Bottom, clip.Width, clip.Height);
    }
    void SetFont(const Core::RefPtr<Engine::BitmapFont>& font) { Font = font; }

    float GetDepth() const { return Depth; }
    float GetOpacity() const { return Opacity; }
    bool GetSmooth() const { return Smooth; }
    const Renderer::Color& GetColor() const { return Color; }
    const NRectangle& GetClipRectangle() const { return Clip; }
    const Core::RefPtr<Engine::BitmapFont>& GetFont() const { return Font; }
    const Core::RefPtr<ImageEffect>& GetNearestEffect() const { return EffectNearest; }
    const Core::RefPtr<ImageEffect>& GetLinearEffect() const { return EffectLinear; }

    void DrawImage(Engine::TextRenderContext& context, const TRectangle& rect,
                   const Core::RefPtr<Renderer::ITexture>& texture);
    void DrawText(Engine::StringRenderContext& context, float x, float y, const Core::String& text,
                  Engine::BitmapFont* font);

    // To the render queue's GUI list when the context's drawable flag is set.
    static void SubmitImage(const Core::RefPtr<Engine::TextRenderContext>& context);
    static void SubmitText(const Core::RefPtr<Engine::StringRenderContext>& context);

    void Save(Core::File& file) const;
    void Load(Core::File& file);

    // Glyph quads index 16-bit vertices; a string stops adding quads at this many.
    static constexpr std::uint32_t kMaxGlyphQuads = 65536u / 4u;

private:
    Renderer::Color Color;
    Core::RefPtr<ImageEffect> EffectNearest;
    Core::RefPtr<ImageEffect> EffectLinear;
    Core::RefPtr<Engine::BitmapFont> Font;
    NRectangle Clip;
    float Depth = 0.0f;
    float Opacity = 1.0f;
    std::int32_t LineFactor = 1;
    std::uint16_t LinePattern = 0xAAAA;
    bool LineEnabled = false;
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    bool Smooth = false;
};

} // namespace GUI
