#include "engine/scene/Engine_Group.h"

#include <utility>

namespace Engine {

namespace {

// How deep the group walks on this thread are nested right now. A tree that a caller built
// deeper than the cap, or into a loop, is walked down to the cap and no further.
thread_local int t_walkDepth = 0;

class WalkLevel {
public:
    WalkLevel() { ++t_walkDepth; }
    ~WalkLevel() { --t_walkDepth; }
    WalkLevel(const WalkLevel&) = delete;
    WalkLevel& operator=(const WalkLevel&) = delete;
    bool TooDeep() const { return t_walkDepth > Node::kMaxTreeDepth; }
};

// Levels of the tree under a node, the node counted (a leaf is 1); any answer above the
// cap is cut to cap + 1. Walked with a list of its own, so a deep tree costs no stack.
int TreeHeight(const Node& top)
{
    std::vector<std::pair<const Node*, int>> pending {{&top, 1}};
    int height = 0;
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (level > height)
            height = level;
        if (height > Node::kMaxTreeDepth)
            return height;
        if (const Group* group = dynamic_cast<const Group*>(node))
            for (const Core::RefPtr<Node>& child : group->GetChildren())
                pending.emplace_back(child.Get(), level + 1);
    }
    return height;
}

} // namespace

Group::Group(const Group& other) : Node(other)
{
    for (const Core::RefPtr<Node>& child : other.children) {
        if (!child)
            continue;
        Core::RefPtr<Node> clone(dynamic_cast<Node*>(child->Clone()));
        if (!clone)
            continue;
        clone->SetParent(this);
        children.push_back(clone);
    }
}

Group::~Group()
{
    // Children whose last holder is a dying group are taken apart in one loop, so a very
    // deep tree is not freed by one nested destructor per level. A child that outlives its
    // group forgets it: its parent pointer is not counted and would dangle.
    NoteTreeShapeChanged();
    std::vector<Core::RefPtr<Node>> pending;
    pending.swap(children);
    for (Core::RefPtr<Node>& child : pending)
        if (child && child->GetParent() == this)
            child->SetParent(nullptr);
    while (!pending.empty()) {
        Core::RefPtr<Node> child = std::move(pending.back());
        pending.pop_back();
        Group* group = dynamic_cast<Group*>(child.Get());
        if (group == nullptr || child->GetReferenceCount() != 1)
            continue;
        for (Core::RefPtr<Node>& grandchild : group->children) {
            if (grandchild && grandchild->GetParent() == group)
                grandchild->SetParent(nullptr);
            pending.push_back(std::move(grandchild));
        }
        group->children.clear();
    }
}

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
    const uint32_t count = file.ReadUInt32();
    // Every record takes at least one byte.
    if (file.Failed() || count > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        // A null record or an object that is not a node is not a child; held while it is
        // looked at, a record nobody takes goes with the stream.
        const Core::RefPtr<Core::Object> record(file.ReadObject());
        Node* child = dynamic_cast<Node*>(record.Get());
        if (child == nullptr)
            continue;
        // A node has one parent and a tree has no loops: a child listed twice, listed by
        // two groups, or that contains this group is damage, not a shape to walk.
        if (!CanAdoptFromStream(*child)) {
            file.MarkFailed();
            return;
        }
        child->SetParent(this);
        children.push_back(Core::RefPtr<Node>(child));
        NoteTreeShapeChanged();
    }
}

bool Group::CanAdoptFromStream(const Node& child) const
{
    if (&child == this || child.GetParent() != nullptr)
        return false;
    int levelsAbove = 0;
    for (const Node* above = this; above != nullptr; above = above->GetParent()) {
        if (above == &child || ++levelsAbove > kMaxTreeDepth)
            return false;
    }
    return levelsAbove + TreeHeight(child) <= kMaxTreeDepth;
}

void Group::Visit(void* visitor)
{
    const WalkLevel level;
    if (level.TooDeep())
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Visit(visitor);
}

Node* Group::FindByName(const Core::String& wanted)
{
    if (name == wanted)
        return this;
    const WalkLevel level;
    if (level.TooDeep())
        return nullptr;
    for (size_t i = 0; i < children.size(); ++i)
        if (Node* found = children[i]->FindByName(wanted))
            return found;
    return nullptr;
}

void Group::Notify()
{
    const WalkLevel level;
    if (level.TooDeep())
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Notify();
}

void Group::Update(float dt)
{
    if (CanSkipUpdate()) {
        MergeIntoParent();
        return;
    }
    RunUpdateCallback(dt);
    UpdateControllers(dt);
    SetWorldMatrix(GetParentMatrix());
    boundingVolume.Transform(GetNodeMatrix());
    const bool childrenSettled = UpdateChildren(dt);
    MergeIntoParent();
    FinishUpdate(childrenSettled && IsQuiet());
}

void Group::DrawTree()
{
    Submit();
    const WalkLevel level;
    if (level.TooDeep())
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->DrawTree();
}

void Group::SetVisibleFlag(bool visible)
{
    Node::SetVisibleFlag(visible);
    const WalkLevel level;
    if (level.TooDeep())
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetVisibleFlag(visible);
}

void Group::SetDrawBoundingVolume(bool draw)
{
    Node::SetDrawBoundingVolume(draw);
    const WalkLevel level;
    if (level.TooDeep())
        return;
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->SetDrawBoundingVolume(draw);
}

void Group::AddChild(Core::RefPtr<Node> child)
{
    if (!child)
        return;
    // The child's old group loses a box, this one gains one.
    if (child->GetParent())
        child->GetParent()->MarkChanged();
    MarkChanged();
    child->MarkChanged();
    child->SetParent(this);
    children.push_back(child);
    NoteTreeShapeChanged();
    child->OnAttach();
}

void Group::RemoveChild(const Core::RefPtr<Node>& child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == child) {
            children.erase(it);
            NoteTreeShapeChanged();
            MarkChanged();
            return;
        }
    }
}

void Group::RemoveAllChildren()
{
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->OnDetach();
    children.clear();
    NoteTreeShapeChanged();
    MarkChanged();
}

void Group::PrefetchAhead(size_t i) const
{
    // A large group's children lie scattered through memory and leave the caches between
    // frames: the child a few places on is asked for now, and, once it has come, its own
    // first child, so that both have arrived by their turn. Only addresses are read here.
    constexpr size_t kNodeAhead = 8, kChildAhead = 4, kNodeBytes = 512;
    const size_t count = children.size();
    if (i + kNodeAhead < count) {
        const char* node = reinterpret_cast<const char*>(children[i + kNodeAhead].Get());
        for (size_t offset = 0; offset < kNodeBytes; offset += 64)
            __builtin_prefetch(node + offset);
    }
    if (i + kChildAhead < count) {
        const Node* ahead = children[i + kChildAhead].Get();
        if (ahead && !ahead->IsLeaf())
            if (const Group* group = dynamic_cast<const Group*>(ahead))
                if (!group->children.empty()) {
                    const char* node = reinterpret_cast<const char*>(group->children.front().Get());
                    for (size_t offset = 0; offset < kNodeBytes; offset += 64)
                        __builtin_prefetch(node + offset);
                }
    }
}

bool Group::UpdateChildren(float dt)
{
    const WalkLevel level;
    if (level.TooDeep())
        return false;
    bool allSettled = true;
    // Index loop: an update callback may add children while the list is walked.
    for (size_t i = 0; i < children.size(); ++i) {
        PrefetchAhead(i);
        Core::RefPtr<Node> child = children[i];
        child->Update(dt);
        allSettled = allSettled && child->IsSettled() && child->GetParent() == this;
    }
    return allSettled;
}

} // namespace Engine
