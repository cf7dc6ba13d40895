// The script tables of the contact records (functions, no class).
#pragma once
// The script form of the contact records: tables built by the game script's own
// constructor functions, which the engine calls by name ("CreateBRECT_C", "CreateCIR_C",
// "CreateLNS_C", "CreateDGEO_C", "CreateTMAP_C", "CreateTMAP_DATA",
// "CreateTMAP_DATA_BASE") and then fills with the record's fields. Arrays of four are a
// new table handed with its four values to the script's "CreateArrayTable"; arrays of
// records are a new table handed with one record table per entry (used or not) to
// "CreateArrayTableVar". Where the script lacks a constructor, a plain table stands in
// (array tables are then filled 1..n), so a reader always gets its fields.
//
// Each function leaves the table on the stack and answers its absolute index, or pushes
// nothing and answers -1 for a null record (the caller then pushes nil).
#include "collision2d/Collision_Rect.h"
#include "collision2d/Collision_ResultRecords.h"

struct lua_State;

namespace Collision2D {

int CreateBRECT_C(lua_State* state, const BRECT_C* record);
int CreateCIR_C(lua_State* state, const CIR_C* record);
int CreateLNS_C(lua_State* state, const LNS_C* record);
int CreateDGEO_C(lua_State* state, const DGEO_C* record);
int CreateTMAP_C(lua_State* state, const TMAP_C* record);
int CreateTMAP_DATA(lua_State* state, const TMAP_DATA* record);
int CreateTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* record);

// A new plain table with the number fields "top", "left", "right" and "bottom".
int PushRectangleTable(lua_State* state, const OrvRect& rect);

} // namespace Collision2D
