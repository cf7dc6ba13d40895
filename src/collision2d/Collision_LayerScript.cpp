// Script face of CollisionLayer: its static shapes and the next slot of each kind.
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_ScriptTables.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Internal_CollisionScript.h"

namespace Collision2D {

namespace {

using namespace Script;

// Hands the layer's whole segment slot array, slot 0 included, to PushShapeTable.
int GetLineSegments(CollisionLayer& layer, lua_State* s)
{
    return PushShapeTable(s, layer.GetStaticLineSegments());
}

// Same for the circle slot array.
int GetCircles(CollisionLayer& layer, lua_State* s)
{
    return PushShapeTable(s, layer.GetStaticCircles());
}

// Pushes the layer's next segment slot (1 on a new layer), the value GetStaticLineSegmentCount
// answers.
int GetLineSegmentsNumber(CollisionLayer& layer, lua_State* s)
{
    return PushNumber(s, layer.GetStaticLineSegmentCount());
}

// Same for circles: the next circle slot.
int GetCirclesNumber(CollisionLayer& layer, lua_State* s)
{
    return PushNumber(s, layer.GetStaticCircleCount());
}

// Method table shared by the registration below and by CollisionLayerScriptTable, closed by a null
// pair.
const ScriptFunction<CollisionLayer> kLayerFunctions[] = {
    {"GetLineSegments", &GetLineSegments},
    {"GetCircles", &GetCircles},
    {"GetLineSegmentsNumber", &GetLineSegmentsNumber},
    {"GetCirclesNumber", &GetCirclesNumber},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<CollisionLayer>* CollisionLayerScriptTable()
{
    return kLayerFunctions;
}

void RegisterCollisionLayerScript(lua_State* state)
{
    RegisterScriptClass(state, "CollisionLayer", kLayerFunctions);
}

} // namespace Collision2D
