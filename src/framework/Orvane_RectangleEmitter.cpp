/*
 * Emits particles from a random point on a rectangle's outline, each leaving along the outward
 * vector of its side. The four corners are saved after the emitter's shared part. Each emission
 * takes two random draws, first the side and then the position along it, so a seeded replay
 * depends on that order.
 */
#include "framework/Orvane_RectangleEmitter.h"

#include <cmath>

#include "framework/Orvane_Random.h"

namespace Orvane {

RectangleEmitter::RectangleEmitter() : RectangleEmitter(0.0f, 0.0f, 100.0f, 100.0f) { }

RectangleEmitter::RectangleEmitter(float x, float y, float width, float height)
{
    corners[0] = Math::Vector2D(x, y);
    corners[1] = Math::Vector2D(x + width, y);
    corners[2] = Math::Vector2D(x + width, y + height);
    corners[3] = Math::Vector2D(x, y + height);
}

Math::Vector2D RectangleEmitter::SideVector(int32_t side)
{
    static const Math::Vector2D kSides[4] = {Math::Vector2D(0.0f, -1.0f), Math::Vector2D(1.0f, 0.0f),
                                             Math::Vector2D(0.0f, 1.0f), Math::Vector2D(-1.0f, 0.0f)};
    // The mask keeps any side in 0..3, so -1 maps to 3 and 5 to 1.
    return kSides[side & 3];
}

Core::Object* RectangleEmitter::Clone()
{
    return FinishClone(new ("Orvane_RectangleEmitter", __LINE__) RectangleEmitter(*this));
}

void RectangleEmitter::SaveToFile(Core::File& file)
{
    ParticleEmitter::SaveToFile(file);
    for (const Math::Vector2D& c : corners)
        Math::WriteVector2D(file, c);
}

void RectangleEmitter::LoadFromFile(Core::File& file)
{
    ParticleEmitter::LoadFromFile(file);
    for (Math::Vector2D& c : corners)
        Math::ReadVector2D(file, c);
}

void RectangleEmitter::GetPositionAndDirection(float, Math::Vector2D& outPosition, Math::Vector2D& outDirection)
{
    // Draws 0 to 3, with 0 and 3 half as likely as 1 and 2, because RandomSignedInt rounds
    // half-down.
    const int32_t side = RandomSignedInt(3);
    const float t = RandomFloat(0.0f, 1.0f);
    const Math::Vector2D& from = corners[side];
    // The modulo wraps side 3 back to corner 0. For the default rectangle, side 2 with t = 0.25
    // runs from (100, 100) toward (0, 100) and gives position (75, 100) with direction (0, 1).
    const Math::Vector2D& to = corners[(side + 1) % 4];
    outPosition = from + (to - from) * t;
    outDirection = SideVector(side);
}

} // namespace Orvane
