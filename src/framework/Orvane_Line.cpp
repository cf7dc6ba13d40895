/*
 * Keeps one segment as a one-line Engine::Lines node hung under the game object's scene node, and
 * the ends are held only in that node. The getters read the ends back from the node and the
 * setters change them in place. MakeNode replaces the node whole, at construction and after a
 * load, while the copy constructor clones the source's node. SyncRenderState copies the object's
 * colour and opacity into the node, and the saved record is the game object's record followed by
 * both ends.
 */
#include "framework/Orvane_Line.h"

#include "math/Math_Vector2D.h"

namespace Orvane {

Line::Line() = default;

Line::Line(const Math::Vector2D& a, const Math::Vector2D& b)
{
    MakeNode(a, b);
}

// The copy gets a node cloned from the source's and hangs it under its own scene node; the two
// objects never share one node.
Line::Line(const Line& other) : GameObject(other)
{
    if (other.sceneLines) {
        sceneLines.Assign(static_cast<Engine::Lines*>(other.sceneLines->Clone()));
        m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneLines.Get()));
    }
}

Line::~Line() = default;

void Line::MakeNode(const Math::Vector2D& a, const Math::Vector2D& b)
{
    // The old node is taken off first, so a reload replaces the segment rather than drawing a
    // second one beside it.
    if (sceneLines)
        m_sceneNode->RemoveChild(sceneLines.Get());
    sceneLines.Assign(new ("Orvane_Line", __LINE__) Engine::Lines());
    sceneLines->AddLine(Math::Vector3D(a.x, a.y, 0.0f), Math::Vector3D(b.x, b.y, 0.0f), Renderer::Color(1, 1, 1, 1));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneLines.Get()));
}

Core::Object* Line::Clone()
{
    return new ("Orvane_Line", __LINE__) Line(*this);
}

// Without a node (a default-constructed Line before a load) the setters do nothing and the getters
// return a default Vector2D.
void Line::SetPointA(const Math::Vector2D& a)
{
    if (sceneLines)
        sceneLines->SetPointA(0, Math::Vector3D(a.x, a.y, 0.0f));
}

void Line::SetPointB(const Math::Vector2D& b)
{
    if (sceneLines)
        sceneLines->SetPointB(0, Math::Vector3D(b.x, b.y, 0.0f));
}

Math::Vector2D Line::GetPointA() const
{
    const Math::Vector3D* p = sceneLines ? sceneLines->GetPointA(0) : nullptr;
    return p ? Math::Vector2D(p->x, p->y) : Math::Vector2D();
}

Math::Vector2D Line::GetPointB() const
{
    const Math::Vector3D* p = sceneLines ? sceneLines->GetPointB(0) : nullptr;
    return p ? Math::Vector2D(p->x, p->y) : Math::Vector2D();
}

void Line::SyncRenderState(float)
{
    if (!sceneLines)
        return;
    sceneLines->opacity = m_opacity;
    sceneLines->color = Renderer::Color(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
}

void Line::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    Math::WriteVector2D(file, GetPointA());
    Math::WriteVector2D(file, GetPointB());
}

void Line::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    Math::Vector2D a;
    Math::Vector2D b;
    Math::ReadVector2D(file, a);
    Math::ReadVector2D(file, b);
    // The node is built again from the ends read, and the visibility is then set again so that the
    // new node follows it.
    MakeNode(a, b);
    SetVisible(GetVisible());
}

} // namespace Orvane
