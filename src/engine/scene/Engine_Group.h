#pragma once
// Engine::Group: a node with an ordered list of children; the order of insertion is the
// order of every traversal.
#include "engine/scene/Engine_Node.h"

namespace Engine {

class Group : public Node {
    CORE_OBJECT_CLASS(Group, "Engine::Group")
public:
    Group() = default;
    Group(const Group& other);
    ~Group() override;

    static Core::Object* Create();
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    int32_t GetKind() const override { return 3; }
    bool IsLeaf() const override { return false; }
    void Visit(void* visitor) override;
    Node* FindByName(const Core::String& name) override;
    void Notify() override;
    void Update(float dt) override;
    void Draw(void* argument) override { DrawTree(); }
    void Submit() override { }
    void DrawTree() override;
    void SetVisibleFlag(bool visible) override;
    void SetDrawBoundingVolume(bool draw) override;

    void AddChild(Core::RefPtr<Node> child);
    void RemoveChild(const Core::RefPtr<Node>& child);
    void RemoveAllChildren();
    // Updates every child in order; true when each of them settled and is still this
    // group's own child (a node listed by two groups answers to the last one only).
    bool UpdateChildren(float dt);

    const std::vector<Core::RefPtr<Node>>& GetChildren() const { return children; }

protected:
    // Whether a child read from a stream may join this group: it must be in no tree yet,
    // must not be this group or one of its ancestors, and the tree it makes must stay
    // within kMaxTreeDepth.
    bool CanAdoptFromStream(const Node& child) const;

    std::vector<Core::RefPtr<Node>> children;

private:
    void PrefetchAhead(size_t i) const;
};

} // namespace Engine
