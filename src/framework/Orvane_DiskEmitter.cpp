/*
 * Places each particle inside the disk at a random distance and angle from the centre, heading
 * outward along that angle; the save writes the centre and radius after the emitter's base record.
 */
#include "framework/Orvane_DiskEmitter.h"

#include <cmath>

#include "framework/Orvane_Random.h"

namespace Orvane {

DiskEmitter::DiskEmitter(const Math::Vector2D& centre_, float radius_) : centre(centre_), radius(radius_) { }

Core::Object* DiskEmitter::Clone()
{
    return FinishClone(new ("Orvane_DiskEmitter", __LINE__) DiskEmitter(*this));
}

void DiskEmitter::SaveToFile(Core::File& file)
{
    ParticleEmitter::SaveToFile(file);
    Math::WriteVector2D(file, centre);
    file.WriteFloat(radius);
}

void DiskEmitter::LoadFromFile(Core::File& file)
{
    ParticleEmitter::LoadFromFile(file);
    Math::ReadVector2D(file, centre);
    radius = file.ReadFloat();
}

void DiskEmitter::GetPositionAndDirection(float, Math::Vector2D& outPosition, Math::Vector2D& outDirection)
{
    // The distance is drawn before the angle.
    const float r = RandomFloat(0.0f, radius);
    const float a = RandomFloat(0.0f, 6.2831855f);
    const Math::Vector2D d(std::cos(a), std::sin(a));
    // For example, with radius 100, a drawn distance of 40 and an angle of 0, the particle starts
    // at centre + (40, 0) with direction (1, 0).
    outPosition = centre + d * r;
    outDirection = d;
}

} // namespace Orvane
