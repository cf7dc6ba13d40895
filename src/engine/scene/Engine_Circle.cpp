/*
 * Builds a circle outline in the z = 0 plane as a line list, two points per segment, and queues it
 * the same way Lines does.
 */
#include "engine/scene/Engine_Circle.h"

#include "engine/scene/Engine_Lines.h"
#include "engine/scene/Engine_RenderQueue.h"

namespace Engine {

Circle::Circle(float radius, int32_t step)
{
    SetRadius(radius, step);
}

Circle::Circle(const Circle& o) : Node(o), color(o.color), opacity(o.opacity), points(o.points) { }

Circle::~Circle() = default;

Core::Object* Circle::Clone()
{
    return new ("Engine_Circle", 83) Circle(*this);
}

bool Circle::SetRadius(float radius, int32_t step)
{
    if (step < 1)
        return false;
    points.clear();
    Math::Vector3D prev(radius, 0, 0);
    // When step divides 360 the last angle closes the ring: step 90 runs angles 0 to 360, five
    // passes and ten points, the first pair both at (radius, 0, 0).
    for (int32_t angle = 0; angle <= 360; angle += step) {
        const Math::Vector4D p = Math::Matrix4::RotationZ(float(angle)).TransformPoint(radius, 0, 0);
        const Math::Vector3D cur(p.x, p.y, p.z);
        points.push_back(prev);
        points.push_back(cur);
        prev = cur;
    }
    return true;
}

void Circle::Submit()
{
    Lines::SubmitPoints(*this, points, color, opacity);
}

} // namespace Engine
