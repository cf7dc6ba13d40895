#pragma once
// Engine::Node: the base of everything in the scene graph (groups, cameras, drawables).
// Each frame the framework updates the tree from the root, then, once per viewport, the
// root's draw traversal visits every node in pre-order and each node's Submit hands its
// render items to the render queue.
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_BoundingVolume.h"
#include "math/Math_Matrix4.h"

namespace Engine {

class Node;

// Something attached to a node that the node updates every frame.
class NodeController : public Core::Object {
public:
    virtual void SetNode(Node* node) { OnSetNode(node); }
    virtual void Update(float dt) { }

protected:
    virtual void OnSetNode(Node* node) { }
};

class Node : public Core::Object {
    CORE_OBJECT_CLASS(Node, "Engine::Node")
public:
    using UpdateCallback = void (*)(Core::RefPtr<Node> node, float dt);

    Node();
    Node(const Node& other);
    ~Node() override;

    static Core::Object* Create();
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // The deepest tree a stream may build, counted in nodes from the root down. Far beyond
    // what a game hangs under its root, and shallow enough that the recursive walks (update,
    // draw, search) stay well inside the stack; walks stop descending past it as well.
    static constexpr int kMaxTreeDepth = 256;

    virtual int32_t GetKind() const { return 0; }
    virtual bool IsLeaf() const { return true; }
    virtual void Visit(void* visitor) { }
    virtual Math::Matrix4 GetWorldMatrix() const { return matrix; }
    virtual Node* FindByName(const Core::String& name);
    virtual void Notify() { }
    virtual void Update(float dt);
    virtual void Draw(void* argument) { }
    virtual void Submit();
    virtual void DrawTree() { }
    // The bytes of this node, past its first two lines, that every draw of it reads (none by
    // default): a walk over many nodes asks for them ahead of the draw.
    virtual void GetDrawReadRegion(const void*& begin, uint32_t& bytes) const
    {
        begin = nullptr;
        bytes = 0;
    }
    virtual void OnAttach() { }
    virtual void OnDetach() { }
    virtual void SetVisibleFlag(bool visible)
    {
        visibleFlag = visible ? 1 : 0;
        NoteDrawInputChanged();
    }
    virtual void SetDrawBoundingVolume(bool draw)
    {
        drawBoundingVolumeFlag = draw ? 1 : 0;
        NoteDrawInputChanged();
        NoteTreeShapeChanged();
    }
    virtual void UpdateControllers(float dt);

    void SetVisible(bool visible, bool recursive);
    bool GetVisible() const { return visibleFlag != 0; }
    void ShowBoundingVolume(bool show, bool recursive);
    Core::String GetName() const { return name; }
    void SetUpdateCallback(UpdateCallback callback)
    {
        updateCallback = callback ? callback : &NoUpdate;
        MarkChanged();
    }

    // Writable: the box may be changed through it, so the node counts it as changed.
    BoundingVolume& GetBoundingVolume()
    {
        NoteDrawInputChanged();
        return boundingVolume;
    }
    const BoundingVolume& GetBoundingVolume() const { return boundingVolume; }
    Node* GetParent() const { return parent; }
    // Only the group that takes or gives up the node sets it: the pointer is not counted.
    void SetParent(Node* node)
    {
        parent = node;
        NoteDrawInputChanged();
    }

    // The node's matrix as its last update left it (a leaf's is its parent's, a transform
    // group's its world matrix), or as written by hand since.
    const Math::Matrix4& GetNodeMatrix() const { return matrix; }
    // Writes the matrix by hand; the next update of the tree makes it again from the parent
    // (a root keeps what its owner writes).
    void SetNodeMatrix(const Math::Matrix4& m)
    {
        matrix = m;
        NoteDrawInputChanged();
    }
    // The parent's matrix field, identity for a node without a parent.
    Math::Matrix4 GetParentMatrix() const;

    uint8_t GetReservedFlag() const { return reservedFlag; }
    void SetReservedFlag(uint8_t flag)
    {
        reservedFlag = flag;
        NoteDrawInputChanged();
    }
    // Whether the node's world box is merged into its parent's at each update.
    uint8_t GetMergeFlag() const { return mergeFlag; }
    void SetMergeFlag(uint8_t flag)
    {
        mergeFlag = flag;
        NoteDrawInputChanged();
    }
    uint8_t GetDrawBoundingVolumeFlag() const { return drawBoundingVolumeFlag; }
    uint8_t GetVisibleFlag() const { return visibleFlag; }
    // Overlay drawables are drawn unculled, after everything else, in the last viewport only.
    uint8_t GetOverlayFlag() const { return overlayFlag; }
    void SetOverlayFlag(bool overlay)
    {
        overlayFlag = overlay ? 1 : 0;
        NoteDrawInputChanged();
    }

    // Where this node's draw version lives in the one table of them all: a draw walk that
    // kept what a node submitted checks the table, not the node, to know it may submit the
    // same again. A slot is reused once its node is gone, but versions never repeat.
    uint32_t GetDrawSlot() const { return drawSlot; }
    static const uint64_t* GetDrawVersions();
    // Something a draw of this node reads has changed (its matrix, parent, flags, bounding
    // volume, or a drawable's own look).
    void NoteDrawInputChanged();

private:
    // Declared here, ahead of the members below, so that a draw finds them in the node's
    // first lines.
    Math::Matrix4 matrix;
    Node* parent = nullptr; // not counted
    uint8_t reservedFlag = 1;
    uint8_t mergeFlag = 1;
    uint8_t drawBoundingVolumeFlag = 0;
    uint8_t visibleFlag = 1;
    uint8_t overlayFlag = 0;
    uint32_t drawSlot;

public:
    // Whether the last update found nothing under this node (itself included) that a later
    // update could change: such a subtree is skipped until something in it, or the matrix of
    // the node above it, changes.
    bool IsSettled() const { return settled; }
    // Changes whenever a group anywhere gains or loses children or a node's bounding-volume
    // display is switched: a draw walk visits the same nodes while it stays the same.
    static uint64_t GetTreeShapeVersion();
    // Something this node's update reads has changed: it and every group above it must be
    // updated in full again. A group above an unsettled node is never settled, so the walk
    // stops at the first one that is not.
    void MarkChanged();

protected:
    static void NoteTreeShapeChanged();
    void RunUpdateCallback(float dt);
    // No update callback and no controllers: the node's update depends only on its parent's
    // matrix and its own state.
    bool IsQuiet() const { return updateCallback == &NoUpdate && controllers.empty(); }
    // Whether an update would leave everything as the last one did: settled, under the same
    // parent, and that parent's matrix the one it was then. The world box is then still the
    // last update's (a settled node's children merged into it then), and only the merge into
    // the parent, whose box its own update has just made again, is left to do.
    bool CanSkipUpdate() const
    {
        return settled && seenParent == parent && seenParentVersion == (parent ? parent->matrixVersion : 0u);
    }
    // Sets `matrix`, giving it a new version when its value changes, so that the nodes
    // under it know whether their own world matrices are still right.
    void SetWorldMatrix(const Math::Matrix4& world);
    // `matrix` was written directly (a root's own matrix): the nodes below must follow it.
    void NoteMatrixWritten();
    // Ends a full update: the parent and parent matrix it was made for, and whether the node
    // settled (quiet itself, every node under it settled).
    void FinishUpdate(bool settledNow)
    {
        seenParent = parent;
        seenParentVersion = parent ? parent->matrixVersion : 0u;
        settled = settledNow;
    }
    // Merges this node's world box into its parent's when the merge flag is set.
    void MergeIntoParent();
    static void NoUpdate(Core::RefPtr<Node>, float) { }

    // A list of objects in a stream: a uint32 count, then one object record each.
    template <class T> static void WriteObjectList(Core::File& file, const std::vector<Core::RefPtr<T>>& list);
    // Appends the records of such a list that are objects of class T (a null record or
    // another class is skipped, and freed with the stream unless something else holds it). Every record takes at least one byte, so a count beyond
    // the bytes left is damage: the stream is failed and false returned.
    template <class T> static bool ReadObjectList(Core::File& file, std::vector<Core::RefPtr<T>>& list);

    BoundingVolume boundingVolume;
    UpdateCallback updateCallback = &NoUpdate;
    Core::String name;
    std::vector<Core::RefPtr<NodeController>> controllers;

private:
    // Versions are unique across nodes (one counter), so a node that takes a new parent
    // never mistakes the new parent's version for the old one's.
    uint64_t matrixVersion = 0;
    uint64_t seenParentVersion = 0;
    const Node* seenParent = nullptr;
    bool settled = false;
};

template <class T> void Node::WriteObjectList(Core::File& file, const std::vector<Core::RefPtr<T>>& list)
{
    file.WriteUInt32(static_cast<uint32_t>(list.size()));
    for (const Core::RefPtr<T>& object : list)
        file.WriteObject(object.Get());
}

template <class T> bool Node::ReadObjectList(Core::File& file, std::vector<Core::RefPtr<T>>& list)
{
    const uint32_t count = file.ReadUInt32();
    if (file.Failed() || count > file.GetBytesLeft()) {
        file.MarkFailed();
        return false;
    }
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        // Held while it is looked at: a record of another class is kept by nobody and goes
        // with the stream.
        const Core::RefPtr<Core::Object> record(file.ReadObject());
        if (T* object = dynamic_cast<T*>(record.Get()))
            list.push_back(Core::RefPtr<T>(object));
    }
    return true;
}

} // namespace Engine
