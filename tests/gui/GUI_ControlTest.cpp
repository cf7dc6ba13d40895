// Controls, forms, buttons and radio buttons driven frame by frame through the input
// devices' state seam.
#include "GuiTestSupport.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_RadioButton.h"

namespace {

using GuiTest::EventLog;
using GuiTest::GuiFixture;

// Fixture for these tests: MakeFormWithButton fills form, button and log, and HoverButton uses
// button, so it must run after MakeFormWithButton. Tests that build their own forms leave these
// fields empty.
class GuiControls : public GuiFixture {
protected:
    // A form at (100, 100) with a button at (20, 20) of its client area, 80 × 30: the
    // button covers (128, 128) to (208, 158) on screen.
    void MakeFormWithButton()
    {
        form = new GUI::Form();
        form->SetPosition(100, 100);
        button = new GUI::Button();
        button->SetSize(80, 30);
        button->SetPosition(20, 20);
        form->AddControl(button.Get());
        hud->AddForm(form.Get());
        // Each handler appends its event name to log.events in firing order. Both the plain click
        // lists and the mouse handler lists are wired, so one mouse press and release gives
        // "click", "mouseclick", "up".
        button->AddClickHandler(&log, &EventLog::Click);
        button->AddDoubleClickHandler(&log, &EventLog::DoubleClick);
        button->AddMouseHandler(button->MouseClickHandlers, &log, &EventLog::MouseClick);
        button->AddMouseHandler(button->MouseDoubleClickHandlers, &log, &EventLog::MouseDoubleClick);
        button->AddMouseHandler(button->MouseUpHandlers, &log, &EventLog::MouseUp);
    }
    void HoverButton()
    {
        // (150, 140) lies inside the button's screen span of (128, 128) to (208, 158). The short
        // Run lets the HUD update its hovered control before the check.
        hardware().MoveTo(150, 140);
        Run(0.03f);
        // ASSERT_EQ in a void helper returns only from HoverButton on failure, and the calling
        // test goes on.
        ASSERT_EQ(button.Get(), hud->GetHoveredControl());
    }

    Core::RefPtr<GUI::Form> form;
    Core::RefPtr<GUI::Button> button;
    // Collects event names in order, so tests can compare the whole sequence against an expected
    // vector.
    EventLog log;
};

TEST_F(GuiControls, ClickTimelineGivesSingleOrDoubleClicksByTheTimeBetweenPresses)
{
    // gap is the time between the two presses. events is the full log expected after both press
    // and release pairs.
    struct Case {
        float gap;
        std::vector<std::string> events;
    };
    const std::vector<std::string> twoSingles = {"click", "mouseclick", "up", "click", "mouseclick", "up"};
    const Case cases[] = {
        {0.05f, twoSingles}, // sooner than 0.1 s: a new single click
        {0.3f, {"click", "mouseclick", "up", "double", "mousedouble", "up"}},
        {0.6f, twoSingles}, // later than 0.5 s: the wait has lapsed
    };
    // Each case calls SetUp and TearDown itself and clears the log, so it starts from a fresh HUD
    // and an empty event list.
    for (const Case& c : cases) {
        SetUp();
        log.events.clear();
        MakeFormWithButton();
        HoverButton();
        Press();
        Release();
        // The wait is c.gap shortened by 0.02 s, for example 0.28 s in the 0.3 case. The failure
        // message reports the presses as c.gap apart.
        Run(c.gap - 0.02f);
        Press();
        Release();
        // In the 0.3 s case the gap falls inside the double-click window, so the second pair logs
        // "double" and "mousedouble" instead of "click" and "mouseclick". Every pair still ends
        // with "up".
        EXPECT_EQ(c.events, log.events) << "presses " << c.gap << " s apart";
        TearDown();
    }
}

TEST_F(GuiControls, ReleaseOutsideTheCapturedButtonGivesMouseUpButNoClick)
{
    MakeFormWithButton();
    HoverButton();
    EXPECT_TRUE(button->IsMouseInside());
    Press();
    // The press captures the button under the mouse, and the button shows kPressed.
    EXPECT_EQ(button.Get(), hud->GetCapturedControl());
    EXPECT_EQ(GUI::Button::kPressed, button->GetButtonState());
    hardware().MoveTo(400, 400);
    Run(0.03f);
    EXPECT_EQ(button.Get(), hud->GetCapturedControl()) << "the capture stays while the button is held";
    Release();
    // The release still reaches the captured button as a mouse-up, but the pointer is outside it,
    // so no click or mouse-click is logged.
    EXPECT_EQ((std::vector<std::string>{"up"}), log.events);
    EXPECT_EQ(nullptr, hud->GetCapturedControl());
}

TEST_F(GuiControls, TabCyclesThroughEnabledVisibleTabStopsAndWraps)
{
    Core::RefPtr<GUI::Form> f(new GUI::Form());
    Core::RefPtr<GUI::Button> a(new GUI::Button()), b(new GUI::Button()), c(new GUI::Button()), d(new GUI::Button());
    for (GUI::Button* button : {a.Get(), b.Get(), c.Get(), d.Get()}) {
        button->SetTabIndex(0); // equal indexes: each add renumbers the order 0, 1, 2, ...
        f->AddControl(button);
    }
    // Four equal indexes of 0 come out numbered 0 to 3 in add order.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::int32_t(i), f->GetTabOrder()[i]->GetTabIndex());
    // The indexes 5, 1, 3 and 2 sort as b(1), d(2), c(3), a(5). RebuildTabOrder then renumbers
    // them 0 to 3, which is why a ends with index 3.
    a->SetTabIndex(5);
    b->SetTabIndex(1);
    c->SetTabIndex(3);
    d->SetTabIndex(2);
    f->RebuildTabOrder();
    c->SetEnabled(false);
    hud->AddForm(f.Get());
    // The disabled c stays in the tab order, so the size is still 4; only the focus cycle skips
    // it.
    ASSERT_EQ(4u, f->GetTabOrder().size());
    EXPECT_EQ(b.Get(), f->GetTabOrder()[0].Get());
    EXPECT_EQ(d.Get(), f->GetTabOrder()[1].Get());
    EXPECT_EQ(a.Get(), f->GetTabOrder()[3].Get());
    EXPECT_EQ(3, a->GetTabIndex());

    Frame(0.01f); // the first update focuses the first usable tab stop
    std::vector<GUI::Control*> focus = {hud->GetFocusedControl()};
    for (int i = 0; i < 4; ++i) {
        // Key 7 goes down for one frame and up on the next. Each down and up pair moves the focus
        // one stop.
        Key(7, true);
        Frame(0.01f);
        Key(7, false);
        Frame(0.01f);
        focus.push_back(hud->GetFocusedControl());
    }
    // b, then d (c is disabled), a, and around again.
    const std::vector<GUI::Control*> expected = {b.Get(), d.Get(), a.Get(), b.Get(), d.Get()};
    EXPECT_EQ(expected, focus);
    // After four steps from b the focus is on d, so b has lost its focus flag and d shows the
    // kFocused state.
    EXPECT_FALSE(b->GetFocused());
    EXPECT_TRUE(d->GetFocused());
    EXPECT_EQ(GUI::Button::kFocused, d->GetButtonState());
}

TEST_F(GuiControls, EnterClicksTheFocusedControlOnlyWhenItClicksOnEnter)
{
    MakeFormWithButton();
    Frame(0.01f);
    ASSERT_EQ(button.Get(), hud->GetFocusedControl());
    Key(9, true);
    Frame(0.01f);
    Key(9, false);
    Frame(0.01f);
    // Only "click" is logged: the key fired OnClick directly, so no mouse-click or mouse-up events
    // come with it.
    EXPECT_EQ(std::vector<std::string>{"click"}, log.events);
    button->SetClickOnEnter(false);
    Key(9, true);
    Frame(0.01f);
    Key(9, false);
    Frame(0.01f);
    // With SetClickOnEnter(false) the same key press leaves the log unchanged.
    EXPECT_EQ(std::vector<std::string>{"click"}, log.events);
}

TEST_F(GuiControls, FormWithOneTabStopKeepsItFocused)
{
    Core::RefPtr<GUI::Form> f(new GUI::Form());
    Core::RefPtr<GUI::Button> only(new GUI::Button());
    f->AddControl(only.Get());
    hud->AddForm(f.Get());
    Frame(0.01f);
    Key(7, true);
    Frame(0.01f);
    Key(7, false);
    Frame(0.01f);
    // With a single tab stop, stepping wraps straight back to it, so the focus never leaves it.
    EXPECT_EQ(only.Get(), hud->GetFocusedControl());
    EXPECT_TRUE(only->GetFocused());
}

TEST_F(GuiControls, PressBlockedByAModalFormFlashesItsFrame)
{
    MakeFormWithButton();
    Core::RefPtr<GUI::Form> modal(new GUI::Form());
    modal->SetPosition(350, 150);
    hud->AddForm(modal.Get());
    // The modal form at (350, 150) does not cover the button, so HoverButton still hovers it. The
    // press is blocked by the modal state, not by overlap.
    modal->SetModal(true);
    HoverButton();

    std::string colours;
    // Only the RGB values are compared, and alpha is ignored. Each sample is 'M' for the
    // modulation colour, 'I' for the inactive one, and '?' for anything else.
    auto record = [&] {
        const Renderer::Color c = modal->GetFrameColor();
        const Renderer::Color& m = modal->GetModulationColor();
        const Renderer::Color& i = modal->GetInactiveModulationColor();
        colours += (c.r == m.r && c.g == m.g && c.b == m.b) ? 'M' : (c.r == i.r && c.g == i.g && c.b == i.b) ? 'I' : '?';
    };
    Press(0.03f);
    EXPECT_TRUE(modal->IsFlashing());
    record();
    Release(0.03f);
    record();
    // That gives 32 samples in all, one every 0.03 s: after the press, after the release, and
    // after each of the 30 frames.
    for (int k = 0; k < 30; ++k) {
        Frame(0.03f);
        record();
    }
    // 0.1 s phases starting with the inactive colour, over after 0.8 s in the active one.
    EXPECT_EQ("IIIMMMMIIIIMMMMIIIIMMMMIIIM" "MMMMM", colours);
    EXPECT_FALSE(modal->IsFlashing());
    EXPECT_TRUE(log.events.empty()) << "the blocked button fires nothing";

    // Clearing the modal state also clears the active form.
    modal->SetModal(false);
    // Clearing the modal state leaves the HUD with no modal form and no active form.
    EXPECT_EQ(nullptr, hud->GetModalForm());
    EXPECT_EQ(nullptr, hud->GetActiveForm());
}

TEST_F(GuiControls, RadioGroupStartsWithTheFirstEnabledAndKeepsOneChecked)
{
    Core::RefPtr<GUI::Form> f(new GUI::Form());
    f->SetPosition(50, 50);
    Core::RefPtr<GUI::RadioButton> r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = new GUI::RadioButton();
        r[i]->SetPosition(Math::Vector2D(10.0f, 10.0f + 30.0f * float(i)));
        f->AddControl(r[i].Get());
    }
    // With r[0] disabled, the group's initial check goes to r[1], the first enabled radio button.
    r[0]->SetEnabled(false);
    EventLog changes;
    // Only r[2] reports changes, so changes.events records r[2]'s transitions alone.
    r[2]->AddCheckedChangedHandler(&changes, &EventLog::Checked);
    hud->AddForm(f.Get());
    Frame(0.01f);
    EXPECT_FALSE(r[0]->GetChecked());
    EXPECT_TRUE(r[1]->GetChecked());
    EXPECT_FALSE(r[2]->GetChecked());

    // Click the third: (50 + 8 + 10 + 6, 50 + 8 + 70 + 6).
    hardware().MoveTo(74, 134);
    Run(0.03f);
    ASSERT_EQ(r[2].Get(), hud->GetHoveredControl());
    Press();
    Release();
    EXPECT_FALSE(r[1]->GetChecked());
    EXPECT_TRUE(r[2]->GetChecked());
    EXPECT_EQ(std::vector<std::string>{"checked"}, changes.events);
    // The 0.7 s wait is past the double-click window, so the next press counts as a fresh single
    // click on the already-checked button.
    Run(0.7f);
    Press();
    Release();
    EXPECT_TRUE(r[2]->GetChecked());
    EXPECT_EQ(std::vector<std::string>{"checked"}, changes.events) << "clicking it again changes nothing";
    EXPECT_EQ(8, r[2]->GetSkinImage()->GetState()) << "checked and hovered";
}

TEST_F(GuiControls, CloseButtonFollowsTheCaptionHeightAndClosesTheForm)
{
    Core::RefPtr<GUI::Form> f(new GUI::Form());
    // Each pair is a caption height and the expected close-button side. The pairs fit caption
    // minus 2, kept between 2 and 20: 10 gives 8, 40 gives 20, 3 gives 2 and 32 gives 20.
    const std::pair<float, float> sizes[] = {{10, 8}, {40, 20}, {3, 2}, {32, 20}};
    for (const auto& s : sizes) {
        f->SetCaptionHeight(s.first);
        EXPECT_FLOAT_EQ(s.second, f->GetCloseButton()->GetWidth()) << "caption " << s.first;
        EXPECT_FLOAT_EQ(s.second, f->GetCloseButton()->GetHeight()) << "caption " << s.first;
    }
    // Its top-right corner sits 2 pixels inside the form's.
    const GUI::NRectangle& r = f->GetCloseButton()->GetRectangle();
    // Both edges come out at 254, so the form is 256 square here and its top is the larger y.
    EXPECT_FLOAT_EQ(256 - 2, r.GetRight());
    EXPECT_FLOAT_EQ(256 - 2, r.GetTop());

    f->SetPosition(100, 100);
    hud->AddForm(f.Get());
    Frame(0.01f);
    // (346, 346) falls inside the 20-pixel close button, which spans 334 to 354 on both axes once
    // the form is at (100, 100).
    hardware().MoveTo(100 + 256 - 10, 100 + 256 - 10);
    Run(0.03f);
    ASSERT_EQ(f->GetCloseButton(), hud->GetHoveredControl());
    Press();
    Release();
    Frame(0.01f);
    // After the closing click and one more frame, the HUD holds neither the form nor any of its
    // controls.
    EXPECT_TRUE(hud->GetForms().empty());
    EXPECT_TRUE(hud->GetControls().empty());
}

TEST_F(GuiControls, DraggingByTheCaptionMovesTheFormUntilRelease)
{
    Core::RefPtr<GUI::Form> f(new GUI::Form());
    f->SetPosition(100, 100);
    hud->AddForm(f.Get());
    // y grows upward, so the caption is the band just below the form's top edge at 356.
    hardware().MoveTo(150, 100 + 256 - 10); // on the caption
    Run(0.03f);
    Press();
    EXPECT_TRUE(f->IsDragging());
    // The mouse moves by (+30, -20), and the form follows to (100 + 30, 100 - 20) = (130, 80).
    hardware().MoveTo(180, 100 + 256 - 30);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(130, f->GetPosition().x);
    EXPECT_FLOAT_EQ(80, f->GetPosition().y);
    Release();
    EXPECT_FALSE(f->IsDragging());
    // Once released, further mouse motion leaves the form where it was.
    hardware().MoveTo(300, 300);
    Run(0.03f);
    EXPECT_FLOAT_EQ(130, f->GetPosition().x);

    // A press on the client area does not drag.
    hardware().MoveTo(200, 200);
    Run(0.03f);
    Press();
    EXPECT_FALSE(f->IsDragging());
    Release();
}

TEST_F(GuiControls, ShowOnlyControlsDrawsTheChildrenAlone)
{
    MakeFormWithButton();
    form->SetText("Caption");
    button->SetText("OK");
    Engine::RenderQueue& queue = *Engine::RenderQueue::GetInstance();
    // Reports whether the given screen object was submitted to the queue's GUI list this frame.
    auto submitted = [&](const Engine::ScreenObject* object) {
        for (const auto& o : queue.GetGuiObjects())
            if (o.Get() == object)
                return true;
        return false;
    };
    // Clearing the queue before the frame means only that frame's submissions are seen.
    queue.ClearScreenObjects();
    Frame(0.01f);
    GUI::GuiImage& caption = *form->GetCaptionImage();
    EXPECT_TRUE(submitted(caption.GetContext(GUI::GuiImage::kCentre).Get()));
    EXPECT_TRUE(submitted(button->GetTextContext().Get()));

    // With show-only-controls set, the close button is hidden and the caption image is no longer
    // submitted. The button's skin and text are still drawn.
    form->SetShowOnlyControls(true);
    EXPECT_FALSE(form->GetCloseButton()->IsVisible());
    queue.ClearScreenObjects();
    Frame(0.01f);
    EXPECT_FALSE(submitted(caption.GetContext(GUI::GuiImage::kCentre).Get()));
    EXPECT_FALSE(submitted(form->GetCloseButton()->GetSkinImage()->GetContext(GUI::GuiImage::kCentre).Get()));
    EXPECT_TRUE(submitted(button->GetSkinImage()->GetContext(GUI::GuiImage::kCentre).Get()));
    EXPECT_TRUE(submitted(button->GetTextContext().Get()));
}

TEST_F(GuiControls, DisabledButtonKeepsItsStateFiresNothingAndShowsAGreyLabel)
{
    MakeFormWithButton();
    button->SetText("OK");
    HoverButton();
    EXPECT_EQ(GUI::Button::kHovered, button->GetButtonState());
    button->SetEnabled(false);
    EXPECT_EQ(GUI::Button::kDisabled, button->GetButtonState());
    Press();
    Release();
    EXPECT_NE(button.Get(), hud->GetHoveredControl()) << "disabled controls are not hit";
    // Even fired directly (Enter, scripts), the guarded events do nothing.
    button->OnClick();
    button->OnMouseUp(GUI::MouseEvent());
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(GUI::Button::kDisabled, button->GetButtonState());
    // The disabled label colour is the grey 172, 168, 153 on a 0–255 scale.
    const Renderer::Color grey = button->GetTextContext()->Color;
    EXPECT_FLOAT_EQ(172.0f / 255.0f, grey.r);
    EXPECT_FLOAT_EQ(168.0f / 255.0f, grey.g);
    EXPECT_FLOAT_EQ(153.0f / 255.0f, grey.b);

    button->SetEnabled(true);
    // Enabling the button again gives kNormal, not the kHovered it had before it was disabled.
    EXPECT_EQ(GUI::Button::kNormal, button->GetButtonState());
}

TEST_F(GuiControls, ChildOutsideItsParentsClientAreaIsNeitherHitNorDrawn)
{
    MakeFormWithButton();
    button->SetPosition(300, 20); // beyond the form's 240-pixel client width
    Frame(0.01f);
    // x = 418 is form 100 + border 8 + 310, inside the button's own span of 408 to 488. That point
    // is clipped away by the form, so the button is not hovered.
    hardware().MoveTo(100 + 8 + 310, 150);
    Run(0.03f);
    EXPECT_NE(button.Get(), hud->GetHoveredControl());
    // The button lies wholly outside the client area, so its visible rectangle is empty.
    EXPECT_FALSE(button->GetVisibleRectangle().IsValid());

    // A disabled parent: its children are neither hit nor focusable.
    Core::RefPtr<GUI::Button> other(new GUI::Button());
    other->SetTabStop(false);
    form->AddControl(other.Get());
    // The button moves back inside, so (150, 140) would hit it again. The form being disabled is
    // the only reason it is not hovered.
    button->SetPosition(20, 20);
    form->SetEnabled(false);
    hardware().MoveTo(150, 140);
    Run(0.03f);
    EXPECT_EQ(nullptr, hud->GetHoveredControl());
    other->Focus();
    EXPECT_FALSE(other->GetFocused());
    EXPECT_NE(other.Get(), hud->GetFocusedControl());
}

} // namespace
