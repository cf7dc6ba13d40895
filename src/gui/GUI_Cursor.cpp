/*
 * Loads a cursor texture and, on each Draw, draws it as a kSize square at the mouse point minus
 * Offset, clipped to the screen and at the largest float depth. Saving writes the offset and then
 * the image path. Loading reads them in the same order and rebuilds the texture and render
 * context, so a loaded cursor draws like a newly built one.
 */
#include "gui/GUI_Cursor.h"

#include "gui/GUI_Graphics.h"
#include "gui/GUI_ResourceFolders.h"

#include <limits>

namespace GUI {

Cursor::Cursor(const Core::String& imagePath) : ImagePath(imagePath)
{
    Texture = Graphics::LoadTexture(ImagePath, true);
    CursorContext = new ("GUI_Cursor", __LINE__) Engine::TextRenderContext();
}

int Cursor::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Cursor");
}

void Cursor::Draw(const Math::Vector2D& mouse, float dt)
{
    Graphics* g = Graphics::GetInstance();
    if (g == nullptr)
        return;
    g->Reset();
    g->SetDepth(std::numeric_limits<float>::max());
    // The rectangle's corner is the mouse point minus Offset: with Offset (0, 32) and the mouse at
    // (100, 200), the quad spans (100, 168) to (132, 200).
    TRectangle rect(mouse.x - Offset.x, mouse.y - Offset.y, kSize, kSize);
    g->SetClipRectangle(Graphics::GetScreenRectangle());
    g->DrawImage(*CursorContext, rect, Texture);
    Graphics::SubmitImage(CursorContext);
}

void Cursor::SaveToFile(Core::File& file)
{
    file.WriteFloat(Offset.x);
    file.WriteFloat(Offset.y);
    WriteResourcePath(file, ImagePath);
}

void Cursor::LoadFromFile(Core::File& file)
{
    Offset.x = file.ReadFloat();
    Offset.y = file.ReadFloat();
    ReadResourcePath(file, ImagePath);
    Texture = Graphics::LoadTexture(ImagePath, true);
    CursorContext = new ("GUI_Cursor", __LINE__) Engine::TextRenderContext();
}

} // namespace GUI
