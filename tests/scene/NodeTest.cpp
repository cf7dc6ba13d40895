// The node tree: defaults, world matrices and box merges of an update, visibility,
// search by name, child removal, copies, cameras and the stream form.
#include "SceneTestSupport.h"

#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_Group.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_TransformationGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Engine;

namespace {

Core::RefPtr<TransformationGroup> Moved(float x, float y, float z)
{
    Core::RefPtr<TransformationGroup> group(new TransformationGroup());
    group->SetMatrix(Math::Matrix4::Translation(x, y, z));
    return group;
}

TEST(Node, NewNodeDefaults)
{
    Node node;
    EXPECT_TRUE(node.GetVisible());
    EXPECT_EQ(0, node.GetDrawBoundingVolumeFlag());
    EXPECT_EQ(0, node.GetOverlayFlag());
    EXPECT_EQ(1, node.GetMergeFlag());
    EXPECT_TRUE(node.GetName().empty());
    EXPECT_EQ(0, node.GetKind());
    EXPECT_TRUE(node.IsLeaf());
    EXPECT_STREQ("Engine::Node", node.GetClassName());
    // The fresh bounding volume: a 10-unit cube in corner order.
    const Math::Box3D& box = node.GetBoundingVolume().GetWorldBox();
    const float corners[8][3] = {{5, 5, 5},   {-5, 5, 5},   {-5, 5, -5},   {5, 5, -5},
                                 {5, -5, 5},  {-5, -5, 5},  {-5, -5, -5},  {5, -5, -5}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i][0], box.corners[i].x) << i;
        EXPECT_EQ(corners[i][1], box.corners[i].y) << i;
        EXPECT_EQ(corners[i][2], box.corners[i].z) << i;
    }
    const Mesh& mesh = *node.GetBoundingVolume().GetMesh();
    EXPECT_EQ(36u, mesh.GetIndices().size());
    EXPECT_EQ(8u, mesh.GetPositions().size());
    EXPECT_EQ(0.5f, mesh.GetColors()[0].a);
}

TEST(Node, KindsAndLeaves)
{
    SceneGraph root(nullptr);
    Group group;
    TransformationGroup transform;
    Camera camera(45, 0.1f, 10000);
    const struct {
        const Node* node;
        int32_t kind;
        bool leaf;
        const char* className;
    } rows[] = {{&group, 3, false, "Engine::Group"},
                {&transform, 4, false, "Engine::TransformationGroup"},
                {&root, 5, false, "Engine::Group"},
                {&camera, 1, true, "Engine::Node"}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.kind, row.node->GetKind()) << row.className;
        EXPECT_EQ(row.leaf, row.node->IsLeaf()) << row.className;
        EXPECT_STREQ(row.className, row.node->GetClassName());
    }
}

TEST(Node, UpdateComposesWorldMatricesDownTheTree)
{
    SceneGraph root(nullptr);
    Core::RefPtr<TransformationGroup> outer = Moved(10, 0, 0);
    Core::RefPtr<TransformationGroup> inner = Moved(0, 5, 0);
    Core::RefPtr<Node> leaf(new Node());
    Core::RefPtr<Camera> camera(new Camera(45, 0.1f, 10000));
    root.AddChild(outer);
    outer->AddChild(inner);
    inner->AddChild(leaf);
    inner->AddChild(camera);
    root.UpdateScene(0.016f);

    const Math::Vector4D leafOrigin = leaf->GetNodeMatrix().TransformPoint(0, 0, 0);
    EXPECT_EQ(10.0f, leafOrigin.x);
    EXPECT_EQ(5.0f, leafOrigin.y);
    EXPECT_EQ(10.0f, camera->GetPosition().x);
    EXPECT_EQ(5.0f, camera->GetPosition().y);
    const Math::Vector4D innerWorld = inner->GetWorldMatrix().TransformPoint(0, 0, 0);
    EXPECT_EQ(10.0f, innerWorld.x);
    // Without a parent the transformation group's world matrix is its local one.
    TransformationGroup lone;
    lone.SetMatrix(Math::Matrix4::Translation(3, 4, 5));
    EXPECT_EQ(3.0f, lone.GetWorldMatrix().TransformPoint(0, 0, 0).x);

    // The leaf's box (never transformed: the 10-unit cube at the origin) was merged into
    // the inner group's box, whose own box is the 10-unit cube around (10, 5, 0).
    const Math::Box3D& box = inner->GetBoundingVolume().GetWorldBox();
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
    for (const Math::Vector3D& c : box.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
    }
    EXPECT_EQ(-5.0f, minX);
    EXPECT_EQ(15.0f, maxX);
    EXPECT_EQ(-5.0f, minY);
}

// The same small tree twice: a game object (a) carrying a sprite on a sub-group (b) and a
// second sub-group (c) with a sprite, and a plain group (d) holding a moved group (e) that
// carries a camera.
struct UpdateTree {
    SceneGraph root {nullptr};
    Core::RefPtr<TransformationGroup> a = Moved(10, 0, 0), b = Moved(0, 5, 0), c = Moved(-3, 0, 1), e = Moved(1, 2, 3);
    Core::RefPtr<Group> d {new Group()};
    Core::RefPtr<Sprite> s1, s2;
    Core::RefPtr<Camera> camera {new Camera(45, 1, 1000)};

    UpdateTree()
    {
        std::vector<SpriteFrame> frames {{0, 0, 0.01f}, {1, 0, 0.01f}};
        Core::RefPtr<SpriteAnimation> walk(new SpriteAnimation(SceneTest::Texture(8, 4), 4, 4, frames));
        s1 = new Sprite({walk});
        s2 = new Sprite({walk});
        root.AddChild(a);
        a->AddChild(b);
        b->AddChild(s1);
        a->AddChild(c);
        c->AddChild(s2);
        root.AddChild(d);
        d->AddChild(e);
        e->AddChild(camera);
    }
    // Every node of the tree, in walk order.
    std::vector<const Node*> Nodes() const
    {
        std::vector<const Node*> out;
        std::vector<const Node*> pending {&root};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            out.push_back(node);
            if (const Group* group = dynamic_cast<const Group*>(node))
                for (auto it = group->GetChildren().rbegin(); it != group->GetChildren().rend(); ++it)
                    pending.push_back(it->Get());
        }
        return out;
    }
};

void MoveByFrame(Core::RefPtr<Node> node, float)
{
    auto* group = static_cast<TransformationGroup*>(node.Get());
    group->SetMatrix(Math::Matrix4::Translation(1, 0, 0) * group->GetMatrix());
}

bool SameBits(const void* x, const void* y, size_t bytes)
{
    return std::memcmp(x, y, bytes) == 0;
}

// An update leaves alone the subtrees nothing changed since the last one. Each step changes
// two identical trees the same way; every node of the second is marked changed before each
// of its updates, so it is updated in full every time, and every node's matrix and world
// box (and each sprite's frame) must come out the same bits in both.
TEST(Node, SkippedSubtreesEndAsAFullUpdateWould)
{
    UpdateTree skipping, full;
    const struct {
        const char* what;
        std::function<void(UpdateTree&)> change;
    } steps[] = {
        {"first update", [](UpdateTree&) {}},
        {"nothing changed", [](UpdateTree&) {}},
        {"a leaf group moves", [](UpdateTree& t) { t.c->SetMatrix(Math::Matrix4::Translation(-4, 0, 1)); }},
        {"the same matrix again", [](UpdateTree& t) { t.c->SetMatrix(Math::Matrix4::Translation(-4, 0, 1)); }},
        {"a top group moves, its subtree follows",
         [](UpdateTree& t) { t.a->SetMatrix(Math::Matrix4::Translation(20, 0, 0) * Math::Matrix4::RotationZ(30)); }},
        {"a group added under a settled group", [](UpdateTree& t) { t.b->AddChild(Moved(0, 0, -40)); }},
        {"a child removed", [](UpdateTree& t) { t.a->RemoveChild(t.c); }},
        {"a group moves itself every frame", [](UpdateTree& t) { t.e->SetUpdateCallback(&MoveByFrame); }},
        {"and again", [](UpdateTree&) {}},
        {"and stops", [](UpdateTree& t) { t.e->SetUpdateCallback(nullptr); }},
        {"a group changes parent",
         [](UpdateTree& t) {
             t.a->RemoveChild(t.b);
             t.d->AddChild(t.b);
         }},
        {"the plain group's new child moves",
         [](UpdateTree& t) { t.b->SetMatrix(Math::Matrix4::Translation(0, -9, 0)); }},
        {"the root's matrix set by hand", [](UpdateTree& t) { t.root.SetNodeMatrix(Math::Matrix4::Translation(0, 0, 7)); }},
        {"a sprite plays", [](UpdateTree& t) { t.s1->Play(true); }},
        {"and plays on", [](UpdateTree&) {}},
        {"all removed", [](UpdateTree& t) { t.root.RemoveAllChildren(); }},
    };
    for (const auto& step : steps) {
        step.change(skipping);
        step.change(full);
        for (const Node* node : full.Nodes())
            const_cast<Node*>(node)->MarkChanged();
        skipping.root.UpdateScene(0.02f);
        full.root.UpdateScene(0.02f);
        const std::vector<const Node*> mine = skipping.Nodes(), theirs = full.Nodes();
        ASSERT_EQ(theirs.size(), mine.size()) << step.what;
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_TRUE(SameBits(mine[i]->GetNodeMatrix().m, theirs[i]->GetNodeMatrix().m, sizeof(Math::Matrix4::m)))
                << step.what << ", node " << i;
            const Math::Box3D& x = mine[i]->GetBoundingVolume().GetWorldBox();
            const Math::Box3D& y = theirs[i]->GetBoundingVolume().GetWorldBox();
            EXPECT_TRUE(SameBits(&x.center, &y.center, sizeof(x.center)) &&
                        SameBits(x.corners, y.corners, sizeof(x.corners)))
                << step.what << ", node " << i;
        }
        EXPECT_EQ(full.s1->GetCurrentFrameIndex(), skipping.s1->GetCurrentFrameIndex()) << step.what;
    }
    // The skipping was real: the subtree of a quiet group settles after an update, a
    // playing sprite keeps its group unsettled.
    UpdateTree t;
    t.root.UpdateScene(0.02f);
    EXPECT_TRUE(t.a->IsSettled());
    EXPECT_TRUE(t.d->IsSettled());
    EXPECT_TRUE(t.root.IsSettled());
    t.s1->Play(true);
    EXPECT_FALSE(t.a->IsSettled());
    EXPECT_TRUE(t.c->IsSettled());
    t.root.UpdateScene(0.02f);
    EXPECT_FALSE(t.b->IsSettled());
    EXPECT_TRUE(t.c->IsSettled());
}

// A bounding volume's merges build, bit for bit, the boxes Box3D::Merge builds, also when a
// merge finds the bounds it found last (a group's box after most of its children merged)
// and when only the sign of a zero bound tells two merges apart.
TEST(Node, BoundingVolumeMergesAreTheBoxMerges)
{
    const struct {
        const char* what;
        Math::Box3D start;
        Math::Matrix4 move;
        std::vector<Math::Box3D> merged;
    } cases[] = {
        {"a turned box and its children",
         MakeBox(-1, -2, -3, 1, 2, 3),
         Math::Matrix4::Translation(5, 0, 0) * Math::Matrix4::RotationZ(30),
         {MakeBox(0, 0, 0, 1, 1, 1), MakeBox(0, 0, 0, 1, 1, 1), MakeBox(-10, 0, 0, -9, 1, 1),
          MakeBox(-9.5f, 0.2f, 0.2f, -9.2f, 0.5f, 0.5f), MakeBox(0, 0, 0, 1, 1, 1)}},
        {"a turned box and its one child",
         MakeBox(-1, -2, -3, 1, 2, 3),
         Math::Matrix4::RotationZ(30),
         {MakeBox(0, 0, 0, 1, 1, 1)}},
        {"zero bounds of both signs",
         MakeBox(-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f),
         Math::Matrix4::Translation(-0.0f, -0.0f, -0.0f),
         {MakeBox(0, 0, 0, 0, 0, 0), MakeBox(0, 0, 0, 0, 0, 0), MakeBox(-0.0f, -0.0f, -0.0f, 0, 0, 0)}},
    };
    for (const auto& c : cases) {
        BoundingVolume volume;
        volume.SetBox(c.start);
        // Two frames of a group's update: moved, then its children merged, the same each frame.
        for (int frame = 0; frame < 2; ++frame) {
            volume.Transform(c.move);
            Math::Box3D expected = volume.GetWorldBox();
            for (size_t i = 0; i < c.merged.size(); ++i) {
                const uint32_t before = volume.GetVersion();
                volume.Merge(c.merged[i]);
                const Math::Box3D next = Math::Box3D::Merge(expected, c.merged[i], 0.0f);
                // A box that changed has a new version.
                if (!SameBits(&next, &expected, sizeof(next))) {
                    EXPECT_NE(before, volume.GetVersion()) << c.what << ", frame " << frame << ", merge " << i;
                }
                expected = next;
                EXPECT_TRUE(SameBits(&expected, &volume.GetWorldBox(), sizeof(expected)))
                    << c.what << ", frame " << frame << ", merge " << i;
            }
        }
    }
}

// What a draw walk handed the queue, item or quad one by one: where, with what mesh and
// texture.
std::vector<std::string> Submitted(const RenderQueue& queue)
{
    std::vector<std::string> out;
    for (const RenderQueue::Entry& entry : queue.GetBlendedEntries()) {
        if (entry.quad) {
            const Math::Matrix4& world = entry.quad->matrices->world;
            std::string line(reinterpret_cast<const char*>(world.m), sizeof(world.m));
            line += std::string(reinterpret_cast<const char*>(entry.quad->corners), sizeof(entry.quad->corners));
            line += "quad/" + std::to_string(reinterpret_cast<uintptr_t>(entry.quad->texture));
            out.push_back(line);
            continue;
        }
        const RenderItem& item = *entry.item;
        std::string line(reinterpret_cast<const char*>(item.worldMatrix.m), sizeof(item.worldMatrix.m));
        line += std::to_string(reinterpret_cast<uintptr_t>(item.mesh.Get())) + "/" +
            std::to_string(reinterpret_cast<uintptr_t>(item.texture.Get()));
        out.push_back(line);
    }
    return out;
}

// The root draws from a list of the nodes the group walk submits, made again when the tree
// changes shape; after every change it must submit what the group walk itself submits, in
// the same order, down to the deepest level the walk goes.
TEST(Node, RootDrawListSubmitsWhatTheGroupWalkSubmits)
{
    SceneGraph root(nullptr);
    root.viewportCount = 1;
    std::vector<SpriteFrame> frames {{0, 0, 0.1f}};
    Core::RefPtr<SpriteAnimation> still(new SpriteAnimation(SceneTest::Texture(8, 8), 8, 8, frames));
    auto sprite = [&] { return Core::RefPtr<Sprite>(new Sprite({still})); };
    Core::RefPtr<TransformationGroup> g1 = Moved(1, 0, 0), g3 = Moved(0, 3, 0);
    Core::RefPtr<Group> g2(new Group());
    root.AddChild(g1);
    g1->AddChild(sprite());
    g1->AddChild(g2);
    g2->AddChild(sprite());
    g2->AddChild(sprite());
    root.AddChild(sprite());
    root.AddChild(g3);
    g3->AddChild(sprite());
    // A chain of groups deeper than the walk goes, a sprite on every level.
    Core::RefPtr<Group> deep(new Group());
    root.AddChild(deep);
    for (int i = 0; i < Node::kMaxTreeDepth + 4; ++i) {
        Core::RefPtr<Group> next(new Group());
        deep->AddChild(sprite());
        deep->AddChild(next);
        deep = next;
    }
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"first draw", [] {}},
        {"nothing changed", [] {}},
        {"a sprite added deep down", [&] { g2->AddChild(sprite()); }},
        {"bounding volumes shown", [&] { root.ShowBoundingVolume(true, true); }},
        {"hidden again", [&] { root.ShowBoundingVolume(false, true); }},
        {"one group's shown alone", [&] { g3->ShowBoundingVolume(true, false); }},
        {"a group moved elsewhere",
         [&] {
             root.RemoveChild(g1);
             g3->AddChild(g1);
         }},
        {"everything under a group removed", [&] { g3->RemoveAllChildren(); }},
    };
    for (const auto& step : steps) {
        step.change();
        root.UpdateScene(0);
        RenderQueue& queue = root.GetRenderQueue();
        queue.Clear();
        root.Group::DrawTree();
        const std::vector<std::string> walked = Submitted(queue);
        queue.Clear();
        root.DrawTree();
        const std::vector<std::string> listed = Submitted(queue);
        queue.Clear();
        EXPECT_FALSE(walked.empty()) << step.what;
        EXPECT_TRUE(walked == listed) << step.what << ": " << walked.size() << " walked, " << listed.size()
                                      << " listed";
    }
}

TEST(Node, NewCameraBoxSpansTwentyUnits)
{
    Camera camera(45, 0.1f, 10000);
    for (const Math::Vector3D& c : camera.GetBoundingVolume().GetWorldBox().corners) {
        EXPECT_EQ(10.0f, std::abs(c.x));
        EXPECT_EQ(10.0f, std::abs(c.y));
        EXPECT_EQ(10.0f, std::abs(c.z));
    }
}

TEST(Node, VisibilityRecursesOnlyWhenAsked)
{
    Core::RefPtr<Group> group(new Group());
    Core::RefPtr<Group> sub(new Group());
    Core::RefPtr<Node> leaf(new Node());
    group->AddChild(sub);
    sub->AddChild(leaf);

    group->SetVisible(false, false);
    EXPECT_FALSE(group->GetVisible());
    EXPECT_TRUE(sub->GetVisible());
    EXPECT_TRUE(leaf->GetVisible());

    group->SetVisible(false, true);
    EXPECT_FALSE(sub->GetVisible());
    EXPECT_FALSE(leaf->GetVisible());

    group->ShowBoundingVolume(true, true);
    EXPECT_EQ(1, leaf->GetDrawBoundingVolumeFlag());
}

TEST(Node, FindByNameSearchesSelfThenChildrenDepthFirst)
{
    // Names come only from streams: build the tree by reading one.
    Core::MemoryFile named;
    {
        // Write by hand: group "root" with children group "x" (child node "hit") and node "hit".
        auto writeNode = [&](Core::File& f, const char* name) {
            Math::WriteMatrix4(f, Math::Matrix4());
            f.WriteObject(nullptr);
            const uint8_t flags[5] = {1, 1, 0, 1, 0};
            for (uint8_t b : flags)
                f.WriteByte(b);
            Core::WriteString(f, Core::String(name));
        };
        auto header = [&](Core::File& f, const char* cls, int32_t id) {
            f.WriteByte(1);
            Core::WriteString(f, Core::String(cls));
            f.WriteInt32(id);
        };
        header(named, "Engine::Group", 1);
        writeNode(named, "root");
        named.WriteUInt32(2);
        header(named, "Engine::Group", 2);
        writeNode(named, "x");
        named.WriteUInt32(1);
        header(named, "Engine::Node", 3);
        writeNode(named, "hit");
        header(named, "Engine::Node", 4);
        writeNode(named, "hit");
    }
    // The holder outlives the stream, which hands its references over when it goes.
    Core::RefPtr<Group> root;
    {
        Core::MemoryFile in(named.GetData(), size_t(named.GetSize()));
        root.Assign(dynamic_cast<Group*>(in.ReadObject()));
        ASSERT_FALSE(in.Failed());
    }
    ASSERT_TRUE(root);
    ASSERT_EQ(2u, root->GetChildren().size());
    EXPECT_EQ(root.Get(), root->FindByName(Core::String("root")));
    Node* x = root->GetChildren()[0].Get();
    EXPECT_EQ(x, root->FindByName(Core::String("x")));
    // The first "hit" is the one under "x" (depth first), not the later sibling.
    EXPECT_EQ(static_cast<Group*>(x)->GetChildren()[0].Get(), root->FindByName(Core::String("hit")));
    EXPECT_EQ(nullptr, root->FindByName(Core::String("absent")));
}

TEST(Node, RemoveChildTakesOnlyTheFirstOccurrence)
{
    Group group;
    Core::RefPtr<Node> twice(new Node());
    Core::RefPtr<Node> other(new Node());
    group.AddChild(twice);
    group.AddChild(other);
    group.AddChild(twice);
    group.AddChild(nullptr);
    ASSERT_EQ(3u, group.GetChildren().size());
    group.RemoveChild(twice);
    ASSERT_EQ(2u, group.GetChildren().size());
    EXPECT_EQ(other.Get(), group.GetChildren()[0].Get());
    EXPECT_EQ(twice.Get(), group.GetChildren()[1].Get());
    EXPECT_EQ(&group, twice->GetParent()); // removal leaves the parent pointer
    group.RemoveAllChildren();
    EXPECT_TRUE(group.GetChildren().empty());
}

TEST(Node, CloneOfATransformationGroupKeepsMatrixAndClonesChildren)
{
    Core::RefPtr<TransformationGroup> group = Moved(1, 2, 3);
    Core::RefPtr<Node> child(new Node());
    group->AddChild(child);
    Core::RefPtr<TransformationGroup> copy(static_cast<TransformationGroup*>(group->Clone()));
    EXPECT_EQ(1.0f, copy->GetMatrix().TransformPoint(0, 0, 0).x);
    ASSERT_EQ(1u, copy->GetChildren().size());
    EXPECT_NE(child.Get(), copy->GetChildren()[0].Get());
    EXPECT_EQ(copy.Get(), copy->GetChildren()[0]->GetParent());
    // The copy's bounding-volume mesh is its own.
    EXPECT_NE(group->GetBoundingVolume().GetMesh().Get(), copy->GetBoundingVolume().GetMesh().Get());
}

TEST(Node, StreamRoundTripOfATree)
{
    Core::MemoryFile file;
    {
        Core::RefPtr<TransformationGroup> top = Moved(7, -2, 0);
        Core::RefPtr<Group> middle(new Group());
        Core::RefPtr<Node> leaf(new Node());
        leaf->SetOverlayFlag(true);
        leaf->SetVisibleFlag(false);
        std::vector<SpriteFrame> frames{{1, 2, 0.25f}, {3, 4, 0.5f}};
        Core::RefPtr<SpriteAnimation> walk(new SpriteAnimation(nullptr, 32, 16, frames));
        walk->SetName(Core::String("walk"));
        Core::RefPtr<Sprite> sprite(new Sprite({walk, walk}));
        sprite->SetFlipHorizontal(true);
        sprite->SetAnimationSpeed(2.0f);
        top->AddChild(middle);
        middle->AddChild(leaf);
        top->AddChild(sprite);
        file.WriteObject(top.Get());
    }
    SceneTest::KeepAsSeed("tree", file);
    Core::RefPtr<TransformationGroup> top;
    {
        Core::MemoryFile in(file.GetData(), size_t(file.GetSize()));
        top.Assign(dynamic_cast<TransformationGroup*>(in.ReadObject()));
        ASSERT_FALSE(in.Failed());
    }
    ASSERT_TRUE(top);
    EXPECT_EQ(7.0f, top->GetMatrix().TransformPoint(0, 0, 0).x);
    ASSERT_EQ(2u, top->GetChildren().size());
    Group* middle = dynamic_cast<Group*>(top->GetChildren()[0].Get());
    ASSERT_TRUE(middle);
    EXPECT_EQ(top.Get(), middle->GetParent());
    ASSERT_EQ(1u, middle->GetChildren().size());
    const Node& leaf = *middle->GetChildren()[0];
    EXPECT_EQ(1, leaf.GetOverlayFlag());
    EXPECT_EQ(0, leaf.GetVisibleFlag());
    EXPECT_EQ(middle, leaf.GetParent());
    Sprite* sprite = dynamic_cast<Sprite*>(top->GetChildren()[1].Get());
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->GetFlipHorizontal());
    EXPECT_EQ(2.0f, sprite->GetAnimationSpeed());
    ASSERT_EQ(2u, sprite->GetAnimationsCount());
    // The shared animation was written once and comes back as one object.
    EXPECT_EQ(sprite->GetAnimation(0).Get(), sprite->GetAnimation(1).Get());
    EXPECT_EQ(Core::String("walk"), sprite->GetAnimation(0)->GetName());
    EXPECT_EQ(2u, sprite->GetAnimation(0)->GetFramesCount());
    EXPECT_EQ(0.5f, sprite->GetAnimation(0)->GetFrame(1).delay);
    EXPECT_EQ(16, sprite->GetAnimation(0)->GetFrameHeight());
}

TEST(Node, NodeUnderTheRootSavesAReadableStream)
{
    // The root's record stands in as an empty group, so what follows the node still reads.
    Core::MemoryFile file;
    {
        SceneGraph root(nullptr);
        Core::RefPtr<Node> node(new Node());
        node->SetOverlayFlag(true);
        root.AddChild(node);
        file.WriteObject(node.Get());
        file.WriteInt32(0x5EED);
    }
    SceneTest::KeepAsSeed("node_under_the_root", file);
    Core::MemoryFile in(file.GetData(), size_t(file.GetSize()));
    Core::RefPtr<Node> node(dynamic_cast<Node*>(in.ReadObject()));
    ASSERT_TRUE(node);
    EXPECT_EQ(0x5EED, in.ReadInt32());
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(1, node->GetOverlayFlag());
    // The stand-in group does not list the node, so it is not the node's parent: a parent
    // is only ever a group that holds its child.
    EXPECT_EQ(nullptr, node->GetParent());
}

TEST(Node, DamagedStreamsFailCleanly)
{
    // A group whose child count exceeds the bytes left, and one whose child is not a node.
    Core::MemoryFile huge;
    huge.WriteByte(1);
    Core::WriteString(huge, Core::String("Engine::Group"));
    huge.WriteInt32(1);
    Math::WriteMatrix4(huge, Math::Matrix4());
    huge.WriteObject(nullptr);
    for (int i = 0; i < 5; ++i)
        huge.WriteByte(1);
    Core::WriteString(huge, Core::String());
    huge.WriteUInt32(0x7FFFFFFF);
    Core::MemoryFile hugeIn(huge.GetData(), size_t(huge.GetSize()));
    Core::RefPtr<Core::Object> read(hugeIn.ReadObject());
    EXPECT_TRUE(hugeIn.Failed());
    Group* group = dynamic_cast<Group*>(read.Get());
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->GetChildren().empty());

    // A saved sprite sheet name that leaves the resource tree loads no texture.
    Core::MemoryFile escaping;
    escaping.WriteUInt32(0);
    Core::WriteString(escaping, Core::String("a"));
    Core::WriteString(escaping, Core::String("..\\..\\etc\\passwd"));
    for (int i = 0; i < 4; ++i)
        escaping.WriteInt32(1);
    Core::MemoryFile escapingIn(escaping.GetData(), size_t(escaping.GetSize()));
    Core::RefPtr<SpriteAnimation> animation(new SpriteAnimation());
    animation->LoadFromFile(escapingIn);
    EXPECT_FALSE(escapingIn.Failed());
    EXPECT_FALSE(animation->GetTexture());
    EXPECT_EQ(1, animation->GetFrameHeight());
}

} // namespace
