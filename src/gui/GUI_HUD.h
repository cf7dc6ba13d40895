#pragma once
// GUI::HUD: the one manager of the GUI. It owns the top-level forms in back-to-front
// order, the registry of every live control (searched by the mouse hit test), the drawing
// state, the cursor manager and the default cursor, and seven role references (active
// form, selected, focused, captured, hovered, pending front, modal).
//
// Per frame, after the mouse and keyboard were polled:   hud->Update(dt);
// after the scene was drawn:                              hud->Render();
// at a level change:                                      hud->Clear();
// Saved games: hud->Save(file) / hud->Load(file); a load whose stream fails leaves the HUD
// cleared (the stream frees the objects it made). Handlers are not saved; give the HUD a
// binder (SetHandlerBinder) and it calls it for every control after each load, so the
// program attaches its callbacks again in one place.
#include "core/Core_File.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "gui/GUI_Control.h"
#include "gui/GUI_Cursor.h"
#include "gui/GUI_CursorManager.h"
#include "gui/GUI_Graphics.h"
#include "math/Math_Vector2D.h"

#include <vector>

namespace GUI {

class Form;

// The mouse position in GUI coordinates (window pixels, y from the bottom); (0, 0) without
// a mouse. SetMousePosition moves the mouse there (coordinates truncated to integers).
Math::Vector2D GetMousePosition();
void SetMousePosition(const Math::Vector2D& position);

// Sorting with it puts the topmost control last.
bool CompareControlDepth(const Control* a, const Control* b);

// A Core::Base so that scripts holding the HUD are told when it is gone.
class HUD : public Core::Base {
public:
    // Called for each registered control after a load: attach its handlers again.
    using HandlerBinder = void (*)(Control& control, void* context);

    HUD();
    ~HUD();
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    static HUD* GetInstance();
    // Makes a HUD (its drawing state and cursors with it) the current one (null: none).
    static void SetInstance(HUD* hud);

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int PushToScript(lua_State* state);

    void Update(float dt);
    void Render();
    void Clear();
    void Save(Core::File& file);
    void Load(Core::File& file);

    void AddForm(Control* form);
    void RemoveForm(Control* form);
    void RegisterControl(Control* control);
    void UnregisterControl(Control* control);
    void ForgetControl(Control* control);
    void QueueDestroy(Control* control);
    // A control's destructor: drops every plain pointer the HUD keeps to it.
    void OnControlDeleted(Control* control);
    Control* FindForm(const Core::String& name) const;
    Control* HitTest() const;
    Control* GetTopmostForm() const;

    void SetActiveForm(Control* form) { ActiveForm = form; }
    Control* GetActiveForm() const { return ActiveForm; }
    void SetSelectedControl(Control* control) { SelectedControl = control; }
    Control* GetSelectedControl() const { return SelectedControl; }
    void SetFocusedControl(Control* control) { FocusedControl = control; }
    Control* GetFocusedControl() const { return FocusedControl; }
    Control* GetCapturedControl() const { return CapturedControl; }
    Control* GetHoveredControl() const { return HoveredControl; }
    void RequestFront(Control* form) { PendingFrontForm = form; }
    Control* GetPendingFrontForm() const { return PendingFrontForm; }
    Control* GetModalForm() const { return ModalForm; }
    void SetModalForm(Control* form);
    void FlashModalForm();

    void ShowCursor(bool visible) { CursorVisible = visible; }
    bool IsCursorVisible() const { return CursorVisible; }
    bool IsLoading() const { return Loading; }

    void SetHandlerBinder(HandlerBinder binder, void* context);
    // Runs the binder on every registered control (Load does this by itself).
    void RebindHandlers();

    const std::vector<Core::RefPtr<Control>>& GetForms() const { return Forms; }
    const std::vector<Control*>& GetControls() const { return Controls; }
    Graphics& GetGraphics() { return *DrawingState; }
    CursorManager* GetCursorManager() const { return Cursors.Get(); }
    Cursor* GetDefaultCursor() const { return DefaultCursor.Get(); }

    // Counts in a saved HUD are trusted only up to this many entries per list.
    static constexpr std::int32_t kMaxListCount = 1 << 20;

private:
    std::vector<Core::RefPtr<Control>> Forms;
    std::vector<Core::RefPtr<Control>> PendingRemovals;
    std::vector<Control*> Controls;
    std::vector<Control*> PendingDestructions;
    Graphics* DrawingState = nullptr;
    Core::RefPtr<CursorManager> Cursors;
    Core::RefPtr<Cursor> DefaultCursor;
    Control* ActiveForm = nullptr;
    Control* SelectedControl = nullptr;
    Control* FocusedControl = nullptr;
    Control* CapturedControl = nullptr;
    Control* HoveredControl = nullptr;
    Control* PendingFrontForm = nullptr;
    Control* ModalForm = nullptr;
    bool CursorVisible = true;
    bool SystemCursorShown = false;
    bool Loading = false;
    HandlerBinder Binder = nullptr;
    void* BinderContext = nullptr;
};

} // namespace GUI
