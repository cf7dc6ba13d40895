// Script face of Orvane::Layer: the table "Layer" (layers have no script of their own).
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_ScriptTables.h"

#include <vector>

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Each setter reads its value only when Has reports the argument, otherwise it leaves the layer
// unchanged; returning 0 gives the script call no results.
int SetName(Layer& layer, lua_State* s)
{
    if (Has(s, 1))
        layer.SetName(String(s, 1));
    return 0;
}

int GetName(Layer& layer, lua_State* s)
{
    return PushString(s, layer.GetName());
}

int SetZOrder(Layer& layer, lua_State* s)
{
    if (Has(s, 1))
        layer.SetZOrder(Float(s, 1));
    return 0;
}

int GetZOrder(Layer& layer, lua_State* s)
{
    return PushNumber(s, layer.GetZOrder());
}

int SetScale(Layer& layer, lua_State* s)
{
    // Both factors are required: a single argument leaves the scale untouched.
    if (Has(s, 2))
        layer.SetScale(Float(s, 1), Float(s, 2));
    return 0;
}

int GetScale(Layer& layer, lua_State* s)
{
    // The two factors are pushed as one vector value, hence one result.
    LuaPushVector2D(s, layer.GetScaleX(), layer.GetScaleY());
    return 1;
}

int SetRotation(Layer& layer, lua_State* s)
{
    if (Has(s, 1))
        layer.SetRotation(Float(s, 1));
    return 0;
}

int GetRotation(Layer& layer, lua_State* s)
{
    return PushNumber(s, layer.GetRotation());
}

int GetIndex(Layer& layer, lua_State* s)
{
    // The index Level::AddLayer assigned: the layer's position in the level's list at the time it
    // was added.
    return PushNumber(s, layer.GetIndex());
}

// The running game's collision layer of this layer's collision id; nil without one.
int GetLayerCollision(Layer& layer, lua_State* s)
{
    Game* game = GetGame();
    // A missing game or a game without a collision engine leaves null here, which is what
    // PushObject receives.
    Collision2D::CollisionEngine* engine = game != nullptr ? game->GetCollisionEngine() : nullptr;
    return PushObject(s, engine != nullptr ? engine->GetLayer(layer.GetCollisionId()) : nullptr);
}

// object [, network flag [, owner]]: owners are players of a network session, which this
// layer does not take from scripts; the object joins as the local player's.
int AddGameObject(Layer& layer, lua_State* s)
{
    GameObject* object = ScriptBinding::ObjectArgument<GameObject>(s, 1);
    // An object that is already in any layer (this one included) or already cleaned up is ignored,
    // and the script gets no result either way.
    if (object == nullptr || object->GetLayer() != nullptr || object->IsCleanedUp())
        return 0;
    // The network flag counts only when given; the owner passed is always null.
    layer.AddGameObject(object, Has(s, 2) && Bool(s, 2), nullptr);
    return 0;
}

int AddNetworkGameObject(Layer& layer, lua_State* s)
{
    // Only a string name is taken; any other argument adds nothing.
    if (!Has(s, 1) || !IsString(s, 1))
        return 0;
    GameObject* made = layer.AddNetworkGameObject(String(s, 1), nullptr);
    // The new object is returned to the script; when the layer makes none, the call gives no
    // result, which Lua reads as nil.
    return made != nullptr ? made->PushToScript(s) : 0;
}

int RemoveGameObject(Layer& layer, lua_State* s)
{
    GameObject* object = ScriptBinding::ObjectArgument<GameObject>(s, 1);
    // Only an object of this layer is removed; one in another layer, or no object at all, is
    // ignored.
    if (object != nullptr && object->GetLayer() == &layer)
        layer.RemoveGameObject(object);
    return 0;
}

// A number truncated toward zero (saturated), for the values the file form keeps as integers.
int32_t Truncated(lua_State* s, int index)
{
    return LuaGetInt32(s, index);
}

// centre, radius, group [, user id]: a static circle; end A, end B, group [, user id]: a
// static segment.
int AddCollisionData(Layer& layer, lua_State* s)
{
    // At least three arguments are needed, with a point table first; the type of the second
    // argument picks the shape.
    if (!Has(s, 3) || !lua_istable(s, 1))
        return 0;
    const Math::Vector2D a = LuaGetPoint2D(s, 1);
    // Only the low byte of the truncated group is kept, so 300 gives 44 and -1 gives 255, as in
    // the file form.
    const uint8_t group = static_cast<uint8_t>(Truncated(s, 3) & 0xff);
    // A missing user id becomes 0.
    const int32_t userId = Has(s, 4) ? Truncated(s, 4) : 0;
    // A table makes a segment between the two points, and a number (lua_isnumber also accepts
    // numeric strings) makes a circle of that radius; any other second argument adds nothing.
    if (lua_istable(s, 2))
        layer.AddStaticLineSegment(a, LuaGetPoint2D(s, 2), group, userId);
    else if (lua_isnumber(s, 2))
        layer.AddStaticCircle(a, Float(s, 2), group, userId);
    return 0;
}

// A path under Resources (the resource-path rule): a name that would leave it reads nothing.
int ReadInformation_StaticCollision(Layer& layer, lua_State* s)
{
    std::string path;
    // ResourceArgument places the name under the "Layers Collisions" folder and fails for a name
    // that would leave it, in which case nothing is read.
    if (!Has(s, 1) || !IsString(s, 1) || !ResourceArgument(String(s, 1), "Layers Collisions", path))
        return 0;
    layer.ReadInformation_StaticCollision(Core::String(path.c_str()));
    return 0;
}

int SetCollisionProperties(Layer& layer, lua_State* s)
{
    if (!Has(s, 3) || !lua_istable(s, 1))
        return 0;
    const int32_t width = Truncated(s, 2);
    const int32_t height = Truncated(s, 3);
    // Width and height must be positive after truncation; for example, 0.9 truncates to 0 and is
    // refused.
    if (width <= 0 || height <= 0)
        return 0;
    layer.SetCollisionProperties(LuaGetPoint2D(s, 1), width, height, 100);
    return 0;
}

int GetCollisionId(Layer& layer, lua_State* s)
{
    return PushNumber(s, layer.GetCollisionId());
}

int GetGameObjects(Layer& layer, lua_State* s)
{
    std::vector<GameObject*> objects;
    layer.GetGameObjects(objects);
    // The array part is sized for every object, but keys run 1, 2, ... without gaps over the
    // objects that pushed exactly one value, so the table may be shorter than the list.
    lua_createtable(s, static_cast<int>(objects.size()), 0);
    int key = 0;
    for (GameObject* object : objects)
        if (object != nullptr && object->PushToScript(s) == 1)
            lua_rawseti(s, -2, ++key);
    return 1;
}

int GetGameObjectsCount(Layer& layer, lua_State* s)
{
    return PushNumber(s, layer.GetGameObjectsCount());
}

// One setter for each boolean member of Layer, chosen at compile time by the member pointer given
// in the table below.
template <void (Layer::*Set)(bool)> int SetFlag(Layer& layer, lua_State* s)
{
    if (Has(s, 1))
        (layer.*Set)(Bool(s, 1));
    return 0;
}

template <bool (Layer::*Get)() const> int GetFlag(Layer& layer, lua_State* s)
{
    return PushBool(s, (layer.*Get)());
}

template <void (Layer::*Set)(const float*)> int SetColour(Layer& layer, lua_State* s)
{
    Renderer::Color c;
    // A value that ColorArgument cannot read as a colour leaves the layer's colour as it was.
    if (!ColorArgument(s, 1, c))
        return 0;
    // Laid out as red, green, blue, alpha, the order in which GetColour reads it back.
    const float colour[4] = {c.r, c.g, c.b, c.a};
    (layer.*Set)(colour);
    return 0;
}

template <const float* (Layer::*Get)() const> int GetColour(Layer& layer, lua_State* s)
{
    // The getter's pointer must reach four floats.
    const float* c = (layer.*Get)();
    LuaPushColor(s, c[0], c[1], c[2], c[3]);
    return 1;
}

// Maps script method names to handlers; the closing null pair marks the end of the table.
const ScriptFunction<Layer> kLayerTable[] = {
    {"SetName", &SetName},
    {"GetName", &GetName},
    {"SetZOrder", &SetZOrder},
    {"GetZOrder", &GetZOrder},
    {"SetScale", &SetScale},
    {"GetScale", &GetScale},
    {"SetRotation", &SetRotation},
    {"GetRotation", &GetRotation},
    {"GetIndex", &GetIndex},
    {"GetLayerCollision", &GetLayerCollision},
    {"AddGameObject", &AddGameObject},
    {"AddNetworkGameObject", &AddNetworkGameObject},
    {"RemoveGameObject", &RemoveGameObject},
    {"AddCollisionData", &AddCollisionData},
    {"ReadInformation_StaticCollision", &ReadInformation_StaticCollision},
    {"SetCollisionProperties", &SetCollisionProperties},
    {"GetCollisionId", &GetCollisionId},
    {"GetGameObjects", &GetGameObjects},
    {"GetGameObjectsCount", &GetGameObjectsCount},
    {"SetVisibleCollisionData", &SetFlag<&Layer::SetVisibleCollisionData>},
    {"GetVisibleCollisionData", &GetFlag<&Layer::GetVisibleCollisionData>},
    {"SetCollisionDataColor", &SetColour<&Layer::SetCollisionDataColor>},
    {"GetCollisionDataColor", &GetColour<&Layer::GetCollisionDataColor>},
    {"SetVisibleLayerPartition", &SetFlag<&Layer::SetVisibleLayerPartition>},
    {"GetVisibleLayerPartition", &GetFlag<&Layer::GetVisibleLayerPartition>},
    {"SetLayerPartitionColor", &SetColour<&Layer::SetLayerPartitionColor>},
    {"GetLayerPartitionColor", &GetColour<&Layer::GetLayerPartitionColor>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Layer>* LayerScriptTable()
{
    // The same array that RegisterLayerScript registers.
    return kLayerTable;
}

void RegisterLayerScript(lua_State* state)
{
    // Registers the table under the script name "Layer".
    RegisterScriptClass(state, "Layer", kLayerTable);
}

} // namespace Orvane
