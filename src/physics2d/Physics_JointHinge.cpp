/*
 * Pushes a nail joint to Lua under the script name JointHinge.
 */
#include "physics2d/Physics_JointHinge.h"

namespace Physics2D {

int JointHinge::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "JointHinge");
}

} // namespace Physics2D
