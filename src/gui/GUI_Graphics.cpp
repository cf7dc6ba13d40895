/*
 * Holds the GUI's single drawing state and turns it into render-queue objects. One process-wide
 * pointer, set by SetInstance and cleared when that object is destroyed, is how elements reach it.
 * The constructor builds a nearest and a linear image effect and resets the state to a full-screen
 * clip, opaque white and depth 0. DrawImage and DrawText clip geometry against the current clip
 * rectangle, fill a context the caller owns and set its visible or drawable flag. SubmitImage and
 * SubmitText then queue only contexts whose flag is set, so a context must be filled before it is
 * submitted. Save and Load stream the state in one fixed order, with the font stored by file name.
 */
#include "gui/GUI_Graphics.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "gui/GUI_ResourceFolders.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_TextureCache.h"

#include <cmath>

namespace GUI {

namespace {
Graphics* g_graphics = nullptr;
} // namespace

// Reset runs last so the clip matches the screen size at construction; with no renderer yet it is
// a 0 x 0 rectangle.
Graphics::Graphics()
{
    EffectNearest = new ("GUI_Graphics", __LINE__) ImageEffect(0);
    EffectLinear = new ("GUI_Graphics", __LINE__) ImageEffect(1);
    EffectLinear->Setup();
    Reset();
}

// The global is cleared only when it points at this object, so destroying a Graphics that was
// never registered leaves the registered one reachable.
Graphics::~Graphics()
{
    if (g_graphics == this)
        g_graphics = nullptr;
}

Graphics* Graphics::GetInstance()
{
    return g_graphics;
}

void Graphics::SetInstance(Graphics* graphics)
{
    g_graphics = graphics;
}

int Graphics::GetScreenWidth()
{
    Renderer::IRenderer* renderer = Renderer::GetCurrentRenderer();
    return renderer ? renderer->GetSettings().width : 0;
}

int Graphics::GetScreenHeight()
{
    Renderer::IRenderer* renderer = Renderer::GetCurrentRenderer();
    return renderer ? renderer->GetSettings().height : 0;
}

// Origin at the bottom-left with the window's size, e.g. a 1280 x 720 window gives (0, 0, 1280,
// 720).
NRectangle Graphics::GetScreenRectangle()
{
    return NRectangle(0.0f, 0.0f, float(GetScreenWidth()), float(GetScreenHeight()));
}

// Null when the texture cache does not exist or the path is empty; otherwise the renderer's loader
// decides.
Core::RefPtr<Renderer::ITexture> Graphics::LoadTexture(const Core::String& path, bool mipmaps)
{
    if (Renderer::TextureCache::GetInstance() == nullptr || path.empty())
        return nullptr;
    return Renderer::LoadTexture(path.c_str(), mipmaps);
}

Core::RefPtr<Engine::BitmapFont> Graphics::LoadFont(const Core::String& name)
{
    if (name.empty())
        return nullptr;
    return Engine::BitmapFont::GetFont(GetFontPath(name));
}

// Elements call this before setting their own values, so one element's colour, flips or smoothing
// never carry over to the next. The clip is recomputed from the screen each time, which picks up a
// window resize.
void Graphics::Reset()
{
    Clip = GetScreenRectangle();
    FlipHorizontal = false;
    FlipVertical = false;
    Depth = 0.0f;
    Opacity = 1.0f;
    Color = Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f);
    LineEnabled = false;
    LineFactor = 1;
    LinePattern = 0xAAAA;
    Smooth = false;
}

// When the rectangle lies wholly outside the clip, visible is cleared so SubmitImage skips the
// context. Vertices run from bottom-left counter-clockwise: (L,B), (R,B), (R,T), (L,T). Colour
// takes red, green and blue from Color but alpha from Opacity, so Color.a has no effect here.
void Graphics::DrawImage(Engine::TextRenderContext& context, const TRectangle& rect,
                         const Core::RefPtr<Renderer::ITexture>& texture)
{
    TRectangle r;
    if (!ClipTexturedRectangle(r, rect, Clip)) {
        context.visible = false;
        return;
    }
    context.visible = true;
    context.effect = Smooth ? EffectLinear : EffectNearest;
    context.texture = texture;
    context.color = Renderer::Color(Color.r, Color.g, Color.b, Opacity);
    const float right = r.Left + r.Width, top = r.Bottom + r.Height;
    context.vertices[0] = Math::Vector3D(r.Left, r.Bottom, 0.0f);
    context.vertices[1] = Math::Vector3D(right, r.Bottom, 0.0f);
    context.vertices[2] = Math::Vector3D(right, top, 0.0f);
    context.vertices[3] = Math::Vector3D(r.Left, top, 0.0f);
    context.depth = Depth;
    // Each row gives, for vertices 0 to 3, which corner's texture coordinates to use; the row
    // index is H + 2V. Horizontal swaps corners 0 with 1 and 3 with 2, vertical swaps 0 with 3 and
    // 1 with 2, both gives {2,3,0,1}; e.g. a vertical flip alone uses row 2, {3,2,1,0}.
    static const int kOrder[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    const int* order = kOrder[(FlipHorizontal ? 1 : 0) + (FlipVertical ? 2 : 0)];
    for (int i = 0; i < 4; ++i) {
        context.texCoords[2 * i] = r.Corners[order[i]].u;
        context.texCoords[2 * i + 1] = r.Corners[order[i]].v;
    }
}

// Geometry is cleared first so a string that is skipped leaves nothing from the previous fill. The
// whole string's measured box at (x, y) is tested against the clip before any glyph is built.
void Graphics::DrawText(Engine::StringRenderContext& context, float x, float y, const Core::String& text,
                        Engine::BitmapFont* font)
{
    context.ClearGeometry();
    if (font == nullptr) {
        context.Drawable = false;
        return;
    }
    float width = 0.0f, height = 0.0f;
    font->MeasureText(text, width, height);
    NRectangle overlap;
    if (!IntersectRectangles(overlap, NRectangle(x, y, width, height), Clip)) {
        context.Drawable = false;
        return;
    }
    context.Drawable = true;
    // At most kMaxGlyphQuads (16384) quads are reserved for: 12 position floats, 8 texture floats
    // and 6 indices per quad.
    const std::size_t n = text.size() < kMaxGlyphQuads ? text.size() : kMaxGlyphQuads;
    context.Vertices.reserve(n * 12);
    context.TexCoords.reserve(n * 8);
    context.Indices.reserve(n * 6);

    // The space glyph is fetched once; its advance serves space and, four times over, tab.
    Engine::BitmapGlyph space;
    font->GetGlyph(32, space);
    const float size = float(font->GetCellSize());
    float penX = x, penY = y;
    std::uint32_t quads = 0;
    for (char byte : text) {
        // Glyphs are indexed by the byte taken unsigned; the font maps what it lacks to space.
        const std::uint32_t c = static_cast<unsigned char>(byte);
        if (c == 9) {
            penX += 4.0f * float(space.advance);
            continue;
        }
        if (c == 32) {
            penX += float(space.advance);
            continue;
        }
        // A newline moves the pen down (y decreases) by the line height and back to the starting
        // x; carriage return is ignored.
        if (c == 10) {
            penY -= font->GetLineHeight();
            penX = x;
            continue;
        }
        if (c == 13)
            continue;
        Engine::BitmapGlyph glyph;
        font->GetGlyph(c, glyph);
        float corners[8];
        font->GetGlyphTexCoords(c, corners);
        float offset = glyph.leftBearing;
        // Away from pen 0 the left bearing is rounded up and the glyph's spacing is added before
        // and taken off after the advance. E.g. pen 10, bearing 1.2, spacing 1, advance 8: offset
        // 2, left 11, pen 19 then 18, quad left edge at 9.
        if (penX != 0.0f) {
            offset = std::ceil(offset);
            penX += float(glyph.spacing);
        }
        const float left = penX;
        penX += float(glyph.advance);
        if (penX != 0.0f)
            penX -= float(glyph.spacing);

        // Each glyph quad is one square font cell wide and high, with its bottom on the pen line.
        TRectangle quad(left - offset, penY, size, size);
        for (int i = 0; i < 4; ++i)
            quad.SetCorner(i, corners[2 * i], corners[2 * i + 1]);
        TRectangle clipped;
        // A glyph clipped away is skipped after the pen has moved, so later glyphs keep their
        // places.
        if (!ClipTexturedRectangle(clipped, quad, Clip))
            continue;
        // The mesh's 16-bit indices cannot address more quads; the rest of the text is
        // left out rather than wrapped onto the first glyphs.
        if (quads >= kMaxGlyphQuads)
            continue;
        // Glyphs always use the nearest effect whatever Smooth says; alpha again comes from
        // Opacity.
        context.Effect = EffectNearest;
        context.Texture = font->GetTexture();
        context.Color = Renderer::Color(Color.r, Color.g, Color.b, Opacity);
        context.Depth = Depth;
        const float r = clipped.Left + clipped.Width, t = clipped.Bottom + clipped.Height;
        const float positions[12] = {clipped.Left, clipped.Bottom, 0.0f, r,   clipped.Bottom, 0.0f, r, t,
                                     0.0f,         clipped.Left,   t,    0.0f};
        context.Vertices.insert(context.Vertices.end(), positions, positions + 12);
        for (int i = 0; i < 4; ++i) {
            context.TexCoords.push_back(clipped.Corners[i].u);
            context.TexCoords.push_back(clipped.Corners[i].v);
        }
        // Base index is 4 per quad; with quads below 16384 the largest, b + 3, is 65535 and fits
        // 16 bits. Each quad is two triangles, (0,1,2) and (0,2,3).
        const std::uint16_t b = static_cast<std::uint16_t>(4u * quads);
        const std::uint16_t indices[6] = {b, std::uint16_t(b + 1), std::uint16_t(b + 2),
                                          b, std::uint16_t(b + 2), std::uint16_t(b + 3)};
        context.Indices.insert(context.Indices.end(), indices, indices + 6);
        ++quads;
    }
}

// Nothing is queued without a render queue, a context or the visible flag from the last DrawImage.
void Graphics::SubmitImage(const Core::RefPtr<Engine::TextRenderContext>& context)
{
    Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance();
    if (queue != nullptr && context && context->visible)
        queue->AddScreenObject(Core::RefPtr<Engine::ScreenObject>(context.Get()));
}

void Graphics::SubmitText(const Core::RefPtr<Engine::StringRenderContext>& context)
{
    Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance();
    if (queue != nullptr && context && context->Drawable)
        queue->AddScreenObject(Core::RefPtr<Engine::ScreenObject>(context.Get()));
}

// Load reads fields in exactly this order, so both must change together. The line pattern is
// written low byte first whatever the host's byte order, e.g. 0x1234 as 0x34, 0x12. The font is
// stored by file name only.
void Graphics::Save(Core::File& file) const
{
    file.WriteFloat(Color.r);
    file.WriteFloat(Color.g);
    file.WriteFloat(Color.b);
    file.WriteFloat(Color.a);
    Clip.Write(file);
    file.WriteFloat(Depth);
    file.WriteFloat(Opacity);
    file.WriteInt32(LineFactor);
    const std::uint8_t pattern[2] = {std::uint8_t(LinePattern & 0xFF), std::uint8_t(LinePattern >> 8)};
    file.Write(pattern, 2);
    file.WriteBool(LineEnabled);
    file.WriteBool(FlipHorizontal);
    file.WriteBool(FlipVertical);
    file.WriteBool(Smooth);
    Core::String name;
    if (Font)
        name = Core::GetFileName(Font->GetName());
    Core::WriteString(file, name);
}

// The clip comes from the file, not from the current screen size.
void Graphics::Load(Core::File& file)
{
    Color.r = file.ReadFloat();
    Color.g = file.ReadFloat();
    Color.b = file.ReadFloat();
    Color.a = file.ReadFloat();
    Clip.Read(file);
    Depth = file.ReadFloat();
    Opacity = file.ReadFloat();
    LineFactor = file.ReadInt32();
    std::uint8_t pattern[2] = {0, 0};
    file.Read(pattern, 2);
    LinePattern = std::uint16_t(pattern[0] | (pattern[1] << 8));
    LineEnabled = file.ReadBool();
    FlipHorizontal = file.ReadBool();
    FlipVertical = file.ReadBool();
    Smooth = file.ReadBool();
    Core::String name;
    Core::ReadString(file, name);
    // An empty name means no font; a name that is not a plain resource name marks the file failed
    // and also drops the font.
    if (name.empty()) {
        Font.Release();
        return;
    }
    if (!IsPlainResourceName(name)) {
        file.MarkFailed();
        Font.Release();
        return;
    }
    // LoadFont resolves the name through GetFontPath and can return null.
    Font = LoadFont(name);
}

} // namespace GUI
