#pragma once
// Orvane::Level: one level: layers (a layer's index is its place in the list), viewports
// (drawn in their order), an optional jukebox, a name, a clear colour and the objects
// handed to it for safe keeping. The level factory builds it; the game starts it, runs its
// five passes every frame, ends it, cleans it up and lets go of it at a level change.
//
// Passes, in the frame's order:
//   UpdatePass(dt)            the Update hook, every layer's update, the sound listener, the jukebox
//   PreUpdatePass(dt)         every layer's pre-update pass
//   PrePhysicsUpdatePass(dt)  every layer's pre-physics pass
//   TransformPass()           every object's UpdateTransform
//   RenderPass(dt)            every viewport draws the scene graph
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Orvane_ManagedObjects.h"

namespace Orvane {

class GameObject;
class JukeBox;
class Layer;
class Viewport;

class Level : public Core::Object {
    CORE_OBJECT_CLASS(Level, "Orvane::Level")
public:
    Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // Runs Cleanup.
    ~Level() override;

    LuaScript* GetScriptEngine() override { return m_script; }
    int PushToScript(lua_State* state) override; // metatable "Level"
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // The game's level classes override these; here they call the level's script, when
    // it has one that loaded.
    virtual void OnStart();
    virtual void OnEnd();
    virtual void Update(float dt);

    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }
    void SetClearBackBuffer(bool on) { m_clearBackBuffer = on; }
    bool GetClearBackBuffer() const { return m_clearBackBuffer; }
    void SetClearColor(float r, float g, float b, float a);
    const float* GetClearColor() const { return m_clearColour; }

    // The layer's index becomes its place; its scene group joins the game's scene graph.
    // A null layer is ignored.
    void AddLayer(Layer* layer);
    uint32_t GetLayersCount() const { return static_cast<uint32_t>(m_layers.size()); }
    Layer* GetLayer(uint32_t index) const;
    Layer* GetLayer(const Core::String& name) const; // the first of that name

    // Null and a viewport already held are ignored.
    void AddViewport(Viewport* viewport);
    void RemoveViewport(Viewport* viewport);
    uint32_t GetViewportsCount() const { return static_cast<uint32_t>(m_viewports.size()); }
    Viewport* GetViewport(uint32_t index) const;
    Viewport* GetViewport(const Core::String& name) const;

    void SetJukeBox(JukeBox* jukebox);
    JukeBox* GetJukeBox() const;

    // Every object of every layer, layers in order, each in identifier order.
    void GetGameObjects(std::vector<GameObject*>& objects) const;
    void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& objects) const;
    // The first live object of that identifier in the layers in order; null when none.
    GameObject* FindGameObject(uint32_t id) const;

    // The level holds the object from then on and lets go of it at cleanup. False, with one
    // line on stderr, for a link Orvane_ManagedObjects.h refuses.
    bool AddManagedObject(Core::Object* object, const Core::String& name);
    uint32_t GetManagedObjectsCount() const { return static_cast<uint32_t>(m_managed.GetCount()); }
    ManagedObjects& GetManagedObjects() { return m_managed; }

    // The level whose saved record is being read, while its objects' collision partners
    // are found again (it is not the game's current level yet); null otherwise.
    static Level* GetLevelBeingLoaded();

    void SetScript(const Core::String& name) { m_scriptName = name; }
    const Core::String& GetScript() const { return m_scriptName; }
    // Loads the level's script (a file under Resources/Scripts), makes the level its
    // global "self" and calls its "Constructor"; OnStart, OnEnd, Update, Save and Load
    // call the hooks of the same names from then on.
    void RunScript();

    // Every layer's EndObjects, in order.
    void EndObjects();
    // Once: cleans up every layer's objects, lets go of layers, viewports, jukebox (its
    // music stopped), clears the scene graph's cameras, gives back the script and lets go
    // of the managed objects.
    void Cleanup();
    bool IsCleaned() const { return m_cleaned; }

    void UpdatePass(float dt);
    void PreUpdatePass(float dt);
    void PrePhysicsUpdatePass(float dt);
    void TransformPass();
    void RenderPass(float dt);

private:
    // RunScript, except that a script already read lends its compiled chunk instead of the
    // file when one does (ScriptEngine::FindLender). A load lets none of the replaced game's
    // scripts lend: a level it reads starts from its file as it is now (or from an object's
    // chunk read from it moments before). Reading the running game back after a refused
    // file lends the chunks it ran: a level whose script file has gone since still starts.
    // Answers false, starting nothing, when neither a chunk nor the file is there.
    bool RunScriptOfRecord();

    LuaScript* m_script = nullptr;
    ManagedObjects m_managed {*this};
    Core::String m_scriptName;
    std::vector<Core::RefPtr<Layer>> m_layers;
    std::vector<Core::RefPtr<Viewport>> m_viewports;
    float m_clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Core::String m_name;
    Core::RefPtr<JukeBox> m_jukebox;
    bool m_cleaned = false;
    bool m_clearBackBuffer = false;
    // Read from a record whose script had started (the counted form): the level writes that
    // form on, keeping its managed objects, even when reading started no script again (its
    // name starts none), as an object's and an emitter's records keep whether theirs started.
    bool m_scriptStartedBeforeRead = false;
};

} // namespace Orvane
