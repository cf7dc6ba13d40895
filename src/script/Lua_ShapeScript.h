// The 2-D shapes in scripts: ScriptShape<T>, the LuaPush* functions for segments, circles,
// rays and lines, and the registration of their tables.
#pragma once

// The script library already reads math values (points, vectors); the math library stays
// free of the interpreter. So the shapes' script faces live here, above both: a shape is a
// plain value with no script identity of its own, and what a script holds is an engine
// object wrapping a copy of it, owned by the userdata it was pushed as and deleted when the
// collector takes that userdata. A script never holds a view of a shape inside the engine,
// so a shape that goes away under it leaves nothing dangling.
//
// Metatables: "LineSegment2D", "Circle2D", "Ray2D", "Line2D". Points travel as Point2D
// tables and directions as Vector2D tables (Lua_Values.h).

#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_Line2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Ray2D.h"

#include <cstddef>

struct lua_State;
template <class T> struct ScriptFunction;

template <class Shape> struct ScriptShapeName;
template <> struct ScriptShapeName<Math::LineSegment2D> {
    static constexpr const char* value = "LineSegment2D";
};
template <> struct ScriptShapeName<Math::Circle2D> {
    static constexpr const char* value = "Circle2D";
};
template <> struct ScriptShapeName<Math::Ray2D> {
    static constexpr const char* value = "Ray2D";
};
template <> struct ScriptShapeName<Math::Line2D> {
    static constexpr const char* value = "Line2D";
};

// A copy of a shape as a script holds it. Live() counts the copies in existence, so that a
// leak of copies handed to scripts shows as a number.
template <class Shape> class ScriptShape : public Core::Base {
public:
    explicit ScriptShape(const Shape& value) : shape(value) { ++s_live; }
    ScriptShape(const ScriptShape& other) : Core::Base(other), shape(other.shape) { ++s_live; }
    ScriptShape& operator=(const ScriptShape&) = default;
    ~ScriptShape() override { --s_live; }

    int PushToScript(lua_State* state) override
    {
        return Core::Base::PushUserdata(state, this, ScriptShapeName<Shape>::value);
    }

    static std::size_t Live() { return s_live; }

    Shape shape;

private:
    static inline std::size_t s_live = 0;
};

using ScriptLineSegment2D = ScriptShape<Math::LineSegment2D>;
using ScriptCircle2D = ScriptShape<Math::Circle2D>;
using ScriptRay2D = ScriptShape<Math::Ray2D>;
using ScriptLine2D = ScriptShape<Math::Line2D>;

// Push a new copy of the shape, owned by its userdata (nil when it cannot be pushed).
// Return 1.
int LuaPushLineSegment2D(lua_State* state, const Math::LineSegment2D& segment);
int LuaPushCircle2D(lua_State* state, const Math::Circle2D& circle);
int LuaPushRay2D(lua_State* state, const Math::Ray2D& ray);
int LuaPushLine2D(lua_State* state, const Math::Line2D& line);

// The tables, each ended by its null entry.
const ScriptFunction<ScriptLineSegment2D>* LineSegment2DScriptTable();
const ScriptFunction<ScriptCircle2D>* Circle2DScriptTable();
const ScriptFunction<ScriptRay2D>* Ray2DScriptTable();
const ScriptFunction<ScriptLine2D>* Line2DScriptTable();

// Registers the four tables in the state.
void RegisterShapeScripts(lua_State* state);
