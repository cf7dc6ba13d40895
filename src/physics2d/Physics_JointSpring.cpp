/*
 * Pushes a nail joint to Lua under the script name JointSpring.
 */
#include "physics2d/Physics_JointSpring.h"

namespace Physics2D {

int JointSpring::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "JointSpring");
}

} // namespace Physics2D
