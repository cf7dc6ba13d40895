#ifndef VELMORA_GAME_ORIENTEDRECT_H
#define VELMORA_GAME_ORIENTEDRECT_H

#include "math/Math_Vector3D.h"

// A rectangle for separating-axis tests against a character's circle. Its axes are set
// at construction to the world axes and never change, but the test is written against
// them. Corners in order: (-w, +h), (-w, -h), (+w, +h), (+w, -h) from the centre.
class OrientedRect {
public:
    struct Corner {
        float x;
        float y;
    };

    OrientedRect(float x, float y, float halfWidth, float halfHeight);

    // Separating axes: centre-to-circle, then axis X, then axis Y. Touching intervals do
    // not separate.
    bool OverlapsCircle(float x, float y, float r) const;

    const Corner& Lowest() const { return corners[1]; }
    const Corner& Highest() const { return corners[2]; }

    float centerX;
    float centerY;
    float halfWidth;
    float halfHeight;
    Corner corners[4];
    Math::Vector3D axisX;
    Math::Vector3D axisY;
};

#endif
