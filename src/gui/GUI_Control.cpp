/*
 * Implements the GUI control tree: each control holds counted references to its children and a
 * plain pointer to its parent. Update handles one tick: it turns HUD hover and capture state plus
 * mouse and keyboard input into enter, leave, hover, move, press, click and double-click events,
 * then updates its children and draws. Layout runs top-down, since a child's visible rectangles
 * are cut from its parent's. Tab order, focus, activation and selection move through the HUD's
 * focused, active and selected slots. Saving and loading use one fixed field order, and loading
 * fails the stream on records that would break the tree.
 */
#include "gui/GUI_Control.h"

#include "gui/GUI_Graphics.h"
#include "gui/GUI_HUD.h"
#include "gui/GUI_RadioButton.h"
#include "gui/GUI_ResourceFolders.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

#include <algorithm>

namespace GUI {

// Shared by every control: each Update adds one before AssignDepth, so the value a control sees
// depends on where its Update falls in the frame's walk.
float DepthCounter = 0.0f;

namespace {
constexpr int kTabKey = 7;
constexpr int kEnterKey = 9;

// Handler lists own their handlers: each is deleted before the list is emptied, so no pointer to a
// freed handler stays behind.
template <class List> void DeleteAll(List& list)
{
    for (auto* h : list)
        delete h;
    list.clear();
}

// Removes every entry naming the control, duplicates included, by pointer identity.
void RemoveAll(std::vector<Core::RefPtr<Control>>& list, const Control* control)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [control](const Core::RefPtr<Control>& c) { return c.Get() == control; }),
               list.end());
}

bool Contains(const std::vector<Core::RefPtr<Control>>& list, const Control* control)
{
    return std::any_of(list.begin(), list.end(),
                       [control](const Core::RefPtr<Control>& c) { return c.Get() == control; });
}

void WriteColor(Core::File& file, const Renderer::Color& c)
{
    file.WriteFloat(c.r);
    file.WriteFloat(c.g);
    file.WriteFloat(c.b);
    file.WriteFloat(c.a);
}

void ReadColor(Core::File& file, Renderer::Color& c)
{
    c.r = file.ReadFloat();
    c.g = file.ReadFloat();
    c.b = file.ReadFloat();
    c.a = file.ReadFloat();
}

// A count followed by one object record per entry; ReadControlCount and the readers below expect
// the same shape.
void WriteControls(Core::File& file, const std::vector<Core::RefPtr<Control>>& list)
{
    file.WriteInt32(std::int32_t(list.size()));
    for (const Core::RefPtr<Control>& c : list)
        file.WriteObject(c.Get());
}

// A count from the stream is trusted only as far as the bytes left can hold records.
bool ReadControlCount(Core::File& file, std::int32_t& count)
{
    count = file.ReadInt32();
    // For example, a count of one million with 200 bytes left fails the stream before any record
    // is read, as does a negative count.
    if (file.Failed() || count < 0 || std::size_t(count) > file.GetBytesLeft()) {
        file.MarkFailed();
        return false;
    }
    return true;
}

// Levels of the control tree under a control, the control counted; any answer above the
// cap is cut to cap + 1. Walked with a list of its own, so a deep tree costs no stack.
int TreeHeight(const Control& top)
{
    // Example: a control whose child has one child gives 3; a leaf gives 1.
    std::vector<std::pair<const Control*, int>> pending {{&top, 1}};
    int height = 0;
    while (!pending.empty()) {
        const auto [control, level] = pending.back();
        pending.pop_back();
        height = std::max(height, level);
        // Stopping once past the cap bounds the work on a huge tree.
        if (height > Control::kMaxTreeDepth)
            return height;
        for (std::int32_t i = 0; i < control->GetControlsCount(); ++i)
            pending.emplace_back(control->GetControl(i), level + 1);
    }
    return height;
}
} // namespace

// The lists that only name children (tab order, pending removals, the child to bring to
// the front, the close button) hold counted references: one that named anything but a
// child could make a loop of references that is never freed.
void Control::ReadChildren(Core::File& file)
{
    // A failure returns with only the children accepted before it.
    Children.clear();
    std::int32_t count = 0;
    if (!ReadControlCount(file, count))
        return;
    for (std::int32_t i = 0; i < count && !file.Failed(); ++i) {
        // Held while it is looked at: a record nobody takes goes with the stream.
        const Core::RefPtr<Core::Object> record(file.ReadObject());
        Control* child = dynamic_cast<Control*>(record.Get());
        // Records that are not controls are skipped without failing the stream.
        if (child == nullptr)
            continue;
        // levelsAbove ends as the number of controls from this one up to the root, inclusive; a
        // root gets 1, so a root adopting a leaf needs 2 levels.
        int levelsAbove = 0;
        bool loop = child == this;
        for (const Control* above = this; above != nullptr && !loop; above = above->Parent)
            loop = above == child || ++levelsAbove > kMaxTreeDepth;
        // A child already owned by another control, such as the same record listed twice, fails
        // the stream, as does one that is this control or an ancestor, or one that would push the
        // tree past kMaxTreeDepth.
        if (loop || child->Parent != nullptr || levelsAbove + TreeHeight(*child) > kMaxTreeDepth) {
            file.MarkFailed();
            return;
        }
        // The parent pointer is plain; the counted reference in Children keeps the child alive.
        child->Parent = this;
        Children.emplace_back(child);
    }
}

void Control::SetUserData(Core::Object* data)
{
    // UserData is a plain pointer; the counted hold taken when loading is kept only while the same
    // object stays set.
    UserData = data;
    if (data != LoadedUserData.Get())
        LoadedUserData.Release();
}

bool Control::HasChild(const Control* control) const
{
    // Only direct children count; null is never a child.
    return control != nullptr && Contains(Children, control);
}

bool Control::HasDescendant(const Control* control) const
{
    // The walk starts at the control's parent, so a control is not its own descendant, and the
    // step limit keeps it finite even if the chain loops.
    int levels = 0;
    for (const Control* above = control ? control->Parent : nullptr; above != nullptr && levels <= kMaxTreeDepth;
         above = above->Parent, ++levels)
        if (above == this)
            return true;
    return false;
}

namespace {
// Reads a list of controls that must all be children of the owner; anything else fails the
// stream.
void ReadChildReferences(Core::File& file, const Control& owner, std::vector<Core::RefPtr<Control>>& list,
                         bool (Control::*isChild)(const Control*) const)
{
    list.clear();
    std::int32_t count = 0;
    if (!ReadControlCount(file, count))
        return;
    for (std::int32_t i = 0; i < count && !file.Failed(); ++i) {
        const Core::RefPtr<Core::Object> record(file.ReadObject());
        Control* c = dynamic_cast<Control*>(record.Get());
        if (c == nullptr)
            continue;
        // A control that is not a child of the owner fails the stream; records that are not
        // controls are skipped.
        if (!(owner.*isChild)(c)) {
            file.MarkFailed();
            return;
        }
        list.emplace_back(c);
    }
}
} // namespace

Control::Control(const Math::Vector2D& position, float width, float height)
{
    // Every control starts with its own text context and an arrow cursor; no parent exists yet, so
    // the closing layout uses Position as the absolute position.
    TextContext = new ("GUI_Control", __LINE__) Engine::StringRenderContext();
    CursorImage = new ("GUI_Control", __LINE__) Cursor(GetCursorPath("Arrow.png"));
    CursorImage->SetOffset(Math::Vector2D(0.0f, Cursor::kSize));
    Position = position;
    Width = width;
    Height = height;
    UpdateLayout();
}

Control::~Control()
{
    ClearHandlers();
    // A child that outlives this control forgets it: its parent pointer is not counted.
    for (const Core::RefPtr<Control>& c : Children)
        if (c && c->Parent == this)
            c->Parent = nullptr;
    // A control that dies while still registered must not stay behind in the HUD's lists.
    if (HUD* hud = HUD::GetInstance())
        hud->OnControlDeleted(this);
}

void Control::ClearHandlers()
{
    DeleteAll(ClickHandlers);
    DeleteAll(DoubleClickHandlers);
    DeleteAll(CustomHandlers);
    DeleteAll(MouseClickHandlers);
    DeleteAll(MouseDoubleClickHandlers);
    DeleteAll(MouseEnterHandlers);
    DeleteAll(MouseHoverHandlers);
    DeleteAll(MouseLeaveHandlers);
    DeleteAll(MouseMoveHandlers);
    DeleteAll(MouseUpHandlers);
    DeleteAll(MouseDownHandlers);
    DeleteAll(CustomMouseHandlers);
    DeleteAll(ResizeHandlers);
}

int Control::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Control");
}

// ---------------------------------------------------------------- events

void Control::FireHandlers(HandlerList& list)
{
    // A handler may add handlers; run those present when the event fired.
    const HandlerList snapshot = list;
    for (Handler* h : snapshot)
        h->Invoke(this);
}

void Control::FireMouseHandlers(MouseHandlerList& list, const MouseEvent& e)
{
    const MouseHandlerList snapshot = list;
    for (MouseHandler* h : snapshot)
        h->Invoke(this, e);
}

void Control::OnClick()
{
    FireHandlers(ClickHandlers);
}
void Control::OnDoubleClick()
{
    FireHandlers(DoubleClickHandlers);
}
void Control::OnCustom()
{
    FireHandlers(CustomHandlers);
}
void Control::OnMouseClick(const MouseEvent& e)
{
    FireMouseHandlers(MouseClickHandlers, e);
}
void Control::OnMouseDoubleClick(const MouseEvent& e)
{
    FireMouseHandlers(MouseDoubleClickHandlers, e);
}
void Control::OnMouseEnter()
{
    FireHandlers(MouseEnterHandlers);
}
void Control::OnMouseHover(const MouseEvent& e)
{
    FireMouseHandlers(MouseHoverHandlers, e);
}
void Control::OnMouseLeave()
{
    FireHandlers(MouseLeaveHandlers);
}
void Control::OnMouseMove(const MouseEvent& e)
{
    FireMouseHandlers(MouseMoveHandlers, e);
}
void Control::OnMouseUp(const MouseEvent& e)
{
    FireMouseHandlers(MouseUpHandlers, e);
}
void Control::OnCustomMouse(const MouseEvent& e)
{
    FireMouseHandlers(CustomMouseHandlers, e);
}
void Control::OnResize()
{
    FireHandlers(ResizeHandlers);
}

void Control::OnMouseDown(const MouseEvent& e)
{
    // Focus, activation and selection are settled before the mouse-down handlers run, so those
    // handlers see the new state.
    PressBookkeeping();
    FireMouseHandlers(MouseDownHandlers, e);
}

void Control::PressBookkeeping()
{
    HUD* hud = HUD::GetInstance();
    if (hud == nullptr)
        return;
    // A drop-down part acts for its parent: the parent's slot in the grandparent's tab order is
    // selected and focused. A top-level form instead tells the focused control that a form was
    // pressed; any other control selects and focuses its own slot in its parent.
    if (DropDownPart && Parent != nullptr && Parent->Parent != nullptr) {
        if (Parent->Parent->SelectTabPosition(Parent->TabIndex))
            Parent->Parent->FocusTabPosition();
    } else if (Parent == nullptr) {
        if (Control* focused = hud->GetFocusedControl())
            focused->OnFormPressed();
    } else if (Parent->SelectTabPosition(TabIndex)) {
        Parent->FocusTabPosition();
    }

    // The same split decides who is activated and selected: a drop-down part activates its parent,
    // which is selected when it has a parent of its own and otherwise restores its remembered
    // selection.
    if (DropDownPart) {
        if (Parent != nullptr) {
            Parent->Activate();
            if (Parent->Parent != nullptr)
                Parent->Select();
            else
                Parent->RestoreSelection();
        }
    } else {
        Activate();
        if (Parent != nullptr)
            Select();
        else
            RestoreSelection();
    }
}

MouseEvent Control::MakeEvent(std::int32_t button) const
{
    MouseEvent e;
    e.Button = button;
    // The position is the one Update stored this tick.
    e.X = MousePosition.x;
    e.Y = MousePosition.y;
    return e;
}

bool Control::ModalAllows() const
{
    HUD* hud = HUD::GetInstance();
    if (hud == nullptr)
        return true;
    const Control* modal = hud->GetModalForm();
    // A modal form blocks input for every control except itself and its direct children; with no
    // HUD nothing is blocked.
    return modal == nullptr || modal == this || Parent == modal;
}

// ---------------------------------------------------------------- per frame

void Control::Update(float dt)
{
    HUD* hud = HUD::GetInstance();
    if (hud == nullptr)
        return;
    // Handlers and removals below can drop the last other reference to this control; this local
    // one keeps it alive to the end of the call.
    Core::RefPtr<Control> keepAlive(this);

    // Moving the requested child to the end of Children makes it the last sibling updated and
    // drawn; a request naming a control that is no longer a child is dropped.
    if (PendingFrontChild) {
        Core::RefPtr<Control> child = PendingFrontChild;
        if (Contains(Children, child.Get())) {
            RemoveAll(Children, child.Get());
            Children.push_back(child);
        }
        PendingFrontChild.Release();
    }

    DepthCounter += 1.0f;
    AssignDepth();

    // The list is swapped out first, so the loop works on its own copy and anything queued
    // meanwhile waits for the next Update.
    if (!PendingChildRemovals.empty()) {
        std::vector<Core::RefPtr<Control>> removals;
        removals.swap(PendingChildRemovals);
        for (const Core::RefPtr<Control>& c : removals) {
            RemoveAll(Children, c.Get());
            RemoveAll(TabOrder, c.Get());
            RebuildTabOrder();
            hud->UnregisterControl(c.Get());
        }
    }

    // Runs on the first Update after the flag is set: the first usable tab stop is focused and
    // RadioButton::StartGroup runs for this control.
    if (FirstUpdatePending) {
        FocusFirstTabStop();
        RadioButton::StartGroup(*this);
        FirstUpdatePending = false;
    }

    const Control* hoveredControl = hud->GetHoveredControl();
    bool childHovered = false;
    for (const Core::RefPtr<Control>& c : Children)
        if (c.Get() == hoveredControl)
            childHovered = true;
    DirectlyHovered = hoveredControl == this && (!IsVisible() || !childHovered);
    MousePosition = GetMousePosition();

    Input::Keyboard* keyboard = Input::GetKeyboard();
    // Tab is handled only by the active top-level form, which steps its own tab order.
    if (Parent == nullptr && hud->GetActiveForm() == this && keyboard != nullptr && keyboard->IsTriggered(kTabKey))
        TabToNext();
    // Enter clicks a focused control that asks for it, unless a modal form blocks this one.
    if (ModalAllows() && Focused && ClickOnEnter && keyboard != nullptr && keyboard->IsTriggered(kEnterKey))
        OnClick();

    Input::Mouse* mouse = Input::GetMouse();
    const bool hovered = hoveredControl == this;
    const bool captured = hud->GetCapturedControl() == this;
    const bool otherCapture = hud->GetCapturedControl() != nullptr && !captured;
    // Hover state stays unchanged while another control holds the mouse capture; MouseInside makes
    // enter and leave fire once per crossing.
    if (hovered && !otherCapture) {
        if (ModalAllows() && IsEnabled() && DirectlyHovered) {
            if (CursorManager* manager = hud->GetCursorManager())
                manager->SetCursor(CursorImage.Get());
        }
        if (ModalAllows() && DirectlyHovered && !MouseInside) {
            MouseInside = true;
            OnMouseEnter();
        }
    }
    if (!otherCapture && ModalAllows() && !DirectlyHovered && MouseInside) {
        MouseInside = false;
        OnMouseLeave();
    }
    // Hover fires on every tick the mouse rests, move on each tick it has moved since the previous
    // Update; the move's button is left, then right, then middle, whichever reports first.
    if (hovered && (captured || hud->GetCapturedControl() == nullptr) && mouse != nullptr) {
        // Hover: the mouse rests on the control.
        if (ModalAllows() && DirectlyHovered && MousePosition == PreviousMousePosition)
            OnMouseHover(MakeEvent(MouseEvent::kNoButton));
        // Move.
        if (ModalAllows() && DirectlyHovered && MousePosition != PreviousMousePosition) {
            std::int32_t button = MouseEvent::kNoButton;
            if (mouse->IsPressed(Input::Mouse::kLeft))
                button = MouseEvent::kLeftButton;
            else if (mouse->IsDown(Input::Mouse::kRight))
                button = MouseEvent::kRightButton;
            else if (mouse->IsDown(Input::Mouse::kMiddle))
                button = MouseEvent::kMiddleButton;
            OnMouseMove(MakeEvent(button));
        }
        // Press.
        const bool wentDown = mouse->IsDown(Input::Mouse::kLeft) || mouse->IsDown(Input::Mouse::kMiddle) ||
            mouse->IsDown(Input::Mouse::kRight);
        // A press on a blocked control flashes the modal form instead; the press's button is
        // chosen left, middle, right, in a different order from the move's.
        if (DirectlyHovered && wentDown) {
            if (!ModalAllows()) {
                hud->FlashModalForm();
            } else {
                Pressed = true;
                const std::int32_t button = mouse->IsDown(Input::Mouse::kLeft) ? MouseEvent::kLeftButton
                    : mouse->IsDown(Input::Mouse::kMiddle)                     ? MouseEvent::kMiddleButton
                                                                               : MouseEvent::kRightButton;
                OnMouseDown(MakeEvent(button));
            }
        }
    }

    // While waiting for a second click the timer grows by dt, and once past the maximum the wait
    // ends; with a maximum of 0.4, a timer at 0.41 clears the wait on this tick.
    if (ClickTimer > DoubleClickMaxInterval) {
        WaitingForSecondClick = false;
        ClickTimer = 0.0f;
    } else if (WaitingForSecondClick) {
        ClickTimer += dt;
    }

    // Only the control holding the capture, and pressed through it, turns a release into events.
    if (captured && mouse != nullptr && ModalAllows() && Pressed) {
        const bool released =
            mouse->IsUp(Input::Mouse::kLeft) || mouse->IsUp(Input::Mouse::kMiddle) || mouse->IsUp(Input::Mouse::kRight);
        if (released) {
            const std::int32_t button = mouse->IsUp(Input::Mouse::kLeft) ? MouseEvent::kLeftButton
                : mouse->IsUp(Input::Mouse::kMiddle)                     ? MouseEvent::kMiddleButton
                                                                         : MouseEvent::kRightButton;
            Pressed = false;
            // A release inside the control is a click, or a double click instead when it comes
            // while waiting and the timer lies between the two intervals; either way the timer
            // restarts. The mouse-up event fires even when the release is outside.
            if (MouseInside) {
                if (WaitingForSecondClick && DoubleClickMinInterval <= ClickTimer &&
                    ClickTimer <= DoubleClickMaxInterval) {
                    WaitingForSecondClick = false;
                    OnDoubleClick();
                    OnMouseDoubleClick(MakeEvent(button));
                } else {
                    WaitingForSecondClick = true;
                    OnClick();
                    OnMouseClick(MakeEvent(button));
                }
                ClickTimer = 0.0f;
            }
            OnMouseUp(MakeEvent(button));
        }
    }

    PreviousMousePosition = MousePosition;

    // This control updates itself, then each child from a copy of the list so children added or
    // removed meanwhile do not disturb the loop, then draws.
    UpdateSelf(dt);
    const std::vector<Core::RefPtr<Control>> children = Children;
    for (const Core::RefPtr<Control>& c : children)
        c->Update(dt);
    Draw(dt);
}

void Control::UpdateLayout()
{
    // Rectangles are absolute; the visible ones are cut to the parent's visible rectangle or
    // visible client rectangle by ClipMode and collapse to an empty rectangle when nothing
    // overlaps. Children are laid out afterwards, since they read these results.
    const Math::Vector2D p = GetAbsolutePosition();
    Rectangle = NRectangle(p.x, p.y, Width, Height);
    ComputeClientRectangle();
    VisibleRectangle = Rectangle;
    VisibleClientRectangle = ClientRectangle;
    if (ClipMode != kNoClip && Parent != nullptr) {
        NRectangle clip;
        if (ClipMode == kClipToParentClient)
            clip = Parent->VisibleClientRectangle;
        else if (ClipMode == kClipToParent)
            clip = Parent->VisibleRectangle;
        NRectangle out;
        VisibleRectangle = IntersectRectangles(out, Rectangle, clip) ? out : NRectangle();
        VisibleClientRectangle = IntersectRectangles(out, ClientRectangle, clip) ? out : NRectangle();
    }
    for (const Core::RefPtr<Control>& c : Children)
        c->UpdateLayout();
}

// ---------------------------------------------------------------- geometry and tree

Math::Vector2D Control::GetAbsolutePosition() const
{
    if (Parent == nullptr)
        return Position;
    // Example: a parent at (100, 50) with client offset (4, 20) and a Position of (10, 10) gives
    // (114, 80).
    return Parent->GetClientOffset() + Parent->GetAbsolutePosition() + Position;
}

void Control::SetPosition(const Math::Vector2D& position)
{
    // The closing UpdateLayout lays the children out again, so they end with clips taken from this
    // control's new rectangles.
    Position = position;
    for (const Core::RefPtr<Control>& c : Children)
        c->UpdatePosition();
    UpdateLayout();
}

void Control::UpdatePosition()
{
    UpdateLayout();
    for (const Core::RefPtr<Control>& c : Children)
        c->UpdatePosition();
}

void Control::SetSize(float width, float height)
{
    // The rectangles are not recomputed here; only the resize handlers run.
    Width = width;
    Height = height;
    OnResize();
}

void Control::AddControl(Control* child)
{
    if (child == nullptr || child == this)
        return;
    child->Parent = this;
    Children.emplace_back(child);
    // A tab-stop child joins the tab order at the end, and the re-sort moves it by its TabIndex.
    if (child->TabStop)
        TabOrder.emplace_back(child);
    RebuildTabOrder();
    child->UpdatePosition();
    LastAddedChild = child;
    if (HUD* hud = HUD::GetInstance())
        hud->RegisterControl(child);
}

Control* Control::GetControl(std::int32_t index) const
{
    if (index < 0 || index >= GetControlsCount())
        return nullptr;
    return Children[std::size_t(index)].Get();
}

Control* Control::FindControl(const Core::String& name) const
{
    // Only direct children are searched; the first with the name wins.
    for (const Core::RefPtr<Control>& c : Children)
        if (c->Name == name)
            return c.Get();
    return nullptr;
}

void Control::Destroy()
{
    // Only queues this control with the HUD; the tree is taken apart by DestroyNow.
    if (HUD* hud = HUD::GetInstance())
        hud->QueueDestroy(this);
}

void Control::UnregisterTree()
{
    // Children are unregistered before their parents, from a copy of the list; clearing Children
    // afterwards drops their counted references.
    const std::vector<Core::RefPtr<Control>> children = Children;
    for (const Core::RefPtr<Control>& c : children)
        c->UnregisterTree();
    if (HUD* hud = HUD::GetInstance())
        hud->UnregisterControl(this);
    Children.clear();
}

void Control::DestroyNow()
{
    Core::RefPtr<Control> keepAlive(this);
    UnregisterTree();
    HUD* hud = HUD::GetInstance();
    // A child is not removed from its parent here: it is queued, held by that list, for the
    // parent's next Update to remove. A top-level control is taken off the HUD's form list.
    if (Parent != nullptr)
        Parent->PendingChildRemovals.emplace_back(this);
    else if (hud != nullptr)
        hud->RemoveForm(this);
    if (hud != nullptr)
        hud->ForgetControl(this);
}

NRectangle Control::GetClipRectangle() const
{
    if (Parent == nullptr)
        return Graphics::GetScreenRectangle();
    // Any mode but client clipping uses the parent's visible rectangle, kNoClip included.
    return ClipMode == kClipToParentClient ? Parent->VisibleClientRectangle : Parent->VisibleRectangle;
}

bool Control::IsMouseOver() const
{
    if (!IsVisible())
        return false;
    const Math::Vector2D p = GetAbsolutePosition();
    NRectangle r(p.x, p.y, Width, Height);
    // The test area is clipped like the visible rectangle; a control clipped out entirely is never
    // under the mouse.
    if (Parent != nullptr && (ClipMode == kClipToParentClient || ClipMode == kClipToParent)) {
        NRectangle clipped;
        const NRectangle& clip =
            ClipMode == kClipToParentClient ? Parent->VisibleClientRectangle : Parent->VisibleRectangle;
        if (!IntersectRectangles(clipped, r, clip))
            return false;
        r = clipped;
    }
    const Math::Vector2D m = GetMousePosition();
    return r.IsInside(m.x, m.y);
}

// ---------------------------------------------------------------- properties

bool Control::IsVisible() const
{
    return Visible && (Parent == nullptr || Parent->IsVisible());
}

bool Control::IsEnabled() const
{
    return Enabled && (Parent == nullptr || Parent->IsEnabled());
}

float Control::GetEffectiveOpacity() const
{
    if (Parent == nullptr)
        return Opacity;
    const float p = Parent->GetEffectiveOpacity();
    // Example: a parent at 0.5 and an own opacity of 0.8 give 0.4; a parent at 1 leaves the own
    // value.
    return p < 1.0f ? Opacity * p : Opacity;
}

void Control::SetVisible(bool visible)
{
    Visible = visible;
    // When this control holds focus while it and its parent are enabled, the parent steps to its
    // next usable tab stop and focuses it.
    if (Parent != nullptr && Focused && Enabled && Parent->IsEnabled() && Parent->AdvanceTabPosition())
        Parent->FocusTabPosition();
}

namespace {
// Notifies a control and then its whole subtree, depth first.
void RunEnabledChanged(Control& c)
{
    c.OnEnabledChanged();
    for (std::int32_t i = 0; i < c.GetControlsCount(); ++i)
        RunEnabledChanged(*c.GetControl(i));
}

void RunOpacityChanged(Control& c)
{
    c.OnOpacityChanged();
    for (std::int32_t i = 0; i < c.GetControlsCount(); ++i)
        RunOpacityChanged(*c.GetControl(i));
}
} // namespace

void Control::SetEnabled(bool enabled)
{
    Enabled = enabled;
    // A focused control that is disabled by this call, or whose parent is disabled, hands focus to
    // the parent's next usable stop.
    if (Parent != nullptr && Focused && (!enabled || !Parent->IsEnabled()) && Parent->AdvanceTabPosition())
        Parent->FocusTabPosition();
    RunEnabledChanged(*this);
}

void Control::SetOpacity(float opacity)
{
    // Clamped to 0..1: 1.3 becomes 1 and -0.2 becomes 0.
    Opacity = std::min(1.0f, std::max(0.0f, opacity));
    RunOpacityChanged(*this);
}

void Control::SetFont(const Core::String& name)
{
    // An unchanged name keeps the loaded font and fires no font-change hook.
    if (name == FontName)
        return;
    FontName = name;
    Font = Graphics::LoadFont(name);
    OnFontChanged();
}

void Control::SetSkin(const Core::String& skin)
{
    if (skin == Skin)
        return;
    Skin = skin;
    ApplySkin();
}

// ---------------------------------------------------------------- focus and tab order

void Control::Focus()
{
    if (!IsEnabled())
        return;
    Focused = true;
    if (HUD* hud = HUD::GetInstance())
        hud->SetFocusedControl(this);
}

void Control::Unfocus()
{
    if (!IsEnabled())
        return;
    Focused = false;
    HUD* hud = HUD::GetInstance();
    // The HUD's focus is cleared only when it still points at this control, so unfocusing a stale
    // control leaves another control's focus alone.
    if (hud != nullptr && hud->GetFocusedControl() == this)
        hud->SetFocusedControl(nullptr);
}

void Control::Activate()
{
    HUD* hud = HUD::GetInstance();
    if (hud == nullptr)
        return;
    // Activation is per top-level form: the root of this control's tree becomes the active form.
    // It is brought to the front only while a topmost form exists, and the previous active form
    // loses focus first.
    Control* top = this;
    while (top->Parent != nullptr)
        top = top->Parent;
    if (hud->GetActiveForm() == top)
        return;
    if (hud->GetTopmostForm() != nullptr)
        hud->RequestFront(top);
    if (Control* old = hud->GetActiveForm())
        old->Unfocus();
    hud->SetActiveForm(top);
    top->Focus();
}

void Control::Select()
{
    if (!IsEnabled() || !IsVisible())
        return;
    if (HUD* hud = HUD::GetInstance())
        hud->SetSelectedControl(this);
    // The parent remembers this child as a plain pointer; RestoreSelection checks that it is still
    // a child before using it.
    if (Parent != nullptr)
        Parent->SelectedChild = this;
}

void Control::RestoreSelection()
{
    if (SelectedChild == nullptr)
        return;
    // A remembered child that has left Children is forgotten rather than selected.
    if (!Contains(Children, SelectedChild)) {
        SelectedChild = nullptr;
        return;
    }
    if (SelectedChild->IsEnabled() && SelectedChild->IsVisible())
        SelectedChild->Select();
}

void Control::SetTabStop(bool on)
{
    if (on == TabStop)
        return;
    TabStop = on;
    if (Parent == nullptr)
        return;
    // The parent's tab order gains or loses this control, then is re-sorted and renumbered.
    if (on)
        Parent->TabOrder.emplace_back(this);
    else
        RemoveAll(Parent->TabOrder, this);
    Parent->RebuildTabOrder();
}

void Control::RebuildTabOrder()
{
    // Stable sort by TabIndex, then renumbering 0..n-1; A at 0 and B at 1 with C appended at 1
    // sort as A, B, C and become 0, 1, 2.
    std::stable_sort(
        TabOrder.begin(), TabOrder.end(),
        [](const Core::RefPtr<Control>& a, const Core::RefPtr<Control>& b) { return a->TabIndex < b->TabIndex; });
    for (std::size_t i = 0; i < TabOrder.size(); ++i)
        TabOrder[i]->TabIndex = std::int32_t(i);
}

namespace {
bool Usable(const Control& c)
{
    return c.IsEnabled() && c.IsVisible();
}
} // namespace

bool Control::AdvanceTabPosition()
{
    // With no usable stop the position stays put and false is returned, which also keeps the loop
    // below from spinning forever.
    if (std::none_of(TabOrder.begin(), TabOrder.end(), [](const Core::RefPtr<Control>& c) { return Usable(*c); }))
        return false;
    PreviousTabPosition = TabPosition;
    const std::int32_t count = std::int32_t(TabOrder.size());
    // Wraps past the end: with three stops, position 2 and stop 0 unusable, the next is 1. Landing
    // back on the same stop returns false.
    do {
        TabPosition = (TabPosition + 1) % count;
    } while (!Usable(*TabOrder[std::size_t(TabPosition)]));
    return TabPosition != PreviousTabPosition;
}

bool Control::SelectTabPosition(std::int32_t index)
{
    // Refuses the current slot, an index out of range and an unusable stop, leaving both positions
    // as they were.
    if (index == TabPosition || TabOrder.empty() || index < 0 || index >= std::int32_t(TabOrder.size()))
        return false;
    if (!Usable(*TabOrder[std::size_t(index)]))
        return false;
    PreviousTabPosition = TabPosition;
    TabPosition = index;
    return true;
}

void Control::FocusTabPosition()
{
    if (TabOrder.empty() || TabPosition < 0 || TabPosition >= std::int32_t(TabOrder.size()))
        return;
    Control& member = *TabOrder[std::size_t(TabPosition)];
    if (!Usable(member))
        return;
    // The stop left behind is unfocused before the new one gets focus, unless there is none (-1)
    // or it is the same stop.
    if (PreviousTabPosition != -1 && PreviousTabPosition != TabPosition &&
        PreviousTabPosition < std::int32_t(TabOrder.size()))
        TabOrder[std::size_t(PreviousTabPosition)]->Unfocus();
    member.Focus();
}

void Control::FocusFirstTabStop()
{
    for (std::size_t i = 0; i < TabOrder.size(); ++i) {
        if (Usable(*TabOrder[i])) {
            // Both positions point at the first usable stop, so no later step unfocuses a stale
            // one.
            TabPosition = PreviousTabPosition = std::int32_t(i);
            TabOrder[i]->Focus();
            return;
        }
    }
}

void Control::TabToNext()
{
    if (AdvanceTabPosition())
        FocusTabPosition();
}

// ---------------------------------------------------------------- stream form

void Control::SaveToFile(Core::File& file)
{
    // Written field by field in the order LoadFromFile reads; changing one without the other
    // shifts every later field.
    file.WriteFloat(Position.x);
    file.WriteFloat(Position.y);
    Rectangle.Write(file);
    ClientRectangle.Write(file);
    VisibleRectangle.Write(file);
    VisibleClientRectangle.Write(file);
    WriteControls(file, Children);
    WriteControls(file, PendingChildRemovals);
    file.WriteObject(Parent);
    file.WriteObject(LastAddedChild);
    file.WriteObject(SelectedChild);
    Core::WriteString(file, Name);
    file.WriteObject(CursorImage.Get());
    WriteColor(file, ModulationColor);
    WriteColor(file, TextModulationColor);
    file.WriteFloat(Opacity);
    file.WriteBool(Visible);
    file.WriteBool(Enabled);
    file.WriteBool(TabStop);
    file.WriteBool(Focused);
    file.WriteBool(FirstUpdatePending);
    file.WriteInt32(TabIndex);
    Core::WriteString(file, Text);
    Core::WriteString(file, FontName);
    Core::WriteString(file, Skin);
    file.WriteFloat(Depth);
    file.WriteInt32(ClipMode);
    file.WriteInt32(TabPosition);
    file.WriteInt32(PreviousTabPosition);
    file.WriteObject(UserData);
    WriteControls(file, TabOrder);
    file.WriteFloat(Width);
    file.WriteFloat(Height);
    file.WriteFloat(PreviousMousePosition.x);
    file.WriteFloat(PreviousMousePosition.y);
    file.WriteBool(MouseInside);
    file.WriteBool(Pressed);
    file.WriteBool(DropDownPart);
    file.WriteBool(WaitingForSecondClick);
    file.WriteFloat(DoubleClickMinInterval);
    file.WriteFloat(DoubleClickMaxInterval);
    file.WriteFloat(ClickTimer);
    file.WriteBool(ClickOnEnter);
    file.WriteBool(DirectlyHovered);
    file.WriteFloat(MousePosition.x);
    file.WriteFloat(MousePosition.y);
    file.WriteObject(PendingFrontChild.Get());
}

void Control::LoadFromFile(Core::File& file)
{
    Position.x = file.ReadFloat();
    Position.y = file.ReadFloat();
    Rectangle.Read(file);
    ClientRectangle.Read(file);
    VisibleRectangle.Read(file);
    VisibleClientRectangle.Read(file);
    ReadChildren(file);
    ReadChildReferences(file, *this, PendingChildRemovals, &Control::HasChild);
    // The parent is the control that adopts this one from its child list; the record is
    // read past. The last added and the selected child are kept only while they are
    // children, which hold them: a pointer to anything else could outlive its object.
    // Each record is held while it is looked at, so one that nothing takes goes with the
    // stream.
    const Core::RefPtr<Core::Object> parentRecord(file.ReadObject());
    const Core::RefPtr<Core::Object> lastAdded(file.ReadObject());
    const Core::RefPtr<Core::Object> selected(file.ReadObject());
    const auto childOrNull = [this](const Core::RefPtr<Core::Object>& record) {
        Control* c = dynamic_cast<Control*>(record.Get());
        return HasChild(c) ? c : nullptr;
    };
    LastAddedChild = childOrNull(lastAdded);
    SelectedChild = childOrNull(selected);
    Core::ReadString(file, Name);
    Core::ReadObjectRef(file, CursorImage);
    ReadColor(file, ModulationColor);
    ReadColor(file, TextModulationColor);
    Opacity = file.ReadFloat();
    Visible = file.ReadBool();
    Enabled = file.ReadBool();
    TabStop = file.ReadBool();
    Focused = file.ReadBool();
    FirstUpdatePending = file.ReadBool();
    TabIndex = file.ReadInt32();
    Core::ReadString(file, Text);
    // The font name is held back and checked at the end, before any font is loaded.
    Core::String fontName;
    Core::ReadString(file, fontName);
    Core::ReadString(file, Skin);
    Depth = file.ReadFloat();
    ClipMode = file.ReadInt32();
    TabPosition = file.ReadInt32();
    PreviousTabPosition = file.ReadInt32();
    // The user data is held while this control names it. A control as user data is held
    // only from under this one: held from elsewhere it could hold this control in turn.
    const Core::RefPtr<Core::Object> userData(file.ReadObject());
    Control* userControl = dynamic_cast<Control*>(userData.Get());
    LoadedUserData = userControl != nullptr && !HasDescendant(userControl) ? nullptr : userData.Get();
    UserData = LoadedUserData.Get();
    ReadChildReferences(file, *this, TabOrder, &Control::HasChild);
    Width = file.ReadFloat();
    Height = file.ReadFloat();
    PreviousMousePosition.x = file.ReadFloat();
    PreviousMousePosition.y = file.ReadFloat();
    MouseInside = file.ReadBool();
    Pressed = file.ReadBool();
    DropDownPart = file.ReadBool();
    WaitingForSecondClick = file.ReadBool();
    DoubleClickMinInterval = file.ReadFloat();
    DoubleClickMaxInterval = file.ReadFloat();
    ClickTimer = file.ReadFloat();
    ClickOnEnter = file.ReadBool();
    DirectlyHovered = file.ReadBool();
    MousePosition.x = file.ReadFloat();
    MousePosition.y = file.ReadFloat();
    const Core::RefPtr<Core::Object> frontRecord(file.ReadObject());
    Control* frontChild = dynamic_cast<Control*>(frontRecord.Get());
    // A front child that is not a child fails the stream; a null record leaves no request.
    if (frontChild != nullptr && !HasChild(frontChild))
        file.MarkFailed();
    PendingFrontChild = HasChild(frontChild) ? frontChild : nullptr;

    // The font name comes from a saved game: a plain name under the fonts folder only.
    FontName.clear();
    // The font is loaded directly rather than through SetFont, so OnFontChanged does not run; an
    // empty name leaves the control with no font.
    Font.Release();
    if (!fontName.empty()) {
        if (IsPlainResourceName(fontName)) {
            FontName = fontName;
            Font = Graphics::LoadFont(FontName);
        } else {
            file.MarkFailed();
        }
    }
}

} // namespace GUI
