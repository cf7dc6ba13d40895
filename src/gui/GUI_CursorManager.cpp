/*
 * Keeps one process-wide manager pointer. Each constructor sets it, and only the destructor of the
 * manager it points at clears it. The manager holds the current cursor, which Update draws at the
 * mouse position when one is set. Saving and loading write and read only that cursor object.
 */
#include "gui/GUI_CursorManager.h"

#include "gui/GUI_HUD.h"

namespace GUI {

namespace {
CursorManager* g_manager = nullptr;
} // namespace

CursorManager::CursorManager()
{
    g_manager = this;
}

CursorManager::~CursorManager()
{
    if (g_manager == this)
        g_manager = nullptr;
}

CursorManager* CursorManager::GetInstance()
{
    return g_manager;
}

void CursorManager::SetInstance(CursorManager* manager)
{
    g_manager = manager;
}

int CursorManager::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "CursorManager");
}

void CursorManager::Update(float dt)
{
    const Math::Vector2D mouse = GetMousePosition();
    if (CurrentCursor)
        CurrentCursor->Draw(mouse, dt);
}

void CursorManager::SaveToFile(Core::File& file)
{
    file.WriteObject(CurrentCursor.Get());
}

void CursorManager::LoadFromFile(Core::File& file)
{
    Core::ReadObjectRef(file, CurrentCursor);
}

} // namespace GUI
