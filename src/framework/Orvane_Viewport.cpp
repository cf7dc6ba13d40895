/*
 * Keeps a viewport's rectangle, clear colour and background in a scene viewport that it creates,
 * and draws the current scene graph through its camera into that rectangle. On construction each
 * viewport enters its game context's live-viewport list and the destructor takes it out again;
 * that list is what lets DropCamera clear a departing camera from every viewport. Width and height
 * pass through NotNegative on every way in: the constructor, the setters and loading. Saving and
 * loading use the same field order. Loading rebuilds the background path from the saved level name
 * and file name, and marks the file failed when ResolveResource refuses that path.
 */
#include "framework/Orvane_Viewport.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_GameContext.h"
#include "math/Math_Vector4D.h"

namespace Orvane {

namespace {

int32_t NotNegative(int32_t value)
{
    // For example, -5 gives 0, while 0 and positive values are returned unchanged.
    return value < 0 ? 0 : value;
}
} // namespace

// A game knows its live viewports, so that a camera going away can be taken out of all of
// them.
Viewport::Viewport(int32_t x, int32_t y, int32_t width, int32_t height) : m_context(CurrentContextRef())
{
    sceneViewport.Assign(new ("Orvane_Viewport", __LINE__)
                             Engine::Viewport(x, y, NotNegative(width), NotNegative(height), 0));
    // m_context is a shared_ptr, so the context and its list outlive this viewport and the
    // destructor can always reach them.
    m_context->liveViewports.push_back(this);
}

Viewport::Viewport() : Viewport(0, 0, 800, 600) { }

Viewport::~Viewport()
{
    std::vector<Viewport*>& list = m_context->liveViewports;
    // Erase-remove takes out every entry equal to this. Each viewport pushes itself exactly once
    // and copies are deleted, so one entry goes.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Viewport::DropCamera(GameContext& context, const Camera* gone)
{
    // The camera pointer is only compared with each viewport's camera, never dereferenced.
    for (Viewport* viewport : context.liveViewports)
        if (viewport->camera == gone)
            viewport->camera = nullptr;
}

int Viewport::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "Viewport");
}

void Viewport::Render(float)
{
    Engine::SceneGraph* scene = Engine::SceneGraph::GetCurrent();
    // Without a camera or a current scene graph nothing is drawn, not even the clear colour.
    if (!camera || !scene)
        return;
    scene->Render(camera->GetSceneCameraRef(), sceneViewport);
}

void Viewport::Set(int32_t x, int32_t y, int32_t width, int32_t height)
{
    sceneViewport->x = x;
    sceneViewport->y = y;
    sceneViewport->width = NotNegative(width);
    sceneViewport->height = NotNegative(height);
}

void Viewport::SetPosition(int32_t x, int32_t y)
{
    sceneViewport->x = x;
    sceneViewport->y = y;
}

void Viewport::SetWidth(int32_t width)
{
    sceneViewport->width = NotNegative(width);
}

void Viewport::SetHeight(int32_t height)
{
    sceneViewport->height = NotNegative(height);
}

Math::Vector2D Viewport::GetPosition() const
{
    return Math::Vector2D(static_cast<float>(sceneViewport->x), static_cast<float>(sceneViewport->y));
}

void Viewport::SetBackground(const Core::String& path)
{
    background = path;
    // The path is also kept in background, which GetBackground answers and SaveToFile writes.
    sceneViewport->SetBackground(path.c_str());
}

void Viewport::SaveToFile(Core::File& file)
{
    Core::WriteString(file, name);
    file.WriteObject(camera);
    // LoadFromFile reads these fields back in this exact order.
    file.WriteInt32(sceneViewport->x);
    file.WriteInt32(sceneViewport->y);
    file.WriteInt32(sceneViewport->width);
    file.WriteInt32(sceneViewport->height);
    const Renderer::Color& c = sceneViewport->GetClearColor();
    Math::WriteFloat4(file, c.r, c.g, c.b, c.a);
    // The level saved is the one current at save time. Only the file-name part of the background
    // is kept, and loading joins the two again.
    Core::WriteString(file, Core::String(Kinds::GetCurrentLevelName().c_str()));
    Core::WriteString(file, Core::String(Kinds::FileNamePart(background.c_str()).c_str()));
}

void Viewport::LoadFromFile(Core::File& file)
{
    name.clear();
    Core::ReadString(file, name);
    Camera* loaded = nullptr;
    Core::ReadObjectPointer(file, loaded);
    // A camera read back as already cleaned up is gone as far as drawing goes.
    camera = (loaded && !loaded->IsCleanupDone()) ? loaded : nullptr;
    sceneViewport->x = file.ReadInt32();
    sceneViewport->y = file.ReadInt32();
    // Negative sizes read from the file become 0, as they do through the setters.
    sceneViewport->width = NotNegative(file.ReadInt32());
    sceneViewport->height = NotNegative(file.ReadInt32());
    Renderer::Color colour(0.0f, 0.0f, 0.0f, 1.0f);
    Math::ReadFloat4(file, colour.r, colour.g, colour.b, colour.a);
    sceneViewport->SetClearColor(colour);
    Core::String levelName;
    Core::ReadString(file, levelName);
    Core::String fileName;
    Core::ReadString(file, fileName);
    // Cleared before the early returns, so a failed read or an empty file name leaves
    // GetBackground empty.
    background.clear();
    if (file.Failed() || fileName.empty())
        return;
    // The two names come from the file: the path they make must stay inside Resources.
    std::string path;
    // For example, level "Forest" and file "sky.png" give "Forest/sky.png"; with an empty level
    // name it is just "sky.png".
    const std::string relative =
        levelName.empty() ? std::string(fileName.c_str()) : std::string(levelName.c_str()) + "/" + fileName.c_str();
    if (!Kinds::ResolveResource("Viewports Backgrounds", relative, path)) {
        // Marking the file failed lets the caller see that this load did not succeed.
        file.MarkFailed();
        return;
    }
    SetBackground(Core::String(path.c_str()));
}

} // namespace Orvane
