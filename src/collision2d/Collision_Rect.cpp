/*
 * Implements the rectangle operations: saving and loading the four sides, the overlap and
 * intersection tests, the union, and the bounding rectangle of a rotated and moved rectangle. Each
 * works on OrvRect values and returns its result through an out parameter or a bool.
 */
#include "collision2d/Collision_Rect.h"

#include <algorithm>

#include "collision2d/Collision_RecordStream.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

int OrvRect::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "OrvRect");
}

void OrvRect::Save(Core::File& file) const
{
    RecordStream::WriteFloat(file, top);
    RecordStream::WriteFloat(file, left);
    RecordStream::WriteFloat(file, right);
    RecordStream::WriteFloat(file, bottom);
}

bool OrvRect::Load(Core::File& file)
{
    // The && chain stops at the first failed read and leaves the later sides as they were.
    return RecordStream::ReadFloat(file, top) && RecordStream::ReadFloat(file, left) &&
        RecordStream::ReadFloat(file, right) && RecordStream::ReadFloat(file, bottom);
}

bool RectanglesOverlap(const OrvRect& a, const OrvRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

bool IntersectRectangles(const OrvRect& a, const OrvRect& b, OrvRect& out)
{
    out.top = std::min(a.top, b.top);
    out.left = std::max(a.left, b.left);
    out.right = std::min(a.right, b.right);
    out.bottom = std::max(a.bottom, b.bottom);
    // Truncated toward zero: an intersection under one unit wide or high is none.
    const float w = out.right - out.left;
    const float h = out.top - out.bottom;
    // For example, an overlap 0.5 wide gives w = 0.5 and false, while w = 1.0 gives true. Either
    // way out keeps the clipped rectangle, which has right below left when the inputs are
    // disjoint.
    const bool wide = w >= 1.0f; // trunc(w) > 0  <=>  w >= 1
    const bool high = h >= 1.0f;
    return wide && high;
}

void UniteRectangles(const OrvRect& a, const OrvRect& b, OrvRect& out)
{
    // All four sides are computed into r before out is written, so out may be a or b itself.
    const OrvRect r(std::max(a.top, b.top), std::min(a.left, b.left), std::max(a.right, b.right),
                    std::min(a.bottom, b.bottom));
    out = r;
}

void RotateRectangle(const OrvRect& rect, OrvRect& out, float x, float y, float degrees)
{
    OrvRect r = rect;
    // Any other angle, including 720 or -360, goes through the matrix.
    if (degrees != 0.0f && degrees != 360.0f) {
        const Math::Matrix3 rotation = Math::Matrix3::Rotation(degrees);
        const Math::Vector2D corners[4] = {Math::Vector2D(rect.right, rect.top), Math::Vector2D(rect.left, rect.top),
                                           Math::Vector2D(rect.left, rect.bottom),
                                           Math::Vector2D(rect.right, rect.bottom)};
        // The extremes start at +-99999: coordinates beyond that are outside what the
        // engine supports, and keeping the start values keeps results bit-identical.
        float minX = 99999.0f, minY = 99999.0f, maxX = -99999.0f, maxY = -99999.0f;
        for (const Math::Vector2D& c : corners) {
            const Math::Vector2D p = rotation.TransformPoint(c);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // top takes the largest rotated y and bottom the smallest, so top stays above bottom
        // whatever the angle.
        r = OrvRect(maxY, minX, maxX, minY);
    }
    // The offset is added after rotation, so (x, y) is a world shift that is not rotated itself.
    // At 0 degrees the result is rect shifted by (x, y).
    r.left += x;
    r.right += x;
    r.top += y;
    r.bottom += y;
    out = r;
}

} // namespace Collision2D
