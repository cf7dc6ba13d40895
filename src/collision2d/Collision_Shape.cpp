/*
 * Builds, owns and streams the four flip variants of each frame shape. Build clears and then
 * allocates all four from the unflipped shape, mirroring about the local origin when flip is set;
 * Clear deletes them, and each destructor calls Clear. Save writes each variant in turn, writing a
 * default shape where one is null, and then the user value if the shape has one. Load clears first
 * and allocates each variant just before reading into it, so a failed read leaves the variants
 * allocated so far in place and the rest null.
 */
#include "collision2d/Collision_Shape.h"

#include "collision2d/Collision_RecordStream.h"

namespace Collision2D {

namespace {

using RS = RecordStream;

// Mirror of a point into each variant: NoFlip, HVFlip, HFlip, VFlip.
Math::Vector2D Mirror(const Math::Vector2D& p, int variant)
{
    // Mirrors about the frame's local origin by negating coordinates: (3, 2) gives (-3, -2) for
    // HVFlip, (-3, 2) for HFlip and (3, -2) for VFlip; any other value, NoFlip included, returns
    // the point unchanged.
    switch (variant) {
    case HVFlip:
        return Math::Vector2D(-p.x, -p.y);
    case HFlip:
        return Math::Vector2D(-p.x, p.y);
    case VFlip:
        return Math::Vector2D(p.x, -p.y);
    default:
        return p;
    }
}

} // namespace

// ---- segment ------------------------------------------------------------------------------

int DynamicCollisionLineSegment::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "DynamicCollisionLineSegment");
}

DynamicCollisionLineSegment::DynamicCollisionLineSegment()
{
    for (auto& v : variants)
        v = nullptr;
}

DynamicCollisionLineSegment::~DynamicCollisionLineSegment()
{
    Clear();
}

void DynamicCollisionLineSegment::Clear()
{
    for (auto& v : variants) {
        delete v;
        v = nullptr;
    }
}

void DynamicCollisionLineSegment::Build(const Math::Vector2D& pointA, const Math::Vector2D& pointB, bool flip)
{
    Clear();
    for (int v = 0; v < kFlipVariantCount; ++v) {
        // Example: A (0,0) and B (4,0) give d (4,0) and normal (0,4). HFlip mirrors the ends to
        // (0,0) and (-4,0). Kept in that order, d would be (-4,0) and the normal (0,-4), the
        // opposite of the mirrored outward normal (0,4). Putting B first restores d (4,0) and the
        // normal (0,4).
        if (flip && (v == HFlip || v == VFlip)) {
            // A mirror in one axis reverses the winding; exchanging the ends keeps the
            // one-sided normal pointing outward.
            variants[v] = new Math::LineSegment2D(Mirror(pointB, v), Mirror(pointA, v));
        } else if (flip && v == HVFlip) {
            // Mirroring both axes is a half turn: the winding is kept, so are the ends.
            variants[v] = new Math::LineSegment2D(Mirror(pointA, v), Mirror(pointB, v));
        } else {
            variants[v] = new Math::LineSegment2D(pointA, pointB);
        }
    }
}

void DynamicCollisionLineSegment::Save(Core::File& file) const
{
    for (const auto* v : variants) {
        // A null variant is written as a default-constructed segment, so the stream always holds
        // four entries.
        const Math::LineSegment2D s = v ? *v : Math::LineSegment2D();
        RS::WriteVector(file, s.pointA);
        RS::WriteVector(file, s.pointB);
    }
    RS::WriteInt32(file, userValue);
}

bool DynamicCollisionLineSegment::Load(Core::File& file)
{
    Clear();
    for (auto& v : variants) {
        v = new Math::LineSegment2D();
        if (!RS::ReadVector(file, v->pointA) || !RS::ReadVector(file, v->pointB))
            return false;
    }
    // The user value is read last, after all four variants, matching the order Save writes.
    return RS::ReadInt32(file, userValue);
}

// ---- circle -------------------------------------------------------------------------------

int DynamicCollisionCircle::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "DynamicCollisionCircle");
}

DynamicCollisionCircle::DynamicCollisionCircle()
{
    for (auto& v : variants)
        v = nullptr;
}

DynamicCollisionCircle::~DynamicCollisionCircle()
{
    Clear();
}

void DynamicCollisionCircle::Clear()
{
    for (auto& v : variants) {
        delete v;
        v = nullptr;
    }
}

void DynamicCollisionCircle::Build(const Math::Vector2D& centre, float radius, bool flip)
{
    Clear();
    // Only the centre is mirrored; the radius is the same in every variant.
    for (int v = 0; v < kFlipVariantCount; ++v)
        variants[v] = new Math::Circle2D(flip ? Mirror(centre, v) : centre, radius);
}

void DynamicCollisionCircle::Save(Core::File& file) const
{
    for (const auto* v : variants) {
        const Math::Circle2D c = v ? *v : Math::Circle2D();
        RS::WriteVector(file, c.center);
        RS::WriteFloat(file, c.radius);
    }
    RS::WriteInt32(file, userValue);
}

bool DynamicCollisionCircle::Load(Core::File& file)
{
    Clear();
    for (auto& v : variants) {
        v = new Math::Circle2D();
        if (!RS::ReadVector(file, v->center) || !RS::ReadFloat(file, v->radius))
            return false;
    }
    return RS::ReadInt32(file, userValue);
}

// ---- hot spot -----------------------------------------------------------------------------

int DynamicCollisionHotSpot::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "DynamicCollisionHotSpot");
}

DynamicCollisionHotSpot::DynamicCollisionHotSpot()
{
    for (auto& v : variants)
        v = nullptr;
}

DynamicCollisionHotSpot::~DynamicCollisionHotSpot()
{
    Clear();
}

void DynamicCollisionHotSpot::Clear()
{
    for (auto& v : variants) {
        delete v;
        v = nullptr;
    }
}

void DynamicCollisionHotSpot::Build(const Math::Vector2D& point, bool flip)
{
    Clear();
    // Hot spots carry no user value, so their stream form is the four points only.
    for (int v = 0; v < kFlipVariantCount; ++v)
        variants[v] = new Math::Vector2D(flip ? Mirror(point, v) : point);
}

void DynamicCollisionHotSpot::Save(Core::File& file) const
{
    for (const auto* v : variants)
        RS::WriteVector(file, v ? *v : Math::Vector2D());
}

bool DynamicCollisionHotSpot::Load(Core::File& file)
{
    Clear();
    for (auto& v : variants) {
        v = new Math::Vector2D();
        if (!RS::ReadVector(file, *v))
            return false;
    }
    // Returns true only after all four points have been read.
    return true;
}

} // namespace Collision2D
