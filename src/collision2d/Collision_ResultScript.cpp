/*
 * Builds Lua tables from contact records for scripts. Each Create function calls a script global
 * of its own name to get the table, falls back to a plain table, then sets the record's fields on
 * it. Arrays are built from values pushed on the stack, then passed to a script array constructor
 * or stored at 1..count. Each Create function leaves its table on the stack and returns that
 * table's absolute index. For a null record it returns -1 and leaves the stack as it was.
 */
#include "collision2d/Collision_ResultScript.h"

#include <lua.hpp>

#include "script/Lua_Values.h"

namespace Collision2D {

namespace {

// Calls the script's global constructor `name` (no arguments, one result) and leaves a
// table on the stack: its result, or a plain table when it has none to give.
int PushConstructed(lua_State* state, const char* name)
{
    lua_getglobal(state, name);
    if (lua_isfunction(state, -1)) {
        // pcall with no handler catches a script error instead of raising it; either outcome
        // leaves one value, which the pop removes.
        if (lua_pcall(state, 0, 1, 0) == 0 && lua_istable(state, -1))
            return lua_gettop(state);
        lua_pop(state, 1); // the error message or the non-table result
    } else {
        lua_pop(state, 1);
    }
    // Both fallback paths restore the stack before the plain table is pushed, so the caller gets
    // exactly one new value.
    lua_newtable(state);
    return lua_gettop(state);
}

void SetNumber(lua_State* state, int table, const char* key, double value)
{
    lua_pushnumber(state, value);
    // table must be an absolute index, because the pushed number would shift a negative one.
    lua_setfield(state, table, key);
}

void SetPoint(lua_State* state, int table, const char* key, const Math::Vector2D& p)
{
    LuaPushPoint2D(state, p.x, p.y);
    lua_setfield(state, table, key);
}

// The `count` values on top of the stack become an array table set as `key`: handed to
// the script's constructor with a new table, or stored 1..count when it has none.
void SetArrayFromStack(lua_State* state, int table, const char* key, int count, const char* constructor)
{
    // Example: with 4 values on top of a 10-slot stack, first is 7 and the values sit at 7..10.
    const int first = lua_gettop(state) - count + 1;
    lua_newtable(state);
    const int array = lua_gettop(state);
    lua_getglobal(state, constructor);
    if (lua_isfunction(state, -1)) {
        // The constructor receives the new array table followed by the count values. Its results
        // are dropped, and on error the message is popped.
        lua_pushvalue(state, array);
        for (int i = 0; i < count; ++i)
            lua_pushvalue(state, first + i);
        if (lua_pcall(state, count + 1, 0, 0) != 0)
            lua_pop(state, 1);
    } else {
        lua_pop(state, 1);
        for (int i = 0; i < count; ++i) {
            lua_pushvalue(state, first + i);
            // Value i goes to key i + 1 because Lua arrays start at 1.
            lua_rawseti(state, array, i + 1);
        }
    }
    lua_setfield(state, table, key); // pops the array
    // After the array is stored, the source values are popped, leaving the stack as it was before
    // they were pushed.
    lua_pop(state, count);
}

bool Room(lua_State* state, int values)
{
    // Asks Lua for count slots plus 8 more. When the stack cannot grow, the caller skips the whole
    // array.
    return lua_checkstack(state, values + 8) != 0;
}

void SetBase(lua_State* state, int t, const COLLISION_C& r)
{
    SetNumber(state, t, "id", r.id);
    SetPoint(state, t, "contactPosition", r.contactPosition);
    SetNumber(state, t, "contactOrientation", r.contactOrientation);
    SetNumber(state, t, "penetrationDistance", r.penetrationDistance);
}

int CreateShape(lua_State* state, const SHAPE_C* r, const char* constructor)
{
    if (!r)
        return -1;
    const int t = PushConstructed(state, constructor);
    SetBase(state, t, *r);
    for (int i = 0; i < 4; ++i)
        LuaPushPoint2D(state, r->contactPoint[i].x, r->contactPoint[i].y);
    // CreateArrayTable serves these fixed four-element arrays; CreateArrayTableVar serves the
    // record arrays of varying length.
    SetArrayFromStack(state, t, "contactPoint", 4, "CreateArrayTable");
    for (int i = 0; i < 4; ++i)
        LuaPushVector2D(state, r->normal[i].x, r->normal[i].y);
    SetArrayFromStack(state, t, "normal", 4, "CreateArrayTable");
    SetNumber(state, t, "numberOfIntersectedPoints", r->numberOfIntersectedPoints);
    // userId is unsigned, so it converts to a non-negative double.
    SetNumber(state, t, "userId", static_cast<double>(r->userId));
    for (int i = 0; i < 4; ++i)
        lua_pushnumber(state, r->myLineSegmentUserId[i]);
    SetArrayFromStack(state, t, "myLineSegmentUserId", 4, "CreateArrayTable");
    for (int i = 0; i < 4; ++i)
        lua_pushnumber(state, r->myCircleUserId[i]);
    SetArrayFromStack(state, t, "myCircleUserId", 4, "CreateArrayTable");
    return t;
}

// One record table per entry of a record array, then the array table itself.
template <class Record, class Make>
void SetRecordArray(lua_State* state, int t, const char* key, const std::vector<Record>& records, Make make)
{
    const int count = static_cast<int>(records.size());
    if (!Room(state, count))
        return;
    // Every entry is converted, including the spare slots past the current count, so the array
    // length is the capacity and not the count.
    for (const Record& r : records)
        make(state, &r);
    SetArrayFromStack(state, t, key, count, "CreateArrayTableVar");
}

} // namespace

int PushRectangleTable(lua_State* state, const OrvRect& rect)
{
    // No constructor is consulted here; a rectangle is always a plain table with four number
    // fields.
    lua_newtable(state);
    const int t = lua_gettop(state);
    SetNumber(state, t, "top", rect.top);
    SetNumber(state, t, "left", rect.left);
    SetNumber(state, t, "right", rect.right);
    SetNumber(state, t, "bottom", rect.bottom);
    return t;
}

int CreateBRECT_C(lua_State* state, const BRECT_C* r)
{
    if (!r)
        return -1;
    const int t = PushConstructed(state, "CreateBRECT_C");
    SetNumber(state, t, "id", r->id);
    PushRectangleTable(state, r->rectangleIntersection);
    // The rectangle table is pushed above t, and setting the field pops it.
    lua_setfield(state, t, "rectangleIntersection");
    SetPoint(state, t, "contactPosition", r->contactPosition);
    SetNumber(state, t, "contactOrientation", r->contactOrientation);
    return t;
}

int CreateCIR_C(lua_State* state, const CIR_C* r)
{
    // CIR_C and LNS_C tables differ only in the script constructor chosen.
    return CreateShape(state, r, "CreateCIR_C");
}
int CreateLNS_C(lua_State* state, const LNS_C* r)
{
    return CreateShape(state, r, "CreateLNS_C");
}

int CreateDGEO_C(lua_State* state, const DGEO_C* r)
{
    if (!r)
        return -1;
    const int t = PushConstructed(state, "CreateDGEO_C");
    SetBase(state, t, *r);
    SetRecordArray(state, t, "lineSegments", r->lineSegments, CreateLNS_C);
    SetRecordArray(state, t, "circles", r->circles, CreateCIR_C);
    SetNumber(state, t, "currentLineSegmentsNumber", r->currentLineSegmentsNumber);
    SetNumber(state, t, "currentCirclesNumber", r->currentCirclesNumber);
    SetNumber(state, t, "deltaBuffer", r->deltaBuffer);
    SetNumber(state, t, "buffer_LineSegments", r->buffer_LineSegments);
    SetNumber(state, t, "buffer_Circles", r->buffer_Circles);
    return t;
}

int CreateTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* r)
{
    if (!r)
        return -1;
    const int t = PushConstructed(state, "CreateTMAP_DATA_BASE");
    // The one-byte tile id is widened, so scripts see 0..255.
    SetNumber(state, t, "id", r->id);
    SetNumber(state, t, "cellX", r->cellX);
    SetNumber(state, t, "cellY", r->cellY);
    SetNumber(state, t, "collisionSide", r->collisionSide);
    SetNumber(state, t, "hotSpotIndex", r->hotSpotIndex);
    return t;
}

int CreateTMAP_DATA(lua_State* state, const TMAP_DATA* r)
{
    if (!r)
        return -1;
    const int t = PushConstructed(state, "CreateTMAP_DATA");
    SetNumber(state, t, "id", r->id);
    SetNumber(state, t, "cellX", r->cellX);
    SetNumber(state, t, "cellY", r->cellY);
    SetNumber(state, t, "collisionSide", r->collisionSide);
    SetNumber(state, t, "hotSpotIndex", r->hotSpotIndex);
    SetPoint(state, t, "position", r->position);
    LuaPushVector2D(state, r->normal.x, r->normal.y);
    lua_setfield(state, t, "normal");
    SetNumber(state, t, "zAngle", r->zAngle);
    return t;
}

int CreateTMAP_C(lua_State* state, const TMAP_C* r)
{
    if (!r)
        return -1;
    const int t = PushConstructed(state, "CreateTMAP_C");
    SetBase(state, t, *r);
    // Each value is cast to uint32_t before widening to double, so -1 would show as 4294967295.
    SetNumber(state, t, "deltaBuffer", static_cast<uint32_t>(r->deltaBuffer));
    SetNumber(state, t, "currentNewIdsNumber", static_cast<uint32_t>(r->currentNewIdsNumber));
    SetNumber(state, t, "currentStaticIdsNumber", static_cast<uint32_t>(r->currentStaticIdsNumber));
    SetNumber(state, t, "buffer_NewIds", static_cast<uint32_t>(r->buffer_NewIds));
    SetNumber(state, t, "buffer_StaticIds", static_cast<uint32_t>(r->buffer_StaticIds));
    SetRecordArray(state, t, "newEntries", r->newEntries, CreateTMAP_DATA);
    SetRecordArray(state, t, "staticEntries", r->staticEntries, CreateTMAP_DATA_BASE);
    return t;
}

} // namespace Collision2D
