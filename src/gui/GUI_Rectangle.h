// GUI::NRectangle, GUI::TRectangle, GUI::TexCoord and GUI::Size (named for the rectangles).
#pragma once
// GUI rectangles in window pixels, origin at the window's bottom-left corner, y up.
// NRectangle is (left, bottom, width, height); TRectangle adds the texture coordinates of
// its four corners (c0 bottom-left, c1 bottom-right, c2 top-right, c3 top-left) and is
// what the GUI's drawing state draws. A rectangle is valid from one pixel each way.
#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace GUI {

// A Core::Base so that scripts holding a rectangle are told when it is gone.
class NRectangle : public Core::Base {
public:
    NRectangle(float left = 0.0f, float bottom = 0.0f, float width = 0.0f, float height = 0.0f)
        : Left(left), Bottom(bottom), Width(width), Height(height)
    {
    }
    NRectangle(const NRectangle&) = default;
    NRectangle& operator=(const NRectangle&) = default;
    virtual ~NRectangle() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int PushToScript(lua_State* state);

    void SetPosition(const Math::Vector2D& position)
    {
        Left = position.x;
        Bottom = position.y;
    }
    Math::Vector2D GetPosition() const { return Math::Vector2D(Left, Bottom); }
    void SetLeft(float v) { Left = v; }
    void SetBottom(float v) { Bottom = v; }
    void SetWidth(float v) { Width = v; }
    void SetHeight(float v) { Height = v; }
    float GetWidth() const { return Width; }
    float GetHeight() const { return Height; }
    float GetRight() const { return Left + Width; }
    float GetTop() const { return Bottom + Height; }

    // Edges included on all four sides.
    bool IsInside(float x, float y) const { return Left <= x && x <= GetRight() && Bottom <= y && y <= GetTop(); }
    bool IsValid() const { return Width >= 1.0f && Height >= 1.0f; }

    bool operator!=(const NRectangle& o) const
    {
        return Left != o.Left || Bottom != o.Bottom || Width != o.Width || Height != o.Height;
    }
    bool operator==(const NRectangle& o) const { return !(*this != o); }

    void Write(Core::File& file) const;
    void Read(Core::File& file);

    float Left;
    float Bottom;
    float Width;
    float Height;
};

// out = the overlap of a and b (negative sizes when they are apart); true when it is at
// least one pixel each way.
bool IntersectRectangles(NRectangle& out, const NRectangle& a, const NRectangle& b);

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

class TRectangle : public NRectangle {
public:
    TRectangle(float left = 0.0f, float bottom = 0.0f, float width = 0.0f, float height = 0.0f);
    explicit TRectangle(const NRectangle& r);

    int PushToScript(lua_State* state) override;

    void SetCorner(int index, float u, float v)
    {
        Corners[index].u = u;
        Corners[index].v = v;
    }
    const TexCoord& GetCorner(int index) const { return Corners[index]; }

    void Write(Core::File& file) const;
    void Read(Core::File& file);

    TexCoord Corners[4];
};

// Cuts t to clip and its texture in proportion; false (out untouched) when less than a
// pixel is left.
bool ClipTexturedRectangle(TRectangle& out, const TRectangle& t, const NRectangle& clip);

// A size as scripts exchange it.
struct Size {
    float Width = 0.0f;
    float Height = 0.0f;
};

} // namespace GUI
