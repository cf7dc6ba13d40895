#include "engine/scene/Engine_Node.h"

#include "engine/scene/Engine_Group.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {
uint64_t g_lastMatrixVersion = 0;
uint64_t g_treeShapeVersion = 1;

// The draw versions of every live node, by slot, and the slots free for reuse. Never
// freed: a node that outlives the other statics still gives its slot back.
struct DrawSlots {
    std::vector<uint64_t> versions;
    std::vector<uint32_t> free;
    uint64_t last = 0;
};
DrawSlots& Slots()
{
    static DrawSlots* slots = new DrawSlots();
    return *slots;
}

uint32_t TakeDrawSlot()
{
    DrawSlots& s = Slots();
    uint32_t slot;
    if (!s.free.empty()) {
        slot = s.free.back();
        s.free.pop_back();
    } else {
        slot = uint32_t(s.versions.size());
        s.versions.push_back(0);
    }
    s.versions[slot] = ++s.last;
    return slot;
}
} // namespace

const uint64_t* Node::GetDrawVersions()
{
    return Slots().versions.data();
}

void Node::NoteDrawInputChanged()
{
    DrawSlots& s = Slots();
    s.versions[drawSlot] = ++s.last;
}

uint64_t Node::GetTreeShapeVersion()
{
    return g_treeShapeVersion;
}

void Node::NoteTreeShapeChanged()
{
    ++g_treeShapeVersion;
}

Node::Node() : drawSlot(TakeDrawSlot()) { }

Node::Node(const Node& other)
    : Core::Object(other), matrix(other.matrix), parent(other.parent), reservedFlag(other.reservedFlag),
      mergeFlag(other.mergeFlag), drawBoundingVolumeFlag(other.drawBoundingVolumeFlag), visibleFlag(other.visibleFlag),
      overlayFlag(other.overlayFlag), drawSlot(TakeDrawSlot()), boundingVolume(other.boundingVolume),
      updateCallback(other.updateCallback), name(other.name)
{
    for (const Core::RefPtr<NodeController>& controller : other.controllers) {
        if (!controller)
            continue;
        Core::RefPtr<NodeController> clone(dynamic_cast<NodeController*>(controller->Clone()));
        if (!clone || std::find(controllers.begin(), controllers.end(), clone) != controllers.end())
            continue;
        controllers.push_back(clone);
        clone->SetNode(this);
    }
}

Node::~Node()
{
    NoteDrawInputChanged();
    Slots().free.push_back(drawSlot);
    for (Core::RefPtr<NodeController>& controller : controllers)
        if (controller)
            controller->SetNode(nullptr);
}

Core::Object* Node::Create()
{
    return new ("Engine_Node", 21) Node();
}

Core::Object* Node::Clone()
{
    return new ("Engine_Node", 85) Node(*this);
}

void Node::SaveToFile(Core::File& file)
{
    Math::WriteMatrix4(file, matrix);
    file.WriteObject(parent);
    file << boundingVolume;
    file.WriteByte(reservedFlag);
    file.WriteByte(mergeFlag);
    file.WriteByte(drawBoundingVolumeFlag);
    file.WriteByte(visibleFlag);
    file.WriteByte(overlayFlag);
    Core::WriteString(file, name);
}

void Node::LoadFromFile(Core::File& file)
{
    Math::ReadMatrix4(file, matrix);
    // The parent record is read past, not kept: a node's parent is the group that adopts it
    // from its child list (Group::LoadFromFile). A pointer kept from the record alone could
    // name an object that nobody holds once the load ends, or a group that never lists this
    // node, and a stream could give one node two parents. Holding the record for this
    // moment lets the stream free it when nothing else takes it.
    const Core::RefPtr<Core::Object> parentRecord(file.ReadObject());
    file >> boundingVolume;
    reservedFlag = file.ReadByte();
    mergeFlag = file.ReadByte();
    drawBoundingVolumeFlag = file.ReadByte();
    NoteTreeShapeChanged();
    visibleFlag = file.ReadByte();
    overlayFlag = file.ReadByte();
    Core::ReadString(file, name);
    NoteDrawInputChanged();
    MarkChanged();
}

Node* Node::FindByName(const Core::String& wanted)
{
    return name == wanted ? this : nullptr;
}

Math::Matrix4 Node::GetParentMatrix() const
{
    return parent ? parent->matrix : Math::Matrix4();
}

void Node::RunUpdateCallback(float dt)
{
    // The reference handed to the callback is only taken for a real callback: a node held
    // by value (a root on the stack) must not be counted down to its deletion.
    if (updateCallback != &NoUpdate)
        updateCallback(Core::RefPtr<Node>(this), dt);
}

void Node::MarkChanged()
{
    for (Node* node = this; node != nullptr && node->settled; node = node->parent)
        node->settled = false;
}

void Node::SetWorldMatrix(const Math::Matrix4& world)
{
    // Bits, not values: -0 and +0, or two NaNs, are different matrices to the nodes below.
    if (std::memcmp(matrix.m, world.m, sizeof(matrix.m)) != 0) {
        matrix = world;
        matrixVersion = ++g_lastMatrixVersion;
        NoteDrawInputChanged();
    }
}

void Node::NoteMatrixWritten()
{
    matrixVersion = ++g_lastMatrixVersion;
    MarkChanged();
}

void Node::MergeIntoParent()
{
    if (mergeFlag && parent)
        parent->boundingVolume.Merge(boundingVolume.GetWorldBox());
}

void Node::Update(float dt)
{
    RunUpdateCallback(dt);
    UpdateControllers(dt);
    const Math::Matrix4 fromParent = GetParentMatrix();
    if (std::memcmp(matrix.m, fromParent.m, sizeof(matrix.m)) != 0) {
        matrix = fromParent;
        NoteDrawInputChanged();
    }
    MergeIntoParent();
}

void Node::Submit()
{
    if (drawBoundingVolumeFlag)
        boundingVolume.RefreshMesh();
}

void Node::UpdateControllers(float dt)
{
    for (size_t i = 0; i < controllers.size(); ++i)
        if (controllers[i])
            controllers[i]->Update(dt);
}

void Node::SetVisible(bool visible, bool recursive)
{
    if (recursive)
        SetVisibleFlag(visible);
    else
        Node::SetVisibleFlag(visible);
}

void Node::ShowBoundingVolume(bool show, bool recursive)
{
    if (recursive) {
        SetDrawBoundingVolume(show);
    } else {
        Node::SetDrawBoundingVolume(show);
    }
}

} // namespace Engine
