#pragma once

#include "physics2d/Physics_JointNail.h"

namespace Physics2D {

// A nail under its own class name and script name; it behaves exactly as the nail.
class JointSpring : public JointNail {
public:
    JointSpring() { }

    CORE_OBJECT_CLASS(JointSpring, "Physics2D::JointSpring")
    int PushToScript(lua_State* state) override;
};

} // namespace Physics2D
