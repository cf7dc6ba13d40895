#pragma once
// The squared distance from a plane's anchor point within which Plane::ClassifyPoint
// answers 0 (on the plane), for tests that work out its answer inline.
namespace Math {
float PlaneAnchorSquared();
}
