#pragma once
// Engine::Circle: the outline of a circle in the z = 0 plane drawn as line segments,
// placed by its parent.
#include <vector>

#include "engine/scene/Engine_Node.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Color.h"

namespace Engine {

class Circle : public Node {
public:
    // A step below 1 degree is refused: the circle then has no points.
    Circle(float radius, int32_t stepDegrees);
    Circle(const Circle& other);
    ~Circle() override;

    Core::Object* Clone() override;
    void Update(float dt) override { SetNodeMatrix(GetParent() ? GetParent()->GetWorldMatrix() : Math::Matrix4()); }
    void Draw(void*) override { Submit(); }
    void Submit() override;
    void DrawTree() override { Submit(); }

    // Refills the points; false (points unchanged) for a step below 1.
    bool SetRadius(float radius, int32_t stepDegrees);
    const std::vector<Math::Vector3D>& GetPoints() const { return points; }

    Renderer::Color color {1, 1, 1, 1};
    float opacity = 1.0f;

private:
    std::vector<Math::Vector3D> points;
};

} // namespace Engine
