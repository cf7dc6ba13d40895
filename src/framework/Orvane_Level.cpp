// Orvane::Level's saved record, in order: uint32 layer count and the layers, uint32
// viewport count and the viewports (object records); the clear colour (four floats); the
// name (string); the jukebox (object record); the cleaned byte; clear back buffer (byte);
// the script's name (string, empty without a script, or with a name a reader would start
// none from: nothing, or no plain file name); each sprite's collision-partner references;
// the pivot of every collision proxy (two floats each); once the script has started, its
// managed objects' records, then, while the script runs, its "Save".
//
// The cleaned byte also says how the managed objects' records follow: 2 (not cleaned) in
// this program's records of a level whose script started, running or stopped since, or that
// was read from such a record, counted, with each object's name and class
// (Orvane_ManagedObjects.h), read whether the script starts again or not; 0 (not cleaned)
// for a level whose script never started (none follow), and in earlier records, where as
// many records as the script's "Constructor" adds follow without a count; 1 for a level
// cleaned up.
#include "framework/Orvane_Level.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "collision2d/Collision_Engine.h"
#include "core/Core_File.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Viewport.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include "sound/Sound_Engine.h"
#include <lua.hpp>

namespace Orvane {

namespace {

Engine::SceneGraph* SceneGraphOfGame()
{
    Game* game = GetGame();
    return game ? game->GetSceneGraph() : nullptr;
}

// Layers and viewports a saved level may claim; each takes bytes, so the bytes left bound
// the claim too.
constexpr uint32_t kMaxSavedLevelEntries = 1u << 16;

// The farthest a collision proxy's pivot may lie from its object in a saved level.
constexpr float kMaxSavedPivot = 1.0e6f;

Collision2D::CollisionEngine* CollisionOfLevelGame()
{
    Game* game = GetGame();
    return game ? game->GetCollisionEngine() : nullptr;
}

// The level's objects whose collision proxy the engine holds, in the order their pivots are
// saved: each layer's live objects, then its queued ones (a level saved before its first
// frame holds all of its objects queued).
std::vector<std::pair<GameObject*, Collision2D::CollisionId>> ObjectsWithProxies(const Level& level)
{
    std::vector<std::pair<GameObject*, Collision2D::CollisionId>> found;
    Collision2D::CollisionEngine* collision = CollisionOfLevelGame();
    if (collision == nullptr)
        return found;
    std::vector<GameObject*> objects;
    for (uint32_t i = 0; i < level.GetLayersCount(); ++i) {
        const Layer* layer = level.GetLayer(i);
        layer->GetGameObjects(objects);
        for (const Core::RefPtr<GameObject>& queued : layer->GetPendingAdditions())
            objects.push_back(queued.Get());
        for (GameObject* object : objects) {
            Math::Vector2D pivot;
            const Collision2D::CollisionId id = object->GetLinkedCollisionId();
            if (id != 0 && collision->GetObjectOffset(id, pivot))
                found.emplace_back(object, id);
        }
    }
    return found;
}

} // namespace

static Core::ClassRegistrar s_levelRegistrar("Orvane::Level", &Core::CreateInstance<Level>);

Level::Level() = default;

Level* Level::GetLevelBeingLoaded()
{
    return CurrentContext().levelBeingLoaded;
}


Level::~Level()
{
    Cleanup();
    m_jukebox.Release();
}

int Level::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Level");
}

void Level::OnStart()
{
    if (m_script != nullptr)
        m_script->Call("OnStart");
}

void Level::OnEnd()
{
    if (m_script != nullptr)
        m_script->Call("OnEnd");
}

void Level::Update(float dt)
{
    if (m_script == nullptr || m_script->IsNotLoaded())
        return;
    lua_pushnumber(m_script->GetThread(), dt);
    m_script->Call("Update", 1);
}

void Level::RunScript()
{
    if (LoadOwnScript(m_script, nullptr, this, m_scriptName, false))
        m_script->Call("Constructor");
}

bool Level::RunScriptOfRecord()
{
    // A name that is no plain file name starts no script, as in RunScript. A script that can
    // come neither from a chunk already read nor from its file refuses the record: reading
    // a file that is not there would end the program.
    std::string path;
    if (!ScriptPath(m_scriptName, path))
        return true;
    if (!ScriptFromDataCanRun(m_scriptName, nullptr))
        return false;
    if (LoadOwnScript(m_script, nullptr, this, m_scriptName, true))
        m_script->Call("Constructor");
    return true;
}

void Level::SetClearColor(float r, float g, float b, float a)
{
    m_clearColour[0] = r;
    m_clearColour[1] = g;
    m_clearColour[2] = b;
    m_clearColour[3] = a;
}

// ---------------------------------------------------------------------------------------
// Layers, viewports, jukebox

void Level::AddLayer(Layer* layer)
{
    if (layer == nullptr)
        return;
    layer->SetIndex(static_cast<uint32_t>(m_layers.size()));
    m_layers.push_back(Core::RefPtr<Layer>(layer));
    if (Engine::SceneGraph* scene = SceneGraphOfGame())
        scene->AddChild(layer->GetSceneGroupRef());
}

Layer* Level::GetLayer(uint32_t index) const
{
    return index < m_layers.size() ? m_layers[index].Get() : nullptr;
}

Layer* Level::GetLayer(const Core::String& name) const
{
    for (const Core::RefPtr<Layer>& layer : m_layers) {
        if (layer->GetName() == name)
            return layer.Get();
    }
    return nullptr;
}

void Level::AddViewport(Viewport* viewport)
{
    if (viewport == nullptr)
        return;
    if (std::find(m_viewports.begin(), m_viewports.end(), viewport) != m_viewports.end())
        return;
    m_viewports.push_back(Core::RefPtr<Viewport>(viewport));
}

void Level::RemoveViewport(Viewport* viewport)
{
    auto it = std::find(m_viewports.begin(), m_viewports.end(), viewport);
    if (it != m_viewports.end())
        m_viewports.erase(it);
}

Viewport* Level::GetViewport(uint32_t index) const
{
    return index < m_viewports.size() ? m_viewports[index].Get() : nullptr;
}

Viewport* Level::GetViewport(const Core::String& name) const
{
    for (const Core::RefPtr<Viewport>& viewport : m_viewports) {
        if (viewport->GetName() == name)
            return viewport.Get();
    }
    return nullptr;
}

void Level::SetJukeBox(JukeBox* jukebox)
{
    m_jukebox = jukebox;
}

JukeBox* Level::GetJukeBox() const
{
    return m_jukebox.Get();
}

// ---------------------------------------------------------------------------------------
// Objects

void Level::GetGameObjects(std::vector<GameObject*>& objects) const
{
    objects.clear();
    std::vector<GameObject*> layerObjects;
    for (const Core::RefPtr<Layer>& layer : m_layers) {
        layer->GetGameObjects(layerObjects);
        objects.insert(objects.end(), layerObjects.begin(), layerObjects.end());
    }
}

void Level::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& objects) const
{
    objects.clear();
    std::vector<GameObject*> layerObjects;
    for (const Core::RefPtr<Layer>& layer : m_layers) {
        layer->GetGameObjectsByName(name, layerObjects);
        objects.insert(objects.end(), layerObjects.begin(), layerObjects.end());
    }
}

GameObject* Level::FindGameObject(uint32_t id) const
{
    for (const Core::RefPtr<Layer>& layer : m_layers) {
        if (GameObject* object = layer->FindGameObject(id))
            return object;
    }
    return nullptr;
}

bool Level::AddManagedObject(Core::Object* object, const Core::String& name)
{
    return m_managed.Add(object, name);
}

// ---------------------------------------------------------------------------------------
// End and cleanup

void Level::EndObjects()
{
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->EndObjects();
}

void Level::Cleanup()
{
    if (m_cleaned)
        return;
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->CleanupObjects();
    // The layers' groups leave the scene graph with them, or the next level would draw them.
    if (Engine::SceneGraph* scene = SceneGraphOfGame()) {
        for (const Core::RefPtr<Layer>& layer : m_layers)
            scene->RemoveChild(layer->GetSceneGroupRef());
    }
    m_layers.clear();
    m_viewports.clear();
    if (m_jukebox) {
        m_jukebox->StopMusic();
        m_jukebox.Release();
    }
    if (m_script != nullptr) {
        ScriptEngine::DestroyScript(m_script);
        m_script = nullptr;
    }
    m_managed.Clear();
    m_cleaned = true;
}

// ---------------------------------------------------------------------------------------
// Passes

void Level::UpdatePass(float dt)
{
    Update(dt);
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->UpdatePass(dt);
    if (Camera* listener = Camera::GetActiveListener()) {
        Game* game = GetGame();
        SoundEngine* sound = game ? game->GetSoundEngine() : nullptr;
        // The listener stands at its layer's depth; a camera in no layer listens at 0.
        const float z = listener->GetLayer() ? listener->GetLayer()->GetZOrder() : 0.0f;
        if (sound != nullptr)
            sound->SetListenerPosition(listener->GetPositionX(), listener->GetPositionY(), z);
    }
    if (m_jukebox)
        m_jukebox->Update(dt);
}

void Level::PreUpdatePass(float dt)
{
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->PreUpdatePass(dt);
}

void Level::PrePhysicsUpdatePass(float dt)
{
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->PrePhysicsUpdatePass(dt);
}

void Level::TransformPass()
{
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->TransformPass();
}

void Level::RenderPass(float dt)
{
    Engine::SceneGraph* scene = SceneGraphOfGame();
    if (scene == nullptr)
        return;
    scene->viewportCount = static_cast<int32_t>(m_viewports.size());
    for (std::size_t i = 0; i < m_viewports.size(); ++i) {
        scene->currentViewportIndex = static_cast<int32_t>(i);
        m_viewports[i]->Render(dt);
    }
}

// ---------------------------------------------------------------------------------------
// Stream form

void Level::SaveToFile(Core::File& file)
{
    // The objects as they are before any "Save" hook runs: the layers write these, and the
    // sections below follow them (see Layer::SaveLists).
    std::vector<Core::RefPtr<GameObject>> objects;
    std::vector<std::pair<Core::RefPtr<GameObject>, Collision2D::CollisionId>> proxies;
    Collision2D::CollisionEngine* collision = CollisionOfLevelGame();
    for (const Core::RefPtr<Layer>& layer : m_layers) {
        layer->TakeSaveLists();
        const Layer::SaveLists& lists = *layer->GetSaveLists();
        for (const auto& entry : lists.objects)
            objects.push_back(entry.second);
        if (collision == nullptr)
            continue;
        std::vector<GameObject*> withQueued;
        for (const auto& entry : lists.objects)
            withQueued.push_back(entry.second.Get());
        for (const Core::RefPtr<GameObject>& queued : lists.additions)
            withQueued.push_back(queued.Get());
        for (GameObject* object : withQueued) {
            Math::Vector2D pivot;
            const Collision2D::CollisionId id = object->GetLinkedCollisionId();
            if (id != 0 && collision->GetObjectOffset(id, pivot))
                proxies.emplace_back(Core::RefPtr<GameObject>(object), id);
        }
    }
    file.WriteUInt32(static_cast<uint32_t>(m_layers.size()));
    for (const Core::RefPtr<Layer>& layer : m_layers)
        file.WriteObject(layer.Get());
    // A layer the stream held already wrote itself earlier without these.
    for (const Core::RefPtr<Layer>& layer : m_layers)
        layer->DropSaveLists();
    file.WriteUInt32(static_cast<uint32_t>(m_viewports.size()));
    for (const Core::RefPtr<Viewport>& viewport : m_viewports)
        file.WriteObject(viewport.Get());
    for (float c : m_clearColour)
        file.WriteFloat(c);
    Core::WriteString(file, m_name);
    file.WriteObject(m_jukebox.Get());
    // A script that started keeps its managed objects in the counted form, also after it
    // stopped (an error, the budget, its file's top level): the reader starts it again from
    // its name, and its "Constructor" adds the objects whose records the earlier form would
    // have to hold.
    const bool scriptRuns = m_script != nullptr && !m_script->IsNotLoaded();
    const bool scriptStarted =
        !m_cleaned && ((m_script != nullptr && (scriptRuns || m_script->HasFailed())) || m_scriptStartedBeforeRead);
    file.WriteByte(m_cleaned ? 1 : (scriptStarted ? ManagedObjects::kCountedFormByte : 0));
    file.WriteBool(m_clearBackBuffer);
    // The name a reader starts the script from. A script renamed since it started to nothing,
    // or to a name that is no plain file name, would start nothing when read: the record
    // names none, which a reader takes the same way, without a word.
    const bool named = m_script != nullptr && IsPlainScriptName(m_scriptName);
    Core::WriteString(file, named ? m_scriptName : Core::String());
    // A name no script read and no file answers (the script renamed after it started) would
    // make the record unreadable, so the save fails instead.
    if (scriptStarted && named && !ScriptFromDataCanRun(m_scriptName, nullptr))
        RefuseSave(file, "the level \"" + std::string(m_name.c_str()) + "\" runs the script " + m_scriptName.c_str() +
                       ", which is not in Resources/Scripts (a load starts the level's script again)");
    for (const Core::RefPtr<GameObject>& object : objects) {
        if (dynamic_cast<Sprite*>(object.Get()) != nullptr)
            object->SaveObjectReferenceLists(file);
    }
    // The pivot of every collision proxy: the collision engine's record of a proxy keeps its
    // position less the pivot but not the pivot, and a proxy read back without it would stand
    // a pivot away from its object from the object's next move on.
    if (collision != nullptr) {
        for (const auto& entry : proxies) {
            Math::Vector2D pivot;
            collision->GetObjectOffset(entry.second, pivot);
            file.WriteFloat(pivot.x);
            file.WriteFloat(pivot.y);
        }
    }
    if (scriptStarted) {
        m_managed.Write(file);
        if (scriptRuns)
            m_script->Call("Save");
    }
}

void Level::LoadFromFile(Core::File& file)
{
    uint32_t count = file.ReadUInt32();
    if (file.Failed() || count > kMaxSavedLevelEntries || count > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        Layer* layer = dynamic_cast<Layer*>(file.ReadObject());
        if (layer == nullptr) {
            file.MarkFailed();
            return;
        }
        AddLayer(layer);
    }
    count = file.ReadUInt32();
    if (file.Failed() || count > kMaxSavedLevelEntries || count > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        Viewport* viewport = dynamic_cast<Viewport*>(file.ReadObject());
        if (viewport == nullptr) {
            file.MarkFailed();
            return;
        }
        AddViewport(viewport);
    }
    for (float& c : m_clearColour)
        c = file.ReadFloat();
    Core::ReadString(file, m_name);
    Core::ReadObjectRef(file, m_jukebox);
    const uint8_t cleaned = file.ReadByte();
    const bool counted = cleaned == ManagedObjects::kCountedFormByte;
    m_cleaned = cleaned != 0 && !counted;
    m_scriptStartedBeforeRead = counted;
    m_clearBackBuffer = file.ReadBool();
    m_scriptName.clear();
    Core::ReadString(file, m_scriptName);
    if (file.Failed())
        return;
    std::vector<GameObject*> objects;
    GetGameObjects(objects);
    Level*& beingLoaded = CurrentContext().levelBeingLoaded;
    beingLoaded = this;
    for (GameObject* object : objects) {
        if (dynamic_cast<Sprite*>(object) != nullptr)
            object->LoadObjectReferenceLists(file);
    }
    beingLoaded = nullptr;
    if (Collision2D::CollisionEngine* collision = CollisionOfLevelGame()) {
        for (const auto& entry : ObjectsWithProxies(*this)) {
            Math::Vector2D pivot;
            pivot.x = file.ReadFloat();
            pivot.y = file.ReadFloat();
            if (file.Failed() || !std::isfinite(pivot.x) || !std::isfinite(pivot.y) ||
                std::fabs(pivot.x) > kMaxSavedPivot || std::fabs(pivot.y) > kMaxSavedPivot) {
                file.MarkFailed();
                return;
            }
            collision->RestoreObjectOffset(entry.second, pivot);
        }
    }
    // The script starts again (its "Constructor" adds managed objects), the managed objects
    // read their records, then its "Load". Counted records are read whether it does or not.
    // A script that can come neither from a chunk already read nor from its file refuses
    // the record.
    if (counted && m_scriptName.empty() && !file.Failed()) {
        m_managed.Read(file, true, nullptr);
    } else if (!m_scriptName.empty() && !file.Failed()) {
        if (!RunScriptOfRecord()) {
            file.MarkFailed();
            return;
        }
        const bool runs = m_script != nullptr && !m_script->IsNotLoaded();
        m_managed.Read(file, counted, runs ? m_script : nullptr);
    }
}

} // namespace Orvane
