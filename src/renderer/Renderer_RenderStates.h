// Renderer::Material, Renderer::LightingState and the other render-state records (named for all of them).
#pragma once
// The render-state classes: plain value records of one group of OpenGL settings each.
// Codes (compare functions, blend factors, stencil operations, texture modes) are those
// the renderer turns into OpenGL values; out-of-range codes take fallbacks (compare
// never, blend zero, stencil keep, environment blend, filter nearest, wrap clamp).
#include <cstdint>

#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class Material : public State {
public:
    Material(const Color& ambient, const Color& diffuse, const Color& specular, const Color& emission, float shininess);
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    Color ambient;
    Color diffuse;
    Color specular;
    Color emission;
    float shininess;
};

class LightingState : public State {
public:
    LightingState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    Color globalAmbient;
    bool localViewer;
    bool enabled;
};

// One texture unit's settings; the eight TextureUnitNState classes differ only in the
// unit they address.
class TexturingState : public State {
public:
    TexturingState();
    // Coordinate generation and the one-dimensional flag survive a reset.
    void Reset() override;

    int32_t environmentMode; // 0 replace, 1 decal, 2 modulate, 3 blend
    int32_t filter;          // 0 nearest (mipmapped nearest), 1 linear (mipmapped linear), else nearest
    int32_t wrapS;           // 0 repeat, 1 clamp, 2 clamp to edge, 3 clamp to border
    int32_t wrapT;
    bool enabled;
    uint8_t coordinateGeneration; // on only when exactly 1
    bool oneDimensional;
};

template <int Unit> class TextureUnitState : public TexturingState {
public:
    static constexpr int unit = Unit;
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    Core::Object* Clone() override;
};

using TextureUnit0State = TextureUnitState<0>;
using TextureUnit1State = TextureUnitState<1>;
using TextureUnit2State = TextureUnitState<2>;
using TextureUnit3State = TextureUnitState<3>;
using TextureUnit4State = TextureUnitState<4>;
using TextureUnit5State = TextureUnitState<5>;
using TextureUnit6State = TextureUnitState<6>;
using TextureUnit7State = TextureUnitState<7>;

extern template class TextureUnitState<0>;
extern template class TextureUnitState<1>;
extern template class TextureUnitState<2>;
extern template class TextureUnitState<3>;
extern template class TextureUnitState<4>;
extern template class TextureUnitState<5>;
extern template class TextureUnitState<6>;
extern template class TextureUnitState<7>;

class DepthBufferState : public State {
public:
    DepthBufferState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t function; // compare code, 1 less
    bool testEnabled;
    bool writeEnabled;
};

class CullingState : public State {
public:
    CullingState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t face; // 0 back faces, any other value front faces
    bool enabled;
};

class AlphaBlendingState : public State {
public:
    AlphaBlendingState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t sourceFactor;      // blend code, 6 source alpha
    int32_t destinationFactor; // blend code, 7 one minus source alpha
    bool enabled;
};

class NormalizeNormalsState : public State {
public:
    NormalizeNormalsState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    bool enabled;
};

class ScissorState : public State {
public:
    ScissorState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t x, y, width, height; // window pixels
    bool enabled;
};

class LineState : public State {
public:
    LineState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    float width;
};

class PointState : public State {
public:
    PointState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    float size;
};

class DitheringState : public State {
public:
    DitheringState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    bool enabled;
};

class TriangleOffsetState : public State {
public:
    TriangleOffsetState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    float factor;
    float units;
    bool enabled;
};

class StencilBufferState : public State {
public:
    StencilBufferState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t function;             // compare code, 7 always
    int32_t stencilFailOperation; // stencil codes, 0 keep
    int32_t depthFailOperation;
    int32_t depthPassOperation;
    int32_t reference;
    uint32_t compareMask;
    uint32_t writeMask;
    bool enabled;
};

class ShadingState : public State {
public:
    ShadingState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t model; // 1 smooth, any other value flat
};

class FillingState : public State {
public:
    FillingState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t mode; // 0 points, 1 lines, any other value filled
};

class ColorMaskState : public State {
public:
    ColorMaskState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    bool red, green, blue, alpha;
};

class FogState : public State {
public:
    FogState() : color(0.0f, 0.0f, 0.0f, 1.0f) { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    // The colour survives a reset.
    void Reset() override;
    Core::Object* Clone() override;

    int32_t mode; // 0 linear, 1 exponential, any other value squared exponential
    Color color;
    float start;
    float end;
    float density;
    bool enabled;
};

class AlphaTestingState : public State {
public:
    AlphaTestingState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    int32_t function; // compare code, 7 always
    float reference;
    bool enabled;
};

class CurrentColorState : public State {
public:
    CurrentColorState() { Reset(); }
    void Apply(IRenderer* r) override;
    void Retrieve(IRenderer* r) override;
    void Reset() override;
    Core::Object* Clone() override;

    Color color;
};

} // namespace Renderer
