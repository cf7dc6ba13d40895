// Control streams that describe something other than a tree of controls (a control inside
// itself, a child with two parents, lists that hold their own owner, a chain deeper than
// the per-frame walks should follow) fail their load and leave nothing alive; the plain
// pointers of a control (parent, last added and selected child, user data) name only what
// the control holds.
#include "GuiTestSupport.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Form.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using GuiTest::GuiFixture;

// A control that counts its live instances, so a test can see that a load left none behind.
class CountedControl : public GUI::Control {
    CORE_OBJECT_CLASS(CountedControl, "GuiTest::CountedControl")
public:
    CountedControl() { ++live; }
    ~CountedControl() override { --live; }
    static int live;
};
int CountedControl::live = 0;
const Core::ClassRegistrar s_countedControl("GuiTest::CountedControl", &Core::CreateInstance<CountedControl>);

// What one control record names, by stream id (0 = null). Ids above 900 are plain objects
// (class "Object") rather than controls.
struct Names {
    std::vector<int> children, removals, tabOrder;
    int parent = 0, lastAdded = 0, selected = 0, userData = 0, front = 0;
    // A form record: the close button's id (a GUI::Button record).
    bool form = false;
    int closeButton = 0;
};

// Writes control records by hand in the order the controls save themselves: an id's first
// appearance writes its whole record, later ones only name it, as a save does.
class ControlRecords {
public:
    explicit ControlRecords(std::map<int, Names> names) : names(std::move(names)) {}

    void Write(int id)
    {
        if (id == 0) {
            file.WriteByte(0);
            return;
        }
        const bool plain = id > 900;
        const bool button = buttons.count(id) != 0;
        const Names& n = names[id];
        file.WriteByte(1);
        Core::WriteString(file, Core::String(plain ? "Object" : n.form ? "GUI::Form" : button ? "GUI::Button"
                                                                                          : "GuiTest::CountedControl"));
        file.WriteInt32(id);
        if (!written.insert(id).second || plain)
            return;
        ControlForm(n);
        if (button) {
            for (int i = 0; i < 6; ++i)
                file.WriteInt32(0);
            file.WriteObject(nullptr); // skin image
        }
        if (n.form) {
            for (int i = 0; i < 4; ++i)
                file.WriteObject(nullptr); // frame images
            buttons.insert(n.closeButton);
            Write(n.closeButton);
            Core::WriteString(file, Core::String()); // picture
            for (int i = 0; i < 5; ++i)
                file.WriteBool(false);
            for (int i = 0; i < 10; ++i)
                file.WriteFloat(0.0f);
            file.WriteBool(false);
            file.WriteFloat(0.0f);
            file.WriteFloat(0.0f);
        }
    }

    Core::MemoryFile file;

private:
    void List(const std::vector<int>& ids)
    {
        file.WriteInt32(int32_t(ids.size()));
        for (int id : ids)
            Write(id);
    }
    void Floats(int count)
    {
        for (int i = 0; i < count; ++i)
            file.WriteFloat(0.0f);
    }
    void ControlForm(const Names& n)
    {
        Floats(2 + 4 * 4); // position, four rectangles
        List(n.children);
        List(n.removals);
        Write(n.parent);
        Write(n.lastAdded);
        Write(n.selected);
        Core::WriteString(file, Core::String());
        file.WriteObject(nullptr); // cursor
        for (int i = 0; i < 9; ++i)
            file.WriteFloat(1.0f); // two colours, opacity
        for (int i = 0; i < 5; ++i)
            file.WriteBool(true);
        file.WriteInt32(0);
        for (int i = 0; i < 3; ++i)
            Core::WriteString(file, Core::String()); // text, font, skin
        file.WriteFloat(0.0f);
        file.WriteInt32(GUI::Control::kClipToParentClient);
        file.WriteInt32(-1);
        file.WriteInt32(-1);
        Write(n.userData);
        List(n.tabOrder);
        Floats(4); // size, previous mouse position
        for (int i = 0; i < 4; ++i)
            file.WriteBool(false);
        Floats(3);
        file.WriteBool(true);
        file.WriteBool(false);
        Floats(2);
        Write(n.front);
    }

    std::map<int, Names> names;
    std::set<int> written;
    std::set<int> buttons;
};

struct Shape {
    const char* behaviour;
    std::map<int, Names> names;
};

Names Children(std::vector<int> ids)
{
    Names n;
    n.children = std::move(ids);
    return n;
}

std::map<int, Names> ChainOf(int levels)
{
    std::map<int, Names> chain;
    for (int id = 1; id < levels; ++id)
        chain[id] = Children({id + 1});
    return chain;
}

class GuiControlStream : public GuiFixture {};

TEST_F(GuiControlStream, ShapesThatAreNotTreesFailTheLoadAndFreeEverything)
{
    Names tabSelf, removalOfParent, frontSelf, foreignCloseButton;
    tabSelf.tabOrder = {1};
    removalOfParent.removals = {1};
    frontSelf.front = 1;
    foreignCloseButton.form = true;
    foreignCloseButton.closeButton = 3;
    const Shape shapes[] = {
        {"a control that lists itself", {{1, Children({1})}}},
        {"a child listed twice by one control", {{1, Children({2, 2})}}},
        {"a child listed by two controls", {{1, Children({2, 3})}, {2, Children({4})}, {3, Children({4})}}},
        {"a control listed by its own child", {{1, Children({2})}, {2, Children({1})}}},
        {"a tab order that holds its own control", {{1, tabSelf}}},
        {"a pending removal that holds the parent", {{1, Children({2})}, {2, removalOfParent}}},
        {"a front child that is the control itself", {{1, frontSelf}}},
        {"a form whose close button is not its child", {{1, Children({2})}, {2, foreignCloseButton}}},
        {"a chain one level deeper than the cap", ChainOf(GUI::Control::kMaxTreeDepth + 1)},
    };
    int seed = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.behaviour);
        const int liveBefore = CountedControl::live;
        ControlRecords records(shape.names);
        records.Write(1);
        GuiTest::KeepAsSeed(("not_a_tree_" + std::to_string(++seed)).c_str(), records.file);
        {
            Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
            Core::RefPtr<GUI::Control> top(dynamic_cast<GUI::Control*>(in.ReadObject()));
            EXPECT_TRUE(in.Failed());
            ASSERT_TRUE(top);
        }
        EXPECT_EQ(liveBefore, CountedControl::live);
    }
}

TEST_F(GuiControlStream, ASavedFormLoadsBackWithItsChildrenAndCloseButton)
{
    Core::MemoryFile saved;
    {
        Core::RefPtr<GUI::Form> form(new GUI::Form());
        form->SetName("Options");
        Core::RefPtr<GUI::Button> ok(new GUI::Button());
        ok->SetName("Ok");
        form->AddControl(ok.Get());
        ok->Select();
        saved.WriteObject(form.Get());
    }
    GuiTest::KeepAsSeed("form", saved);
    Core::MemoryFile in(saved.GetData(), size_t(saved.GetSize()));
    Core::RefPtr<GUI::Form> form(dynamic_cast<GUI::Form*>(in.ReadObject()));
    ASSERT_FALSE(in.Failed());
    ASSERT_TRUE(form);
    ASSERT_EQ(2, form->GetControlsCount());
    GUI::Control* ok = form->FindControl("Ok");
    ASSERT_NE(nullptr, ok);
    for (int i = 0; i < form->GetControlsCount(); ++i)
        EXPECT_EQ(form.Get(), form->GetControl(i)->GetParent());
    EXPECT_EQ(ok, form->GetLastAddedChild());
    EXPECT_EQ(ok, form->GetSelectedChild());
}

TEST_F(GuiControlStream, AChainAtTheCapLoads)
{
    const int liveBefore = CountedControl::live;
    ControlRecords records(ChainOf(GUI::Control::kMaxTreeDepth));
    records.Write(1);
    {
        Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
        Core::RefPtr<GUI::Control> top(dynamic_cast<GUI::Control*>(in.ReadObject()));
        ASSERT_FALSE(in.Failed());
        const GUI::Control* bottom = top.Get();
        for (int level = 1; level < GUI::Control::kMaxTreeDepth; ++level) {
            ASSERT_EQ(1, bottom->GetControlsCount());
            EXPECT_EQ(bottom, bottom->GetControl(0)->GetParent());
            bottom = bottom->GetControl(0);
        }
        EXPECT_EQ(0, bottom->GetControlsCount());
        EXPECT_TRUE(bottom->IsVisible());
    }
    EXPECT_EQ(liveBefore, CountedControl::live);
}

TEST_F(GuiControlStream, PlainPointersKeepOnlyWhatTheControlHolds)
{
    // Control 1 has one child (2); its stream also names a parent (3), a last added child
    // (4) and user data (5) that are controls nobody lists, and a selected child that is
    // its real child. Control 6 names a plain object as its user data.
    Names top = Children({2});
    top.parent = 3;
    top.lastAdded = 4;
    top.selected = 2;
    top.userData = 5;
    Names second;
    second.userData = 901;
    ControlRecords records({{1, top}, {6, second}});
    records.Write(1);
    records.Write(6);

    const int liveBefore = CountedControl::live;
    Core::RefPtr<GUI::Control> first, other;
    {
        Core::MemoryFile in(records.file.GetData(), size_t(records.file.GetSize()));
        first = dynamic_cast<GUI::Control*>(in.ReadObject());
        other = dynamic_cast<GUI::Control*>(in.ReadObject());
        ASSERT_FALSE(in.Failed());
    }
    ASSERT_TRUE(first);
    ASSERT_EQ(1, first->GetControlsCount());
    GUI::Control* child = first->GetControl(0);
    EXPECT_EQ(first.Get(), child->GetParent());
    EXPECT_EQ(nullptr, first->GetParent());
    EXPECT_EQ(nullptr, first->GetLastAddedChild());
    EXPECT_EQ(child, first->GetSelectedChild());
    EXPECT_EQ(nullptr, first->GetUserData());
    // The plain object is held by the control that names it, so it outlives the stream.
    ASSERT_TRUE(other);
    ASSERT_NE(nullptr, other->GetUserData());
    EXPECT_EQ(1, other->GetUserData()->GetReferenceCount());
    // Only the two top controls and the child are alive: 3, 4 and 5, which nothing took,
    // went with the stream.
    EXPECT_EQ(liveBefore + 3, CountedControl::live);
}

} // namespace
