/*
 * Stores line segments as consecutive point pairs and queues them, shared with circles, as one
 * line-list render item per visible node with points.
 */
#include "engine/scene/Engine_Lines.h"

#include "engine/scene/Engine_RenderQueue.h"

namespace Engine {

// Item of a lines or circle node: its points as a line list in the node's colour.
void Lines::SubmitPoints(const Node& node, const std::vector<Math::Vector3D>& points, const Renderer::Color& color,
                         float opacity)
{
    if (!node.GetVisibleFlag() || points.empty())
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    RenderItem item;
    item.worldMatrix = node.GetNodeMatrix();
    // The node's opacity takes the place of the colour's own alpha.
    item.color = Renderer::Color(color.r, color.g, color.b, opacity);
    item.overlay = node.GetOverlayFlag() != 0;
    // The item points into the vector's storage as packed xyz floats rather than holding a copy of
    // the points.
    item.vertexArray = &points[0].x;
    item.vertexCount = int32_t(points.size());
    item.primitiveKind = Renderer::PrimitiveLines;
    queue->AddItem(item);
}

Lines::Lines(const Lines& o) : Node(o), points(o.points) { }

Lines::~Lines() = default;

Core::Object* Lines::Clone()
{
    return new ("Engine_Lines", 33) Lines(*this);
}

void Lines::AddLine(const Math::Vector3D& a, const Math::Vector3D& b, const Renderer::Color&)
{
    points.push_back(a);
    points.push_back(b);
}

void Lines::SetPointA(uint32_t i, const Math::Vector3D& p)
{
    // The index is widened to size_t before doubling so a large index cannot wrap, and segment i
    // needs both its points: with 3 points, segment 0 passes (1 < 3) and segment 1 fails (3 < 3).
    if (size_t(i) * 2 + 1 < points.size())
        points[size_t(i) * 2] = p;
}

void Lines::SetPointB(uint32_t i, const Math::Vector3D& p)
{
    if (size_t(i) * 2 + 1 < points.size())
        points[size_t(i) * 2 + 1] = p;
}

const Math::Vector3D* Lines::GetPointA(uint32_t i) const
{
    return size_t(i) * 2 + 1 < points.size() ? &points[size_t(i) * 2] : nullptr;
}

const Math::Vector3D* Lines::GetPointB(uint32_t i) const
{
    return size_t(i) * 2 + 1 < points.size() ? &points[size_t(i) * 2 + 1] : nullptr;
}

void Lines::Submit()
{
    SubmitPoints(*this, points, color, opacity);
}

} // namespace Engine
