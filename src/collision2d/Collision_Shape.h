// DynamicCollisionLineSegment, DynamicCollisionCircle and DynamicCollisionHotSpot: frame shapes.
#pragma once
// Shapes of a collision frame.
//
// Each dynamic shape holds the same shape in four flip variants, in the frame's local
// coordinates, in the order NoFlip, HVFlip (both axes), HFlip (x mirrored), VFlip (y
// mirrored), so that an object showing its sprite mirrored picks the matching variant
// by index instead of computing it (DynamicObject::UpdateGeometry). The variants are
// owned. Segments and circles also carry a user value that the contact records report.
//
// Mirroring a segment in one axis also exchanges its end points so that its one-sided
// normal (-d.y, d.x) keeps pointing out of the shape it bounds; the variant mirrored in
// both axes is a half turn and keeps its ends in order.
#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

enum FlipVariant : int {
    NoFlip = 0,
    HVFlip = 1,
    HFlip = 2,
    VFlip = 3,
};
constexpr int kFlipVariantCount = 4;

// The variant a pair of flip flags selects.
inline int SelectFlipVariant(bool horizontalFlip, bool verticalFlip)
{
    if (horizontalFlip && verticalFlip)
        return HVFlip;
    if (horizontalFlip)
        return HFlip;
    if (verticalFlip)
        return VFlip;
    return NoFlip;
}

class DynamicCollisionLineSegment : public Core::Base {
public:
    DynamicCollisionLineSegment();
    ~DynamicCollisionLineSegment() override;
    int PushToScript(lua_State* state) override;
    DynamicCollisionLineSegment(const DynamicCollisionLineSegment&) = delete;
    DynamicCollisionLineSegment& operator=(const DynamicCollisionLineSegment&) = delete;

    // Fills the four variants from the unflipped segment: mirrored when flip is set,
    // plain copies otherwise.
    void Build(const Math::Vector2D& pointA, const Math::Vector2D& pointB, bool flip);
    void Clear(); // deletes the variants

    // Stream form: the four variants (A then B each), then userValue (68 bytes).
    void Save(Core::File& file) const;
    bool Load(Core::File& file);

    Math::LineSegment2D* variants[kFlipVariantCount];
    int32_t userValue = 0;
    static constexpr int kStreamBytes = 68;
};

class DynamicCollisionCircle : public Core::Base {
public:
    DynamicCollisionCircle();
    ~DynamicCollisionCircle() override;
    int PushToScript(lua_State* state) override;
    DynamicCollisionCircle(const DynamicCollisionCircle&) = delete;
    DynamicCollisionCircle& operator=(const DynamicCollisionCircle&) = delete;

    void Build(const Math::Vector2D& centre, float radius, bool flip);
    void Clear();

    // Stream form: the four circles (centre x, y, radius), then userValue (52 bytes).
    void Save(Core::File& file) const;
    bool Load(Core::File& file);

    Math::Circle2D* variants[kFlipVariantCount];
    int32_t userValue = 0;
    static constexpr int kStreamBytes = 52;
};

class DynamicCollisionHotSpot : public Core::Base {
public:
    DynamicCollisionHotSpot();
    ~DynamicCollisionHotSpot() override;
    int PushToScript(lua_State* state) override;
    DynamicCollisionHotSpot(const DynamicCollisionHotSpot&) = delete;
    DynamicCollisionHotSpot& operator=(const DynamicCollisionHotSpot&) = delete;

    void Build(const Math::Vector2D& point, bool flip);
    void Clear();

    // Stream form: the four points, x then y (32 bytes).
    void Save(Core::File& file) const;
    bool Load(Core::File& file);

    Math::Vector2D* variants[kFlipVariantCount];
    static constexpr int kStreamBytes = 32;
};

} // namespace Collision2D
