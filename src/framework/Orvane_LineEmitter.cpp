/*
 * Particles start at a random point of the segment from start to end and head along the segment
 * turned a quarter turn counterclockwise. Both ends are written and read after the emitter's base
 * record.
 */
#include "framework/Orvane_LineEmitter.h"

#include <cmath>

#include "framework/Orvane_Random.h"

namespace Orvane {

LineEmitter::LineEmitter(const Math::Vector2D& start_, const Math::Vector2D& end_) : start(start_), end(end_) { }

Core::Object* LineEmitter::Clone()
{
    return FinishClone(new ("Orvane_LineEmitter", __LINE__) LineEmitter(*this));
}

void LineEmitter::SaveToFile(Core::File& file)
{
    ParticleEmitter::SaveToFile(file);
    Math::WriteVector2D(file, start);
    Math::WriteVector2D(file, end);
}

void LineEmitter::LoadFromFile(Core::File& file)
{
    ParticleEmitter::LoadFromFile(file);
    Math::ReadVector2D(file, start);
    Math::ReadVector2D(file, end);
}

void LineEmitter::GetPositionAndDirection(float, Math::Vector2D& outPosition, Math::Vector2D& outDirection)
{
    // For example, start (0,0), end (4,0) and t 0.25 give position (1,0), and (-0,4) normalises to
    // direction (0,1).
    const float t = RandomFloat(0.0f, 1.0f);
    const Math::Vector2D d = end - start;
    outPosition = start + d * t;
    outDirection = Math::Vector2D(-d.y, d.x);
    outDirection.Normalize();
}

} // namespace Orvane
