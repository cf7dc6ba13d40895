// GUI::NRectangle, GUI::TRectangle, GUI::TexCoord and GUI::Size (named for the rectangles).
#include "gui/GUI_Rectangle.h"

#include "core/Core_Object.h"

#include <algorithm>

namespace GUI {

// Pushed under the "NRectangle" script class, the same name TRectangle uses.
int NRectangle::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "NRectangle");
}

// Field order Left, Bottom, Width, Height; Read must match it.
void NRectangle::Write(Core::File& file) const
{
    file.WriteFloat(Left);
    file.WriteFloat(Bottom);
    file.WriteFloat(Width);
    file.WriteFloat(Height);
}

void NRectangle::Read(Core::File& file)
{
    Left = file.ReadFloat();
    Bottom = file.ReadFloat();
    Width = file.ReadFloat();
    Height = file.ReadFloat();
}

// Right and top are taken before out is written, so out may be a or b. Example: a=(0,0,10,10) and
// b=(5,5,10,10) give right=10, top=10 and out=(5,5,5,5), which returns true.
bool IntersectRectangles(NRectangle& out, const NRectangle& a, const NRectangle& b)
{
    const float right = std::min(a.GetRight(), b.GetRight());
    const float top = std::min(a.GetTop(), b.GetTop());
    out.Left = std::max(a.Left, b.Left);
    out.Bottom = std::max(a.Bottom, b.Bottom);
    out.Width = right - out.Left;
    out.Height = top - out.Bottom;
    return out.Width >= 1.0f && out.Height >= 1.0f;
}

// Corners start as the full texture from 0 to 1, in the order c0 to c3.
TRectangle::TRectangle(float left, float bottom, float width, float height) : NRectangle(left, bottom, width, height)
{
    SetCorner(0, 0.0f, 0.0f);
    SetCorner(1, 1.0f, 0.0f);
    SetCorner(2, 1.0f, 1.0f);
    SetCorner(3, 0.0f, 1.0f);
}

TRectangle::TRectangle(const NRectangle& r) : TRectangle(r.Left, r.Bottom, r.Width, r.Height) { }

int TRectangle::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "NRectangle");
}

// The eight corner floats follow the four rectangle floats.
void TRectangle::Write(Core::File& file) const
{
    NRectangle::Write(file);
    for (const TexCoord& c : Corners) {
        file.WriteFloat(c.u);
        file.WriteFloat(c.v);
    }
}

void TRectangle::Read(Core::File& file)
{
    NRectangle::Read(file);
    for (TexCoord& c : Corners) {
        c.u = file.ReadFloat();
        c.v = file.ReadFloat();
    }
}

// Each side is cut by the fraction of t's size removed from that side. Example: t=(0,0,100,100)
// with the full texture, clipped to (25,0,100,100), gives i=(25,0,75,100), fl=0.25 and fr=0, so
// c0.u=0.25 and c1.u=1. Success implies t.Width and t.Height are at least 1, so the divisions
// never divide by zero.
bool ClipTexturedRectangle(TRectangle& out, const TRectangle& t, const NRectangle& clip)
{
    NRectangle i;
    if (!IntersectRectangles(i, t, clip))
        return false;
    // du runs from c0 to c1 and dv from c0 to c3, so the cut assumes u changes along the width and
    // v along the height.
    const float du = t.Corners[1].u - t.Corners[0].u;
    const float dv = t.Corners[3].v - t.Corners[0].v;
    const float fl = (i.Left - t.Left) / t.Width;
    const float fb = (i.Bottom - t.Bottom) / t.Height;
    const float fr = (t.GetRight() - i.GetRight()) / t.Width;
    const float ft = (t.GetTop() - i.GetTop()) / t.Height;
    out.Left = i.Left;
    out.Bottom = i.Bottom;
    out.Width = i.Width;
    out.Height = i.Height;
    out.SetCorner(0, t.Corners[0].u + fl * du, t.Corners[0].v + fb * dv);
    out.SetCorner(1, t.Corners[1].u - fr * du, t.Corners[1].v + fb * dv);
    out.SetCorner(2, t.Corners[2].u - fr * du, t.Corners[2].v - ft * dv);
    out.SetCorner(3, t.Corners[3].u + fl * du, t.Corners[3].v - ft * dv);
    return true;
}

} // namespace GUI
