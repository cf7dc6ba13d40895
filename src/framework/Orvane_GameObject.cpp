/*
 * A game object is a scene node with a 2D pose, an optional script, an optional collision proxy
 * and rigid body, and links to the objects it carries and those that carry it. Every call reaches
 * the engines of the current game through GetGame, so outside a game the engine work is skipped.
 * Ids are kept as unsigned words and checked with FitsEngineId before any engine sees them. Each
 * pose setter first stores the pose, then pushes it to the proxy and the body, moves the carried
 * objects by the same change, and finally rebuilds the node's matrix. The physics pose callbacks
 * send the body's pose back through those same setters. The work over mounts is charged to the
 * running script's budget.
 */
#include "framework/Orvane_GameObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_Results.h"
#include "collision2d/Collision_TileMap.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/net/Orvane_OrvComponentManager.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/Orvane_ScriptClasses.h"
#include "math/Math_Matrix4.h"
#include "physics2d/Physics_PhysicsEngine.h"
#include "script/Lua_Budget.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <lua.hpp>

namespace Orvane {

namespace {

// Post-increment: this returns the counter before advancing it, so a fresh context's first object
// takes 0 and the next takes 1.
uint32_t TakeIdentifier()
{
    return CurrentContext().nextIdentifier++;
}

// Null outside a game, so every caller reads a missing engine as nothing to do.
Collision2D::CollisionEngine* CollisionEngineOfGame()
{
    Game* game = GetGame();
    return game ? game->GetCollisionEngine() : nullptr;
}

Physics2D::PhysicsEngine* PhysicsEngineOfGame()
{
    Game* game = GetGame();
    return game ? game->GetPhysicsEngine() : nullptr;
}

// Object ids are unsigned words; the engines take signed ones. An id that does not fit a
// positive int names nothing, so it is not handed over at all.
bool FitsEngineId(uint32_t id)
{
    // 0 is refused, and so is any value above 2147483647; for example 2147483648 would turn
    // negative as an int.
    return id != 0 && id <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
}

// Counts the walks over mounts; each marks the objects it reaches with its own number.
std::atomic<uint64_t> s_walkCounter {0};

// What the work over mounts costs the script call that asks for it (LuaChargeWork: nothing
// outside a script call), in instructions: each walk (its lists made), each step of a walk
// (an object reached or a link followed), each object a move places (its pose, proxy, body
// and matrix), and the entries of the lists that Mount and UnMount look through. Set from
// their times against plain instructions (bench/script/Script_ChargesBench.cpp), on the
// side of charging too much, so that a loop moving, remounting or refusing to mount a whole
// group is stopped about as soon as the same loop on a lone object.
constexpr long kWalkCost = 32;
constexpr long kWalkStepCost = 2;
constexpr long kPlacedCost = 48;
// ChargeListEntries divides by this: 8 entries cost one unit, and a list of fewer than 8 costs
// nothing after integer division.
constexpr long kListEntriesPerUnit = 8;

void ChargeListEntries(std::size_t entries)
{
    // Example: 23 entries charge 23 / 8 = 2 instructions.
    LuaChargeWork(static_cast<long>(entries / kListEntriesPerUnit));
}

Core::RefPtr<Engine::TransformationGroup> NewSceneNode()
{
    // Each object, copies included, gets a node of its own, allocated through the engine's tagged
    // operator new.
    return Core::RefPtr<Engine::TransformationGroup>(new ("Orvane_GameObject", __LINE__) Engine::TransformationGroup());
}

} // namespace

// Registers Create under this class name, so the class registry can build the object from its
// name.
static Core::ClassRegistrar s_gameObjectRegistrar("Orvane::GameObject", &GameObject::Create);

// The identifier comes from whichever context is current while the object is being built.
GameObject::GameObject() : m_sceneNode(NewSceneNode()), m_id(TakeIdentifier()) { }

// A copy takes the source's pose, looks and flags, but gets a node of its own and a new
// identifier; its proxy and body are cloned from the source's when a game is current.
GameObject::GameObject(const GameObject& source)
    : Core::Object(source), m_scriptFileName(source.m_scriptFileName), m_scriptEnabled(source.m_scriptEnabled),
      m_scriptLoaded(source.m_scriptLoaded), m_sceneNode(NewSceneNode()), m_position(source.m_position),
      m_centre(source.m_centre), m_rotation(source.m_rotation), m_name(source.m_name), m_scaleX(source.m_scaleX),
      m_scaleY(source.m_scaleY), m_opacity(source.m_opacity), m_lifeTime(source.m_lifeTime), m_age(source.m_age),
      m_zOrder(source.m_zOrder), m_id(TakeIdentifier()), m_removed(source.m_removed), m_destroyed(source.m_destroyed),
      m_transformEnabled(source.m_transformEnabled), m_cleanedUp(source.m_cleanedUp)
{
    std::copy(source.m_colour, source.m_colour + 4, m_colour);
    // The new node starts with the source's visibility.
    m_sceneNode->SetVisible(source.GetVisible(), false);
    // The source's script becomes the one the copy's script loads from in CallOnClone; it is null
    // when the source has none.
    m_sourceScript = source.m_ownScript;
    // Only a live collision link is cloned. The clone is placed at the copy's position and owned
    // by the copy, so partner lookups and RemoveCollision resolve to the copy.
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) {
        if (const Collision2D::CollisionId id = source.CollisionLink())
            m_collisionId = static_cast<uint32_t>(collision->CloneObject(id, m_position, AsOwner()));
    }
    if (Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame()) {
        if (FitsEngineId(source.m_rigidBodyId)) {
            // An answer of 0 or less means the clone was not made, and it is stored as 0, meaning
            // no body.
            const int id = physics->CloneRigidBody(static_cast<int>(source.m_rigidBodyId), AsOwner());
            m_rigidBodyId = id > 0 ? static_cast<uint32_t>(id) : 0;
        }
    }
    // A running script's managed objects go with the copy: the copy's own script reaches
    // them by name. The script itself starts once the copy is whole (CallOnClone).
    if (source.m_scriptEnabled && source.m_ownScript != nullptr) {
        // This flag is what later allows CallOnClone to load and run the copy's script.
        m_scriptCloned = true;
        m_ownScript = CreateOwnScript();
        // The managed objects are copied against the copy's new script.
        m_managed.CopyFrom(source.m_managed, m_ownScript);
    }
}

GameObject::~GameObject()
{
    // Cleanup runs first, so the script, the proxy and the body go while the game can still be
    // reached.
    Cleanup();
    // An object read as cleaned up already skips Cleanup, but must not stay in any list.
    UnlinkMounts();
    m_sceneNode.Release();
    m_networkComponents.Release();
    m_networkIdentity.Release();
}

void GameObject::CreateNetworkComponents()
{
    m_networkComponents.Assign(new ("Orvane_GameObject", __LINE__) OrvComponentManager());
}

OrvComponentManager* GameObject::GetNetworkComponents() const
{
    // Assumes the stored object is the OrvComponentManager that CreateNetworkComponents puts
    // there.
    return static_cast<OrvComponentManager*>(m_networkComponents.Get());
}

Core::Object* GameObject::Create()
{
    return new ("Orvane_GameObject", __LINE__) GameObject();
}

int GameObject::PushToScript(lua_State* state)
{
    // When this answers 0, CallScriptWithObject pushes nil in its place.
    return Core::Base::PushUserdata(state, this, "GameObject");
}

Core::Object* GameObject::Clone()
{
    // Goes through the copy constructor, so the clone has a new id, node, proxy and body; its
    // script starts only once CallOnClone runs.
    return new ("Orvane_GameObject", __LINE__) GameObject(*this);
}

// ---------------------------------------------------------------------------------------
// Hooks

void GameObject::Destroy()
{
    // Destroy runs only once: an object already removed or destroyed neither calls its script
    // again nor asks its layer a second time.
    if (m_removed || m_destroyed)
        return;
    // The flag is set before the script call, so a Destroy made from the script's own Destroy
    // stops at the guard.
    m_destroyed = true;
    // Unlike OnStart and OnEnd, this hook runs even when the script is disabled.
    if (m_ownScript != nullptr)
        m_ownScript->Call("Destroy");
    // The layer is asked last, after the script has seen the object.
    if (m_layer != nullptr)
        m_layer->RemoveGameObject(this);
}

void GameObject::OnStart()
{
    if (m_ownScript != nullptr && m_scriptEnabled)
        m_ownScript->Call("OnStart");
}

void GameObject::OnEnd()
{
    if (m_ownScript != nullptr && m_scriptEnabled)
        m_ownScript->Call("OnEnd");
}

void GameObject::Update(float dt)
{
    // A remote-driven object skips its lifetime and its script. Each frame it halves the distance
    // to the network target, whatever dt is: from 0 towards a target of 10 it goes to 5, then 7.5,
    // then 8.75.
    if (IsRemoteDriven()) {
        Math::Vector2D position = m_position;
        const Math::Vector2D difference = m_networkTargetPosition - position;
        if (difference.Length() > 0.0f)
            position += difference * 0.5f;
        float angle = m_rotation;
        const float turn = m_networkTargetAngle - angle;
        if (turn != 0.0f)
            angle += turn * 0.5f;
        // Stored first, so the setters see no change and mounted objects stay put while
        // the proxy, the body and the matrix follow.
        m_rotation = angle;
        m_position = position;
        SetRotationAngle(angle);
        SetPosition(position);
    } else {
        // A lifetime of 0 or less means the object never expires.
        if (m_lifeTime > 0.0f) {
            m_age += dt;
            // The test is strict, so an age equal to the lifetime lives one more frame. Example:
            // lifetime 2, age 1.9 and dt 0.2 give age 2.1, and the object is destroyed before
            // SyncRenderState runs.
            if (m_lifeTime < m_age) {
                Destroy();
                return;
            }
        }
        UpdateScript(dt);
    }
    SyncRenderState(dt);
}

void GameObject::UpdateScript(float dt)
{
    if (m_ownScript == nullptr || !m_scriptEnabled || m_ownScript->IsNotLoaded())
        return;
    // dt is pushed onto the script's thread as the single argument that Call is told to take.
    lua_pushnumber(m_ownScript->GetThread(), dt);
    m_ownScript->Call("Update", 1);
}

void GameObject::RunScript(bool forNetwork)
{
    // A failed load leaves m_scriptLoaded untouched and calls no constructor.
    if (!LoadOwnScript(m_ownScript, &m_sourceScript, this, m_scriptFileName, true))
        return;
    m_scriptLoaded = true;
    // Network objects load their script without running its Constructor.
    if (!forNetwork)
        m_ownScript->Call("Constructor");
}

void GameObject::CallScriptWithObject(const char* name, Core::Base* object)
{
    if (m_ownScript == nullptr || m_ownScript->IsNotLoaded())
        return;
    lua_State* thread = m_ownScript->GetThread();
    // Two free stack slots are checked for before anything is pushed.
    if (thread == nullptr || !lua_checkstack(thread, 2))
        return;
    // A null object, or one that pushes nothing, still gives the hook its one argument, as nil.
    if (object == nullptr || object->PushToScript(thread) == 0)
        lua_pushnil(thread);
    m_ownScript->Call(name, 1);
}

void GameObject::CallOnClone(const GameObject& source)
{
    // All four conditions must hold, so only copies made from an enabled, running script go on.
    if (!m_scriptEnabled || !m_scriptCloned || m_ownScript == nullptr || m_sourceScript == nullptr)
        return;
    // The script is loaded at most once, and a load that failed is never tried again; self is
    // bound before the load.
    if (m_ownScript->IsNotLoaded() && !m_ownScript->HasFailed()) {
        m_ownScript->SetGlobalObject("self", this);
        m_ownScript->LoadFromScript(m_sourceScript);
    }
    // The source is passed as OnClone's argument; the cast is only because pushing it takes a
    // non-const pointer.
    CallScriptWithObject("OnClone", const_cast<GameObject*>(&source));
}

void GameObject::Cleanup()
{
    // m_cleanedUp makes Cleanup run once, even though it is also called from the destructor.
    if (m_cleanedUp)
        return;
    m_layer = nullptr;
    // m_removed makes any later Destroy a no-op.
    m_removed = true;

    // Mounts are unlinked before the engines are touched, so no carried object points back at this
    // one.
    UnlinkMounts();

    // Without a current game, the collision link and the body id are left as they are.
    if (GetGame() != nullptr) {
        if (!m_collisionRemoved)
            RemoveCollision();
        if (m_rigidBodyId != 0) {
            if (Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame()) {
                if (FitsEngineId(m_rigidBodyId))
                    physics->RemoveRigidBody(static_cast<int>(m_rigidBodyId));
            }
            // The id is cleared even when the engine is missing or the id does not fit, so the
            // body is never removed twice.
            m_rigidBodyId = 0;
        }
    }

    if (m_ownScript != nullptr) {
        // The script goes after the engine links; the managed objects are cleared after the
        // script.
        ScriptEngine::DestroyScript(m_ownScript);
        m_ownScript = nullptr;
    }

    m_managed.Clear();
    m_cleanedUp = true;
}

// ---------------------------------------------------------------------------------------
// Identity

void GameObject::SetName(const Core::String& name)
{
    // Renaming to the same name does nothing, which spares the layer a rename.
    if (name == m_name)
        return;
    // The layer is given the old name before m_name changes, so it can still find the old entry.
    if (m_layer != nullptr)
        m_layer->RenameGameObject(this, m_name, name);
    m_name = name;
}

uint32_t GameObject::GetIdentifierCounter()
{
    return CurrentContext().nextIdentifier;
}

void GameObject::SetIdentifierCounter(uint32_t next)
{
    CurrentContext().nextIdentifier = next;
}

// ---------------------------------------------------------------------------------------
// Pose

void GameObject::PushPositionToLinks(bool old)
{
    // old chooses the collision engine's old-position setters; the body gets the same position
    // either way.
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) {
        if (const Collision2D::CollisionId id = CollisionLink()) {
            if (old)
                collision->SetObjectOldPosition(id, m_position);
            else
                collision->SetObjectPosition(id, m_position);
        }
    }
    if (Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame()) {
        if (FitsEngineId(m_rigidBodyId))
            physics->SetRigidBodyPosition(static_cast<int>(m_rigidBodyId), m_position);
    }
}

void GameObject::PushAngleToLinks(bool old)
{
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) {
        if (const Collision2D::CollisionId id = CollisionLink()) {
            if (old)
                collision->SetObjectOldOrientation(id, m_rotation);
            else
                collision->SetObjectOrientation(id, m_rotation);
        }
    }
    if (Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame()) {
        if (FitsEngineId(m_rigidBodyId))
            physics->SetRigidBodyOrientation(static_cast<int>(m_rigidBodyId), m_rotation);
    }
}

void GameObject::SetPosition(const Math::Vector2D& position)
{
    // The change is taken before the overwrite, so mounted objects move by the same amount.
    // Example: going from (1, 2) to (4, 2) moves them by (3, 0).
    const Math::Vector2D change = position - m_position;
    m_position = position;
    PushPositionToLinks(false);
    // Mounted objects get the translation and no turn.
    MoveMountedObjects(m_position, change, 0.0f);
    UpdateTransform();
}

void GameObject::SetOldPosition(const Math::Vector2D& position)
{
    const Math::Vector2D change = position - m_position;
    m_position = position;
    PushPositionToLinks(true);
    MoveMountedObjects(m_position, change, 0.0f);
    UpdateTransform();
}

void GameObject::SetRotationAngle(float degrees)
{
    // Degrees. Example: going from 30 to 45 turns every mounted object by 15 degrees about this
    // object's position.
    const float change = degrees - m_rotation;
    m_rotation = degrees;
    PushAngleToLinks(false);
    MoveMountedObjects(m_position, Math::Vector2D(0.0f, 0.0f), change);
    UpdateTransform();
}

void GameObject::SetOldRotationAngle(float degrees)
{
    const float change = degrees - m_rotation;
    m_rotation = degrees;
    PushAngleToLinks(true);
    MoveMountedObjects(m_position, Math::Vector2D(0.0f, 0.0f), change);
    UpdateTransform();
}

Math::Vector2D GameObject::GetDirection() const
{
    // Degrees to radians, by pi / 180.
    const float a = m_rotation * 0.017453292f;
    return Math::Vector2D(std::cos(a), std::sin(a));
}

void GameObject::SetDirection(const Math::Vector2D& direction)
{
    // Radians back to degrees. A (0, 0) direction gives atan2 0, so the angle becomes 0.
    SetRotationAngle(std::atan2(direction.y, direction.x) * 57.29578f);
}

void GameObject::SetDirectionX(float x)
{
    // Keeps the current sine. Example: at 90 degrees, x = 1 gives (1, 1), which is 45 degrees.
    SetDirection(Math::Vector2D(x, std::sin(m_rotation * 0.017453292f)));
}

void GameObject::SetDirectionY(float y)
{
    SetDirection(Math::Vector2D(std::cos(m_rotation * 0.017453292f), y));
}

// The matrix is not rebuilt here; the new scale shows once UpdateTransform next runs.
void GameObject::SetScale(float x, float y)
{
    m_scaleX = x;
    m_scaleY = y;
}

void GameObject::SetCenter(const Math::Vector2D& centre)
{
    m_centre = centre;
    // The centre becomes the proxy's offset. The matrix is not rebuilt here.
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame()) {
        if (const Collision2D::CollisionId id = CollisionLink())
            collision->SetObjectOffset(id, m_centre);
    }
    if (Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame()) {
        if (FitsEngineId(m_rigidBodyId)) {
            Physics2D::MassProperties mass;
            // The body's centre of mass moves only when its mass properties can be read.
            if (physics->GetMassProperties(static_cast<int>(m_rigidBodyId), mass)) {
                mass.SetCenterOfMass(m_centre);
                physics->SetMassProperties(static_cast<int>(m_rigidBodyId), mass);
            }
        }
    }
}

void GameObject::UpdateTransform()
{
    // A disabled transform, or an object with no node, keeps its matrix as it was.
    if (!m_transformEnabled || !m_sceneNode)
        return;
    // Read right to left: scale, turn about the centre, then move by the position, with the z
    // order as depth. With a centre of (0, 0) this reduces to a translation to (x, y, zOrder),
    // times the rotation, times the scale.
    const Math::Matrix4 m = Math::Matrix4::Translation(m_position.x - m_centre.x, m_position.y - m_centre.y, m_zOrder) *
        Math::Matrix4::Translation(m_centre.x, m_centre.y, 0.0f) * Math::Matrix4::RotationZ(m_rotation) *
        Math::Matrix4::Translation(-m_centre.x, -m_centre.y, 0.0f) * Math::Matrix4::Scale(m_scaleX, m_scaleY, 1.0f);
    m_sceneNode->SetMatrix(m);
}

// ---------------------------------------------------------------------------------------
// Render properties

void GameObject::SetModulationColor(float r, float g, float b, float a)
{
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    m_colour[3] = a;
}

void GameObject::SetVisible(bool visible)
{
    if (m_sceneNode)
        m_sceneNode->SetVisible(visible, true);
}

bool GameObject::GetVisible() const
{
    // An object with no node reads as invisible.
    return m_sceneNode ? m_sceneNode->GetVisible() : false;
}

// ---------------------------------------------------------------------------------------
// Mounts

bool GameObject::MountFits(GameObject* other)
{
    // The group this object is in and the one the other is in, counted together: a walk
    // both ways along the links, stopped once the count is past the limit.
    const uint64_t mark = s_walkCounter.fetch_add(1) + 1;
    // A breadth-first queue seeded with both objects; the marks keep each object in it only once.
    std::vector<GameObject*> queue {this};
    m_walkMark = mark;
    if (other->m_walkMark != mark) {
        other->m_walkMark = mark;
        queue.push_back(other);
    }
    std::size_t steps = 0;
    // The walk stops as soon as the queue grows past kMaxMountGroup, so the cost of a refusal is
    // bounded by the limit.
    for (std::size_t at = 0; at < queue.size() && queue.size() <= kMaxMountGroup; ++at) {
        // Both directions are followed, carried objects and supports, so the count covers both
        // whole groups.
        for (const std::vector<GameObject*>* links : {&queue[at]->m_mounted, &queue[at]->m_parents}) {
            steps += links->size();
            for (GameObject* linked : *links) {
                if (linked != nullptr && linked->m_walkMark != mark) {
                    linked->m_walkMark = mark;
                    queue.push_back(linked);
                }
            }
        }
    }
    // The walk is charged even when the mount is then refused.
    LuaChargeWork(kWalkCost + static_cast<long>(steps + queue.size()) * kWalkStepCost);
    // A script that repeats a refused Mount in a loop is told only a few times (LuaNotice).
    if (queue.size() > kMaxMountGroup) {
        LuaNotice("Velmora: \"%s\" was not mounted on \"%s\": a group of mounted objects holds at most %u",
                  other->m_name.c_str(), m_name.c_str(), static_cast<unsigned>(kMaxMountGroup));
        return false;
    }
    // This is the cycle test. Example: A carries B, and B.Mount(A) collects what A carries, finds
    // B among it, and refuses.
    std::vector<GameObject*> below;
    other->CollectMounted(below, false);
    if (std::find(below.begin(), below.end(), this) != below.end()) {
        LuaNotice("Velmora: \"%s\" was not mounted on \"%s\": it carries that object already", other->m_name.c_str(),
                  m_name.c_str());
        return false;
    }
    return true;
}

bool GameObject::Mount(GameObject* other)
{
    // An object is never mounted on itself.
    if (other == nullptr || other == this)
        return false;
    // The find below is charged for the length of the list it searches.
    ChargeListEntries(m_mounted.size());
    // Mounting an object that is already carried skips the fit test and adds no second link.
    if (std::find(m_mounted.begin(), m_mounted.end(), other) == m_mounted.end()) {
        if (!MountFits(other))
            return false;
        m_mounted.push_back(other);
        other->m_parents.push_back(this);
    }
    // Set even for an object already carried, so remounting makes this object its support again.
    other->m_mount = this;
    return true;
}

void GameObject::UnMount(GameObject* other)
{
    if (other == nullptr || other == this)
        return;
    // Both lists are charged, since both are searched and then erased from.
    ChargeListEntries(m_mounted.size() + other->m_parents.size());
    auto it = std::find(m_mounted.begin(), m_mounted.end(), other);
    // An object that this one does not carry is left untouched.
    if (it == m_mounted.end())
        return;
    m_mounted.erase(it);
    std::vector<GameObject*>& parents = other->m_parents;
    // Every entry of this object is removed from the other's supports.
    parents.erase(std::remove(parents.begin(), parents.end(), this), parents.end());
    // Another parent the object is mounted on becomes its support.
    if (other->m_mount == this)
        other->m_mount = parents.empty() ? nullptr : parents.back();
}

void GameObject::UnlinkMounts()
{
    // Each carried object drops this one from its supports and, if this one was its support, falls
    // back to its last remaining parent.
    for (GameObject* mounted : m_mounted) {
        if (mounted == nullptr)
            continue;
        std::vector<GameObject*>& parents = mounted->m_parents;
        parents.erase(std::remove(parents.begin(), parents.end(), this), parents.end());
        if (mounted->m_mount == this)
            mounted->m_mount = parents.empty() ? nullptr : parents.back();
    }
    m_mounted.clear();
    // This object is taken out of every support's carried list.
    for (GameObject* parent : m_parents) {
        std::vector<GameObject*>& list = parent->m_mounted;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_parents.clear();
    // A support read from a saved game that does not list the object holds no link back.
    m_mount = nullptr;
}

GameObject* GameObject::GetMount(uint32_t index) const
{
    // Out-of-range indices answer null.
    return index < m_mounted.size() ? m_mounted[index] : nullptr;
}

void GameObject::CollectMounted(std::vector<GameObject*>& objects, bool withThis)
{
    // No object's hooks run during the walk, so one mark per walk tells what it has met.
    const uint64_t mark = s_walkCounter.fetch_add(1) + 1;
    // The list is cleared first, so the caller gets only this walk's result.
    objects.clear();
    m_walkMark = mark;
    if (withThis)
        objects.push_back(this);
    // An iterative depth-first walk: each entry holds an object and the index of the next child to
    // visit.
    std::vector<std::pair<GameObject*, std::size_t>> path {{this, 0}};
    std::size_t steps = 0;
    while (!path.empty()) {
        // Every turn of the loop is counted, pops and skips included. Example: A carries B and C,
        // and B carries C; from A the walk gives [B, C] in 6 steps and charges 32 + 6 * 2 = 44.
        ++steps;
        GameObject* at = path.back().first;
        const std::size_t next = path.back().second++;
        if (next >= at->m_mounted.size()) {
            path.pop_back();
            continue;
        }
        GameObject* child = at->m_mounted[next];
        // The mark skips an object reached a second time, such as one carried by two objects of
        // the group.
        if (child == nullptr || child->m_walkMark == mark)
            continue;
        child->m_walkMark = mark;
        objects.push_back(child);
        path.emplace_back(child, 0);
    }
    LuaChargeWork(kWalkCost + static_cast<long>(steps) * kWalkStepCost);
}

void GameObject::MoveMountedObjects(const Math::Vector2D& pivot, const Math::Vector2D& translation, float angleChange)
{
    // This object is left out because its own pose is already set; an object carrying nothing
    // costs nothing.
    if (m_mounted.empty())
        return;
    std::vector<GameObject*> objects;
    CollectMounted(objects, false);
    // Each placed object is charged for its pose, proxy, body and matrix.
    LuaChargeWork(static_cast<long>(objects.size()) * kPlacedCost);
    for (GameObject* object : objects)
        object->MoveAsMounted(pivot, translation, angleChange);
}

void GameObject::MoveMounted(const Math::Vector2D& pivot, const Math::Vector2D& translation, float angleChange)
{
    std::vector<GameObject*> objects;
    // Unlike MoveMountedObjects, this object moves with the group.
    CollectMounted(objects, true);
    LuaChargeWork(static_cast<long>(objects.size()) * kPlacedCost);
    for (GameObject* object : objects)
        object->MoveAsMounted(pivot, translation, angleChange);
}

void GameObject::MoveAsMounted(const Math::Vector2D& pivot, const Math::Vector2D& translation, float angleChange)
{
    // The turn is applied before the translation, and the setters' calls pass a (0, 0) translation
    // for a pure turn.
    if (angleChange != 0.0f) {
        const Math::Matrix4 turn = Math::Matrix4::Translation(pivot.x, pivot.y, 0.0f) *
            Math::Matrix4::RotationZ(angleChange) * Math::Matrix4::Translation(-pivot.x, -pivot.y, 0.0f);
        const Math::Vector4D p = turn.TransformPoint(m_position.x, m_position.y, 0.0f);
        // The fields are written directly and not through the setters, so no carried object starts
        // a walk of its own; the collected list already holds them all.
        m_position = Math::Vector2D(p.x, p.y);
        m_rotation += angleChange;
        PushAngleToLinks(false);
    }
    m_position += translation;
    PushPositionToLinks(false);
    UpdateTransform();
}

// ---------------------------------------------------------------------------------------
// Managed objects

bool GameObject::AddManagedObject(GameObject* object, const Core::String& name)
{
    // Answers what the managed list's Add answers.
    return m_managed.Add(object, name);
}

// ---------------------------------------------------------------------------------------
// Network

bool GameObject::IsRemoteDriven() const
{
    if (!IsNetworkObject())
        return false;
    // The network layer whose session runs (the game's, in a game).
    OrvNet* network = OrvNet::GetCurrentNetwork();
    // Remote-driven means the object is a network object in a network game where this side is not
    // the server.
    return network != nullptr && network->IsNetworkGame() && !network->IsServer();
}

// ---------------------------------------------------------------------------------------
// Collision proxy

Collision2D::CollisionId GameObject::CollisionLink() const
{
    // 0 stands for no link: the proxy has been removed or the id does not fit.
    if (m_collisionRemoved || !FitsEngineId(m_collisionId))
        return 0;
    return static_cast<Collision2D::CollisionId>(m_collisionId);
}

Collision2D::CollisionId GameObject::AttachCollisionObject(Collision2D::DynamicObject* proxy, int32_t layerIndex)
{
    if (proxy == nullptr)
        return 0;
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    Collision2D::CollisionId id = 0;
    if (collision != nullptr) {
        // The owner is set before the add, so the engine knows it from the start.
        proxy->SetOwner(AsOwner());
        id = collision->AddObject(proxy, layerIndex, m_position);
    }
    // The engine takes the proxy only when it answers an id.
    if (id == 0)
        delete proxy;
    m_collisionId = static_cast<uint32_t>(id);
    // Cleared so that CollisionLink looks at the new id.
    m_collisionRemoved = false;
    return id;
}

void GameObject::RemoveCollision()
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    const Collision2D::CollisionId id = CollisionLink();
    if (collision != nullptr && id != 0) {
        // Only our own proxy: a slot freed earlier may hold another object's by now.
        Collision2D::MainCollisionObject* proxy = collision->GetObject(id);
        if (proxy != nullptr && proxy->GetOwner() == AsOwner())
            collision->RemoveObject(id);
    }
    // Set even when no engine was reached, so Cleanup does not try again.
    m_collisionRemoved = true;
}

Collision2D::DynamicObject* GameObject::GetDynamicObject() const
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    const Collision2D::CollisionId id = CollisionLink();
    if (collision == nullptr || id == 0)
        return nullptr;
    // The kind is checked before the cast, so a tile-map id never comes back as a dynamic object.
    if (Collision2D::DecodeCollisionId(id).kind != Collision2D::KindDynamicObject)
        return nullptr;
    return static_cast<Collision2D::DynamicObject*>(collision->GetObject(id));
}

Collision2D::TileMap* GameObject::GetTileMapCollisionObject() const
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    const Collision2D::CollisionId id = CollisionLink();
    if (collision == nullptr || id == 0)
        return nullptr;
    if (Collision2D::DecodeCollisionId(id).kind != Collision2D::KindTileMap)
        return nullptr;
    return static_cast<Collision2D::TileMap*>(collision->GetObject(id));
}

Collision2D::CollisionResults* GameObject::GetCollisionResults() const
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    const Collision2D::CollisionId id = CollisionLink();
    return collision != nullptr && id != 0 ? collision->GetCollisionResults(id) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Queries

namespace {

// The game object that owns the collision object an id names (a dynamic object or a
// tile map), null when the id names neither or the slot is empty.
GameObject* PartnerOf(Collision2D::CollisionId id)
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    if (collision == nullptr)
        return nullptr;
    const int32_t kind = Collision2D::DecodeCollisionId(id).kind;
    if (kind != Collision2D::KindDynamicObject && kind != Collision2D::KindTileMap)
        return nullptr;
    Collision2D::MainCollisionObject* object = collision->GetObject(id);
    // FromOwner turns the proxy's owner back into its game object.
    return object != nullptr ? GameObject::FromOwner(object->GetOwner()) : nullptr;
}

template <class Record, class Test> bool AnyRecord(const std::vector<Record>& records, int32_t count, Test test)
{
    // Both the record count and the vector's size bound the search; a negative count means nothing
    // is searched.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(records.size()));
    for (int32_t i = 0; i < n; ++i) {
        if (test(records[static_cast<std::size_t>(i)]))
            return true;
    }
    return false;
}

int32_t PointCount(const Collision2D::SHAPE_C& record)
{
    // Clamped to between 0 and 4: a count of 7 reads as 4, and -1 reads as 0.
    return std::max(0, std::min(record.numberOfIntersectedPoints, 4));
}

} // namespace

bool GameObject::ObjectInCollision() const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr && results->InCollision();
}

int32_t GameObject::GetNumberOfCollidedSprites(bool geometric) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    if (results == nullptr)
        return 0;
    // geometric chooses the geometry count; otherwise the rectangle count is used.
    return geometric ? results->geometryCount : results->rectangleCount;
}

int32_t GameObject::GetNumberOfCollidedCircles() const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr ? results->circleCount : 0;
}

int32_t GameObject::GetNumberOfCollidedLineSegments() const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr ? results->lineSegmentCount : 0;
}

int32_t GameObject::GetNumberOfCollidedTileMaps() const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr ? results->tileMapCount : 0;
}

GameObject* GameObject::GetCollidedSprite(int32_t index, bool geometric) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    if (results == nullptr || index < 0)
        return nullptr;
    if (geometric) {
        // An index must be within both the reported count and the vector's size.
        if (index >= results->geometryCount || index >= static_cast<int32_t>(results->geometryResults.size()))
            return nullptr;
        return PartnerOf(results->geometryResults[static_cast<std::size_t>(index)].id);
    }
    if (index >= results->rectangleCount || index >= static_cast<int32_t>(results->rectangleResults.size()))
        return nullptr;
    return PartnerOf(results->rectangleResults[static_cast<std::size_t>(index)].id);
}

bool GameObject::IsCollidedWithSprite(const Core::String& name, bool geometric) const
{
    const int32_t n = GetNumberOfCollidedSprites(geometric);
    for (int32_t i = 0; i < n; ++i) {
        // Each index looks the results up again through GetCollidedSprite.
        GameObject* partner = GetCollidedSprite(i, geometric);
        if (partner != nullptr && partner->GetName() == name)
            return true;
    }
    return false;
}

bool GameObject::IsCollidedWithSpriteLineSegment(uint32_t userId) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    // A match in any line segment of any geometric sprite result is enough.
    return results != nullptr &&
        AnyRecord(results->geometryResults, results->geometryCount, [userId](const Collision2D::DGEO_C& g) {
               return AnyRecord(g.lineSegments, g.currentLineSegmentsNumber,
                                [userId](const Collision2D::LNS_C& c) { return c.userId == userId; });
           });
}

bool GameObject::IsCollidedWithSpriteCircle(uint32_t userId) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr &&
        AnyRecord(results->geometryResults, results->geometryCount, [userId](const Collision2D::DGEO_C& g) {
               return AnyRecord(g.circles, g.currentCirclesNumber,
                                [userId](const Collision2D::CIR_C& c) { return c.userId == userId; });
           });
}

bool GameObject::IsCollidedWithLineSegment(uint32_t userId) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr &&
        AnyRecord(results->lineSegmentResults, results->lineSegmentCount,
                  [userId](const Collision2D::LNS_C& c) { return c.userId == userId; });
}

bool GameObject::IsCollidedWithCircle(uint32_t userId) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr &&
        AnyRecord(results->circleResults, results->circleCount,
                  [userId](const Collision2D::CIR_C& c) { return c.userId == userId; });
}

bool GameObject::IsCollidedWithTileMap(const Core::String& name) const
{
    const Collision2D::CollisionResults* results = GetCollisionResults();
    return results != nullptr &&
        AnyRecord(results->tileMapResults, results->tileMapCount, [&name](const Collision2D::TMAP_C& t) {
               GameObject* owner = PartnerOf(t.id);
               return owner != nullptr && owner->GetName() == name;
           });
}

namespace {

// The own-shape test shared by segments and circles: among the first point-count own
// user ids of every static result, or the first own user id of every contact inside the
// geometric sprite results; with a partner id the record's userId must match too.
template <class OwnIds>
bool OwnShapeCollided(const Collision2D::CollisionResults* results, int32_t ownId, bool checkPartner,
                      uint32_t partnerId, OwnIds ownIds)
{
    if (results == nullptr)
        return false;
    // A static result matches when any of its first PointCount own ids equals ownId.
    auto staticHit = [&](const Collision2D::SHAPE_C& c) {
        if (checkPartner && c.userId != partnerId)
            return false;
        const int32_t* ids = ownIds(c);
        for (int32_t j = 0; j < PointCount(c); ++j) {
            if (ids[j] == ownId)
                return true;
        }
        return false;
    };
    // A contact inside a geometric sprite checks only its first own id.
    auto spriteHit = [&](const Collision2D::SHAPE_C& c) {
        return (!checkPartner || c.userId == partnerId) && ownIds(c)[0] == ownId;
    };
    if (AnyRecord(results->circleResults, results->circleCount, staticHit) ||
        AnyRecord(results->lineSegmentResults, results->lineSegmentCount, staticHit))
        return true;
    return AnyRecord(results->geometryResults, results->geometryCount, [&](const Collision2D::DGEO_C& g) {
        return AnyRecord(g.lineSegments, g.currentLineSegmentsNumber, spriteHit) ||
            AnyRecord(g.circles, g.currentCirclesNumber, spriteHit);
    });
}

const int32_t* OwnSegmentIds(const Collision2D::SHAPE_C& c)
{
    return c.myLineSegmentUserId;
}

const int32_t* OwnCircleIds(const Collision2D::SHAPE_C& c)
{
    return c.myCircleUserId;
}

} // namespace

bool GameObject::IsMyLineSegmentCollided(int32_t ownId) const
{
    return OwnShapeCollided(GetCollisionResults(), ownId, false, 0, OwnSegmentIds);
}

bool GameObject::IsMyLineSegmentCollided(int32_t ownId, uint32_t partnerId) const
{
    return OwnShapeCollided(GetCollisionResults(), ownId, true, partnerId, OwnSegmentIds);
}

bool GameObject::IsMyCircleCollided(int32_t ownId) const
{
    return OwnShapeCollided(GetCollisionResults(), ownId, false, 0, OwnCircleIds);
}

bool GameObject::IsMyCircleCollided(int32_t ownId, uint32_t partnerId) const
{
    return OwnShapeCollided(GetCollisionResults(), ownId, true, partnerId, OwnCircleIds);
}

bool GameObject::GetTileMapEntries(bool newEntries, const TileMapEntryFilter& filter, int32_t resultIndex,
                                   int32_t firstEntry, std::vector<uint8_t>& indices) const
{
    indices.clear();
    const Collision2D::CollisionResults* results = GetCollisionResults();
    if (results == nullptr || resultIndex < 0 || resultIndex >= results->tileMapCount ||
        resultIndex >= static_cast<int32_t>(results->tileMapResults.size()))
        return false;
    const Collision2D::TMAP_C& record = results->tileMapResults[static_cast<std::size_t>(resultIndex)];
    auto matches = [&filter](const Collision2D::TMAP_DATA_BASE& e) {
        // Wildcards: an id of 255, a negative cell, a side of 0 or a negative hot spot each match
        // any value.
        return (filter.id == 255 || e.id == filter.id) && (filter.cellX < 0 || e.cellX == filter.cellX) &&
            (filter.cellY < 0 || e.cellY == filter.cellY) &&
            (filter.collisionSide == 0 || e.collisionSide == filter.collisionSide) &&
            (filter.hotSpotIndex < 0 || e.hotSpotIndex == filter.hotSpotIndex);
    };
    // new entries and static entries are each bounded by their own count and vector size.
    const int32_t count = newEntries
        ? std::min<int32_t>(record.currentNewIdsNumber, static_cast<int32_t>(record.newEntries.size()))
        : std::min<int32_t>(record.currentStaticIdsNumber, static_cast<int32_t>(record.staticEntries.size()));
    // A negative firstEntry starts at 0.
    for (int32_t i = std::max(0, firstEntry); i < count; ++i) {
        const Collision2D::TMAP_DATA_BASE& entry = newEntries
            ? static_cast<const Collision2D::TMAP_DATA_BASE&>(record.newEntries[static_cast<std::size_t>(i)])
            : record.staticEntries[static_cast<std::size_t>(i)];
        if (matches(entry))
            indices.push_back(static_cast<uint8_t>(i));
    }
    // true only when at least one entry matched.
    return !indices.empty();
}

// ---------------------------------------------------------------------------------------
// Rigid body

bool GameObject::AddPhysicalProperties(const Physics2D::MassProperties& massProperties, int integratorKind)
{
    Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame();
    // An object that already has a body, or is outside a game, gets no second body.
    if (m_rigidBodyId != 0 || physics == nullptr)
        return false;
    // The body carries both pose callbacks and this object as its owner, so the engine's pose
    // updates come back through FromOwner.
    Core::RefPtr<Physics2D::RigidBody> body(new ("Orvane_GameObject", __LINE__) Physics2D::RigidBody(
        massProperties, integratorKind, &GameObject::OnRigidBodyPose, &GameObject::OnRigidBodyOldPose, AsOwner()));
    body->SetPosition(m_position);
    body->SetOrientation(m_rotation);
    // The RefPtr holds the body while the engine takes it.
    const int id = physics->AddRigidBody(body.Get());
    m_rigidBodyId = id > 0 ? static_cast<uint32_t>(id) : 0;
    return m_rigidBodyId != 0;
}

bool GameObject::RemovePhysicalProperties()
{
    Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame();
    if (physics == nullptr || m_rigidBodyId == 0)
        return false;
    if (FitsEngineId(m_rigidBodyId))
        physics->RemoveRigidBody(static_cast<int>(m_rigidBodyId));
    // The id is cleared even when it did not fit, and the call still answers true.
    m_rigidBodyId = 0;
    return true;
}

bool GameObject::SetSpeed(float speed)
{
    Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame();
    Math::Vector2D velocity;
    if (physics == nullptr || !FitsEngineId(m_rigidBodyId) ||
        !physics->GetRigidBodyVelocity(static_cast<int>(m_rigidBodyId), velocity))
        return false;
    // Keeps the direction and sets the length. Example: a velocity of (3, 4) and speed 10 give (6,
    // 8).
    velocity.Normalize();
    return physics->SetRigidBodyVelocity(static_cast<int>(m_rigidBodyId), velocity * speed);
}

float GameObject::GetSpeed() const
{
    Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame();
    Math::Vector2D velocity;
    if (physics == nullptr || !FitsEngineId(m_rigidBodyId) ||
        !physics->GetRigidBodyVelocity(static_cast<int>(m_rigidBodyId), velocity))
        return 0.0f;
    return velocity.Length();
}

bool GameObject::SetVelocityDirection(const Math::Vector2D& direction)
{
    Physics2D::PhysicsEngine* physics = PhysicsEngineOfGame();
    Math::Vector2D velocity;
    if (physics == nullptr || !FitsEngineId(m_rigidBodyId) ||
        !physics->GetRigidBodyVelocity(static_cast<int>(m_rigidBodyId), velocity))
        return false;
    Math::Vector2D unit = direction;
    unit.Normalize();
    // Keeps the length and sets the direction. Example: a velocity of (3, 4) and direction (0, 2)
    // give (0, 5).
    return physics->SetRigidBodyVelocity(static_cast<int>(m_rigidBodyId), unit * velocity.Length());
}

int GameObject::OnRigidBodyPose(Physics2D::RigidBody* body, void* owner)
{
    GameObject* object = FromOwner(owner);
    if (body == nullptr || object == nullptr)
        return 0;
    // Going through the setters moves the carried objects and the proxy, and rebuilds the matrix;
    // SetPosition also writes the pose back to the body.
    object->SetPosition(body->GetPosition());
    object->SetRotationAngle(body->GetOrientation());
    // Answers 1 when the pose was applied and 0 when the body or its owner is missing.
    return 1;
}

int GameObject::OnRigidBodyOldPose(Physics2D::RigidBody* body, void* owner)
{
    GameObject* object = FromOwner(owner);
    if (body == nullptr || object == nullptr)
        return 0;
    object->SetOldPosition(body->GetPosition());
    object->SetOldRotationAngle(body->GetOrientation());
    return 1;
}

void GameObject::InstallPoseCallbacks(const std::vector<Physics2D::RigidBody*>& bodies)
{
    for (Physics2D::RigidBody* body : bodies) {
        if (body == nullptr)
            continue;
        // Sets both pose callbacks on bodies given from elsewhere; null entries are skipped.
        body->SetPoseCallback(&GameObject::OnRigidBodyPose);
        body->SetOldPoseCallback(&GameObject::OnRigidBodyOldPose);
    }
}

// ---------------------------------------------------------------------------------------

void FindGameObjectsByName(const Core::String& name, std::vector<GameObject*>& objects)
{
    // The list comes back empty outside a game or when there is no current level.
    objects.clear();
    Game* game = GetGame();
    if (game != nullptr && game->GetCurrentLevel() != nullptr)
        game->GetCurrentLevel()->GetGameObjectsByName(name, objects);
}

} // namespace Orvane
