#pragma once
// Orvane::Layer: the game objects of one plane of a level.
//
// A layer keeps its objects by identifier (every pass walks them in ascending identifier
// order, the order the level builder made them in) and by name, defers every addition and
// removal to its next update (additions first: an object added and removed in one frame
// is started, then ended and cleaned up), carries a scene group whose matrix places the
// whole plane (z order, rotation, scale) and owns one layer of the collision engine with
// its static circles and segments.
//
//   Layer* layer = new ("MyLevel", __LINE__) Layer(10.0f);   // makes its collision layer
//   layer->SetName("layer1");
//   level->AddLayer(layer);
//   layer->SetCollisionProperties(origin, 2048, 2048, 64);   // the grid first: it empties
//   layer->AddGameObject(crate);
//   layer->ReadInformation_StaticCollision(path);            // then the static shapes
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "math/Math_Vector2D.h"

namespace Orvane {

class Circle;
class GameObject;
class Line;
class OrvPlayer;

class Layer : public Core::Object {
    CORE_OBJECT_CLASS(Layer, "Orvane::Layer")
public:
    // No collision layer (collision id 0): for a layer read from a saved game.
    Layer();
    // Makes a collision layer in the running game's collision engine.
    explicit Layer(float zOrder);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    ~Layer() override;

    int PushToScript(lua_State* state) override; // metatable "Layer"
    void SaveToFile(Core::File& file) override;
    // The lists a save writes. Writing an object runs its script's "Save", which may add,
    // rename or destroy objects: a level takes the lists of all its layers before it writes
    // any, so every layer writes, and the level's own sections after the layers count, the
    // objects there were when the save began. A layer written without them takes its own
    // when its write begins.
    struct SaveLists {
        std::vector<std::pair<Core::String, std::vector<Core::RefPtr<GameObject>>>> byName;
        std::vector<std::pair<uint32_t, Core::RefPtr<GameObject>>> objects;
        std::vector<Core::RefPtr<GameObject>> additions;
        std::vector<Core::RefPtr<GameObject>> removals;
    };
    void TakeSaveLists();
    // The lists taken (null when none are); the layer's write lets go of them.
    const SaveLists* GetSaveLists() const { return m_saveLists.get(); }
    void DropSaveLists() { m_saveLists.reset(); }
    void LoadFromFile(Core::File& file) override;

    // The layer's own per-frame hook, inside UpdatePass after the queues were served.
    virtual void Update(float dt) { }
    // Once: every object's Cleanup, then the layer's static shapes are deleted.
    virtual void CleanupObjects();

    // ---- settings ------------------------------------------------------------------------
    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }
    void SetZOrder(float z);
    float GetZOrder() const { return m_zOrder; }
    void SetScale(float sx, float sy);
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    void SetRotation(float degrees);
    float GetRotation() const { return m_rotation; }
    void SetIndex(uint32_t index) { m_index = index; }
    uint32_t GetIndex() const { return m_index; }
    uint8_t GetCollisionId() const { return m_collisionId; }
    Engine::TransformationGroup* GetSceneGroup() const { return m_sceneGroup.Get(); }
    const Core::RefPtr<Engine::TransformationGroup>& GetSceneGroupRef() const { return m_sceneGroup; }

    // ---- collision grid and static shapes ------------------------------------------------
    void SetCollisionProperties(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize);
    // Answer the new shape's collision id (0 when the engine has no such layer).
    int32_t AddStaticLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t group, int32_t userId);
    int32_t AddStaticCircle(const Math::Vector2D& centre, float radius, uint8_t group, int32_t userId);
    // Reads a static-collision text file and adds its shapes in file order
    // (Orvane_LayerCollisionFile.h); silent: a missing or damaged file adds what was read
    // before the damage.
    void ReadInformation_StaticCollision(const Core::String& path);

    // ---- objects -------------------------------------------------------------------------
    // Refuses (false, nothing changed) a null object, one that has a layer, one marked
    // removed, one whose identifier a live or queued object of this layer holds, and a
    // network registration the network layer refuses; and, while a saved game is read,
    // every object (see ReadingSavedGame). Otherwise places the object's proxy, queues it
    // and answers true.
    bool AddGameObject(GameObject* object, bool network = false, OrvPlayer* owner = nullptr);
    // Queues the object's removal (nothing for null, another layer's object or one already
    // removed; a network object only on the server).
    void RemoveGameObject(GameObject* object);
    GameObject* AddNetworkGameObject(const Core::String& templateName, OrvPlayer* owner);
    void QueueGameObject(GameObject* object);
    void QueueGameObjectRemoval(GameObject* object);
    void RenameGameObject(GameObject* object, const Core::String& oldName, const Core::String& newName);

    void GetGameObjects(std::vector<GameObject*>& objects) const;
    void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& objects) const;
    // Moves on whenever any layer's name lists change (an object queued, removed or renamed,
    // a layer loaded or destroyed), so a list of objects by name gathered at one value stays
    // true while it is unchanged.
    static uint64_t GetNameIndexGeneration() { return s_nameIndexGeneration; }
    // While a saved game is read, its layers hold what their records list and nothing more:
    // a script started by the read (a Constructor running again) adding to a layer adds
    // nothing, as what it added when it first ran was saved with the layer (added again, it
    // would be there twice, under an identifier the records hand out to another object).
    class ReadingSavedGame {
    public:
        ReadingSavedGame() { ++s_readingSavedGame; }
        ~ReadingSavedGame() { --s_readingSavedGame; }
        ReadingSavedGame(const ReadingSavedGame&) = delete;
        ReadingSavedGame& operator=(const ReadingSavedGame&) = delete;
    };
    uint32_t GetGameObjectsCount() const { return static_cast<uint32_t>(m_objects.size()); }
    // The live object of that identifier, null when none.
    GameObject* FindGameObject(uint32_t id) const;
    uint32_t GetPendingAdditionsCount() const { return static_cast<uint32_t>(m_pendingAdditions.size()); }
    uint32_t GetPendingRemovalsCount() const { return static_cast<uint32_t>(m_pendingRemovals.size()); }
    // The queued objects themselves (a saved game's checks and relink reach them too).
    const std::vector<Core::RefPtr<GameObject>>& GetPendingAdditions() const { return m_pendingAdditions; }
    const std::vector<Core::RefPtr<GameObject>>& GetPendingRemovals() const { return m_pendingRemovals; }

    // ---- passes (the level calls them) ------------------------------------------------------
    // Serves the additions (scene, identifier map, OnStart), then the removals (scene,
    // identifier map, OnEnd, Cleanup), then the Update hook, then every object's Update.
    void UpdatePass(float dt);
    void PreUpdatePass(float dt);
    void PrePhysicsUpdatePass(float dt);
    void TransformPass();
    void EndObjects();

    // ---- display of the static shapes ------------------------------------------------------
    void SetVisibleCollisionData(bool on);
    bool GetVisibleCollisionData() const { return m_collisionDataVisible; }
    void SetCollisionDataColor(const float colour[4]);
    const float* GetCollisionDataColor() const { return m_collisionDataColour; }
    void SetVisibleLayerPartition(bool on) { m_layerPartitionVisible = on; }
    bool GetVisibleLayerPartition() const { return m_layerPartitionVisible; }
    void SetLayerPartitionColor(const float colour[4]);
    const float* GetLayerPartitionColor() const { return m_layerPartitionColour; }

private:
    using NameList = std::list<Core::RefPtr<GameObject>>;

    void BuildTransform();
    void AddToNameIndex(GameObject* object, const Core::String& name);
    void RemoveFromNameIndex(GameObject* object);
    template <class Pass> void ForEachObject(Pass pass);

    Core::RefPtr<Engine::TransformationGroup> m_sceneGroup;
    std::unique_ptr<SaveLists> m_saveLists;
    std::vector<Core::RefPtr<GameObject>> m_pendingAdditions;
    std::vector<Core::RefPtr<GameObject>> m_pendingRemovals;
    // The queue being served, kept between frames so serving allocates nothing.
    std::vector<Core::RefPtr<GameObject>> m_serving;
    std::set<uint32_t> m_pendingIds;
    std::map<uint32_t, Core::RefPtr<GameObject>> m_objects;
    // Each name's objects in insertion order; an object's place in its list is kept so
    // that removing one of hundreds under a name does not walk the list.
    std::map<Core::String, NameList> m_byName;
    struct NamePlace {
        NameList* list;
        NameList::iterator place;
    };
    std::unordered_map<const GameObject*, NamePlace> m_namePlaces;
    static uint64_t s_nameIndexGeneration;
    static int s_readingSavedGame;
    Core::String m_name;
    float m_zOrder = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    uint32_t m_index = 0;
    bool m_cleaned = false;
    uint8_t m_collisionId = 0;
    // Held, so a display destroyed meanwhile by someone else is still safe to turn off.
    std::vector<Core::RefPtr<Line>> m_lineDisplays;
    std::vector<Core::RefPtr<Circle>> m_circleDisplays;
    std::vector<GameObject*> m_partitionDisplays;
    bool m_collisionDataVisible = false;
    bool m_layerPartitionVisible = false;
    float m_collisionDataColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_layerPartitionColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Math::Vector2D m_gridOrigin;
    int32_t m_gridWidth = 1;
    int32_t m_gridHeight = 1;
    int32_t m_gridCellSize = 1;
};

} // namespace Orvane
