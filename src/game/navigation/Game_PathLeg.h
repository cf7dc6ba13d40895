#ifndef VELMORA_GAME_PATHLEG_H
#define VELMORA_GAME_PATHLEG_H

#include "math/Math_Vector3D.h"

// A straight stretch of a route with a "passed" test measured from its start only.
class PathLeg {
public:
    PathLeg(); // all zero

    void Set(float x1, float y1, float x2, float y2);
    // True once (x, y) lies at least the leg's length from its start, in any direction.
    bool IsPassed(float x, float y) const;

    float squaredLength;
    float startX;
    float startY;
    float endX;
    float endY;
    Math::Vector3D direction; // planar unit vector start -> end
};

#endif
