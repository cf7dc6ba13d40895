// Script face of Orvane::GameObject: the table "GameObject" and the entries every object kind
// with a table of its own repeats.
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ScriptTables.h"

#include <cstring>
#include <memory>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_ResultScript.h"
#include "collision2d/Collision_Results.h"
#include "collision2d/Collision_TileMap.h"
#include "core/Core_File.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Text.h"
#include "framework/Orvane_TileMap.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics_Force.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"
#include "script/Lua_OwnedCopy.h"
#include "script/Lua_Values.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;
using Self = GameObject;

// The game's physics engine, or null when there is no game. Each rigid-body entry below checks for
// null first, so without a game they push false, no value, zero or a default copy instead of
// calling the engine.
Physics2D::PhysicsEngine* Physics()
{
    Game* game = GetGame();
    return game != nullptr ? game->GetPhysicsEngine() : nullptr;
}

// The body's id as the physics engine takes it; 0 (no body) when it does not fit.
int BodyId(const Self& o)
{
    // The object keeps its body id unsigned while the engine takes an int. Ids up to 0x7fffffff
    // pass through unchanged. A larger one, such as 0x80000000, would turn negative as an int, so
    // it is sent as 0.
    return o.GetPhysicsId() <= 0x7fffffffu ? static_cast<int>(o.GetPhysicsId()) : 0;
}

// ---- special entries -------------------------------------------------------------------
int ObjectFunction(Self& o, lua_State* s)
{
    // The whole call, state included, is handed on to ScriptObjectFunction, which reads its own
    // arguments and decides how many values to return.
    return ScriptObjectFunction(o, s);
}

// Takes two arguments: the object to manage, then a string read with String. Nothing happens
// unless the second argument is present. A first argument that is not a game object, or that is
// this object itself, is ignored, so an object is never added to its own managed list from script.
int AddManagedObject(Self& o, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    GameObject* managed = ScriptBinding::ObjectArgument<GameObject>(s, 1);
    if (managed != nullptr && managed != &o)
        o.AddManagedObject(managed, String(s, 2));
    return 0;
}

// ---- mounts and identity -----------------------------------------------------------------
int Mount(Self& o, lua_State* s)
{
    // A first argument that does not resolve to a game object leaves the mounts unchanged and
    // returns no value.
    if (GameObject* other = ScriptBinding::ObjectArgument<GameObject>(s, 1))
        o.Mount(other);
    return 0;
}

int UnMount(Self& o, lua_State* s)
{
    if (GameObject* other = ScriptBinding::ObjectArgument<GameObject>(s, 1))
        o.UnMount(other);
    return 0;
}

// Pushed with the "GameObject" table whatever the mounted object's kind.
int GetMount(Self& o, lua_State* s)
{
    uint32_t index = 0;
    // A missing index, or one that Unsigned refuses, returns no value at all rather than nil.
    if (!Has(s, 1) || !Unsigned(s, 1, index))
        return 0;
    return PushObjectAs(s, o.GetMount(index), "GameObject");
}

int GetMountsCount(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetMountsCount());
}

int IsMounted(Self& o, lua_State* s)
{
    return PushBool(s, o.IsMounted());
}

int GetMountSupport(Self& o, lua_State* s)
{
    return PushObject(s, o.GetMountSupport());
}

int GetLayer(Self& o, lua_State* s)
{
    return PushObject(s, o.GetLayer());
}

// Like the other single-argument setters here, a call with no argument changes nothing and returns
// no value.
int SetName(Self& o, lua_State* s)
{
    if (Has(s, 1))
        o.SetName(String(s, 1));
    return 0;
}

int GetName(Self& o, lua_State* s)
{
    return PushString(s, o.GetName());
}

int GetID(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetID());
}

int SetLifeTime(Self& o, lua_State* s)
{
    if (Has(s, 1))
        o.SetLifeTime(Float(s, 1));
    return 0;
}

int GetLifeTime(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetLifeTime());
}

int GetAge(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetAge());
}

int ResetAge(Self& o, lua_State*)
{
    o.ResetAge();
    return 0;
}

int SetVisible(Self& o, lua_State* s)
{
    if (Has(s, 1))
        o.SetVisible(Bool(s, 1));
    return 0;
}

int GetVisible(Self& o, lua_State* s)
{
    return PushBool(s, o.GetVisible());
}

int Destroy(Self& o, lua_State*)
{
    o.Destroy();
    return 0;
}

int IsDestroyed(Self& o, lua_State* s)
{
    return PushBool(s, o.IsDestroyed());
}

// ---- pose ----------------------------------------------------------------------------------
// A point table, or two numbers.
bool PointArguments(lua_State* s, Math::Vector2D& point)
{
    // A table in the first argument wins and is read as a point. Otherwise two numbers are needed:
    // SetPosition(3, 4) gives (3, 4). A lone number, or a number followed by a non-number, is
    // refused, and the callers then leave the object untouched.
    if (lua_istable(s, 1)) {
        point = LuaGetPoint2D(s, 1);
        return true;
    }
    if (Has(s, 2) && lua_isnumber(s, 1) && lua_isnumber(s, 2)) {
        point = Math::Vector2D(Float(s, 1), Float(s, 2));
        return true;
    }
    return false;
}

int SetPosition(Self& o, lua_State* s)
{
    Math::Vector2D p;
    if (PointArguments(s, p))
        o.SetPosition(p);
    return 0;
}

int SetOldPosition(Self& o, lua_State* s)
{
    Math::Vector2D p;
    if (PointArguments(s, p))
        o.SetOldPosition(p);
    return 0;
}

// One body serves every single-float setter in the table. Only the member pointer chosen when it
// is instantiated differs, for example &Self::SetZOrder for "SetZOrder". With no argument, nothing
// is set.
template <void (Self::*Set)(float)> int SetFloat(Self& o, lua_State* s)
{
    if (Has(s, 1))
        (o.*Set)(Float(s, 1));
    return 0;
}

// Getter twin of SetFloat: it pushes whatever float the chosen member returns as one number.
template <float (Self::*Get)() const> int GetFloat(Self& o, lua_State* s)
{
    return PushNumber(s, (o.*Get)());
}

int GetPosition(Self& o, lua_State* s)
{
    LuaPushPoint2D(s, o.GetPositionX(), o.GetPositionY());
    return 1;
}

int SetDirection(Self& o, lua_State* s)
{
    // Unlike SetPosition, only the table form is accepted here, so two plain numbers are ignored.
    if (lua_istable(s, 1))
        o.SetDirection(LuaGetVector2D(s, 1));
    return 0;
}

int GetDirection(Self& o, lua_State* s)
{
    const Math::Vector2D d = o.GetDirection();
    LuaPushVector2D(s, d.x, d.y);
    return 1;
}

int SetScale(Self& o, lua_State* s)
{
    // Needs two numbers, x then y. There is no table form and no single-number uniform scale, so
    // SetScale(2) changes nothing.
    if (Has(s, 2))
        o.SetScale(Float(s, 1), Float(s, 2));
    return 0;
}

int GetScale(Self& o, lua_State* s)
{
    LuaPushVector2D(s, o.GetScaleX(), o.GetScaleY());
    return 1;
}

int SetCenter(Self& o, lua_State* s)
{
    // Table form only, read as a point. For one axis, the SetCenterX and SetCenterY entries cover
    // it.
    if (lua_istable(s, 1))
        o.SetCenter(LuaGetPoint2D(s, 1));
    return 0;
}

int GetCenter(Self& o, lua_State* s)
{
    LuaPushPoint2D(s, o.GetCenterX(), o.GetCenterY());
    return 1;
}

// ---- render properties -----------------------------------------------------------------
int SetModulationColor(Self& o, lua_State* s)
{
    // Anything but a table is ignored. LuaGetColor fills all four channels before the object is
    // set, so the colour changes as a whole.
    if (!lua_istable(s, 1))
        return 0;
    float r, g, b, a;
    LuaGetColor(s, 1, r, g, b, a);
    o.SetModulationColor(r, g, b, a);
    return 0;
}

int GetModulationColor(Self& o, lua_State* s)
{
    const float* c = o.GetModulationColor();
    LuaPushColor(s, c[0], c[1], c[2], c[3]);
    return 1;
}

// Instantiated with 0, 1 and 2 for GetModulationR, GetModulationG and GetModulationB. The fourth
// channel is reached only through GetModulationColor.
template <int Channel> int GetModulation(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetModulationColor()[Channel]);
}

// ---- collision -------------------------------------------------------------------------
int AddCollision(Self& o, lua_State* s)
{
    // Takes a collision proxy and a layer number. A layer outside 0..255, such as -1 or 256, or an
    // argument that is not a Collision2D::DynamicObject, is refused without a value.
    if (!Has(s, 2))
        return 0;
    auto* proxy = dynamic_cast<Collision2D::DynamicObject*>(ScriptBinding::ObjectAt(s, 1));
    const int32_t layer = Index(s, 2);
    // A proxy that already belongs to an object is in an engine already.
    if (proxy == nullptr || layer < 0 || layer > 255 || proxy->GetOwner() != nullptr)
        return 0;
    o.AttachCollisionObject(proxy, layer);
    return 0;
}

int RemoveCollision(Self& o, lua_State*)
{
    // Without a game the call does nothing, so the object's collision state is kept.
    if (GetGame() != nullptr)
        o.RemoveCollision();
    return 0;
}

int ObjectInCollision(Self& o, lua_State* s)
{
    return PushBool(s, o.ObjectInCollision());
}

int GetCollisionId(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetCollisionId());
}

int GetCollisionObject(Self& o, lua_State* s)
{
    return PushObject(s, o.GetDynamicObject());
}

int GetTileMapCollisionObject(Self& o, lua_State* s)
{
    return PushObject(s, o.GetTileMapCollisionObject());
}

int GetNumberOfCollidedSprites(Self& o, lua_State* s)
{
    // The boolean is passed straight to the object's count. With no argument, nothing is pushed.
    if (!Has(s, 1))
        return 0;
    return PushNumber(s, o.GetNumberOfCollidedSprites(Bool(s, 1)));
}

// Used for the circle, line-segment and tile-map counts, which take no argument.
template <int32_t (Self::*Count)() const> int CountOf(Self& o, lua_State* s)
{
    return PushNumber(s, (o.*Count)());
}

// No value when the partner is missing.
int GetCollidedSprite(Self& o, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    // Takes the partner's index and the same boolean list choice as GetNumberOfCollidedSprites.
    // The partner pushes itself, so what the script receives is decided by that object.
    GameObject* partner = o.GetCollidedSprite(Index(s, 1), Bool(s, 2));
    return partner != nullptr ? partner->PushToScript(s) : 0;
}

// Tile-map partners are reached through GetCollidedTileMapData; this entry stays empty.
int GetCollidedTileMap(Self&, lua_State*)
{
    return 0;
}

int IsCollidedWithSprite(Self& o, lua_State* s)
{
    // Takes a name string and the boolean list choice. With fewer than two arguments it returns no
    // value rather than false.
    if (!Has(s, 2))
        return 0;
    return PushBool(s, o.IsCollidedWithSprite(String(s, 1), Bool(s, 2)));
}

// Shared by the four user-id queries. When Unsigned does not accept argument 1, no value is pushed
// at all, rather than false.
template <bool (Self::*Query)(uint32_t) const> int UserIdQuery(Self& o, lua_State* s)
{
    uint32_t id = 0;
    if (!Has(s, 1) || !Unsigned(s, 1, id))
        return 0;
    return PushBool(s, (o.*Query)(id));
}

int IsCollidedWithTileMap(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    return PushBool(s, o.IsCollidedWithTileMap(String(s, 1)));
}

// Argument 1 is the shape index. A second argument that is present and not nil is read as a
// partner id and picks the two-argument overload. Otherwise the one-argument overload answers.
// Both template parameters name the same member: the member-pointer type decides which overload
// each one binds to, as in the IsMyCircleCollided entry.
template <bool (Self::*Own)(int32_t) const, bool (Self::*WithPartner)(int32_t, uint32_t) const>
int MyShapeQuery(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    if (Has(s, 2) && !lua_isnil(s, 2)) {
        uint32_t partner = 0;
        if (!Unsigned(s, 2, partner))
            return 0;
        return PushBool(s, (o.*WithPartner)(Index(s, 1), partner));
    }
    return PushBool(s, (o.*Own)(Index(s, 1)));
}

// The record at `index` of a list with `count` used entries, or null.
template <class R> const R* Record(const std::vector<R>& list, int32_t count, int32_t index)
{
    // Three bounds are checked: a negative index, an index at or past the used count, and an index
    // past the vector's real size. The count can be smaller than the size, so with count 2 and
    // size 8, index 5 gives null.
    if (index < 0 || index >= count || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

int PushRecordTable(lua_State* s, int index)
{
    // The Create*_C helpers return an int. A negative one gets a nil pushed here. For zero or
    // more, nothing else is pushed and the value already on top of the stack is the one result.
    if (index < 0)
        lua_pushnil(s);
    return 1;
}

int GetCollidedSpriteData(Self& o, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    // With no results block, or an index outside the used records, null reaches the Create helper,
    // which decides what that yields.
    const Collision2D::CollisionResults* r = o.GetCollisionResults();
    const int32_t index = Index(s, 1);
    // True reads the geometry results through CreateDGEO_C. False reads the rectangle results
    // through CreateBRECT_C, the same split SaveObjectReferenceLists uses for partner ids.
    if (Bool(s, 2))
        return PushRecordTable(
            s,
            Collision2D::CreateDGEO_C(s, r != nullptr ? Record(r->geometryResults, r->geometryCount, index) : nullptr));
    return PushRecordTable(
        s,
        Collision2D::CreateBRECT_C(s, r != nullptr ? Record(r->rectangleResults, r->rectangleCount, index) : nullptr));
}

// The circle, line-segment and tile-map data entries take only an index. They follow the same
// null-record and PushRecordTable rules as GetCollidedSpriteData.
int GetCollidedCircleData(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const Collision2D::CollisionResults* r = o.GetCollisionResults();
    return PushRecordTable(
        s, Collision2D::CreateCIR_C(s, r != nullptr ? Record(r->circleResults, r->circleCount, Index(s, 1)) : nullptr));
}

int GetCollidedLineSegmentData(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const Collision2D::CollisionResults* r = o.GetCollisionResults();
    return PushRecordTable(
        s,
        Collision2D::CreateLNS_C(
            s, r != nullptr ? Record(r->lineSegmentResults, r->lineSegmentCount, Index(s, 1)) : nullptr));
}

int GetCollidedTileMapData(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const Collision2D::CollisionResults* r = o.GetCollisionResults();
    return PushRecordTable(
        s,
        Collision2D::CreateTMAP_C(s, r != nullptr ? Record(r->tileMapResults, r->tileMapCount, Index(s, 1)) : nullptr));
}

// Arguments: id, [hot-spot index,] cellX, cellY, collision side, result index, first entry.
template <bool NewEntries, bool HotSpot> int TileMapEntries(Self& o, lua_State* s)
{
    // Seven arguments with a hot spot, six without. `a` walks them in order, so the hot-spot
    // index, when present, moves every later argument one place right. Without a hot spot: id 1,
    // cellX 2, cellY 3, side 4, result index 5, first entry 6.
    const int needed = HotSpot ? 7 : 6;
    if (!Has(s, needed))
        return 0;
    GameObject::TileMapEntryFilter filter;
    int a = 1;
    filter.id = Index(s, a++);
    if (HotSpot)
        filter.hotSpotIndex = Index(s, a++);
    filter.cellX = Index(s, a++);
    filter.cellY = Index(s, a++);
    filter.collisionSide = Index(s, a++);
    const int32_t resultIndex = Index(s, a++);
    const int32_t firstEntry = Index(s, a++);
    std::vector<uint8_t> indices;
    o.GetTileMapEntries(NewEntries, filter, resultIndex, firstEntry, indices);
    // The indices come back as a 1-based array table sized up front. An empty result gives an
    // empty table, not nil.
    lua_createtable(s, static_cast<int>(indices.size()), 0);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        lua_pushinteger(s, indices[i]);
        lua_rawseti(s, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// ---- rigid body ------------------------------------------------------------------------
int AddPhysicalProperties(Self& o, lua_State* s)
{
    if (!Has(s, 2))
        return 0;
    // Takes a mass-properties object and an integrator number. Only 0 to 3 are accepted, so 4 or
    // -1 returns no value. On a valid call, the object's own success flag is pushed.
    auto* mass = dynamic_cast<Physics2D::MassProperties*>(ScriptBinding::ObjectAt(s, 1));
    const int32_t integrator = Index(s, 2);
    if (mass == nullptr || integrator < 0 || integrator > 3)
        return 0;
    return PushBool(s, o.AddPhysicalProperties(*mass, integrator));
}

int RemovePhysicalProperties(Self& o, lua_State* s)
{
    // The && stops early: without a game, RemovePhysicalProperties is never called and false is
    // pushed.
    return PushBool(s, GetGame() != nullptr && o.RemovePhysicalProperties());
}

int SetMassProperties(Self& o, lua_State* s)
{
    // Has no argument-count check. Anything that is not a MassProperties object, or the lack of an
    // engine, makes this a silent no-op.
    auto* mass = dynamic_cast<Physics2D::MassProperties*>(ScriptBinding::ObjectAt(s, 1));
    Physics2D::PhysicsEngine* physics = Physics();
    if (mass != nullptr && physics != nullptr)
        physics->SetMassProperties(BodyId(o), *mass);
    return 0;
}

// A copy of the body's mass properties that the script owns.
int GetMassProperties(Self& o, lua_State* s)
{
    // The copy is made before the engine is asked. When there is no engine, the script still gets
    // a default-constructed block, handed over through LuaPushOwnedCopy.
    auto copy = std::make_unique<Physics2D::MassProperties>();
    Physics2D::PhysicsEngine* physics = Physics();
    if (physics != nullptr)
        physics->GetMassProperties(BodyId(o), *copy);
    return LuaPushOwnedCopy(s, std::move(copy));
}

int GetCenterOfMass(Self& o, lua_State* s)
{
    Math::Vector2D c;
    Physics2D::PhysicsEngine* physics = Physics();
    // The engine's false answer, such as an unknown body, returns no value rather than a zero
    // point.
    if (physics == nullptr || !physics->GetRigidBodyCenterOfMass(BodyId(o), c))
        return 0;
    LuaPushPoint2D(s, c.x, c.y);
    return 1;
}

int SetVelocity(Self& o, lua_State* s)
{
    if (!lua_istable(s, 1))
        return 0;
    Physics2D::PhysicsEngine* physics = Physics();
    // Pushes the engine's own success flag. A non-table argument returns no value instead of
    // false.
    return PushBool(s, physics != nullptr && physics->SetRigidBodyVelocity(BodyId(o), LuaGetVector2D(s, 1)));
}

int GetVelocity(Self& o, lua_State* s)
{
    Math::Vector2D v;
    Physics2D::PhysicsEngine* physics = Physics();
    if (physics == nullptr || !physics->GetRigidBodyVelocity(BodyId(o), v))
        return 0;
    LuaPushVector2D(s, v.x, v.y);
    return 1;
}

int SetAngularVelocity(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    Physics2D::PhysicsEngine* physics = Physics();
    return PushBool(s, physics != nullptr && physics->SetRigidBodyAngularVelocity(BodyId(o), Float(s, 1)));
}

int GetAngularVelocity(Self& o, lua_State* s)
{
    float w = 0.0f;
    Physics2D::PhysicsEngine* physics = Physics();
    // Unlike GetVelocity, a missing engine or a failed query still pushes a number, 0, so scripts
    // cannot tell failure from standing still.
    if (physics == nullptr || !physics->GetRigidBodyAngularVelocity(BodyId(o), w))
        w = 0.0f;
    return PushNumber(s, w);
}

int SetSpeed(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // Goes through the object rather than straight to the engine and pushes the object's success
    // flag.
    return PushBool(s, o.SetSpeed(Float(s, 1)));
}

int GetSpeed(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetSpeed());
}

int SetVelocityDirection(Self& o, lua_State* s)
{
    if (!lua_istable(s, 1))
        return 0;
    return PushBool(s, o.SetVelocityDirection(LuaGetVector2D(s, 1)));
}

int GetVelocityDirection(Self& o, lua_State* s)
{
    Math::Vector2D v;
    Physics2D::PhysicsEngine* physics = Physics();
    if (physics == nullptr || !physics->GetRigidBodyVelocity(BodyId(o), v))
        return 0;
    // Only the direction is returned: the velocity read from the engine is normalised before it is
    // pushed.
    v.Normalize();
    LuaPushVector2D(s, v.x, v.y);
    return 1;
}

int AddForce(Self& o, lua_State* s)
{
    // A force acts on one body: one attached already is not taken.
    auto* force = dynamic_cast<Physics2D::Force*>(ScriptBinding::ObjectAt(s, 1));
    if (force == nullptr || force->GetBody() != nullptr)
        return 0;
    Physics2D::PhysicsEngine* physics = Physics();
    // The engine writes the new force's id here, but the id is dropped. The script learns only
    // whether the force was added.
    int forceId = 0;
    return PushBool(s, physics != nullptr && physics->AddRigidBodyForce(BodyId(o), force, forceId));
}

int RemoveForce(Self& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // Negative ids are refused before the engine is reached, and false is pushed.
    const int32_t forceId = Index(s, 1);
    Physics2D::PhysicsEngine* physics = Physics();
    return PushBool(s, forceId >= 0 && physics != nullptr && physics->RemoveRigidBodyForce(BodyId(o), forceId));
}

int RemoveAllForces(Self& o, lua_State*)
{
    if (Physics2D::PhysicsEngine* physics = Physics())
        physics->RemoveAllRigidBodyForces(BodyId(o));
    return 0;
}

int GetPhysicsId(Self& o, lua_State* s)
{
    return PushNumber(s, o.GetPhysicsId());
}

// ---- the object's own script --------------------------------------------------------------
// The name only; RunScript loads it from the scripts folder.
int SetScript(Self& o, lua_State* s)
{
    // Only a string argument is taken. It just records the name; nothing runs until RunScript.
    if (Has(s, 1) && IsString(s, 1))
        o.SetScript(String(s, 1));
    return 0;
}

int RunScript(Self& o, lua_State*)
{
    // The same RunScript(false) call that LoadFromFile makes when it restarts a saved object's
    // script.
    o.RunScript(false);
    return 0;
}

// ---- network ---------------------------------------------------------------------------
// On a host, an object owned by a player answers to that player's devices; every other
// object to the game's own.
int GetNetworkKeyboard(Self& o, lua_State* s)
{
    return PushObject(s, o.GetNetworkKeyboard());
}

int GetNetworkMouse(Self& o, lua_State* s)
{
    return PushObject(s, o.GetNetworkMouse());
}

// The owner player of a networked object, when the session knows it; else no value.
int GetNetworkOwner(Self& o, lua_State* s)
{
    // A negative owner means no owner. It is checked before the cast to unsigned, so -1 returns no
    // value instead of becoming a huge player id.
    const NetObjectID* identity = o.GetNetworkIdentity();
    OrvNet* net = OrvNet::GetCurrentNetwork();
    if (identity == nullptr || net == nullptr || identity->GetOwner() < 0)
        return 0;
    OrvPlayer* owner = net->FindPlayerById(static_cast<uint32_t>(identity->GetOwner()));
    return owner != nullptr ? PushObject(s, owner) : 0;
}

// ([player]): the local player when absent; anything that is not a live player does nothing.
int ChangeNetworkOwner(Self& o, lua_State* s)
{
    OrvPlayer* player = nullptr;
    if (Has(s, 1) && !lua_isnil(s, 1)) {
        // A present, non-nil argument that is not a player returns no value at all. A nil or
        // absent one reaches the object as a null player.
        player = ScriptBinding::ObjectArgument<OrvPlayer>(s, 1);
        if (player == nullptr)
            return 0;
    }
    return PushBool(s, o.ChangeNetworkOwner(player));
}

} // namespace

// Defined outside the anonymous namespace so other files can reach it. Each call makes a new clone
// and pushes it through LuaPushHeldObject, whose return count becomes this entry's.
int ScriptClone(GameObject& object, lua_State* state)
{
    return LuaPushHeldObject(state, object.Clone());
}

namespace {
// At most this many values in one record: a count read from the network beyond it is refused.
constexpr int32_t kMaxNetworkValues = 1024;

// Writes the double's IEEE bits least significant byte first, whatever the host's byte order, so
// both ends agree. For example, 1.0 (bits 0x3FF0000000000000) goes out as 00 00 00 00 00 00 F0 3F.
void WriteDouble(Core::File& file, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    file.Write(bytes, sizeof bytes);
}

double ReadDouble(Core::File& file)
{
    // The bytes start at zero, so any bytes the read leaves unfilled count as zero in the rebuilt
    // value. Failure is detected afterwards through file.Failed().
    uint8_t bytes[8] = {};
    file.Read(bytes, sizeof bytes);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double NumberField(lua_State* s, int table, const char* name)
{
    // A missing or non-number field reads as 0, as lua_tonumber gives. The pop leaves the stack as
    // it was.
    lua_getfield(s, table, name);
    const double value = lua_tonumber(s, -1);
    lua_pop(s, 1);
    return value;
}

// Whether a value of this type has a record (threads have none).
bool Recorded(int type)
{
    // For stack slots 1..top, LUA_TNONE cannot occur, so in practice only threads are left out.
    // This matches WriteValue, whose default case writes nothing for them.
    return type != LUA_TTHREAD && type != LUA_TNONE;
}

// Each value starts with a string tag. Only booleans, numbers, strings and tables whose className
// is Point2D, Vector2D or Color carry data after it. For example, a Point2D at (3, 4) becomes
// "ttable", "Point2D", 3.0, 4.0. Any other table sends only its tag and class name, and functions,
// userdata and light userdata send only their tag.
void WriteValue(Core::File& file, lua_State* s, int index)
{
    switch (lua_type(s, index)) {
    case LUA_TNIL:
        Core::WriteString(file, "nil");
        break;
    case LUA_TBOOLEAN:
        Core::WriteString(file, "tbool");
        file.WriteBool(lua_toboolean(s, index) != 0);
        break;
    case LUA_TLIGHTUSERDATA:
        Core::WriteString(file, "tldata");
        break;
    case LUA_TNUMBER:
        Core::WriteString(file, "tnum");
        WriteDouble(file, lua_tonumber(s, index));
        break;
    case LUA_TSTRING:
        Core::WriteString(file, "string");
        Core::WriteString(file, ScriptArguments::String(s, index));
        break;
    case LUA_TTABLE: {
        Core::WriteString(file, "ttable");
        lua_getfield(s, index, "className");
        // A className that is missing or not a string is written as an empty name, which the
        // reader then matches with no known class.
        const Core::String name = ScriptArguments::IsString(s, -1) ? ScriptArguments::String(s, -1) : Core::String();
        lua_pop(s, 1);
        Core::WriteString(file, name);
        if (name == "Point2D" || name == "Vector2D") {
            WriteDouble(file, NumberField(s, index, "X"));
            WriteDouble(file, NumberField(s, index, "Y"));
        } else if (name == "Color") {
            for (const char* c : {"R", "G", "B", "A"})
                WriteDouble(file, NumberField(s, index, c));
        }
        break;
    }
    case LUA_TFUNCTION:
        Core::WriteString(file, "tfun");
        break;
    case LUA_TUSERDATA:
        Core::WriteString(file, "tuser");
        break;
    default:
        break;
    }
}
} // namespace

int ScriptSaveNetworkData(GameObject& object, lua_State* s)
{
    // Writes to the object's current network stream. Without one, or with no arguments, nothing is
    // written at all, not even a zero count.
    Core::File* file = object.GetCurrentNetworkStream();
    const int top = lua_gettop(s);
    // The four spare slots cover the className lookup and the X/Y/R/G/B/A field reads that
    // WriteValue pushes and pops.
    if (file == nullptr || top < 1 || !lua_checkstack(s, 4))
        return 0;
    // The count is of the values that get a record, so that a reader meets exactly that many.
    int32_t count = 0;
    // Every argument is recorded. For example, the arguments (5, "a", a coroutine) give a count of
    // 2.
    for (int i = 1; i <= top; ++i)
        count += Recorded(lua_type(s, i)) ? 1 : 0;
    file->WriteInt32(count);
    for (int i = 1; i <= top; ++i)
        WriteValue(*file, s, i);
    return 0;
}

int ScriptLoadNetworkData(GameObject& object, lua_State* s)
{
    Core::File* file = object.GetCurrentNetworkStream();
    if (file == nullptr)
        return 0;
    const int32_t count = file->ReadInt32();
    // The count is checked before anything is pushed: a negative count or one above 1024 returns
    // no values. The stack check asks for one slot per record plus four spare.
    if (file->Failed() || count < 0 || count > kMaxNetworkValues || !lua_checkstack(s, count + 4))
        return 0;
    const int top = lua_gettop(s);
    // Reading stops at the first failed read. Any values already pushed are cleared below.
    for (int32_t i = 0; i < count && !file->Failed(); ++i) {
        Core::String tag;
        Core::ReadString(*file, tag);
        // Tags are compared as written by WriteValue, and each known tag reads exactly the bytes
        // its writer wrote after it.
        if (tag == "string") {
            Core::String text;
            Core::ReadString(*file, text);
            ScriptArguments::PushString(s, text);
        } else if (tag == "nil") {
            lua_pushnil(s);
        } else if (tag == "tbool") {
            lua_pushboolean(s, file->ReadBool() ? 1 : 0);
        } else if (tag == "tnum") {
            lua_pushnumber(s, ReadDouble(*file));
        } else if (tag == "ttable") {
            Core::String name;
            Core::ReadString(*file, name);
            // A table whose class name is not one of these three had only its name written, so
            // nothing more is read and nothing is pushed.
            if (name == "Point2D" || name == "Vector2D") {
                const double x = ReadDouble(*file);
                const double y = ReadDouble(*file);
                if (name == "Point2D")
                    LuaPushPoint2D(s, static_cast<float>(x), static_cast<float>(y));
                else
                    LuaPushVector2D(s, static_cast<float>(x), static_cast<float>(y));
            } else if (name == "Color") {
                double c[4];
                for (double& v : c)
                    v = ReadDouble(*file);
                LuaPushColor(s, static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                             static_cast<float>(c[3]));
            }
        } else if (tag != "tuser" && tag != "tldata" && tag != "tfun") {
            break; // not a record of ours: the rest cannot be read
        }
    }
    // On a failed read, every value pushed so far is dropped, so the script gets no values rather
    // than a partial list.
    if (file->Failed()) {
        lua_settop(s, top);
        return 0;
    }
    // The result is the number of values actually pushed, not the count read from the stream.
    return lua_gettop(s) - top;
}

// Pairs a script-visible name with the function as instantiated through OnKind for the kind T of
// the table being built.
#define ENTRY(name, function)                                                                                          \
    {                                                                                                                  \
        name, &OnKind<T, function>                                                                                     \
    }

// Built once per kind, on the first call, as a function-local static array. It has no count: the
// closing null pair is its only end marker.
template <class T> const ScriptFunction<T>* GameObjectScriptEntries()
{
    static const ScriptFunction<T> kEntries[] = {
        ENTRY("ObjectFunction", &ObjectFunction),
        ENTRY("AddManagedObject", &AddManagedObject),
        ENTRY("Mount", &Mount),
        ENTRY("GetMount", &GetMount),
        ENTRY("UnMount", &UnMount),
        ENTRY("GetMountsCount", &GetMountsCount),
        ENTRY("IsMounted", &IsMounted),
        ENTRY("GetMountSupport", &GetMountSupport),
        ENTRY("GetLayer", &GetLayer),
        ENTRY("SetName", &SetName),
        ENTRY("GetName", &GetName),
        ENTRY("GetID", &GetID),
        ENTRY("SetLifeTime", &SetLifeTime),
        ENTRY("GetLifeTime", &GetLifeTime),
        ENTRY("GetAge", &GetAge),
        ENTRY("ResetAge", &ResetAge),
        ENTRY("SetVisible", &SetVisible),
        ENTRY("GetVisible", &GetVisible),
        ENTRY("Destroy", &Destroy),
        ENTRY("IsDestroyed", &IsDestroyed),
        ENTRY("SetPosition", &SetPosition),
        ENTRY("SetPositionX", &SetFloat<&Self::SetPositionX>),
        ENTRY("SetPositionY", &SetFloat<&Self::SetPositionY>),
        ENTRY("GetPosition", &GetPosition),
        ENTRY("GetPositionX", &GetFloat<&Self::GetPositionX>),
        ENTRY("GetPositionY", &GetFloat<&Self::GetPositionY>),
        ENTRY("SetOldPosition", &SetOldPosition),
        ENTRY("SetZOrder", &SetFloat<&Self::SetZOrder>),
        ENTRY("GetZOrder", &GetFloat<&Self::GetZOrder>),
        ENTRY("SetRotationAngle", &SetFloat<&Self::SetRotationAngle>),
        ENTRY("SetOldRotationAngle", &SetFloat<&Self::SetOldRotationAngle>),
        ENTRY("GetRotationAngle", &GetFloat<&Self::GetRotationAngle>),
        ENTRY("SetDirection", &SetDirection),
        ENTRY("SetDirectionX", &SetFloat<&Self::SetDirectionX>),
        ENTRY("SetDirectionY", &SetFloat<&Self::SetDirectionY>),
        ENTRY("GetDirection", &GetDirection),
        ENTRY("GetDirectionX", &GetFloat<&Self::GetDirectionX>),
        ENTRY("GetDirectionY", &GetFloat<&Self::GetDirectionY>),
        ENTRY("SetScale", &SetScale),
        ENTRY("SetScaleX", &SetFloat<&Self::SetScaleX>),
        ENTRY("SetScaleY", &SetFloat<&Self::SetScaleY>),
        ENTRY("GetScale", &GetScale),
        ENTRY("GetScaleX", &GetFloat<&Self::GetScaleX>),
        ENTRY("GetScaleY", &GetFloat<&Self::GetScaleY>),
        ENTRY("SetCenter", &SetCenter),
        ENTRY("SetCenterX", &SetFloat<&Self::SetCenterX>),
        ENTRY("SetCenterY", &SetFloat<&Self::SetCenterY>),
        ENTRY("GetCenter", &GetCenter),
        ENTRY("GetCenterX", &GetFloat<&Self::GetCenterX>),
        ENTRY("GetCenterY", &GetFloat<&Self::GetCenterY>),
        ENTRY("SetModulationColor", &SetModulationColor),
        ENTRY("SetModulationR", &SetFloat<&Self::SetModulationR>),
        ENTRY("SetModulationG", &SetFloat<&Self::SetModulationG>),
        ENTRY("SetModulationB", &SetFloat<&Self::SetModulationB>),
        ENTRY("GetModulationColor", &GetModulationColor),
        ENTRY("GetModulationR", &GetModulation<0>),
        ENTRY("GetModulationG", &GetModulation<1>),
        ENTRY("GetModulationB", &GetModulation<2>),
        ENTRY("SetOpacity", &SetFloat<&Self::SetOpacity>),
        ENTRY("GetOpacity", &GetFloat<&Self::GetOpacity>),
        ENTRY("AddCollision", &AddCollision),
        ENTRY("RemoveCollision", &RemoveCollision),
        ENTRY("ObjectInCollision", &ObjectInCollision),
        ENTRY("GetCollisionId", &GetCollisionId),
        ENTRY("GetCollisionObject", &GetCollisionObject),
        ENTRY("GetTileMapCollisionObject", &GetTileMapCollisionObject),
        ENTRY("AddPhysicalProperties", &AddPhysicalProperties),
        ENTRY("RemovePhysicalProperties", &RemovePhysicalProperties),
        ENTRY("SetMassProperties", &SetMassProperties),
        ENTRY("GetMassProperties", &GetMassProperties),
        ENTRY("GetCenterOfMass", &GetCenterOfMass),
        ENTRY("SetVelocity", &SetVelocity),
        ENTRY("GetVelocity", &GetVelocity),
        ENTRY("SetAngularVelocity", &SetAngularVelocity),
        ENTRY("GetAngularVelocity", &GetAngularVelocity),
        ENTRY("SetSpeed", &SetSpeed),
        ENTRY("GetSpeed", &GetSpeed),
        ENTRY("SetVelocityDirection", &SetVelocityDirection),
        ENTRY("GetVelocityDirection", &GetVelocityDirection),
        ENTRY("AddForce", &AddForce),
        ENTRY("RemoveForce", &RemoveForce),
        ENTRY("RemoveAllForces", &RemoveAllForces),
        ENTRY("GetPhysicsId", &GetPhysicsId),
        ENTRY("GetNetworkKeyboard", &GetNetworkKeyboard),
        ENTRY("GetNetworkMouse", &GetNetworkMouse),
        ENTRY("GetNetworkOwner", &GetNetworkOwner),
        ENTRY("ChangeNetworkOwner", &ChangeNetworkOwner),
        ENTRY("GetNumberOfCollidedSprites", &GetNumberOfCollidedSprites),
        ENTRY("GetNumberOfCollidedCircles", &CountOf<&Self::GetNumberOfCollidedCircles>),
        ENTRY("GetNumberOfCollidedLineSegments", &CountOf<&Self::GetNumberOfCollidedLineSegments>),
        ENTRY("GetNumberOfCollidedTileMaps", &CountOf<&Self::GetNumberOfCollidedTileMaps>),
        ENTRY("GetCollidedSprite", &GetCollidedSprite),
        ENTRY("GetCollidedTileMap", &GetCollidedTileMap),
        ENTRY("IsCollidedWithSprite", &IsCollidedWithSprite),
        ENTRY("IsCollidedWithSpriteLineSegment", &UserIdQuery<&Self::IsCollidedWithSpriteLineSegment>),
        ENTRY("IsCollidedWithSpriteCircle", &UserIdQuery<&Self::IsCollidedWithSpriteCircle>),
        ENTRY("IsCollidedWithLineSegment", &UserIdQuery<&Self::IsCollidedWithLineSegment>),
        ENTRY("IsCollidedWithCircle", &UserIdQuery<&Self::IsCollidedWithCircle>),
        ENTRY("IsCollidedWithTileMap", &IsCollidedWithTileMap),
        ENTRY("IsMyLineSegmentCollided",
              (&MyShapeQuery<&Self::IsMyLineSegmentCollided, &Self::IsMyLineSegmentCollided>)),
        ENTRY("IsMyCircleCollided", (&MyShapeQuery<&Self::IsMyCircleCollided, &Self::IsMyCircleCollided>)),
        ENTRY("GetTileMapNewEntries_UsingBoundingRectangle", (&TileMapEntries<true, false>)),
        ENTRY("GetTileMapStaticEntries_UsingBoundingRectangle", (&TileMapEntries<false, false>)),
        ENTRY("GetTileMapNewEntries_UsingHotSpot", (&TileMapEntries<true, true>)),
        ENTRY("GetTileMapStaticEntries_UsingHotSpot", (&TileMapEntries<false, true>)),
        ENTRY("GetCollidedCircleData", &GetCollidedCircleData),
        ENTRY("GetCollidedLineSegmentData", &GetCollidedLineSegmentData),
        ENTRY("GetCollidedTileMapData", &GetCollidedTileMapData),
        ENTRY("GetCollidedSpriteData", &GetCollidedSpriteData),
        ENTRY("SetScript", &SetScript),
        ENTRY("RunScript", &RunScript),
        {nullptr, nullptr},
    };
    return kEntries;
}

#undef ENTRY

// The template body exists only in this file, so the seven kinds whose own tables repeat these
// entries are instantiated here for code elsewhere to link against.
template const ScriptFunction<GameObject>* GameObjectScriptEntries<GameObject>();
template const ScriptFunction<Sprite>* GameObjectScriptEntries<Sprite>();
template const ScriptFunction<Camera>* GameObjectScriptEntries<Camera>();
template const ScriptFunction<TileMap>* GameObjectScriptEntries<TileMap>();
template const ScriptFunction<Sound>* GameObjectScriptEntries<Sound>();
template const ScriptFunction<Text>* GameObjectScriptEntries<Text>();
template const ScriptFunction<ParticleSystem>* GameObjectScriptEntries<ParticleSystem>();

// The GameObject kind's own instance of the shared entries, under a plain function name.
const ScriptFunction<GameObject>* GameObjectScriptTable()
{
    return GameObjectScriptEntries<GameObject>();
}

void RegisterGameObjectScript(lua_State* state)
{
    // Registers the entries under the script-visible table name "GameObject", the same name
    // GetMount pushes mounted objects with.
    RegisterScriptClass(state, "GameObject", GameObjectScriptTable());
}

} // namespace Orvane
