/*
 * Places each particle at a random point inside an axis-aligned rectangle and gives it one of four
 * axis directions, chosen apart from the point. The four corners follow the emitter's base record
 * in the save, in the same order on load.
 */
#include "framework/Orvane_FilledRectangleEmitter.h"

#include <cmath>

#include "framework/Orvane_Random.h"

namespace Orvane {

// The default rectangle has corners (0, 0), (100, 0), (100, 100) and (0, 100), in that order.
FilledRectangleEmitter::FilledRectangleEmitter() : FilledRectangleEmitter(0.0f, 0.0f, 100.0f, 100.0f) { }

FilledRectangleEmitter::FilledRectangleEmitter(float x, float y, float width, float height)
{
    corners[0] = Math::Vector2D(x, y);
    corners[1] = Math::Vector2D(x + width, y);
    corners[2] = Math::Vector2D(x + width, y + height);
    corners[3] = Math::Vector2D(x, y + height);
}

Math::Vector2D FilledRectangleEmitter::SideVector(int32_t side)
{
    static const Math::Vector2D kSides[4] = {Math::Vector2D(0.0f, -1.0f), Math::Vector2D(1.0f, 0.0f),
                                             Math::Vector2D(0.0f, 1.0f), Math::Vector2D(-1.0f, 0.0f)};
    // Masking with 3 keeps any integer inside the table: 5 gives index 1, which is (1, 0), and -1
    // gives index 3, which is (-1, 0).
    return kSides[side & 3];
}

Core::Object* FilledRectangleEmitter::Clone()
{
    return FinishClone(new ("Orvane_FilledRectangleEmitter", __LINE__) FilledRectangleEmitter(*this));
}

void FilledRectangleEmitter::SaveToFile(Core::File& file)
{
    ParticleEmitter::SaveToFile(file);
    for (const Math::Vector2D& c : corners)
        Math::WriteVector2D(file, c);
}

void FilledRectangleEmitter::LoadFromFile(Core::File& file)
{
    ParticleEmitter::LoadFromFile(file);
    for (Math::Vector2D& c : corners)
        Math::ReadVector2D(file, c);
}

void FilledRectangleEmitter::GetPositionAndDirection(float, Math::Vector2D& outPosition, Math::Vector2D& outDirection)
{
    const int32_t side = RandomSignedInt(3);
    // x spans corners 0 and 1, and y spans corners 0 and 3; corner 2 is saved and loaded but never
    // used for sampling.
    const float x = RandomFloat(corners[0].x, corners[1].x);
    const float y = RandomFloat(corners[0].y, corners[3].y);
    outPosition = Math::Vector2D(x, y);
    // The direction comes from the drawn side alone, whatever point inside the rectangle was
    // picked.
    outDirection = SideVector(side);
}

} // namespace Orvane
