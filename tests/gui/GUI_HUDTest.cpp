// The HUD: frame steps without forms, the stream form and the re-binding of handlers.
#include "GuiTestSupport.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_GuiImage.h"
#include "gui/GUI_RadioButton.h"

#include <algorithm>

namespace {
// The shared window and application go before the program exits (GuiTestSupport.h).
::testing::Environment* const kWorldTeardown = ::testing::AddGlobalTestEnvironment(new GuiTest::WorldTeardown());
} // namespace

namespace {

using GuiTest::EventLog;
using GuiTest::GuiFixture;

// Copies the file's bytes so two streams can be compared with ==.
std::vector<std::uint8_t> Bytes(const Core::MemoryFile& file)
{
    return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

// Fixture whose Build adds one form "Options" holding the "Ok" button and two radio buttons.
class GuiHud : public GuiFixture {
protected:
    // A form with a caption text, a named button and two radio buttons.
    void Build()
    {
        Core::RefPtr<GUI::Form> form(new GUI::Form());
        form->SetName("Options");
        form->SetText("Options");
        form->SetPosition(100, 100);
        Core::RefPtr<GUI::Button> ok(new GUI::Button());
        ok->SetName("Ok");
        ok->SetText("OK");
        ok->SetSize(80, 30);
        ok->SetPosition(20, 20);
        form->AddControl(ok.Get());
        for (int i = 0; i < 2; ++i) {
            Core::RefPtr<GUI::RadioButton> radio(new GUI::RadioButton());
            radio->SetPosition(Math::Vector2D(20.0f, 80.0f + 20.0f * float(i)));
            form->AddControl(radio.Get());
        }
        hud->AddForm(form.Get());
    }
};

TEST_F(GuiHud, WithoutFormsTheDefaultArrowFollowsTheMouse)
{
    hardware().MoveTo(100, 200);
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_FALSE(hardware().cursorVisible) << "the system cursor is hidden over the window";
    ASSERT_EQ(hud->GetDefaultCursor(), hud->GetCursorManager()->GetCursor());
    const Engine::TextRenderContext& quad = *hud->GetDefaultCursor()->GetContext();
    // The arrow quad is 32 × 32 with its top-left at the mouse. With y upward it spans x 100 to
    // 132 and y 168 to 200.
    EXPECT_FLOAT_EQ(100, quad.vertices[0].x);
    EXPECT_FLOAT_EQ(168, quad.vertices[0].y);
    EXPECT_FLOAT_EQ(132, quad.vertices[2].x);
    EXPECT_FLOAT_EQ(200, quad.vertices[2].y);

    // Near the right edge the quad is cut by the window.
    hardware().MoveTo(630, 200);
    Frame(0.01f);
    // The quad's right edge is cut from 662 to the window edge at 640.
    EXPECT_FLOAT_EQ(640, quad.vertices[2].x);
    // A press outside every control captures nothing.
    hardware().Left(true);
    Frame(0.01f);
    EXPECT_EQ(nullptr, hud->GetCapturedControl());
    hardware().Left(false);
    Frame(0.01f);

    hud->ShowCursor(false);
    Frame(0.01f);
    EXPECT_EQ(nullptr, hud->GetCursorManager()->GetCursor());

    // Outside the window the system cursor comes back; inside it goes again.
    hardware().cursorX = GuiTest::kWindowWidth + 20;
    Frame(0.01f);
    EXPECT_TRUE(hardware().cursorVisible);
    hardware().MoveTo(100, 100);
    Frame(0.01f);
    EXPECT_FALSE(hardware().cursorVisible);
}

TEST_F(GuiHud, SaveLoadSaveGivesTheSameBytes)
{
    Build();
    // A control is hovered before saving, so the hover state is part of the stream.
    hardware().MoveTo(150, 140);
    Run(0.05f);
    ASSERT_NE(nullptr, hud->GetHoveredControl());
    Core::MemoryFile first;
    hud->Save(first);
    ASSERT_FALSE(first.Failed());

    hud.reset(new GUI::HUD());
    // Moving the mouse to (5, 5) first lets the check below see the loaded stream move it back to
    // (150, 140).
    hardware().MoveTo(5, 5);
    Input::GetMouse()->Update();
    {
        Core::MemoryFile in(first.GetData(), std::size_t(first.GetSize()));
        hud->Load(in);
        ASSERT_FALSE(in.Failed());
        // The load consumes the stream completely.
        EXPECT_EQ(0u, in.GetBytesLeft());
        EXPECT_FALSE(hud->IsLoading());
    }
    Input::GetMouse()->Update();
    EXPECT_FLOAT_EQ(150, GUI::GetMousePosition().x) << "the mouse goes back where it was";

    Core::MemoryFile second;
    hud->Save(second);
    // Saving the loaded HUD again gives byte-identical output.
    EXPECT_EQ(Bytes(first), Bytes(second));

    // The restored tree: one form, its close button, button and radio buttons, links intact.
    ASSERT_EQ(1u, hud->GetForms().size());
    GUI::Control* form = hud->FindForm("Options");
    ASSERT_NE(nullptr, form);
    // Five controls: the form, its close button, the Ok button and the two radio buttons.
    EXPECT_EQ(5u, hud->GetControls().size());
    GUI::Control* ok = form->FindControl("Ok");
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(form, ok->GetParent());
    EXPECT_EQ(form, hud->GetActiveForm());
    EXPECT_EQ(ok, hud->GetHoveredControl());
}

// Binder called for each loaded control with the context given to SetHandlerBinder. Only the
// control named "Ok" gets a click handler, logged into that EventLog.
void BindOk(GUI::Control& control, void* context)
{
    if (control.GetName() == "Ok")
        control.AddClickHandler(static_cast<EventLog*>(context), &EventLog::Click);
}

TEST_F(GuiHud, LoadedHudWorksWithHandlersBoundAgainInOnePlace)
{
    Build();
    Frame(0.01f);
    Core::MemoryFile saved;
    hud->Save(saved);

    hud.reset(new GUI::HUD());
    EventLog log;
    // The binder is set before Load so it runs while the controls are recreated.
    hud->SetHandlerBinder(&BindOk, &log);
    {
        // The stream hands its references over to the HUD when it goes away.
        Core::MemoryFile in(saved.GetData(), std::size_t(saved.GetSize()));
        hud->Load(in);
        ASSERT_FALSE(in.Failed());
    }

    hardware().MoveTo(150, 140);
    Run(0.05f);
    Press();
    Release();
    EXPECT_EQ(std::vector<std::string>{"click"}, log.events);

    // The close button's own handler is installed again by the form's load.
    Core::RefPtr<GUI::Control> formHeld(hud->FindForm("Options"));
    Core::RefPtr<GUI::Control> closeHeld(hud->FindForm("Options")->FindControl("CloseCloseClose"));
    // The 0.6 s wait clears the earlier click's double-click window.
    Run(0.6f);
    // (346, 346) lies in the close button, which spans 334 to 354 on both axes.
    hardware().MoveTo(100 + 246, 100 + 246);
    Run(0.05f);
    Press();
    Release();
    Frame(0.01f);
    EXPECT_TRUE(hud->GetForms().empty());
    // Only the test's own holders are left: closing released the form and its parts.
    EXPECT_EQ(1, formHeld->GetReferenceCount());
    EXPECT_EQ(2, closeHeld->GetReferenceCount()) << "the test and the form's close-button field";
}

TEST_F(GuiHud, SavedImagePathsLeavingTheResourcesFolderAreRefused)
{
    Core::RefPtr<GUI::Form> form(new GUI::Form());
    // The picture path climbs out of the resources folder, so the saved stream carries it and Load
    // must reject it.
    form->SetPicture("..\\..\\outside.png");
    hud->AddForm(form.Get());
    Core::MemoryFile saved;
    hud->Save(saved);

    hud.reset(new GUI::HUD());
    {
        Core::MemoryFile in(saved.GetData(), std::size_t(saved.GetSize()));
        hud->Load(in);
        EXPECT_TRUE(in.Failed());
        // A load that fails leaves an empty HUD, not a half-read one.
        EXPECT_TRUE(hud->GetForms().empty());
        EXPECT_TRUE(hud->GetControls().empty());
    }
    // Even after a failed load, the next frame shows the default arrow.
    Frame(0.01f);
    ASSERT_NE(nullptr, hud->GetDefaultCursor());
    EXPECT_EQ(hud->GetDefaultCursor(), hud->GetCursorManager()->GetCursor());
}

TEST_F(GuiHud, ListCountsLargerThanTheStreamAreRefused)
{
    // Each count is negative or larger than the single byte that follows can hold, so Load must
    // fail before allocating or reading items.
    const std::int32_t counts[] = {-1, 1000, 0x7FFFFFFF};
    for (std::int32_t count : counts) {
        Core::MemoryFile bytes;
        bytes.WriteInt32(count);
        bytes.WriteByte(0);
        Core::MemoryFile in(bytes.GetData(), std::size_t(bytes.GetSize()));
        hud->Load(in);
        EXPECT_TRUE(in.Failed()) << count;
        EXPECT_TRUE(hud->GetForms().empty()) << count;
        // The loading flag is cleared on these failed loads too.
        EXPECT_FALSE(hud->IsLoading());
    }
}

TEST_F(GuiHud, ClearLeavesNothingDrawnButTheArrow)
{
    Build();
    Frame(0.01f);
    // Clear empties the queue's GUI list at once. On the next frame only the default arrow is
    // submitted.
    hud->Clear();
    Engine::RenderQueue& queue = *Engine::RenderQueue::GetInstance();
    EXPECT_TRUE(queue.GetGuiObjects().empty());
    Frame(0.01f);
    ASSERT_EQ(1u, queue.GetGuiObjects().size());
    EXPECT_EQ(hud->GetDefaultCursor()->GetContext().Get(), queue.GetGuiObjects()[0].Get());
    EXPECT_TRUE(hud->GetControls().empty());
}

} // namespace

namespace {

TEST_F(GuiHud, SavedGamesRecreateEveryGuiClassByName)
{
    const char* const names[] = {"GUI::Form",     "GUI::Control",  "GUI::Cursor",     "GUI::CursorManager",
                                 "GUI::GuiImage", "GUI::Button",   "GUI::RadioButton"};
    for (const char* name : names) {
        // Each registered name must create an object whose class name matches, which is what
        // recreating objects by name from a saved stream relies on.
        Core::RefPtr<Core::Object> object(Core::ClassRegistry::GetInstance().CreateObject(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(name, object->GetClassName());
        if (dynamic_cast<GUI::Control*>(object.Get()) != nullptr) {
            // Controls return null from Clone.
            EXPECT_EQ(nullptr, object->Clone()) << name << ": controls are not cloned";
        }
    }
    Core::RefPtr<GUI::Control> control(
        dynamic_cast<GUI::Control*>(Core::ClassRegistry::GetInstance().CreateObject("GUI::Control")));
    // A registry-made Control defaults to a 64 × 64 rectangle at the origin, and a GuiImage to an
    // empty base path and width 32.
    EXPECT_EQ(GUI::NRectangle(0, 0, 64, 64), control->GetRectangle());
    Core::RefPtr<GUI::GuiImage> image(
        dynamic_cast<GUI::GuiImage*>(Core::ClassRegistry::GetInstance().CreateObject("GUI::GuiImage")));
    EXPECT_TRUE(image->GetBasePath().empty());
    EXPECT_FLOAT_EQ(32, image->GetWidth());
    // The factory's cursor manager becomes the process-wide one.
    Core::RefPtr<Core::Object> manager(Core::ClassRegistry::GetInstance().CreateObject("GUI::CursorManager"));
    // Creating a CursorManager through the registry yields the same object as
    // CursorManager::GetInstance.
    EXPECT_EQ(static_cast<Core::Object*>(GUI::CursorManager::GetInstance()), manager.Get());
}

} // namespace
