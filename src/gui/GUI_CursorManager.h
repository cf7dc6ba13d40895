#pragma once
// GUI::CursorManager: the cursor in use (null: none drawn); the HUD's update draws it at the
// mouse position once per frame. The last manager made is the process-wide one.
#include "core/Core_Object.h"
#include "gui/GUI_Cursor.h"

namespace GUI {

class CursorManager : public Core::Object {
    CORE_OBJECT_CLASS(CursorManager, "GUI::CursorManager")
public:
    CursorManager();
    ~CursorManager() override;

    static CursorManager* GetInstance();
    static void SetInstance(CursorManager* manager);

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetCursor(Cursor* cursor) { CurrentCursor = cursor; }
    Cursor* GetCursor() const { return CurrentCursor.Get(); }
    void Update(float dt);

private:
    Core::RefPtr<Cursor> CurrentCursor;
};

} // namespace GUI
