// Group streams that describe something other than a tree: a group that contains itself,
// a child listed twice or by two groups, a loop through a nested group, a chain deeper
// than any walk should follow. Each must fail its load and leave nothing alive; trees
// built by hand that are too deep must still walk and free without exhausting the stack.
#include "SceneTestSupport.h"

#include "engine/scene/Engine_Group.h"
#include "engine/scene/Engine_Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// A group that counts its live instances, so a test can see that a load left none behind.
class CountedGroup : public Group {
    CORE_OBJECT_CLASS(CountedGroup, "SceneTest::CountedGroup")
public:
    CountedGroup() { ++live; }
    ~CountedGroup() override { --live; }
    static int live;
};
int CountedGroup::live = 0;
const Core::ClassRegistrar s_countedGroup("SceneTest::CountedGroup", &Core::CreateInstance<CountedGroup>);

// An object of no scene class that counts its live instances.
class CountedObject : public Core::Object {
    CORE_OBJECT_CLASS(CountedObject, "SceneTest::CountedObject")
public:
    CountedObject() { ++live; }
    ~CountedObject() override { --live; }
    static int live;
};
int CountedObject::live = 0;
const Core::ClassRegistrar s_countedObject("SceneTest::CountedObject", &Core::CreateInstance<CountedObject>);

// Object records written by hand, so that a stream can say what no save would.
class Records {
public:
    // A group record: the node form, then a count of child records that the caller writes.
    void Group(int32_t id, uint32_t children)
    {
        Head("SceneTest::CountedGroup", id);
        NodeForm();
        file.WriteUInt32(children);
    }
    void Leaf(int32_t id)
    {
        Head("Engine::Node", id);
        NodeForm();
    }
    // A leaf whose parent record is a counted group with no children: a parent that does
    // not list it.
    void LeafUnderAStranger(int32_t id, int32_t strangerId)
    {
        Head("Engine::Node", id);
        Math::WriteMatrix4(file, Math::Matrix4());
        Group(strangerId, 0);
        for (int flag = 0; flag < 5; ++flag)
            file.WriteByte(1);
        Core::WriteString(file, Core::String());
    }
    void Object(int32_t id) { Head("SceneTest::CountedObject", id); }
    // A sprite record with the animation records the caller writes, then its fixed fields.
    void Sprite(int32_t id, uint32_t animations)
    {
        Head("Engine::Sprite", id);
        NodeForm();
        file.WriteUInt32(animations);
    }
    void SpriteTail()
    {
        for (int i = 0; i < 7; ++i)
            file.WriteFloat(1.0f); // colour, opacity, timer, speed
        file.WriteUInt32(0);
        file.WriteUInt32(0);
        for (int i = 0; i < 6; ++i)
            file.WriteByte(0);
    }
    // A record of an object the stream already defined: only its class and id.
    void GroupRef(int32_t id) { Head("SceneTest::CountedGroup", id); }
    void LeafRef(int32_t id) { Head("Engine::Node", id); }

    Core::MemoryFile file;

private:
    void Head(const char* className, int32_t id)
    {
        file.WriteByte(1);
        Core::WriteString(file, Core::String(className));
        file.WriteInt32(id);
    }
    void NodeForm()
    {
        Math::WriteMatrix4(file, Math::Matrix4());
        file.WriteObject(nullptr); // no parent
        for (int flag = 0; flag < 5; ++flag)
            file.WriteByte(1);
        Core::WriteString(file, Core::String());
    }
};

struct Shape {
    const char* behaviour;
    std::function<void(Records&)> write;
};

TEST(TreeStream, ShapesThatAreNotTreesFailTheLoadAndFreeEverything)
{
    const Shape shapes[] = {
        {"a group that lists itself",
         [](Records& r) {
             r.Group(1, 1);
             r.GroupRef(1);
         }},
        {"a child listed twice by one group (a shared sub-tree doubles at every level)",
         [](Records& r) {
             r.Group(1, 2);
             r.Leaf(2);
             r.LeafRef(2);
         }},
        {"a child listed by two groups",
         [](Records& r) {
             r.Group(1, 2);
             r.Group(2, 1);
             r.Leaf(3);
             r.Group(4, 1);
             r.LeafRef(3);
         }},
        {"a group listed by its own child",
         [](Records& r) {
             r.Group(1, 1);
             r.Group(2, 1);
             r.GroupRef(1);
         }},
        {"a group listed three levels down",
         [](Records& r) {
             r.Group(1, 1);
             r.Group(2, 1);
             r.Group(3, 1);
             r.GroupRef(1);
         }},
    };
    int seed = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.behaviour);
        Records records;
        shape.write(records);
        SceneTest::KeepAsSeed(("not_a_tree_" + std::to_string(++seed)).c_str(), records.file);
        {
            Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
            Core::RefPtr<Group> top(dynamic_cast<Group*>(in.ReadObject()));
            EXPECT_TRUE(in.Failed());
            ASSERT_TRUE(top);
            // What was kept is a tree: the walks end.
            EXPECT_EQ(nullptr, top->FindByName(Core::String("absent")));
            top->SetVisible(false, true);
        }
        // No group holds itself through a loop, so nothing outlives the load.
        EXPECT_EQ(0, CountedGroup::live);
    }
}

TEST(TreeStream, WellFormedTreesStillLoadWithEveryChildUnderItsOwnGroup)
{
    Records records;
    records.Group(1, 3);
    records.Group(2, 1);
    records.Leaf(3);
    records.Leaf(4);
    records.Group(5, 0);
    SceneTest::KeepAsSeed("hand_written_tree", records.file);
    Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
    Core::RefPtr<Group> top(dynamic_cast<Group*>(in.ReadObject()));
    ASSERT_FALSE(in.Failed());
    ASSERT_TRUE(top);
    ASSERT_EQ(3u, top->GetChildren().size());
    for (const Core::RefPtr<Node>& child : top->GetChildren())
        EXPECT_EQ(top.Get(), child->GetParent());
    const Group* middle = dynamic_cast<const Group*>(top->GetChildren()[0].Get());
    ASSERT_TRUE(middle);
    ASSERT_EQ(1u, middle->GetChildren().size());
    EXPECT_EQ(middle, middle->GetChildren()[0]->GetParent());
}

TEST(TreeStream, RecordsThatNothingKeepsGoWithTheStream)
{
    const Shape shapes[] = {
        {"a parent record that does not list the node",
         [](Records& r) {
             r.Group(1, 1);
             r.LeafUnderAStranger(2, 3);
         }},
        {"a child record of another class",
         [](Records& r) {
             r.Group(1, 1);
             r.Object(2);
         }},
        {"an animation record of another class",
         [](Records& r) {
             r.Group(1, 1);
             r.Sprite(2, 1);
             r.Object(3);
             r.SpriteTail();
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.behaviour);
        const int groupsBefore = CountedGroup::live;
        const int objectsBefore = CountedObject::live;
        Records records;
        shape.write(records);
        Core::RefPtr<Group> top;
        {
            Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
            top = dynamic_cast<Group*>(in.ReadObject());
            ASSERT_FALSE(in.Failed());
        }
        ASSERT_TRUE(top);
        for (const Core::RefPtr<Node>& child : top->GetChildren())
            EXPECT_EQ(top.Get(), child->GetParent());
        // Only the top group is alive; what its stream named and nobody took is gone.
        EXPECT_EQ(groupsBefore + 1, CountedGroup::live);
        EXPECT_EQ(objectsBefore, CountedObject::live);
    }
}

TEST(TreeStream, TreeDepthIsCappedAtLoadEvenForAChainDefinedFlat)
{
    // Each record is read at the top of the stream and names the one before as its only
    // child, so no record nests inside another, yet the chain grows by one with each.
    Records records;
    records.Group(1, 0);
    for (int32_t id = 2; id <= Node::kMaxTreeDepth + 1; ++id) {
        records.Group(id, 1);
        records.GroupRef(id - 1);
    }
    SceneTest::KeepAsSeed("flat_chain", records.file);
    {
        Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
        std::vector<Core::RefPtr<Group>> chain;
        for (int level = 1; level <= Node::kMaxTreeDepth; ++level) {
            chain.emplace_back(dynamic_cast<Group*>(in.ReadObject()));
            ASSERT_FALSE(in.Failed()) << "a chain of " << level;
        }
        Core::RefPtr<Group> tooDeep(dynamic_cast<Group*>(in.ReadObject()));
        EXPECT_TRUE(in.Failed());
        ASSERT_TRUE(tooDeep);
        EXPECT_TRUE(tooDeep->GetChildren().empty());
    }
    EXPECT_EQ(0, CountedGroup::live);
}

TEST(TreeStream, AChainBuiltByHandFarDeeperThanTheCapWalksAndFreesWithoutRecursingPerLevel)
{
    constexpr int kLevels = 200000;
    {
        Core::RefPtr<Group> top(new CountedGroup());
        Group* bottom = top.Get();
        for (int level = 1; level < kLevels; ++level) {
            Core::RefPtr<Group> next(new CountedGroup());
            bottom->AddChild(next);
            bottom = next.Get();
        }
        ASSERT_EQ(kLevels, CountedGroup::live);
        // The walks go down to the cap and no further.
        EXPECT_EQ(nullptr, top->FindByName(Core::String("absent")));
        top->SetVisible(false, true);
        top->ShowBoundingVolume(true, true);
        top->Update(0.016f);
        top->DrawTree();
        top->Notify();
        const Node* atCap = top.Get();
        for (int level = 1; level < Node::kMaxTreeDepth; ++level)
            atCap = dynamic_cast<const Group*>(atCap)->GetChildren()[0].Get();
        EXPECT_FALSE(atCap->GetVisible());
        EXPECT_TRUE(bottom->GetVisible());
    }
    EXPECT_EQ(0, CountedGroup::live);
}

} // namespace
