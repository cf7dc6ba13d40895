// The GUI's tables through a script on real controls (a window and GL context, as the GUI's own
// tests have): values round-trip on every control class, a control tree cannot be made into a
// loop, names scripts give for skins, fonts and pictures stay inside Resources, and rectangles
// handed to scripts are copies the script owns.
#include "GuiTestSupport.h"
#include "ScriptTablesSupport.h"

#include "core/Core_ClassRegistry.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_ControlScript.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_RadioButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const kWorldTeardown = ::testing::AddGlobalTestEnvironment(new GuiTest::WorldTeardown());

// The script gains a global CreateSize that returns a plain table tagged className 'Size' with
// zero Width and Height. Rows pass it to SetControlSize, and the rectangle test uses it to give a
// control a 0x0 size.
const char* const kSize = "function CreateSize() return { className = 'Size', Width = 0, Height = 0 } end";

// Each test gets fresh controls and a script state that has the GUI tables, CreateSize, and the
// globals hud, form, button, radio and control.
class ScriptTablesGui : public GuiTest::GuiFixture {
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp(); // the window and GL context first: controls load textures
        form = new GUI::Form();
        button = new GUI::Button();
        radio = new GUI::RadioButton();
        control = new GUI::Control();
        // If the state failed to open, ASSERT ends SetUp here, before any table is registered.
        ASSERT_NE(state.get(), nullptr);
        GUI::RegisterScriptTables(state.get());
        state.Run(kSize);
        state.Set("hud", hud.get());
        state.Set("form", form.Get());
        state.Set("button", button.Get());
        state.Set("radio", radio.Get());
        state.Set("control", control.Get());
    }
    // The script globals are cleared and collected before the fixture's references go, so no
    // userdata still points at a control when it is released. The base teardown runs last, so the
    // window and GL context outlive the controls.
    void TearDown() override
    {
        state.Run("hud, form, button, radio, control = nil");
        state.Collect();
        form.Assign(nullptr);
        button.Assign(nullptr);
        radio.Assign(nullptr);
        control.Assign(nullptr);
        GuiTest::GuiFixture::TearDown();
    }

    ScriptTablesTest::State state;
    Core::RefPtr<GUI::Form> form;
    Core::RefPtr<GUI::Button> button;
    Core::RefPtr<GUI::RadioButton> radio;
    Core::RefPtr<GUI::Control> control;
};

// Rows run in order against the same receiver, so each row sees what earlier rows set. For
// example, row five gets 0,0 after row four set 70,30, which shows that a non-table argument to
// SetControlSize zeroes the size rather than being ignored. SetTabIndex(3.7) reads back as 3, and
// colour channels the script leaves unset come back as B 0 and A 1.
TEST_F(ScriptTablesGui, ControlValuesRoundTripOnEveryControlClass)
{
    struct Row {
        const char* code;
        const char* expected;
    };
    const Row rows[] = {
        {"local p = CreatePoint(); p.X = 12; p.Y = 34; x:SetPosition(p); return x:GetPositionX(), x:GetPosition().Y",
         "12,34"},
        {"x:SetPositionX(5); x:SetPositionY(6); return x:GetPosition().X, x:GetPositionY()", "5,6"},
        {"x:SetWidth(120); x:SetHeight(40); local s = x:GetControlSize(); return s.className, s.Width, s.Height",
         "Size,120,40"},
        {"local s = CreateSize(); s.Width = 70; s.Height = 30; x:SetControlSize(s); return x:GetWidth(), x:GetHeight()",
         "70,30"},
        {"x:SetControlSize(7); return x:GetWidth(), x:GetHeight()", "0,0"},
        {"x:SetText('hello'); return x:GetText()", "hello"},
        {"x:SetName('n1'); return x:GetName()", "n1"},
        {"x:SetTabStop(true); x:SetTabIndex(3.7); return x:GetTabStop(), x:GetTabIndex()", "true,3"},
        {"x:SetEnabled(false); local a = x:GetEnabled(); x:SetEnabled(true); return a, x:GetEnabled()", "false,true"},
        {"local c = CreateColor(); c.R = 0.5; c.G = 0.25; x:SetTextModulationColor(c); "
         "local d = x:GetTextModulationColor(); return d.className, d.R, d.G, d.B, d.A",
         "Color,0.5,0.25,0,1"},
        {"local c = CreateColor(); c.B = 0.5; x:SetModulationColor(c); return x:GetModulationColor().B", "0.5"},
        {"x:SetOpacity(0.5); return x:GetOpacity()", "0.5"},
        {"return x:GetFocused(), select('#', x:GetParent()), select('#', x:GetUserData())", "false,0,0"},
        {"local r = x:GetRectangle(); return r:GetWidth() >= 0, r:GetRight() == r:GetLeft() + r:GetWidth()",
         "true,true"},
    };
    // The 14 rows run once for each of the four control classes, which makes 56 checks, each
    // tagged with its receiver and code.
    for (const char* receiver : {"control", "form", "button", "radio"})
        for (const Row& row : rows)
            EXPECT_EQ(state.Run(std::string("local x = ") + receiver + "; " + row.code), row.expected)
                << receiver << ": " << row.code;
}

TEST_F(ScriptTablesGui, FormAndRadioButtonEntriesOfTheirOwn)
{
    EXPECT_EQ(state.Run("form:SetModal(true); form:SetShowOnlyControls(true); form:SetCloseButtonVisible(false); "
                        "return form:GetModal(), form:GetShowOnlyControls(), form:GetCloseButtonVisible()"),
              "true,true,false");
    EXPECT_EQ(state.Run("form:SetCaptionHeight(20); form:SetBottomBorderHeight(3); form:SetLeftBorderWidth(4); "
                        "form:SetRightBorderWidth(5); return form:GetCaptionHeight(), form:GetBottomBorderHeight(), "
                        "form:GetLeftBorderWidth(), form:GetRightBorderWidth()"),
              "20,3,4,5");
    EXPECT_EQ(state.Run("local c = CreateColor(); c.R = 0.25; form:SetInactiveModulationColor(c); "
                        "return form:GetInactiveModulationColor().R"),
              "0.25");
    EXPECT_EQ(state.Run("radio:SetChecked(true); return radio:GetChecked()"), "true");
    // The radio button's SetPosition takes a point only.
    EXPECT_EQ(state.Run("radio:SetPosition(1, 2); local a = radio:GetPositionX(); "
                        "local p = CreatePoint(); p.X = 9; radio:SetPosition(p); return a, radio:GetPositionX()"),
              "0,9");
    // The button's SetPosition does take two numbers.
    EXPECT_EQ(state.Run("button:SetPosition(8, 9); return button:GetPositionX(), button:GetPositionY()"), "8,9");
}

TEST_F(ScriptTablesGui, ControlTreesTakeEachChildOnceAndNeverCloseALoop)
{
    // A form starts with children of its own (its close button): count from there.
    state.Run("n = form:GetControlsCount()");
    // Only the two added children are counted, measured against the starting count n.
    EXPECT_EQ(state.Run("form:AddControl(button); form:AddControl(radio); return form:GetControlsCount() - n, "
                        "button:GetParent() ~= nil"),
              "2,true");
    // The button already has the form as its parent, so a second AddControl is refused.
    EXPECT_EQ(state.Run("control:AddControl(button); return control:GetControlsCount()"), "0") << "a second parent";
    EXPECT_EQ(state.Run("button:AddControl(form); return button:GetControlsCount()"), "0") << "its own ancestor";
    EXPECT_EQ(state.Run("form:AddControl(form); return form:GetControlsCount() - n"), "2") << "itself";
    // The hud is not a control, and a missing argument is refused as well, so the count stays at n
    // + 2.
    EXPECT_EQ(state.Run("form:AddControl(hud); form:AddControl(); return form:GetControlsCount() - n"), "2");
    // Indices start at zero, so the first added child is at index n. The valid added indices are n
    // and n + 1; index n + 2, index -1 and an unknown name all return nothing.
    EXPECT_EQ(state.Run("button:SetName('b'); return form:GetControl(n):GetName(), form:GetControl('b'):GetName(), "
                        "select('#', form:GetControl(n + 2)), select('#', form:GetControl(-1)), "
                        "select('#', form:GetControl('none'))"),
              "b,b,0,0,0");
    // A repeated form and a button that is not a form are refused, which leaves one form at index
    // 0. The C++ side confirms this with a count of 1.
    EXPECT_EQ(state.Run("hud:AddForm(form); hud:AddForm(form); hud:AddForm(button); "
                        "return hud:GetForm(0) ~= nil, select('#', hud:GetForm(1)), select('#', hud:GetForm(-1))"),
              "true,0,0");
    EXPECT_EQ(hud->GetForms().size(), 1u);
}

TEST_F(ScriptTablesGui, NamesAndPathsFromScriptsStayInsideResources)
{
    // A relative name gets the Resources prefix; the check only looks for that substring.
    state.Run("form:SetPicture('Pictures/title.png')");
    const std::string picture = form->GetPicture().c_str();
    EXPECT_NE(picture.find("Resources/Pictures/title.png"), std::string::npos) << picture;
    // After C++ and then Lua escaping, the script sees C:\Windows\x.png. Parent paths, absolute
    // paths and the empty string must all leave the earlier picture unchanged.
    const char* const refused[] = {"../../etc/passwd", "/etc/passwd", "C:\\\\Windows\\\\x.png", ""};
    for (const char* path : refused) {
        state.Run(std::string("form:SetPicture('") + path + "')");
        EXPECT_EQ(std::string(form->GetPicture().c_str()), picture) << path;
    }
    const std::string skin = button->GetSkin().c_str();
    const std::string font = button->GetFontName().c_str();
    // The script receives ../Skins, a/b, .. and x\y. Any name containing a separator or a parent
    // step keeps the skin and the font unchanged.
    for (const char* name : {"../Skins", "a/b", "..", "x\\\\y"}) {
        state.Run(std::string("button:SetSkin('") + name + "'); button:SetFont('" + name + "')");
        EXPECT_EQ(std::string(button->GetSkin().c_str()), skin) << name;
        EXPECT_EQ(std::string(button->GetFontName().c_str()), font) << name;
    }
}

TEST_F(ScriptTablesGui, RectanglesAreCopiesThatOutliveTheirControl)
{
    // r is taken with the control at 10,20. Moving the control to 50,60 afterwards leaves r at 10,
    // so r is a copy.
    EXPECT_EQ(state.Run("control:SetPosition(10, 20); control:SetControlSize(CreateSize()); "
                        "r = control:GetRectangle(); control:SetPosition(50, 60); return r:GetLeft()"),
              "10");
    control.Assign(nullptr);
    // Once the fixture's reference is gone, the script's control handle gives nothing from
    // GetRectangle, but r still works: 10+1 = 11 and 20+2 = 22.
    EXPECT_EQ(state.Run("r:Translate(1, 2); return r:GetLeft(), r:GetBottom(), select('#', control:GetRectangle())"),
              "11,22,0");
    // a covers 0..10 and b covers 5..15, so the intersection has left 5 and top 10, with top =
    // bottom + height. IsInside counts the edge point 10,10 as inside but not 10.5. Intersect with
    // one argument, or with a non-rectangle, returns nothing.
    EXPECT_EQ(state.Run("local a = form:GetRectangle(); a:SetLeft(0); a:SetBottom(0); a:SetWidth(10); a:SetHeight(10); "
                        "local b = form:GetRectangle(); b:SetLeft(5); b:SetBottom(5); b:SetWidth(10); b:SetHeight(10); "
                        "local c = a:Intersect(a, b); return c:GetLeft(), c:GetTop(), c:IsValid(), "
                        "a:IsInside(10, 10), a:IsInside(10.5, 0), select('#', a:Intersect(a)), select('#', a:Intersect(a, hud))"),
              "5,10,true,true,false,0,0");
    // LuaZeroize resets width and left to 0, and a rectangle zeroed this way reports itself as not
    // valid.
    EXPECT_EQ(state.Run("local a = form:GetRectangle(); a:SetWidth(3); a:LuaZeroize(); local s = a:GetSize(); "
                        "return s.Width, a:GetLeft(), a:IsValid()"),
              "0,0,false");
    state.Run("r = nil");
    state.Collect(); // the copies go with their userdata (ASan reports them otherwise)
}

// Objects made through the class registry by name must come out with the method table of their own
// class, not a shared base table.
TEST_F(ScriptTablesGui, RegisteredControlClassesPushUnderTheirOwnTables)
{
    struct Row {
        const char* className;
        const char* ownMethod;
    };
    const Row rows[] = {
        {"GUI::Form", "SetCaptionHeight"},
        {"GUI::Control", "UpdatePosition"},
        {"GUI::Button", "UpdatePosition"},
        {"GUI::RadioButton", "GetChecked"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        Core::RefPtr<Core::Object> object(Core::ClassRegistry::GetInstance().CreateObject(row.className));
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->GetClassName(), row.className);
        state.Set("made", object.Get());
        EXPECT_EQ(state.Run(std::string("return type(made.") + row.ownMethod + ")"), "function");
        // The script handle is dropped and collected before object goes out of scope at the end of
        // each pass.
        state.Run("made = nil");
        state.Collect();
    }
    // The form and radio tables stay separate: neither has the other's own entry.
    EXPECT_EQ(state.Run("return form.GetChecked, radio.SetCaptionHeight"), "nil,nil");
}

} // namespace
