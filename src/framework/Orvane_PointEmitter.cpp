/*
 * Emits every particle from one fixed point, heading at a random angle drawn between two limits
 * given in degrees. The point and both limits are saved after the emitter's shared part.
 */
#include "framework/Orvane_PointEmitter.h"

#include <cmath>

#include "framework/Orvane_Random.h"

namespace Orvane {

PointEmitter::PointEmitter(const Math::Vector2D& position_, float angleLow_, float angleHigh_)
    : angleLow(angleLow_), angleHigh(angleHigh_), position(position_)
{
}

Core::Object* PointEmitter::Clone()
{
    return FinishClone(new ("Orvane_PointEmitter", __LINE__) PointEmitter(*this));
}

void PointEmitter::SaveToFile(Core::File& file)
{
    ParticleEmitter::SaveToFile(file);
    Math::WriteVector2D(file, position);
    file.WriteFloat(angleLow);
    file.WriteFloat(angleHigh);
}

void PointEmitter::LoadFromFile(Core::File& file)
{
    ParticleEmitter::LoadFromFile(file);
    Math::ReadVector2D(file, position);
    angleLow = file.ReadFloat();
    angleHigh = file.ReadFloat();
}

void PointEmitter::GetPositionAndDirection(float, Math::Vector2D& outPosition, Math::Vector2D& outDirection)
{
    // Takes one random draw per call, and the elapsed time is ignored. The constant is π/180, so
    // 90 degrees becomes about 1.5708 radians and the direction (0, 1).
    const float a = RandomFloat(angleLow, angleHigh) * 0.0174532924f;
    outPosition = position;
    outDirection = Math::Vector2D(std::cos(a), std::sin(a));
}

} // namespace Orvane
