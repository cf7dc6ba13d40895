/*
 * Wraps an engine circle node under the object's node. The node is made from the radius at
 * construction, made again on every load, and given the object's colour and opacity on each render
 * sync. The default constructor makes no node, so the methods that touch sceneCircle first check
 * that it exists.
 */
#include "framework/Orvane_Circle.h"

namespace Orvane {

Circle::Circle() = default;

Circle::Circle(float r) : radius(r)
{
    MakeNode();
}

Circle::Circle(const Circle& other) : GameObject(other), radius(other.radius)
{
    if (other.sceneCircle) {
        sceneCircle.Assign(static_cast<Engine::Circle*>(other.sceneCircle->Clone()));
        m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneCircle.Get()));
    }
}

Circle::~Circle() = default;

void Circle::MakeNode()
{
    // The old node is removed before the new one is added, so a reload never leaves two outlines
    // hanging under the object.
    if (sceneCircle)
        m_sceneNode->RemoveChild(sceneCircle.Get());
    sceneCircle.Assign(new ("Orvane_Circle", __LINE__) Engine::Circle(radius, kStepDegrees));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneCircle.Get()));
}

Core::Object* Circle::Clone()
{
    return new ("Orvane_Circle", __LINE__) Circle(*this);
}

void Circle::SetRadius(float r)
{
    radius = r;
    if (sceneCircle)
        sceneCircle->SetRadius(r, kStepDegrees);
}

void Circle::SyncRenderState(float)
{
    if (!sceneCircle)
        return;
    sceneCircle->opacity = m_opacity;
    sceneCircle->color = Renderer::Color(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
}

void Circle::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    file.WriteFloat(radius);
}

void Circle::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    radius = file.ReadFloat();
    MakeNode();
    // The loaded visibility is applied again once the node has been remade.
    SetVisible(GetVisible());
}

} // namespace Orvane
