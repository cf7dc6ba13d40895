/*
 * Runs the GUI: forms are held by reference in back-to-front order, every live control sits in a
 * flat registry used by the hit test, and seven plain role pointers name the active, selected,
 * focused, captured, hovered, pending-front and modal controls. Requests that would change the
 * lists mid-frame are queued: RemoveForm, RequestFront and QueueDestroy only take effect inside
 * the next Update. Update runs its steps in a fixed order: apply removals, move the front request
 * to the end, reset depths, update forms, lay them out, update cursors, then hover and capture,
 * then run the deferred destructions. Save and Load walk the same fields in the same order. A
 * failed load is rolled back through Clear.
 */
#include <cmath>

#include "gui/GUI_HUD.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "gui/GUI_Form.h"
#include "gui/GUI_ResourceFolders.h"
#include "input/Input_Mouse.h"

#include <algorithm>

namespace GUI {

namespace {
// The current HUD that GetInstance returns. The constructor and SetInstance set it, and the
// destructor clears it only while it still points at the HUD being destroyed.
HUD* g_hud = nullptr;

// Erase-remove, so every copy of the pointer goes and an absent one changes nothing.
void EraseAll(std::vector<Control*>& list, const Control* control)
{
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

// Same for reference lists: dropping an entry may release the last reference and delete the
// control.
void EraseAll(std::vector<Core::RefPtr<Control>>& list, const Control* control)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [control](const Core::RefPtr<Control>& c) { return c.Get() == control; }),
               list.end());
}

// Recurses through the whole child tree, so each frame starts with every form and descendant at
// depth 0 before the form updates run.
void ResetDepth(Control& control)
{
    control.SetDepth(0.0f);
    for (std::int32_t i = 0; i < control.GetControlsCount(); ++i)
        ResetDepth(*control.GetControl(i));
}

// A list count from a saved game: refused when negative, above the cap, or larger than the
// bytes left could hold (every object record takes at least one byte).
bool ReadCount(Core::File& file, std::int32_t& count)
{
    // Failed() is tested first, so a stream already broken is refused as well. For example, a
    // count of 10 with 4 bytes left marks the stream failed and returns count 0, so the caller's
    // loop reads nothing.
    count = file.ReadInt32();
    if (file.Failed() || count < 0 || count > HUD::kMaxListCount || std::size_t(count) > file.GetBytesLeft()) {
        file.MarkFailed();
        count = 0;
        return false;
    }
    return true;
}
} // namespace

Math::Vector2D GetMousePosition()
{
    Input::Mouse* mouse = Input::GetMouse();
    if (mouse == nullptr)
        return Math::Vector2D(0.0f, 0.0f);
    int x = 0, y = 0;
    mouse->GetPositionXY(x, y);
    return Math::Vector2D(float(x), float(y));
}

void SetMousePosition(const Math::Vector2D& position)
{
    if (Input::Mouse* mouse = Input::GetMouse())
        mouse->SetPosition(int(position.x), int(position.y));
}

// Strict less-than, so stable_sort keeps registry order among equal depths and the
// later-registered control ends up last.
bool CompareControlDepth(const Control* a, const Control* b)
{
    return a->GetDepth() < b->GetDepth();
}

HUD::HUD()
{
    // The constructor makes this HUD current for GetInstance and Graphics. It also hides the
    // system cursor, which matches SystemCursorShown starting false.
    DrawingState = new Graphics();
    Cursors = new ("GUI_HUD", __LINE__) CursorManager();
    g_hud = this;
    Graphics::SetInstance(DrawingState);
    CursorVisible = true;
    SystemCursorShown = false;
    if (Input::Mouse* mouse = Input::GetMouse())
        mouse->ShowCursor(false);
    DefaultCursor = new ("GUI_HUD", __LINE__) Cursor(GetCursorPath("Arrow.png"));
    DefaultCursor->SetOffset(Math::Vector2D(0.0f, Cursor::kSize));
    Loading = false;
}

HUD::~HUD()
{
    // The registry and roles are emptied first, and the forms are swapped into locals and released
    // at the end of the block. A control deleted by that release then finds nothing of its own
    // left in the HUD's vectors.
    Controls.clear();
    PendingDestructions.clear();
    ActiveForm = SelectedControl = FocusedControl = CapturedControl = HoveredControl = PendingFrontForm = ModalForm =
        nullptr;
    {
        std::vector<Core::RefPtr<Control>> forms, removals;
        forms.swap(Forms);
        removals.swap(PendingRemovals);
    }
    DefaultCursor.Release();
    Cursors.Release();
    // Globals are cleared only when they still name this HUD, so destroying a HUD that is not
    // current leaves the current one in place.
    if (g_hud == this)
        g_hud = nullptr;
    if (Graphics::GetInstance() == DrawingState)
        Graphics::SetInstance(nullptr);
    delete DrawingState;
}

HUD* HUD::GetInstance()
{
    return g_hud;
}

void HUD::SetInstance(HUD* hud)
{
    g_hud = hud;
    Graphics::SetInstance(hud != nullptr ? hud->DrawingState : nullptr);
    CursorManager::SetInstance(hud != nullptr ? hud->Cursors.Get() : nullptr);
}

int HUD::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "HUD");
}

void HUD::Update(float dt)
{
    Input::Mouse* mouse = Input::GetMouse();

    // The system cursor is hidden over the window (the GUI draws its own) and shown outside.
    const bool outside = mouse == nullptr || !mouse->IsInWindow();
    // ShowCursor is called only on a change between inside and outside the window, not every
    // frame.
    if (SystemCursorShown != outside) {
        SystemCursorShown = outside;
        if (mouse != nullptr)
            mouse->ShowCursor(outside);
    }

    // Swapped out so the queue is empty while forms are erased. The removed forms are released
    // when the local vector ends.
    if (!PendingRemovals.empty()) {
        std::vector<Core::RefPtr<Control>> removals;
        removals.swap(PendingRemovals);
        for (const Core::RefPtr<Control>& form : removals)
            EraseAll(Forms, form.Get());
    }
    DepthCounter = 0.0f;

    if (PendingFrontForm != nullptr) {
        // Held in a local reference across the erase, so dropping its Forms entry cannot delete
        // the form before push_back puts it at the end (front-most).
        Core::RefPtr<Control> front(PendingFrontForm);
        EraseAll(Forms, front.Get());
        Forms.push_back(front);
        PendingFrontForm = nullptr;
    }

    for (const Core::RefPtr<Control>& form : Forms)
        ResetDepth(*form);

    // A copy: a form's update may add or remove forms without breaking this loop, and each form
    // stays alive for its own update.
    const std::vector<Core::RefPtr<Control>> forms = Forms;
    for (const Core::RefPtr<Control>& form : forms) {
        form->Update(dt);
        form->FormUpdate(dt);
    }
    // Layout runs over the live list after every update, so forms added this frame are laid out
    // too.
    for (const Core::RefPtr<Control>& form : Forms)
        form->UpdateLayout();

    Cursors->Update(dt);

    // With no control under the mouse, the HUD shows the default cursor, or no cursor when
    // ShowCursor(false) was requested.
    HoveredControl = HitTest();
    if (HoveredControl == nullptr)
        Cursors->SetCursor(CursorVisible ? DefaultCursor.Get() : nullptr);

    // The first frame any of the three buttons is down captures the hovered control (possibly
    // null). It stays captured until all three are released.
    const bool held = mouse != nullptr &&
        (mouse->IsPressed(Input::Mouse::kLeft) || mouse->IsPressed(Input::Mouse::kMiddle) ||
         mouse->IsPressed(Input::Mouse::kRight));
    if (!held)
        CapturedControl = nullptr;
    else if (CapturedControl == nullptr)
        CapturedControl = HoveredControl;

    if (!PendingDestructions.empty()) {
        std::vector<Control*> destructions;
        destructions.swap(PendingDestructions);
        // Held for the whole pass: destroying one control must not delete a later entry.
        const std::vector<Core::RefPtr<Control>> alive(destructions.begin(), destructions.end());
        for (Control* control : destructions)
            control->DestroyNow();
        PendingDestructions.clear();
    }
}

void HUD::Render()
{
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance())
        queue->DrawGui();
}

// Empties the HUD as the destructor does, but leaves it usable: the system cursor is hidden again,
// the render queue's screen objects are dropped and Loading is reset.
void HUD::Clear()
{
    Controls.clear();
    PendingDestructions.clear();
    {
        std::vector<Core::RefPtr<Control>> forms, removals;
        forms.swap(Forms);
        removals.swap(PendingRemovals);
    }
    ActiveForm = SelectedControl = FocusedControl = CapturedControl = HoveredControl = PendingFrontForm = ModalForm =
        nullptr;
    SystemCursorShown = false;
    if (Input::Mouse* mouse = Input::GetMouse())
        mouse->ShowCursor(false);
    if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance())
        queue->ClearScreenObjects();
    Loading = false;
}

void HUD::AddForm(Control* form)
{
    // Null is ignored. Duplicates and parented forms are refused by the script binding, not here.
    if (form == nullptr)
        return;
    // A form goes in both the ordered Forms list, which holds it, and the plain registry used for
    // hit tests.
    Forms.emplace_back(form);
    Controls.push_back(form);
    if (Form* f = dynamic_cast<Form*>(form))
        f->OnAdded();
    form->Activate();
}

void HUD::RemoveForm(Control* form)
{
    // The removal is deferred: the reference in PendingRemovals keeps the form alive until the
    // next Update erases it from Forms. It leaves the registry and every role now.
    PendingRemovals.emplace_back(form);
    EraseAll(Controls, form);
    ForgetControl(form);
}

void HUD::RegisterControl(Control* control)
{
    Controls.push_back(control);
}

void HUD::UnregisterControl(Control* control)
{
    EraseAll(Controls, control);
    ForgetControl(control);
}

void HUD::OnControlDeleted(Control* control)
{
    EraseAll(Controls, control);
    // Also drops the control from the destruction queue, so the deferred pass never reaches a
    // deleted control.
    EraseAll(PendingDestructions, control);
    ForgetControl(control);
}

void HUD::ForgetControl(Control* control)
{
    // Each role pointing at the control is nulled; a control can hold several roles at once.
    for (Control** role : {&ActiveForm, &SelectedControl, &FocusedControl, &CapturedControl, &HoveredControl,
                           &PendingFrontForm, &ModalForm})
        if (*role == control)
            *role = nullptr;
}

void HUD::QueueDestroy(Control* control)
{
    // Null is ignored; the same control may be queued more than once.
    if (control != nullptr)
        PendingDestructions.push_back(control);
}

Control* HUD::FindForm(const Core::String& name) const
{
    // The first match in back-to-front order wins; the result is null when no form has the name.
    for (const Core::RefPtr<Control>& form : Forms)
        if (form->GetName() == name)
            return form.Get();
    return nullptr;
}

Control* HUD::HitTest() const
{
    std::vector<Control*> hits;
    // Only enabled controls under the mouse count, and the highest depth wins. For example, depths
    // 0.1, 0.3, 0.3 return the second 0.3 control, the later one in the registry.
    for (Control* c : Controls)
        if (c->IsEnabled() && c->IsMouseOver())
            hits.push_back(c);
    if (hits.empty())
        return nullptr;
    std::stable_sort(hits.begin(), hits.end(), CompareControlDepth);
    return hits.back();
}

Control* HUD::GetTopmostForm() const
{
    std::vector<Control*> hits;
    // Only parentless, enabled, visible controls count; the highest depth wins, as in HitTest.
    for (Control* c : Controls)
        if (c->GetParent() == nullptr && c->IsEnabled() && c->IsVisible())
            hits.push_back(c);
    if (hits.empty())
        return nullptr;
    std::stable_sort(hits.begin(), hits.end(), CompareControlDepth);
    return hits.back();
}

void HUD::SetModalForm(Control* form)
{
    // One call also activates the form and requests it at the front next Update. Null clears all
    // three.
    PendingFrontForm = ActiveForm = ModalForm = form;
}

void HUD::FlashModalForm()
{
    if (Form* form = dynamic_cast<Form*>(ModalForm))
        form->Flash();
}

void HUD::SetHandlerBinder(HandlerBinder binder, void* context)
{
    Binder = binder;
    BinderContext = context;
}

void HUD::RebindHandlers()
{
    if (Binder == nullptr)
        return;
    // A copy, so a binder may register or unregister controls while it runs.
    const std::vector<Control*> controls = Controls;
    for (Control* c : controls)
        Binder(*c, BinderContext);
}

void HUD::Save(Core::File& file)
{
    // Load reads this exact sequence: four counted lists, the default cursor, the seven roles in
    // this order, the flags, depth, drawing state, cursors, then the mouse position.
    file.WriteInt32(std::int32_t(Forms.size()));
    for (const Core::RefPtr<Control>& c : Forms)
        file.WriteObject(c.Get());
    file.WriteInt32(std::int32_t(PendingRemovals.size()));
    for (const Core::RefPtr<Control>& c : PendingRemovals)
        file.WriteObject(c.Get());
    file.WriteInt32(std::int32_t(Controls.size()));
    for (Control* c : Controls)
        file.WriteObject(c);
    file.WriteInt32(std::int32_t(PendingDestructions.size()));
    for (Control* c : PendingDestructions)
        file.WriteObject(c);
    file.WriteObject(DefaultCursor.Get());
    for (Control* role :
         {ActiveForm, SelectedControl, FocusedControl, CapturedControl, HoveredControl, PendingFrontForm, ModalForm})
        file.WriteObject(role);
    file.WriteBool(CursorVisible);
    file.WriteBool(SystemCursorShown);
    file.WriteFloat(DepthCounter);
    DrawingState->Save(file);
    Cursors->SaveToFile(file);
    const Math::Vector2D mouse = GetMousePosition();
    file.WriteFloat(mouse.x);
    file.WriteFloat(mouse.y);
}

void HUD::Load(Core::File& file)
{
    // What a damaged stream would overwrite with zeros, to be put back if it fails.
    const bool cursorVisible = CursorVisible;
    const float depthCounter = DepthCounter;
    Core::MemoryFile graphicsBefore;
    DrawingState->Save(graphicsBefore);

    Loading = true;
    std::int32_t count = 0;
    // Every record is held while it is looked at, so one that nothing takes (a control no
    // form holds, an object of another class) goes with the stream; a control that goes
    // takes itself out of the HUD's lists and roles as it is deleted.
    auto readRefs = [&](std::vector<Core::RefPtr<Control>>& list) {
        if (!ReadCount(file, count))
            return;
        for (std::int32_t i = 0; i < count && !file.Failed(); ++i) {
            const Core::RefPtr<Core::Object> record(file.ReadObject());
            if (Control* c = dynamic_cast<Control*>(record.Get()))
                list.emplace_back(c);
        }
    };
    auto readPointers = [&](std::vector<Control*>& list) {
        if (!ReadCount(file, count))
            return;
        for (std::int32_t i = 0; i < count && !file.Failed(); ++i) {
            const Core::RefPtr<Core::Object> record(file.ReadObject());
            if (Control* c = dynamic_cast<Control*>(record.Get()))
                list.push_back(c);
        }
    };
    readRefs(Forms);
    readRefs(PendingRemovals);
    readPointers(Controls);
    readPointers(PendingDestructions);
    Core::RefPtr<Cursor> loadedDefault;
    Core::ReadObjectRef(file, loadedDefault);
    // Role order matches Save. A record that is not a Control leaves the role null.
    for (Control** role : {&ActiveForm, &SelectedControl, &FocusedControl, &CapturedControl, &HoveredControl,
                           &PendingFrontForm, &ModalForm}) {
        const Core::RefPtr<Core::Object> record(file.ReadObject());
        *role = dynamic_cast<Control*>(record.Get());
    }
    CursorVisible = file.ReadBool();
    SystemCursorShown = file.ReadBool();
    DepthCounter = file.ReadFloat();
    DrawingState->Load(file);
    Cursors->LoadFromFile(file);
    Math::Vector2D mouse;
    mouse.x = file.ReadFloat();
    mouse.y = file.ReadFloat();
    // Loading is cleared before validation, so constructors run by Clear see normal mode.
    Loading = false;
    // The pointer is a window position: a value no window has (not a number, or past any
    // window's size) is damage, and would overflow the integer it becomes.
    constexpr float kMaxPointer = 65536.0f;
    // The negated comparison also catches NaN, since any comparison with NaN is false. For
    // example, x = NaN fails the test and x = 70000 exceeds 65536.
    if (!(std::fabs(mouse.x) <= kMaxPointer) || !(std::fabs(mouse.y) <= kMaxPointer))
        file.MarkFailed();
    if (file.Failed()) {
        // A damaged saved game leaves an empty GUI; the stream frees what it created.
        Clear();
        CursorVisible = cursorVisible;
        DepthCounter = depthCounter;
        DrawingState->Load(graphicsBefore);
        return;
    }
    // The default cursor is replaced only after a successful load; otherwise loadedDefault is
    // released when the function returns.
    DefaultCursor = loadedDefault;
    SetMousePosition(mouse);
    // Handlers are rebound last, once every list and role is in place.
    RebindHandlers();
}

} // namespace GUI
