#include "engine/scene/Engine_Group.h"

namespace Engine {

Group::Group(const Group& other) : Node(other)
{
    for (const Core::RefPtr<Node>& child : other.children) {
        if (!child)
            continue;
        Core::RefPtr<Node> clone(dynamic_cast<Node*>(child->Clone()));
        if (!clone)
            continue;
        clone->parent = this;
        children.push_back(clone);
    }
}

Group::~Group() = default;

Core::Object* Group::Create()
{
    return new ("Engine_Group", 17) Group();
}

Core::Object* Group::Clone()
{
    return new ("Engine_Group", 69) Group(*this);
}

void Group::SaveToFile(Core::File& file)
{
    Node::SaveToFile(file);
    WriteObjectList(file, children);
}

void Group::LoadFromFile(Core::File& file)
{
    Node::LoadFromFile(file);
    // A null record or an object that is not a node is not a child.
    ReadObjectList(file, children);
}

void Group::Visit(void* visitor)
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Visit(visitor);
}

Node* Group::FindByName(const Core::String& wanted)
{
    if (name == wanted)
        return this;
    for (size_t i = 0; i < children.size(); ++i)
        if (Node* found = children[i]->FindByName(wanted))
            return found;
    return nullptr;
}

void Group::Notify()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Notify();
}

void Group::Update(float dt)
{
    RunUpdateCallback(dt);
    UpdateControllers(dt);
    matrix = GetParentMatrix();
    boundingVolume.Transform(matrix);
    UpdateChildren(dt);
    MergeIntoParent();
}

void Group::DrawTree()
{
    Submit();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->DrawTree();
}

void Group::SetVisibleFlag(bool visible)
{
    Node::SetVisibleFlag(visible);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetVisibleFlag(visible);
}

void Group::SetDrawBoundingVolume(bool draw)
{
    Node::SetDrawBoundingVolume(draw);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetDrawBoundingVolume(draw);
}

void Group::AddChild(Core::RefPtr<Node> child)
{
    if (!child)
        return;
    child->parent = this;
    children.push_back(child);
    child->OnAttach();
}

void Group::RemoveChild(const Core::RefPtr<Node>& child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == child) {
            children.erase(it);
            return;
        }
    }
}

void Group::RemoveAllChildren()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->OnDetach();
    children.clear();
}

void Group::UpdateChildren(float dt)
{
    // Index loop: an update callback may add children while the list is walked.
    for (size_t i = 0; i < children.size(); ++i) {
        Core::RefPtr<Node> child = children[i];
        child->Update(dt);
    }
}

} // namespace Engine
