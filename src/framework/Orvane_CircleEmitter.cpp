/*
 * Places each particle on the circle of the given radius around the centre, at a random angle,
 * with the outward unit vector as its direction; the save writes the centre and radius after the
 * emitter's base record.
 */
#include "framework/Orvane_CircleEmitter.h"

#include <cmath>

#include "framework/Orvane_Random.h"

namespace Orvane {

CircleEmitter::CircleEmitter(const Math::Vector2D& centre_, float radius_) : centre(centre_), radius(radius_) { }

Core::Object* CircleEmitter::Clone()
{
    return FinishClone(new ("Orvane_CircleEmitter", __LINE__) CircleEmitter(*this));
}

void CircleEmitter::SaveToFile(Core::File& file)
{
    ParticleEmitter::SaveToFile(file);
    Math::WriteVector2D(file, centre);
    file.WriteFloat(radius);
}

void CircleEmitter::LoadFromFile(Core::File& file)
{
    ParticleEmitter::LoadFromFile(file);
    Math::ReadVector2D(file, centre);
    radius = file.ReadFloat();
}

void CircleEmitter::GetPositionAndDirection(float, Math::Vector2D& outPosition, Math::Vector2D& outDirection)
{
    const float a = RandomFloat(0.0f, 6.2831855f);
    const Math::Vector2D d(std::cos(a), std::sin(a));
    outPosition = centre + d * radius;
    // For an angle of 0, d is (1, 0), so the particle starts at centre + (radius, 0) and moves
    // along +x.
    outDirection = d;
}

} // namespace Orvane
