/*
 * Length, normalisation, circle classification and projection onto lines for 2-D vectors, plus
 * their stream form.
 */
#include "math/Math_Vector2D.h"

#include "math/Math_Circle2D.h"
#include "math/Math_Constants.h"
#include "math/Math_Line2D.h"

#include <cmath>

namespace Math {

float Vector2D::Length() const
{
    return std::sqrt(x * x + y * y);
}

void Vector2D::Normalize()
{
    const float length = Length();
    if (IsNearZero(length))
        return;
    x /= length;
    y /= length;
}

Vector2D Vector2D::Normalized() const
{
    const float length = Length();
    // Exact test, unlike Normalize's tolerance.
    if (length == 0.0f)
        return Vector2D();
    return Vector2D(x / length, y / length);
}

IntersectionCode Vector2D::ClassifyToCircle(const Circle2D& circle) const
{
    const float distance = (*this - circle.center).Length();
    if (circle.radius < distance)
        return Outside;
    // A NaN distance fails both tests and also gives Intersecting.
    if (circle.radius > distance)
        return Inside;
    return Intersecting;
}

float Vector2D::ProjectOnLine(const Vector2D& point, const Vector2D& direction, Vector2D& projected) const
{
    // From the point (3, 4) onto the line through (0, 0) along (2, 0): along is 6, lengthSquared
    // 4, projected (3, 0), distance 4.
    const float along = direction.Dot(*this - point);
    const float lengthSquared = direction.Dot(direction);
    projected = point + (direction * along) / lengthSquared;
    return (*this - projected).Length();
}

float Vector2D::ProjectOnLine2D(const Line2D& line, Vector2D& projected) const
{
    const float lengthSquared = line.direction.Dot(line.direction);
    // A zero direction would divide by zero, so projected is then left untouched.
    if (lengthSquared != 0.0f) {
        const float along = line.direction.Dot(*this - line.point);
        projected = line.point + (line.direction * along) / lengthSquared;
    }
    return (*this - projected).Length();
}

} // namespace Math

#include "core/Core_File.h"

namespace Math {

void Vector2D::Save(Core::File& file) const
{
    // Load reads in the same order, x then y.
    file.WriteFloat(x);
    file.WriteFloat(y);
}

void Vector2D::Load(Core::File& file)
{
    x = file.ReadFloat();
    y = file.ReadFloat();
}

void WriteVector2D(Core::File& file, const Vector2D& v)
{
    v.Save(file);
}

void ReadVector2D(Core::File& file, Vector2D& v)
{
    v.Load(file);
}

} // namespace Math
