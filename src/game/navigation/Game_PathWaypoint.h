#ifndef VELMORA_GAME_PATHWAYPOINT_H
#define VELMORA_GAME_PATHWAYPOINT_H

#include "math/Math_Vector3D.h"

#include <deque>

// One waypoint of a planned route: the centre of a grid cell, the cell size, and a look
// point size * look-ahead from the centre towards the destination.
class PathWaypoint {
public:
    PathWaypoint(); // all zero
    // direction = normalised (target - centre); look point = centre + direction * size *
    // lookAhead. A centre on the target gives a zero direction (look point = centre).
    PathWaypoint(float centreX, float centreY, float size, float targetX, float targetY, float lookAhead);
    PathWaypoint(const PathWaypoint&) = default;
    PathWaypoint& operator=(const PathWaypoint&) = default;

    // (size + margin)^2 >= squared distance from the centre.
    bool Contains(float px, float py, float margin) const;

    float x;
    float y;
    float size;
    float lookX;
    float lookY;
    Math::Vector3D direction; // planar: z holds the length before normalising
};

// A route, start cell first.
using PathWaypointList = std::deque<PathWaypoint>;

#endif
