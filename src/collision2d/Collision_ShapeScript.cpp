// Script faces of the frame shapes: DynamicCollisionCircle, DynamicCollisionLineSegment
// and DynamicCollisionHotSpot. A variant is read as a copy; writing one copies a script
// circle, segment or point into it, once its numbers are checked (a NaN centre or a
// negative radius would poison every later test against the frame).
#include "collision2d/Collision_ScriptTables.h"
#include "collision2d/Collision_Shape.h"
#include "collision2d/Internal_CollisionScript.h"

#include "script/Lua_ShapeScript.h"
#include "script/Lua_Values.h"

#include <cmath>
#include <type_traits>

namespace Collision2D {

namespace {

using namespace Script;

// The field is one of the owned variant pointers: push a copy of what it points at.
template <class Shape> int GetVariant(lua_State* s, void* field)
{
    // The field pointer addresses one element of the variants array (see VariantOffset), so it is
    // read as a pointer to the shape. A null variant pushes nothing and returns 0.
    const Shape* shape = *static_cast<Shape* const*>(field);
    if (shape == nullptr)
        return 0;
    // The pusher is chosen at compile time: any Shape other than Circle2D is pushed as a segment.
    if constexpr (std::is_same<Shape, Math::Circle2D>::value)
        return LuaPushCircle2D(s, *shape);
    else
        return LuaPushLineSegment2D(s, *shape);
}

// The value at position 3 (obj.field = value) must be a script shape of the same kind.
template <class Shape> int SetVariant(lua_State* s, void* field)
{
    // Position 1 is the object and position 2 the field name. The write happens only when the
    // variant exists, position 3 holds a script shape of the same kind, and Sound accepts its
    // numbers; otherwise the variant is left as it was. Nothing is pushed in either case.
    Shape* shape = *static_cast<Shape**>(field);
    const auto* given = ScriptBinding::ObjectArgument<ScriptShape<Shape>>(s, 3);
    if (shape != nullptr && given != nullptr && Sound(given->shape))
        *shape = given->shape;
    return 0;
}

template <class T> std::size_t VariantOffset(int variant)
{
    // Gives the offset of one pointer in the variants array: the array's offset plus the variant
    // index times the pointer size. For example, HFlip (2) with 8-byte pointers lies 16 bytes past
    // the array's start.
    return ScriptFieldOffset(&T::variants) + static_cast<std::size_t>(variant) * sizeof(void*);
}

template <class T> int SetUserId(T& shape, lua_State* s)
{
    int32_t id = 0;
    // A missing argument, or one that is not an int32, leaves the user value unchanged.
    if (Has(s, 1) && Int32Argument(s, 1, id))
        shape.userValue = id;
    return 0;
}

template <class T> int GetUserId(T& shape, lua_State* s)
{
    return PushNumber(s, shape.userValue);
}

// The table is null-ended, as registration and the name checks expect.
const ScriptFunction<DynamicCollisionCircle> kShapeCircleFunctions[] = {
    {"SetUserId", &SetUserId<DynamicCollisionCircle>},
    {"GetUserId", &GetUserId<DynamicCollisionCircle>},
    {nullptr, nullptr},
};

// Each field name reaches one variant pointer through its offset, so a script reads and writes the
// four circles by name; one getter and one setter serve all four.
const ScriptField kShapeCircleFields[] = {
    {"circleNoFlip", &SetVariant<Math::Circle2D>, &GetVariant<Math::Circle2D>,
     VariantOffset<DynamicCollisionCircle>(NoFlip)},
    {"circleHVFlip", &SetVariant<Math::Circle2D>, &GetVariant<Math::Circle2D>,
     VariantOffset<DynamicCollisionCircle>(HVFlip)},
    {"circleHFlip", &SetVariant<Math::Circle2D>, &GetVariant<Math::Circle2D>,
     VariantOffset<DynamicCollisionCircle>(HFlip)},
    {"circleVFlip", &SetVariant<Math::Circle2D>, &GetVariant<Math::Circle2D>,
     VariantOffset<DynamicCollisionCircle>(VFlip)},
    {nullptr, nullptr, nullptr, 0},
};

const ScriptFunction<DynamicCollisionLineSegment> kShapeSegmentFunctions[] = {
    {"SetUserId", &SetUserId<DynamicCollisionLineSegment>},
    {"GetUserId", &GetUserId<DynamicCollisionLineSegment>},
    {nullptr, nullptr},
};

// Same layout as the circle fields, here for the four segment variants.
const ScriptField kShapeSegmentFields[] = {
    {"lineSegmentNoFlip", &SetVariant<Math::LineSegment2D>, &GetVariant<Math::LineSegment2D>,
     VariantOffset<DynamicCollisionLineSegment>(NoFlip)},
    {"lineSegmentHVFlip", &SetVariant<Math::LineSegment2D>, &GetVariant<Math::LineSegment2D>,
     VariantOffset<DynamicCollisionLineSegment>(HVFlip)},
    {"lineSegmentHFlip", &SetVariant<Math::LineSegment2D>, &GetVariant<Math::LineSegment2D>,
     VariantOffset<DynamicCollisionLineSegment>(HFlip)},
    {"lineSegmentVFlip", &SetVariant<Math::LineSegment2D>, &GetVariant<Math::LineSegment2D>,
     VariantOffset<DynamicCollisionLineSegment>(VFlip)},
    {nullptr, nullptr, nullptr, 0},
};

template <int Variant> int GetHotSpot(DynamicCollisionHotSpot& spot, lua_State* s)
{
    // A null variant pushes nothing; otherwise the point is pushed as x and y.
    const Math::Vector2D* p = spot.variants[Variant];
    if (p == nullptr)
        return 0;
    return LuaPushPoint2D(s, p->x, p->y);
}

template <int Variant> int SetHotSpot(DynamicCollisionHotSpot& spot, lua_State* s)
{
    Math::Vector2D* p = spot.variants[Variant];
    // The point must come as a table at position 1 and the variant must exist; anything else is
    // ignored.
    if (!Has(s, 1) || !lua_istable(s, 1) || p == nullptr)
        return 0;
    const Math::Vector2D given = LuaGetPoint2D(s, 1);
    // A NaN or infinite coordinate leaves the stored point unchanged.
    if (std::isfinite(given.x) && std::isfinite(given.y))
        *p = given;
    return 0;
}

const ScriptFunction<DynamicCollisionHotSpot> kHotSpotFunctions[] = {
    {"GetHotSpotNoFlip", &GetHotSpot<NoFlip>},
    {"GetHotSpotHVFlip", &GetHotSpot<HVFlip>},
    {"GetHotSpotHFlip", &GetHotSpot<HFlip>},
    {"GetHotSpotVFlip", &GetHotSpot<VFlip>},
    {"SetHotSpotNoFlip", &SetHotSpot<NoFlip>},
    {"SetHotSpotHVFlip", &SetHotSpot<HVFlip>},
    {"SetHotSpotHFlip", &SetHotSpot<HFlip>},
    {"SetHotSpotVFlip", &SetHotSpot<VFlip>},
    {nullptr, nullptr},
};

} // namespace

// These accessors return the same arrays that RegisterDynamicShapeScripts registers, so a check of
// their names sees the registered ones.
const ScriptFunction<DynamicCollisionCircle>* DynamicCollisionCircleScriptTable()
{
    return kShapeCircleFunctions;
}
const ScriptField* DynamicCollisionCircleScriptFields()
{
    return kShapeCircleFields;
}
const ScriptFunction<DynamicCollisionLineSegment>* DynamicCollisionLineSegmentScriptTable()
{
    return kShapeSegmentFunctions;
}
const ScriptField* DynamicCollisionLineSegmentScriptFields()
{
    return kShapeSegmentFields;
}
const ScriptFunction<DynamicCollisionHotSpot>* DynamicCollisionHotSpotScriptTable()
{
    return kHotSpotFunctions;
}

void RegisterDynamicShapeScripts(lua_State* state)
{
    RegisterScriptClass(state, "DynamicCollisionCircle", kShapeCircleFunctions, kShapeCircleFields);
    RegisterScriptClass(state, "DynamicCollisionLineSegment", kShapeSegmentFunctions, kShapeSegmentFields);
    // Hot spots have no field table: their points are reached only through the Get and Set
    // functions.
    RegisterScriptClass(state, "DynamicCollisionHotSpot", kHotSpotFunctions);
}

} // namespace Collision2D
