#pragma once
// Orvane::GameObject: the base of everything that lives in a layer.
//
// An object holds its pose (position, centre, rotation, scale, z order) and turns it into
// the matrix of its own scene node; its render properties (colour, opacity, visibility);
// its identity (name, identifier); its links into the collision engine (a proxy named by
// the collision id) and the physics engine (a rigid body named by the rigid-body id); the
// objects mounted on it; the objects it manages; and its life time.
//
// Life of an object:
//   GameObject* o = new ("MyLevel", __LINE__) Crate();
//   layer->AddGameObject(o);      // queued: layer set, in the name index
//   ...next layer update          // OnStart, then Update every frame
//   o->Destroy();                 // asks the layer to remove it
//   ...next layer update          // OnEnd, Cleanup (removed), the layer lets go
//
// The pose setters move the collision proxy, the rigid body and the mounted objects with
// the object, then rebuild the matrix. The rigid body calls the object back after each
// physics step (OnRigidBodyPose / OnRigidBodyOldPose), so physics moves the object and
// through it the proxy.
//
// Identifiers come from a process-wide counter (0, 1, 2, ...); the game sets it back to 0
// at every level change, so the identifiers of a level follow the order its builder made
// the objects in, and every per-frame pass visits the objects of a layer in that order.
//
// Owner words: the collision proxy's owner and the rigid body's user data hold
// static_cast<void*>(static_cast<GameObject*>(object)); FromOwner turns them back.
#include <cstdint>
#include <vector>

#include "collision2d/Collision_Id.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "framework/Orvane_ManagedObjects.h"
#include "math/Math_Vector2D.h"

class LuaScript;

namespace Collision2D {
class CollisionResults;
class DynamicObject;
class TileMap;
} // namespace Collision2D

namespace Physics2D {
class MassProperties;
class RigidBody;
} // namespace Physics2D

namespace Input {
class Keyboard;
class Mouse;
} // namespace Input

namespace Orvane {

class Layer;
class NetObjectID;
class OrvComponentManager;
class OrvPlayer;

class GameObject : public Core::Object {
    CORE_OBJECT_CLASS(GameObject, "Orvane::GameObject")
public:
    GameObject();
    // A copy: a new scene node (the source node's visibility), a new identifier, the
    // source's name, pose, render properties, life time, age and flags; no layer, mount or
    // mounted objects; clones of the source's collision proxy and rigid body (owned by
    // the copy); no network identity.
    GameObject(const GameObject& source);
    GameObject& operator=(const GameObject&) = delete;
    // Runs Cleanup (once), then releases the scene node.
    ~GameObject() override;

    static Core::Object* Create();

    // ---- Core::Object -----------------------------------------------------------------
    LuaScript* GetScriptEngine() override { return m_ownScript; }
    int PushToScript(lua_State* state) override; // metatable "GameObject"
    Core::Object* Clone() override;              // the copy constructor
    // The saved-game record and the collision-partner references (Orvane_GameObjectRecords.cpp).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Before a saved record is read into this live object (one a script's "Constructor" made
    // again while its owner was read): lets go of the collision proxy and rigid body it made
    // itself, as the record names those the saved engines hold for it; left, they would stay
    // in the engines with nobody naming them, colliding where nothing is seen.
    void LetGoOfEnginePartsForRecord();
    void SaveObjectReferenceLists(Core::File& file);
    void LoadObjectReferenceLists(Core::File& file);

    // ---- hooks, in the order the frame calls them ---------------------------------------
    // Asks the layer to remove the object (once; nothing when removed or destroyed).
    virtual void Destroy();
    virtual void OnStart(); // the layer took the object in
    virtual void OnEnd();   // the layer took the object out
    // Ages the object (Destroy when the life time is over, ending the update there), then
    // UpdateScript and SyncRenderState. A remote-driven object moves half-way towards its
    // network target instead of ageing.
    virtual void Update(float dt);
    virtual void UpdateScript(float dt); // the object's script "Update"; nothing without one
    // Once: leaves the layer (removed flag), unmounts, removes the proxy and the body,
    // gives the script back, releases the managed objects, sets the cleaned-up flag.
    virtual void Cleanup();
    virtual void PreUpdate(float dt) { }        // level pass 2 (objects not remote-driven)
    virtual void PrePhysicsUpdate(float dt) { } // level pass 3 (objects not remote-driven)
    virtual void SyncRenderState(float dt) { }  // kinds hand colour and opacity to their nodes

    // ---- identity -----------------------------------------------------------------------
    // Tells the layer's name index first (when in a layer and the name changes).
    void SetName(const Core::String& name);
    const Core::String& GetName() const { return m_name; }
    uint32_t GetID() const { return m_id; }
    Layer* GetLayer() const { return m_layer; }
    void SetLayer(Layer* layer) { m_layer = layer; } // the layer's own bookkeeping
    // The removed flag (set by Cleanup), not the destroyed flag.
    bool IsDestroyed() const { return m_removed; }
    bool IsDestroyRequested() const { return m_destroyed; }
    bool IsCleanedUp() const { return m_cleanedUp; }

    // The process-wide identifier counter: the next identifier a new object takes.
    static uint32_t GetIdentifierCounter();
    static void SetIdentifierCounter(uint32_t next);

    // ---- pose (every pose setter ends with UpdateTransform) ------------------------------
    void SetPosition(const Math::Vector2D& position);
    void SetPosition(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
    void SetPositionX(float x) { SetPosition(Math::Vector2D(x, m_position.y)); }
    void SetPositionY(float y) { SetPosition(Math::Vector2D(m_position.x, y)); }
    // As SetPosition, but the collision proxy takes the point as its old position.
    void SetOldPosition(const Math::Vector2D& position);
    const Math::Vector2D& GetPosition() const { return m_position; }
    float GetPositionX() const { return m_position.x; }
    float GetPositionY() const { return m_position.y; }

    void SetRotationAngle(float degrees);
    void SetOldRotationAngle(float degrees);
    float GetRotationAngle() const { return m_rotation; }
    Math::Vector2D GetDirection() const; // (cos a, sin a), single precision
    float GetDirectionX() const { return GetDirection().x; }
    float GetDirectionY() const { return GetDirection().y; }
    void SetDirection(const Math::Vector2D& direction);
    void SetDirection(float x, float y) { SetDirection(Math::Vector2D(x, y)); }
    void SetDirectionX(float x);
    void SetDirectionY(float y);

    void SetScale(float x, float y);
    void SetScaleX(float x) { SetScale(x, m_scaleY); }
    void SetScaleY(float y) { SetScale(m_scaleX, y); }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }

    // The pivot: the proxy's offset and the rigid body's centre of mass follow it.
    void SetCenter(const Math::Vector2D& centre);
    void SetCenterX(float x) { SetCenter(Math::Vector2D(x, m_centre.y)); }
    void SetCenterY(float y) { SetCenter(Math::Vector2D(m_centre.x, y)); }
    const Math::Vector2D& GetCenter() const { return m_centre; }
    float GetCenterX() const { return m_centre.x; }
    float GetCenterY() const { return m_centre.y; }

    // Stores the depth only; it enters the matrix at the next UpdateTransform (at the latest
    // in the layer's transform pass of the same frame).
    void SetZOrder(float z) { m_zOrder = z; }
    float GetZOrder() const { return m_zOrder; }

    // The node's matrix from the pose, while the transform is enabled:
    // T(p - c, z) x T(c) x Rz(angle) x T(-c) x S(sx, sy).
    void UpdateTransform();
    void SetTransformEnabled(bool on) { m_transformEnabled = on; }
    bool IsTransformEnabled() const { return m_transformEnabled; }

    // ---- render properties ---------------------------------------------------------------
    void SetModulationColor(float r, float g, float b, float a);
    void SetModulationR(float r) { m_colour[0] = r; }
    void SetModulationG(float g) { m_colour[1] = g; }
    void SetModulationB(float b) { m_colour[2] = b; }
    const float* GetModulationColor() const { return m_colour; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    float GetOpacity() const { return m_opacity; }
    void SetVisible(bool visible); // the node and everything below it
    bool GetVisible() const;

    Engine::TransformationGroup* GetSceneNode() const { return m_sceneNode.Get(); }
    const Core::RefPtr<Engine::TransformationGroup>& GetSceneNodeRef() const { return m_sceneNode; }

    // ---- mounts ------------------------------------------------------------------------
    // Mounted objects keep their offset from this object and turn with it about its
    // position. Mount/UnMount of the object itself do nothing. An object may be mounted on
    // several parents (each lists it; its mount support is the one it was mounted on last):
    // a move reaches it once whichever ways lead to it.
    //
    // The objects linked by mounts, either way, make a group. A saved game writes a group
    // as records nested in each other, so Mount refuses, with one line on stderr, to make a
    // group larger than kMaxMountGroup or a loop (an object mounted, through others, on
    // itself). Mounting an object a second time on the same parent only makes that parent
    // its support again. Answers whether the object is mounted here now.
    static constexpr uint32_t kMaxMountGroup = 256;
    bool Mount(GameObject* other);
    void UnMount(GameObject* other);
    // Null for an index outside the list.
    GameObject* GetMount(uint32_t index) const;
    uint32_t GetMountsCount() const { return static_cast<uint32_t>(m_mounted.size()); }
    bool IsMounted() const { return m_mount != nullptr; }
    GameObject* GetMountSupport() const { return m_mount; }
    // Moves this object and everything mounted on it, each once, by the translation and
    // the turn about the pivot.
    void MoveMounted(const Math::Vector2D& pivot, const Math::Vector2D& translation, float angleChange);

    // ---- life time ---------------------------------------------------------------------
    void SetLifeTime(float seconds) { m_lifeTime = seconds; } // 0 or less: no limit
    float GetLifeTime() const { return m_lifeTime; }
    float GetAge() const { return m_age; }
    void ResetAge() { m_age = 0.0f; }

    // ---- script -------------------------------------------------------------------------
    // The object's own script: a file under Resources/Scripts whose global functions the
    // object calls as hooks. OnStart, OnEnd, Update, Save and Load reach the script only
    // while the script-enabled flag is set; saved and network records carry the flag, and
    // the game sets it for the objects it builds.
    void SetScript(const Core::String& fileName) { m_scriptFileName = fileName; }
    const Core::String& GetScript() const { return m_scriptFileName; }
    void SetScriptEnabled(bool on) { m_scriptEnabled = on; }
    bool IsScriptEnabled() const { return m_scriptEnabled; }
    bool IsScriptLoaded() const { return m_scriptLoaded; }
    // Loads the script (reusing the compiled chunk of another object's script from the
    // same file), makes the object its global "self" and, unless loaded for the network,
    // calls its "Constructor".
    void RunScript(bool forNetwork = false);

    // ---- managed objects: the object holds them and lets go of them at cleanup ----------
    // False, with one line on stderr, for a link Orvane_ManagedObjects.h refuses.
    bool AddManagedObject(GameObject* object, const Core::String& name);
    uint32_t GetManagedObjectsCount() const { return static_cast<uint32_t>(m_managed.GetCount()); }
    ManagedObjects& GetManagedObjects() { return m_managed; }

    // ---- collision proxy (the collision engine owns it) ----------------------------------
    // Makes this object the proxy's owner and adds it to the running game's collision
    // engine in that collision layer at the object's position. Answers the collision id
    // (0 when refused: no game, a bad layer index; the proxy is then deleted).
    Collision2D::CollisionId AttachCollisionObject(Collision2D::DynamicObject* proxy, int32_t layerIndex);
    // Takes the proxy out of the collision engine; the collision id keeps its value.
    void RemoveCollision();
    uint32_t GetCollisionId() const { return m_collisionId; }
    // The id pose changes go to: 0 without a proxy or once it was removed.
    Collision2D::CollisionId GetLinkedCollisionId() const { return CollisionLink(); }
    // The proxy when the id names a dynamic object, else null.
    Collision2D::DynamicObject* GetDynamicObject() const;
    // The collision tile map when the id names one, else null.
    Collision2D::TileMap* GetTileMapCollisionObject() const;
    // This frame's results; null without a proxy (queries then answer false or 0).
    Collision2D::CollisionResults* GetCollisionResults() const;

    // ---- queries over this frame's collision results --------------------------------------
    bool ObjectInCollision() const;
    int32_t GetNumberOfCollidedSprites(bool geometric) const;
    int32_t GetNumberOfCollidedCircles() const;
    int32_t GetNumberOfCollidedLineSegments() const;
    int32_t GetNumberOfCollidedTileMaps() const;
    // The partner game object of sprite result `index`; null when missing or out of range.
    GameObject* GetCollidedSprite(int32_t index, bool geometric) const;
    bool IsCollidedWithSprite(const Core::String& name, bool geometric) const;
    bool IsCollidedWithSpriteLineSegment(uint32_t userId) const;
    bool IsCollidedWithSpriteCircle(uint32_t userId) const;
    bool IsCollidedWithLineSegment(uint32_t userId) const;
    bool IsCollidedWithCircle(uint32_t userId) const;
    bool IsCollidedWithTileMap(const Core::String& name) const;
    // Own segment (circle) user id among this frame's contacts; with a partner id the
    // contact's "userId" must match it too.
    bool IsMyLineSegmentCollided(int32_t ownId) const;
    bool IsMyLineSegmentCollided(int32_t ownId, uint32_t partnerId) const;
    bool IsMyCircleCollided(int32_t ownId) const;
    bool IsMyCircleCollided(int32_t ownId, uint32_t partnerId) const;
    // Entries of tile-map result `resultIndex` from `firstEntry` on that pass every active
    // filter (id unless 255; cellX, cellY, hot spot unless negative; side unless 0);
    // their indices as 8-bit values. Answers whether any matched.
    struct TileMapEntryFilter {
        int32_t id = 255;
        int32_t hotSpotIndex = -1;
        int32_t cellX = -1;
        int32_t cellY = -1;
        int32_t collisionSide = 0;
    };
    bool GetTileMapEntries(bool newEntries, const TileMapEntryFilter& filter, int32_t resultIndex, int32_t firstEntry,
                           std::vector<uint8_t>& indices) const;

    // ---- rigid body (the physics engine owns it) -------------------------------------------
    // Creates the body with the pose callbacks, places it at the object's pose and adds it
    // to the physics engine. False (and nothing done) when the object has a body already
    // or there is no game.
    bool AddPhysicalProperties(const Physics2D::MassProperties& massProperties, int integratorKind);
    // Removes the body; false when there is none.
    bool RemovePhysicalProperties();
    uint32_t GetPhysicsId() const { return m_rigidBodyId; }
    // Reads the velocity, keeps its direction and gives it this length; false when the
    // body answers nothing.
    bool SetSpeed(float speed);
    float GetSpeed() const;
    bool SetVelocityDirection(const Math::Vector2D& direction);
    // The physics engine's pose callbacks: the body's new pose (after integration) and
    // old pose (after the position pass) become the object's.
    static int OnRigidBodyPose(Physics2D::RigidBody* body, void* owner);
    static int OnRigidBodyOldPose(Physics2D::RigidBody* body, void* owner);
    // Sets both callbacks on every body of the list (after a saved game was read).
    static void InstallPoseCallbacks(const std::vector<Physics2D::RigidBody*>& bodies);

    // The owner word of a proxy or body back to its object (null for null).
    static GameObject* FromOwner(void* owner) { return static_cast<GameObject*>(owner); }
    void* AsOwner() { return static_cast<void*>(this); }

    // ---- network ---------------------------------------------------------------------------
    // Whether the object has a network identity (given by the network layer).
    bool IsNetworkObject() const { return m_networkIdentity.Get() != nullptr; }
    // Driven from the network: has an identity and this machine is not the server.
    bool IsRemoteDriven() const;
    const Core::String& GetNetworkTemplateName() const { return m_networkTemplateName; }
    void SetNetworkTemplateName(const Core::String& name) { m_networkTemplateName = name; }

    // The network records (Orvane_GameObjectNetRecords.cpp). The creation record describes
    // the object to a client that clones it from a template; the sync record carries what
    // changes, every send tick. A receiver that meets a record cut short leaves the object
    // as it was and marks the stream failed.
    virtual void NetworkSave(Core::File& file);
    virtual void NetworkLoad(Core::File& file);
    virtual void NetworkSyncSend(Core::File& file);
    virtual void NetworkSyncReceive(Core::File& file);
    // The identity (null when not networked); setting one replaces the earlier one.
    NetObjectID* GetNetworkIdentity() const;
    void SetNetworkIdentity(NetObjectID* identity);
    // The record stream of the network operation running on the object, else null (the
    // kinds' SaveNetworkData and LoadNetworkData script methods write and read it).
    void SetCurrentNetworkStream(Core::File* file) { m_currentNetworkStream = file; }
    Core::File* GetCurrentNetworkStream() const { return m_currentNetworkStream; }
    // Gives the object a new identity with the same number and this owner (the local
    // player when null). False without an identity or without a player to take.
    bool ChangeNetworkOwner(OrvPlayer* player);
    // On a host in a network game, the devices of the player who owns the object (the
    // game's own for the host's player, the networked copy fed from messages for a
    // client's); everywhere else the game's own.
    Input::Keyboard* GetNetworkKeyboard() const;
    Input::Mouse* GetNetworkMouse() const;
    // Where a remote-driven object is heading.
    const Math::Vector2D& GetNetworkTargetPosition() const { return m_networkTargetPosition; }
    float GetNetworkTargetAngle() const { return m_networkTargetAngle; }
    // Gives the object a new, empty component record (letting go of an earlier one); the
    // object lets go of it when it goes. Null until the first call.
    void CreateNetworkComponents();
    OrvComponentManager* GetNetworkComponents() const;

protected:
    // The network records read whole before any field is applied, so a record cut short
    // changes nothing (Orvane_GameObjectNetRecords.cpp).
    // Both network records start with the object's placement: name, position, centre,
    // rotation, scale, visibility.
    struct NetPlacement;
    struct NetCreationFields;
    struct NetSyncFields;
    void WriteNetPlacement(Core::File& file) const;
    static void ReadNetPlacement(Core::File& file, NetPlacement& placement);
    static void ReadNetCreationFields(Core::File& file, NetCreationFields& fields);
    void ApplyNetCreationFields(const NetCreationFields& fields);
    // The creation fields applied, then the object's script started for the network and its
    // "NetworkLoad" run: it reads the values the sender's script wrote after the object's part.
    void ApplyNetCreationAndStartScript(const NetCreationFields& fields);
    // Whether the sender's script wrote values right after the object's part of a record
    // (so a kind's own fields come after them).
    static bool ScriptValuesFollow(const NetCreationFields& fields);
    static void ReadNetSyncFields(Core::File& file, NetSyncFields& fields);
    void ApplyNetSyncFields(const NetSyncFields& fields);

    // Everything mounted on this object, through any number of mounts, each once, in the
    // order a depth-first walk of the lists meets them (this object first when asked).
    void CollectMounted(std::vector<GameObject*>& objects, bool withThis);
    // Moves what CollectMounted gives (without this object) by the translation and the
    // turn about the pivot.
    void MoveMountedObjects(const Math::Vector2D& pivot, const Math::Vector2D& translation, float angleChange);
    // This object's own part of a mounted move: pose, proxy, body, matrix.
    void MoveAsMounted(const Math::Vector2D& pivot, const Math::Vector2D& translation, float angleChange);
    // Takes the object out of every list it is in and empties its own list.
    void UnlinkMounts();
    // Whether a Mount of `other` keeps the group within kMaxMountGroup and makes no loop.
    bool MountFits(GameObject* other);

    // Tells the proxy and the body the current position/angle (no mounts, no matrix).
    void PushPositionToLinks(bool old);
    void PushAngleToLinks(bool old);
    // The collision id to send pose changes to: 0 once the proxy was removed or when the id
    // does not fit the engine's signed ids.
    Collision2D::CollisionId CollisionLink() const;

    // Fields in the order of the saved record where they appear there.
    // For the kinds' copy constructors, once the copy is whole: a copy of an object whose
    // script runs starts the source's compiled script and calls its "OnClone" with the
    // source.
    void CallOnClone(const GameObject& source);
    // Calls the global function `name` of the own script, when it is loaded, with the
    // object (its PushToScript) as its one argument.
    void CallScriptWithObject(const char* name, Core::Base* object);

    ManagedObjects m_managed {*this}; // game objects only; let go of at cleanup
    bool m_scriptCloned = false;
    LuaScript* m_sourceScript = nullptr; // not owned
    LuaScript* m_ownScript = nullptr;    // given back at cleanup
    Core::String m_scriptFileName;
    bool m_scriptEnabled = false;
    bool m_scriptLoaded = false;
    Core::File* m_currentNetworkStream = nullptr;
    Core::RefPtr<Engine::TransformationGroup> m_sceneNode;
    Core::RefPtr<Core::Object> m_networkComponents; // an OrvComponentManager, or null
    Math::Vector2D m_position;
    Math::Vector2D m_centre;
    float m_rotation = 0.0f;
    Core::RefPtr<Core::Object> m_networkIdentity; // set by the network layer
    std::vector<GameObject*> m_mounted;           // not counted
    GameObject* m_mount = nullptr;                // not counted
    // Every object whose list holds this one, once each (not counted), so that an object
    // leaving takes itself out of all of them.
    std::vector<GameObject*> m_parents;
    // The last walk over mounts that reached this object.
    uint64_t m_walkMark = 0;
    Layer* m_layer = nullptr;                     // not counted
    Core::String m_name;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_opacity = 1.0f;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_lifeTime = 0.0f;
    float m_age = 0.0f;
    float m_zOrder = 0.0f;
    uint32_t m_id = 0;
    uint32_t m_collisionId = 0;
    uint32_t m_rigidBodyId = 0;
    // Set by RemoveCollision: the id keeps its value for the game's code, but its slot may
    // go to another object, so the pose setters and cleanup no longer send anything there.
    bool m_collisionRemoved = false;
    bool m_removed = false;
    bool m_destroyed = false;
    bool m_transformEnabled = true;
    bool m_cleanedUp = false;
    Math::Vector2D m_networkTargetPosition;
    float m_networkTargetAngle = 0.0f;
    bool m_networkTargetPending = false;
    Core::String m_networkTemplateName = "0";
};

// Every object of the current level with that name (empty without a level).
void FindGameObjectsByName(const Core::String& name, std::vector<GameObject*>& objects);

} // namespace Orvane
