#pragma once
// Engine::Lines: line segments given point by point (each consecutive pair is one
// segment), drawn in the node's colour, placed by its parent.
#include <vector>

#include "engine/scene/Engine_Node.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Color.h"

namespace Engine {

class Lines : public Node {
public:
    Lines() = default;
    Lines(const Lines& other);
    ~Lines() override;

    Core::Object* Clone() override;
    void Update(float dt) override { SetNodeMatrix(GetParent() ? GetParent()->GetWorldMatrix() : Math::Matrix4()); }
    void Draw(void*) override { Submit(); }
    void Submit() override;
    void DrawTree() override { Submit(); }

    // The colour argument is not used: every segment takes the node's colour.
    void AddLine(const Math::Vector3D& a, const Math::Vector3D& b, const Renderer::Color& unused);
    // Segment indices past the last segment are ignored (getters answer null).
    void SetPointA(uint32_t i, const Math::Vector3D& p);
    void SetPointB(uint32_t i, const Math::Vector3D& p);
    const Math::Vector3D* GetPointA(uint32_t i) const;
    const Math::Vector3D* GetPointB(uint32_t i) const;
    const std::vector<Math::Vector3D>& GetPoints() const { return points; }

    // Queues the points as one line list in the node's colour; circles draw the same way.
    static void SubmitPoints(const Node& node, const std::vector<Math::Vector3D>& points, const Renderer::Color& color,
                             float opacity);

    Renderer::Color color {1, 1, 1, 1};
    float opacity = 1.0f;

private:
    std::vector<Math::Vector3D> points;
};

} // namespace Engine
