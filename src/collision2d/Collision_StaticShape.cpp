/*
 * Static circles and line segments: each owns one geometry object and derives its contact id from
 * its kind, slot, layer number and zCollision. Each streams as base fields, then geometry, then a
 * common block. Load reads the same order, refuses a record of the other kind, and copies the
 * stored counter into the EngineSettings only once the whole record has been read.
 */
#include "collision2d/Collision_StaticShape.h"

#include <memory>

#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_RecordStream.h"

namespace Collision2D {

namespace {
using RS = RecordStream;
}

CollisionId StaticCollisionShape::ContactId(uint8_t layerNumber) const
{
    // Any kind other than KindStaticCircle takes the segment base; the slot is added to the base
    // before it is encoded with the layer number and zCollision.
    const int32_t base = kind == KindStaticCircle ? StaticCircleIdBase : StaticLineSegmentIdBase;
    return EncodeCollisionId(base + slot, layerNumber, zCollision);
}

void StaticCollisionShape::SaveCommon(Core::File& file, int32_t counter) const
{
    // The counter goes first, ahead of the shape's own fields; LoadCommon reads in the same order.
    RS::WriteInt32(file, counter);
    RS::WriteInt32(file, number);
    RS::WriteInt32(file, userId);
    RS::WriteByte(file, zCollision);
    RS::WriteByte(file, tested);
}

bool StaticCollisionShape::LoadCommon(Core::File& file, int32_t& counter)
{
    return RS::ReadInt32(file, counter) && RS::ReadInt32(file, number) && RS::ReadInt32(file, userId) &&
        RS::ReadByte(file, zCollision) && RS::ReadByte(file, tested);
}

int StaticCollisionCircle::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "StaticCollisionCircle");
}

int StaticCollisionLineSegment::PushToScript(lua_State* state)
{
    return PushUserdata(state, static_cast<Core::Base*>(this), "StaticCollisionLineSegment");
}

// ---- circle -------------------------------------------------------------------------------

StaticCollisionCircle::StaticCollisionCircle()
{
    kind = KindStaticCircle;
}

StaticCollisionCircle::StaticCollisionCircle(const StaticCollisionCircle& source)
    : StaticCollisionShape(source), geometry(nullptr)
{
    // A copy starts at slot 0 rather than at the source's slot, and gets its own geometry, so each
    // object deletes only its own.
    slot = 0;
    if (source.geometry)
        geometry = new Math::Circle2D(*source.geometry);
}

StaticCollisionCircle::~StaticCollisionCircle()
{
    delete geometry;
}

Math::Circle2D* StaticCollisionCircle::SetGeometry(Math::Circle2D* circle)
{
    // Takes ownership: the old geometry is deleted unless it is the one passed in, so passing the
    // current pointer keeps it and passing null deletes it.
    if (circle != geometry)
        delete geometry;
    geometry = circle;
    return geometry;
}

void StaticCollisionCircle::Save(Core::File& file, const EngineSettings& settings) const
{
    SaveBase(file);
    // A null geometry is saved as a default circle, so the record keeps its length.
    const Math::Circle2D c = geometry ? *geometry : Math::Circle2D();
    RS::WriteVector(file, c.center);
    RS::WriteFloat(file, c.radius);
    SaveCommon(file, settings.staticCircleCounter);
}

bool StaticCollisionCircle::Load(Core::File& file, EngineSettings& settings)
{
    // A record of the other kind fails here, after its base fields have been read.
    if (!LoadBase(file) || kind != KindStaticCircle)
        return false;
    // The circle is read into a separate object, so a short stream leaves the previous geometry in
    // place; the unique_ptr frees the new circle on that path.
    std::unique_ptr<Math::Circle2D> c(new Math::Circle2D());
    if (!RS::ReadVector(file, c->center) || !RS::ReadFloat(file, c->radius))
        return false;
    SetGeometry(c.release());
    int32_t counter = 0;
    if (!LoadCommon(file, counter))
        return false;
    // The settings' counter changes only after the whole record has been read.
    settings.staticCircleCounter = counter;
    return true;
}

// ---- segment ------------------------------------------------------------------------------

StaticCollisionLineSegment::StaticCollisionLineSegment()
{
    kind = KindStaticLineSegment;
}

StaticCollisionLineSegment::StaticCollisionLineSegment(const StaticCollisionLineSegment& source)
    : StaticCollisionShape(source), geometry(nullptr)
{
    slot = 0;
    if (source.geometry)
        geometry = new Math::LineSegment2D(*source.geometry);
}

StaticCollisionLineSegment::~StaticCollisionLineSegment()
{
    delete geometry;
}

Math::LineSegment2D* StaticCollisionLineSegment::SetGeometry(Math::LineSegment2D* segment)
{
    if (segment != geometry)
        delete geometry;
    geometry = segment;
    return geometry;
}

void StaticCollisionLineSegment::Save(Core::File& file, const EngineSettings& settings) const
{
    SaveBase(file);
    const Math::LineSegment2D s = geometry ? *geometry : Math::LineSegment2D();
    RS::WriteVector(file, s.pointA);
    RS::WriteVector(file, s.pointB);
    SaveCommon(file, settings.staticSegmentCounter);
}

bool StaticCollisionLineSegment::Load(Core::File& file, EngineSettings& settings)
{
    if (!LoadBase(file) || kind != KindStaticLineSegment)
        return false;
    std::unique_ptr<Math::LineSegment2D> s(new Math::LineSegment2D());
    if (!RS::ReadVector(file, s->pointA) || !RS::ReadVector(file, s->pointB))
        return false;
    SetGeometry(s.release());
    int32_t counter = 0;
    if (!LoadCommon(file, counter))
        return false;
    // As for the circle, the segment counter is set only when every read has succeeded.
    settings.staticSegmentCounter = counter;
    return true;
}

} // namespace Collision2D
