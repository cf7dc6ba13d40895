/*
 * Plain data classes for fixed-function lights: a base holds the colours and an on flag, and three
 * kinds add a direction, a position, attenuation and spot-cone fields.
 */
#pragma once
#include "core/Core_Object.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Color.h"

namespace Renderer {

// A light for the device's eight fixed-function lights. Nothing in the game creates one.
class Light : public Core::Object {
public:
    Color ambient {0.0f, 0.0f, 0.0f, 1.0f};
    Color diffuse {1.0f, 1.0f, 1.0f, 1.0f};
    Color specular {1.0f, 1.0f, 1.0f, 1.0f};
    bool enabled = true;
};

class DirectionalLight : public Light {
public:
    Math::Vector3D direction {0.0f, 0.0f, -1.0f};
};

class PointLight : public Light {
public:
    Math::Vector3D position;
    // With constant 1 and linear and quadratic 0, the OpenGL attenuation factor 1 / (c + l·d +
    // q·d²) stays 1 at every distance.
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

class SpotLight : public Light {
public:
    Math::Vector3D position;
    Math::Vector3D direction {0.0f, 0.0f, -1.0f};
    float spotExponent = 0.0f;
    // In OpenGL's fixed-function lighting a cutoff of 180 means no cone, so the light spreads
    // evenly.
    float spotCutoff = 180.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

} // namespace Renderer
