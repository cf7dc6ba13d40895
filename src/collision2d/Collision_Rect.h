// Collision2D::OrvRect: the engine's axis-aligned rectangle.
#pragma once
// Axis-aligned rectangles of the collision engine.
//
// OrvRect is what every collision frame, dynamic object, tile map and layer carries.
// top is the larger y, right the larger x. A frame's rectangle is in the frame's local
// coordinates; the rectangles of a dynamic object's poses and of a tile map are world
// rectangles. None of the operations here allocates.
#include "core/Core_Object.h"

namespace Core {
class File;
}

namespace Collision2D {

struct OrvRect : public Core::Base {
    float top = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    OrvRect() = default;
    OrvRect(float top_, float left_, float right_, float bottom_)
        : top(top_), left(left_), right(right_), bottom(bottom_)
    {
    }
    OrvRect(const OrvRect&) = default;
    OrvRect& operator=(const OrvRect&) = default;

    // Script class "OrvRect": the four sides as number properties.
    int PushToScript(lua_State* state) override;
    static void RegisterScript(lua_State* state);

    bool operator==(const OrvRect& o) const
    {
        return top == o.top && left == o.left && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const OrvRect& o) const { return !(*this == o); }

    // Stream form: top, left, right, bottom as four 4-byte floats (16 bytes).
    void Save(Core::File& file) const;
    bool Load(Core::File& file); // false when the stream ran short
};

// Closed ranges on both axes overlap; rectangles that only touch overlap.
bool RectanglesOverlap(const OrvRect& a, const OrvRect& b);

// Always writes out; true only when the intersection is at least 1 unit wide and high
// (each extent truncated toward zero to an integer must be above 0).
bool IntersectRectangles(const OrvRect& a, const OrvRect& b, OrvRect& out);

void UniteRectangles(const OrvRect& a, const OrvRect& b, OrvRect& out);

// World bounding rectangle of a local rectangle rotated by `degrees` about the local
// origin and then moved by (x, y). Exactly 0 and 360 degrees are not rotated.
void RotateRectangle(const OrvRect& rect, OrvRect& out, float x, float y, float degrees);

} // namespace Collision2D
