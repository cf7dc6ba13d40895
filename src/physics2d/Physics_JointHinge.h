#pragma once

#include "physics2d/Physics_JointNail.h"

namespace Physics2D {

// A nail under its own class name and script name; it behaves exactly as the nail.
class JointHinge : public JointNail {
public:
    JointHinge() { }

    CORE_OBJECT_CLASS(JointHinge, "Physics2D::JointHinge")
    int PushToScript(lua_State* state) override;
};

} // namespace Physics2D
