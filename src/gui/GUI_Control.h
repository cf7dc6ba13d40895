#pragma once
// GUI::Control: the base of every GUI element. It holds its place in the control tree
// (parent, children, tab order), its geometry (position relative to the parent's client
// origin, absolute and clipped rectangles), appearance (text, font, skin name, colours,
// opacity, cursor), state flags and thirteen handler lists. Once per frame the HUD runs
// Update on each top-level form, which turns the mouse and keyboard into events, updates
// the children and draws.
//
// Handlers are not saved with a control: after a saved game is loaded the program attaches
// them again (GUI::HUD::SetHandlerBinder gives it one place to do so).
#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_BitmapFont.h"
#include "gui/Engine_StringRenderContext.h"
#include "gui/GUI_Cursor.h"
#include "gui/GUI_MemberFunction1Param.h"
#include "gui/GUI_MouseEvent.h"
#include "gui/GUI_Rectangle.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Color.h"

#include <cstdint>
#include <vector>

namespace GUI {

class Control;

using Handler = MemberFunctionBase1Param<Control*>;
using MouseHandler = MemberFunctionBase2Param<Control*, const MouseEvent&>;
using HandlerList = std::vector<Handler*>;
using MouseHandlerList = std::vector<MouseHandler*>;

// Draw order of the frame: the HUD zeroes it, each control's update adds one and takes it
// as its depth.
extern float DepthCounter;

class Control : public Core::Object {
    CORE_OBJECT_CLASS(Control, "GUI::Control")
public:
    enum ClipModes { kNoClip = 0, kClipToParent = 1, kClipToParentClient = 2 };

    // The deepest control tree a stream may build, counted in controls from the form down:
    // the per-frame update and the parent walks (visibility, position, opacity) recurse
    // once per level.
    static constexpr int kMaxTreeDepth = 256;

    Control(const Math::Vector2D& position = Math::Vector2D(0.0f, 0.0f), float width = 64.0f, float height = 64.0f);
    ~Control() override;

    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override { return nullptr; }
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // --- Overridable appearance and state ---
    virtual void SetPosition(const Math::Vector2D& position);
    void SetPosition(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
    virtual void SetText(const Core::String& text) { Text = text; }
    virtual Core::String GetText() const { return Text; }
    virtual void SetVisible(bool visible);
    virtual void SetFont(const Core::String& name);
    virtual void SetModulationColor(const Renderer::Color& color) { ModulationColor = color; }
    virtual void SetOpacity(float opacity);
    virtual void SetEnabled(bool enabled);

    // --- Events: each runs its handler list in order ---
    virtual void OnClick();
    virtual void OnDoubleClick();
    virtual void OnCustom();
    virtual void OnMouseClick(const MouseEvent& e);
    virtual void OnMouseDoubleClick(const MouseEvent& e);
    virtual void OnMouseEnter();
    virtual void OnMouseHover(const MouseEvent& e);
    virtual void OnMouseLeave();
    virtual void OnMouseMove(const MouseEvent& e);
    virtual void OnMouseUp(const MouseEvent& e);
    virtual void OnMouseDown(const MouseEvent& e); // press bookkeeping, then the handlers
    virtual void OnCustomMouse(const MouseEvent& e);
    virtual void OnResize();

    virtual void ApplySkin() { }
    virtual void OnFontChanged() { }
    virtual void OnFormPressed() { }
    virtual void UpdateSelf(float dt) { }
    virtual void Draw(float dt) { }
    virtual bool IsDirectlyHovered() const { return DirectlyHovered; }
    virtual Math::Vector2D GetClientOffset() const { return Math::Vector2D(0.0f, 0.0f); }
    virtual void UpdatePosition();
    virtual void AssignDepth() { Depth = DepthCounter; }
    virtual void OnEnabledChanged() { }
    virtual void OnOpacityChanged() { }
    virtual void Focus();
    virtual void Unfocus();
    virtual void TabToNext();
    virtual bool AdvanceTabPosition();
    virtual bool SelectTabPosition(std::int32_t index);
    virtual void FocusTabPosition();
    virtual void FocusFirstTabStop();
    virtual void FormUpdate(float dt) { }
    virtual void ComputeClientRectangle() { ClientRectangle = Rectangle; }

    // --- Per frame ---
    void Update(float dt);
    void UpdateLayout();

    // --- Tree ---
    void AddControl(Control* child);
    Control* GetControl(std::int32_t index) const;
    Control* FindControl(const Core::String& name) const;
    std::int32_t GetControlsCount() const { return std::int32_t(Children.size()); }
    Control* GetParent() const { return Parent; }
    Control* GetLastAddedChild() const { return LastAddedChild; }
    Control* GetSelectedChild() const { return SelectedChild; }
    const std::vector<Core::RefPtr<Control>>& GetTabOrder() const { return TabOrder; }
    void Destroy();
    void DestroyNow();
    void RequestFrontChild(Control* child) { PendingFrontChild = child; }

    // --- Geometry ---
    Math::Vector2D GetAbsolutePosition() const;
    const Math::Vector2D& GetPosition() const { return Position; }
    void SetSize(float width, float height);
    float GetWidth() const { return Width; }
    float GetHeight() const { return Height; }
    const NRectangle& GetRectangle() const { return Rectangle; }
    const NRectangle& GetClientRectangle() const { return ClientRectangle; }
    const NRectangle& GetVisibleRectangle() const { return VisibleRectangle; }
    const NRectangle& GetVisibleClientRectangle() const { return VisibleClientRectangle; }
    NRectangle GetClipRectangle() const;
    bool IsMouseOver() const;

    // --- Properties ---
    bool IsVisible() const;
    bool IsEnabled() const;
    float GetEffectiveOpacity() const;
    float GetOpacity() const { return Opacity; }
    void SetName(const Core::String& name) { Name = name; }
    const Core::String& GetName() const { return Name; }
    const Core::String& GetFontName() const { return FontName; }
    Engine::BitmapFont* GetFont() const { return Font.Get(); }
    void SetSkin(const Core::String& skin);
    const Core::String& GetSkin() const { return Skin; }
    const Renderer::Color& GetModulationColor() const { return ModulationColor; }
    void SetTextModulationColor(const Renderer::Color& color) { TextModulationColor = color; }
    const Renderer::Color& GetTextModulationColor() const { return TextModulationColor; }
    void SetClickOnEnter(bool on) { ClickOnEnter = on; }
    void SetClipMode(std::int32_t mode) { ClipMode = mode; }
    std::int32_t GetClipMode() const { return ClipMode; }
    float GetDepth() const { return Depth; }
    void SetDepth(float depth) { Depth = depth; }
    void SetUserData(Core::Object* data);
    Core::Object* GetUserData() const { return UserData; }
    void SetTabIndex(std::int32_t index) { TabIndex = index; }
    std::int32_t GetTabIndex() const { return TabIndex; }
    void SetTabStop(bool on);
    bool GetTabStop() const { return TabStop; }
    bool GetFocused() const { return Focused; }
    bool IsMouseInside() const { return MouseInside; }
    bool IsPressed() const { return Pressed; }
    std::int32_t GetTabPosition() const { return TabPosition; }
    Cursor* GetCursor() const { return CursorImage.Get(); }
    void SetCursor(Cursor* cursor) { CursorImage = cursor; }

    // --- Focus and activation ---
    void Activate();
    void Select();
    void RestoreSelection();
    void RebuildTabOrder();

    // --- Handlers (a null object or a handler already in the list is ignored) ---
    template <class T> void AddHandler(HandlerList& list, T* object, void (T::*function)(Control*))
    {
        if (object == nullptr)
            return;
        MemberFunction1Param<T, Control*> candidate(object, function);
        for (Handler* h : list)
            if (h->Equals(candidate))
                return;
        list.push_back(new MemberFunction1Param<T, Control*>(object, function));
    }
    template <class T>
    void AddMouseHandler(MouseHandlerList& list, T* object, void (T::*function)(Control*, const MouseEvent&))
    {
        if (object == nullptr)
            return;
        MemberFunction2Param<T, Control*, const MouseEvent&> candidate(object, function);
        for (MouseHandler* h : list)
            if (h->Equals(candidate))
                return;
        list.push_back(new MemberFunction2Param<T, Control*, const MouseEvent&>(object, function));
    }
    template <class T> void AddClickHandler(T* object, void (T::*function)(Control*))
    {
        AddHandler(ClickHandlers, object, function);
    }
    template <class T> void AddDoubleClickHandler(T* object, void (T::*function)(Control*))
    {
        AddHandler(DoubleClickHandlers, object, function);
    }
    // Deletes every handler of every list (before attaching a fresh set).
    virtual void ClearHandlers();

    HandlerList ClickHandlers;
    HandlerList DoubleClickHandlers;
    HandlerList CustomHandlers;
    MouseHandlerList MouseClickHandlers;
    MouseHandlerList MouseDoubleClickHandlers;
    HandlerList MouseEnterHandlers;
    MouseHandlerList MouseHoverHandlers;
    HandlerList MouseLeaveHandlers;
    MouseHandlerList MouseMoveHandlers;
    MouseHandlerList MouseUpHandlers;
    MouseHandlerList MouseDownHandlers;
    MouseHandlerList CustomMouseHandlers;
    HandlerList ResizeHandlers;

protected:
    // The modal rule: no modal form, or this control or its parent is it.
    bool ModalAllows() const;
    MouseEvent MakeEvent(std::int32_t button) const;
    void FireHandlers(HandlerList& list);
    void FireMouseHandlers(MouseHandlerList& list, const MouseEvent& e);
    void PressBookkeeping();
    void UnregisterTree();
    // Stream reading: whether a control is one of this control's children, or anywhere
    // under it; and the child list of a stream, each child adopted with the checks that
    // keep the controls a tree (one parent, no loops, bounded depth).
    bool HasChild(const Control* control) const;
    bool HasDescendant(const Control* control) const;
    void ReadChildren(Core::File& file);

    Math::Vector2D Position;
    NRectangle Rectangle;
    NRectangle ClientRectangle;
    NRectangle VisibleRectangle;
    NRectangle VisibleClientRectangle;
    std::vector<Core::RefPtr<Control>> Children;
    std::vector<Core::RefPtr<Control>> PendingChildRemovals;
    Control* Parent = nullptr;
    Control* LastAddedChild = nullptr;
    Control* SelectedChild = nullptr;
    Core::String Name;
    Core::RefPtr<Cursor> CursorImage;
    Renderer::Color ModulationColor {1.0f, 1.0f, 1.0f, 1.0f};
    Renderer::Color TextModulationColor {1.0f, 1.0f, 1.0f, 1.0f};
    float Opacity = 1.0f;
    bool Visible = true;
    bool Enabled = true;
    bool TabStop = true;
    bool Focused = false;
    bool FirstUpdatePending = true;
    std::int32_t TabIndex = 0;
    Core::String Text;
    Core::String FontName;
    Core::RefPtr<Engine::BitmapFont> Font;
    Core::RefPtr<Engine::StringRenderContext> TextContext;
    Core::String Skin;
    float Depth = 0.0f;
    std::int32_t ClipMode = kClipToParentClient;
    std::int32_t TabPosition = -1;
    std::int32_t PreviousTabPosition = -1;
    Core::Object* UserData = nullptr;
    // The user data a stream gave this control, held so that UserData cannot outlive it.
    Core::RefPtr<Core::Object> LoadedUserData;
    std::vector<Core::RefPtr<Control>> TabOrder;
    float Width = 0.0f;
    float Height = 0.0f;
    Math::Vector2D PreviousMousePosition;
    bool MouseInside = false;
    bool Pressed = false;
    bool DropDownPart = false;
    bool WaitingForSecondClick = false;
    float DoubleClickMinInterval = 0.1f;
    float DoubleClickMaxInterval = 0.5f;
    float ClickTimer = 0.0f;
    bool ClickOnEnter = true;
    bool DirectlyHovered = false;
    Math::Vector2D MousePosition;
    Core::RefPtr<Control> PendingFrontChild;

    friend class HUD;
};

} // namespace GUI
