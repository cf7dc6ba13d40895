/*
 * Draws one record of a skin at any size by cutting it into nine rectangles. A base path supplies
 * the records (".gui") and the texture (".png"); RebuildSlices turns the current record and size
 * into slice sizes and texture coordinates, and PlaceSlices puts them at the position. State and
 * size changes run both, a position change only the second, and depth, opacity and colour only
 * mark the image dirty. Render refills the nine contexts through Graphics when dirty or when the
 * clip changed, then submits usable slices every frame. Save and Load stream the computed slices
 * and records rather than rereading the skin; only the texture is reloaded.
 */
#include "gui/GUI_GuiImage.h"

#include "gui/GUI_Graphics.h"
#include "gui/GUI_ResourceFolders.h"
#include "pal/PAL_MessageBox.h"

#include <algorithm>

namespace GUI {

Core::Object* GuiImage::Create()
{
    return new ("GUI_GuiImage", __LINE__) GuiImage(Core::String(), 32.0f, 32.0f);
}

namespace {
// Limits v to 0..limit for a non-negative limit, e.g. Clamp(12, 8) = 8 and Clamp(-3, 8) = 0.
float Clamp(float v, float limit)
{
    return std::min(limit, std::max(v, 0.0f));
}
} // namespace

GuiImage::GuiImage(const Core::String& basePath, float width, float height)
{
    Width = width;
    Height = height;
    // With an empty path no contexts are made; Render then skips the refill and submits nothing,
    // since every context is null.
    if (basePath.empty())
        return;
    ReadSkin(basePath);
    RebuildSlices();
    MakeContexts();
    PlaceSlices();
    Dirty = true;
}

GuiImage::GuiImage(const Core::String& basePath, const GuiImage& other)
{
    // ReadSkin runs first because it resets visibility, opacity, depth, colour and state; the
    // other image's values are copied after it.
    ReadSkin(basePath);
    Visible = other.Visible;
    Opacity = other.Opacity;
    Width = other.Width;
    Height = other.Height;
    Depth = other.Depth;
    Color = other.Color;
    State = other.State < std::int32_t(Records.size()) ? other.State : 0;
    RebuildSlices();
    MakeContexts();
    PlaceSlices();
    Dirty = true;
}

GuiImage::~GuiImage() = default;

void GuiImage::ReadSkin(const Core::String& basePath)
{
    BasePath = basePath;
    // An unreadable skin is reported and construction goes on without it.
    if (!SkinFile::ReadFile(basePath, Records))
        PAL::ReportUnreadableResource("skin", (basePath + ".gui").c_str(), "the control is drawn without it");
    Visible = true;
    Opacity = 1.0f;
    Depth = 0.0f;
    // Texture size stays 0 without a texture; RebuildSlices then divides by 1 instead.
    Texture = Graphics::LoadTexture(basePath + ".png", false);
    TextureWidth = Texture ? float(Texture->GetWidth()) : 0.0f;
    TextureHeight = Texture ? float(Texture->GetHeight()) : 0.0f;
    Color = Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f);
    State = 0;
}

int GuiImage::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "GuiImage");
}

// All nine contexts are replaced by new ones, dropping any earlier fills.
void GuiImage::MakeContexts()
{
    for (Core::RefPtr<ImageRenderContext>& context : Contexts)
        context = new ("GUI_GuiImage", __LINE__) ImageRenderContext();
}

void GuiImage::RebuildSlices()
{
    SkinRecord r;
    const bool hasRecord = State >= 0 && State < std::int32_t(Records.size());
    if (hasRecord)
        r = Records[std::size_t(State)];
    // Borders from the record, e.g. a 32 x 32 record with inner edges at 6 and 26 each way gives
    // borders of 6 on every side; a 75 x 25 image then gets column widths {6, 63, 6} and row
    // heights {6, 13, 6}.
    const float L = r.InnerLeft, R = r.Width - r.InnerRight, T = r.Height - r.InnerTop, B = r.InnerBottom;
    BorderLeft = L;
    BorderRight = R;
    BorderTop = T;
    BorderBottom = B;
    // Without a record (no ".gui" file, or an empty one) every slice is empty: the image
    // draws nothing rather than one stretched texel.
    const float w = hasRecord ? Width : 0.0f, h = hasRecord ? Height : 0.0f;
    // Clamp keeps slices from going negative when borders exceed the size, e.g. width 10 with
    // borders 6 and 6 gives {6, 0, 6}.
    const float widths[3] = {Clamp(L, w), Clamp(w - L - R, w), Clamp(R, w)};
    const float heights[3] = {Clamp(T, h), Clamp(h - T - B, h), Clamp(B, h)}; // top, middle, bottom rows

    const float W = TextureWidth > 0.0f ? TextureWidth : 1.0f;
    const float H = TextureHeight > 0.0f ? TextureHeight : 1.0f;
    const float uEdges[4] = {0.0f, r.InnerLeft / W, r.InnerRight / W, r.Width / W};
    const float vEdges[4] = {0.0f, r.InnerBottom / H, r.InnerTop / H, r.Height / H};
    // The record's X and Y offset every texture coordinate to the record's place in the texture.
    const float du = r.X / W, dv = r.Y / H;
    for (int row = 0; row < 3; ++row) { // 0 top, 1 middle, 2 bottom
        // Rows run top first but v counts from the bottom, so the top row uses the band from
        // InnerTop to Height.
        const int vCell = 2 - row;      // v cells count from the bottom
        for (int column = 0; column < 3; ++column) {
            TRectangle& s = Slices[row * 3 + column];
            s.Width = widths[column];
            s.Height = heights[row];
            const float u0 = uEdges[column] + du, u1 = uEdges[column + 1] + du;
            const float v0 = vEdges[vCell] + dv, v1 = vEdges[vCell + 1] + dv;
            s.SetCorner(0, u0, v0);
            s.SetCorner(1, u1, v0);
            s.SetCorner(2, u1, v1);
            s.SetCorner(3, u0, v1);
        }
    }
}

// Columns start at px, px + L and px + w - R; rows, top first, at py + h - T, py + B and py. E.g.
// 75 x 25 at (100, 50) with borders of 6: x 100, 106, 169 and y 69, 56, 50.
void GuiImage::PlaceSlices()
{
    const float px = Position.x, py = Position.y, w = Width, h = Height;
    const float L = BorderLeft, R = BorderRight, T = BorderTop, B = BorderBottom;
    const float xs[3] = {px, px + L, px + w - R};
    const float ys[3] = {py + h - T, py + B, py};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            Slices[row * 3 + column].Left = xs[column];
            Slices[row * 3 + column].Bottom = ys[row];
        }
}

void GuiImage::SetState(std::int32_t state)
{
    // Out-of-range and unchanged states are ignored, so records are never indexed past their end
    // here.
    if (state < 0 || state >= std::int32_t(Records.size()) || state == State)
        return;
    State = state;
    RebuildSlices();
    PlaceSlices();
    Dirty = true;
}

void GuiImage::SetWidth(float width)
{
    // An unchanged value returns early so no refill is forced.
    if (width == Width)
        return;
    Width = width;
    RebuildSlices();
    PlaceSlices();
    Dirty = true;
}

void GuiImage::SetHeight(float height)
{
    if (height == Height)
        return;
    Height = height;
    RebuildSlices();
    PlaceSlices();
    Dirty = true;
}

void GuiImage::SetPosition(const Math::Vector2D& position)
{
    if (position == Position)
        return;
    // Only the slices' places change; their sizes and texture coordinates stay valid.
    Position = position;
    PlaceSlices();
    Dirty = true;
}

void GuiImage::SetDepth(float depth)
{
    if (depth == Depth)
        return;
    Depth = depth;
    Dirty = true;
}

void GuiImage::SetOpacity(float opacity)
{
    if (opacity == Opacity)
        return;
    Opacity = opacity;
    Dirty = true;
}

void GuiImage::SetColor(const Renderer::Color& color)
{
    if (color.r == Color.r && color.g == Color.g && color.b == Color.b && color.a == Color.a)
        return;
    Color = color;
    Dirty = true;
}

void GuiImage::Render(const NRectangle& clip)
{
    if (!Visible)
        return;
    // DrawImage clips against this rectangle, so a new clip forces a refill.
    if (clip != LastClip) {
        LastClip = NRectangle(clip.Left, clip.Bottom, clip.Width, clip.Height);
        Dirty = true;
    }
    Graphics* g = Graphics::GetInstance();
    // Without Graphics or contexts the refill is skipped and Dirty stays set, so the next call
    // tries again.
    if (Dirty && g != nullptr && Contexts[0]) {
        g->Reset();
        g->SetClipRectangle(clip);
        g->SetDepth(Depth);
        g->SetOpacity(Opacity);
        g->SetColor(Color);
        for (int i = 0; i < 9; ++i)
            g->DrawImage(*Contexts[i], Slices[i], Texture);
        Dirty = false;
    }
    // Slices are submitted every frame even without a refill; SubmitImage also drops contexts
    // whose last fill was clipped away.
    for (int i = 0; i < 9; ++i)
        if (Slices[i].IsValid() && Contexts[i])
            Graphics::SubmitImage(Core::RefPtr<Engine::TextRenderContext>(Contexts[i].Get()));
}

// The computed slices and records are written so a load needs no skin file; LoadFromFile must read
// in this same order.
void GuiImage::SaveToFile(Core::File& file)
{
    WriteResourcePath(file, BasePath);
    for (const TRectangle& s : Slices)
        s.Write(file);
    file.WriteFloat(BorderLeft);
    file.WriteFloat(BorderRight);
    file.WriteFloat(BorderTop);
    file.WriteFloat(BorderBottom);
    file.WriteFloat(TextureWidth);
    file.WriteFloat(TextureHeight);
    file.WriteBool(Visible);
    file.WriteFloat(Color.r);
    file.WriteFloat(Color.g);
    file.WriteFloat(Color.b);
    file.WriteFloat(Color.a);
    file.WriteFloat(Opacity);
    file.WriteFloat(Width);
    file.WriteFloat(Height);
    file.WriteFloat(Depth);
    file.WriteFloat(Position.x);
    file.WriteFloat(Position.y);
    file.WriteInt32(State);
    SkinFile::WriteRecords(file, Records);
    LastClip.Write(file);
}

void GuiImage::LoadFromFile(Core::File& file)
{
    ReadResourcePath(file, BasePath);
    for (TRectangle& s : Slices)
        s.Read(file);
    BorderLeft = file.ReadFloat();
    BorderRight = file.ReadFloat();
    BorderTop = file.ReadFloat();
    BorderBottom = file.ReadFloat();
    TextureWidth = file.ReadFloat();
    TextureHeight = file.ReadFloat();
    Visible = file.ReadBool();
    Color.r = file.ReadFloat();
    Color.g = file.ReadFloat();
    Color.b = file.ReadFloat();
    Color.a = file.ReadFloat();
    Opacity = file.ReadFloat();
    Width = file.ReadFloat();
    Height = file.ReadFloat();
    Depth = file.ReadFloat();
    Position.x = file.ReadFloat();
    Position.y = file.ReadFloat();
    State = file.ReadInt32();
    SkinFile::ReadRecords(file, Records);
    LastClip.Read(file);
    // Only the texture comes back from the base path; the loaded slices are used as they are, not
    // recomputed.
    Texture = BasePath.empty() ? nullptr : Graphics::LoadTexture(BasePath + ".png", false);
    // New contexts and the dirty flag make the next Render fill them.
    MakeContexts();
    Dirty = true;
}

} // namespace GUI
