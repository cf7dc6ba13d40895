#ifndef VELMORA_GAME_VISIONCONE_H
#define VELMORA_GAME_VISIONCONE_H

#include "math/Math_Vector3D.h"

// The infinite wedge a guard or turret sees through, apex at the viewer, between the
// edges (spread + reach offset) * facing +- half-width * n, n the facing turned by +90
// degrees. It has no range; users move the apex to the viewer before aiming it.
class VisionCone {
public:
    VisionCone(); // all zero
    // The sixth argument is accepted for the callers' sake and not kept.
    VisionCone(float x, float y, float inset, float spread, float reachOffset, float extra);

    void Rotate(float degrees);
    void LookAt(float x, float y);
    bool ContainsPoint(float x, float y);
    // True when one of the circle's two side points (across the line of sight) lies
    // inside the wedge.
    bool ContainsCircle(float x, float y, float r);

    float apexX;
    float apexY;
    float inset;
    float halfWidth;
    float spread;
    float reachOffset;
    Math::Vector3D facing;
    Math::Vector3D edge1;
    Math::Vector3D edge2;
    Math::Vector3D normal1; // both normals point into the wedge
    Math::Vector3D normal2;
    Math::Vector3D scratch; // the last offset tested from the apex

private:
    void UpdateEdges();
    bool InsideOffset(float dx, float dy) const;
};

#endif
