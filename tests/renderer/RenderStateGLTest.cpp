// Every render-state class applied to the device, checked against OpenGL's own state
// and read back from the shadow.
#include "RendererGLFixture.h"

#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_RenderStates.h"

#include <GL/glext.h>

using namespace Renderer;

namespace {

// Heap-allocates a default-constructed state and hands it to a Core::RefPtr, which then owns it.
template <class T>
Core::RefPtr<T> MakeState()
{
    return Core::RefPtr<T>(new T());
}

TEST_F(RendererGL, DepthBufferState)
{
    // Depth code 5 is GL_GEQUAL in the compare table checked below. Retrieve on a fresh state
    // reads the shadow, which gives back the code and both flags as applied.
    auto s = MakeState<DepthBufferState>();
    s->function = 5;
    s->testEnabled = true;
    s->writeEnabled = false;
    s->Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_FALSE, Integer(GL_DEPTH_WRITEMASK));
    EXPECT_EQ(GL_GEQUAL, Integer(GL_DEPTH_FUNC));
    auto back = MakeState<DepthBufferState>();
    back->Retrieve(renderer.Get());
    EXPECT_EQ(5, back->function);
    EXPECT_TRUE(back->testEnabled);
    EXPECT_FALSE(back->writeEnabled);
}

TEST_F(RendererGL, CompareCodesWithTheirFallback)
{
    // Codes 0 to 7 follow OpenGL's compare functions in order, from GL_NEVER to GL_ALWAYS. Any
    // other code, here 8 and -1, falls back to GL_NEVER. The depth, alpha and stencil states share
    // this mapping.
    const GLenum expected[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL, GL_GREATER,
                               GL_GEQUAL,  GL_NOTEQUAL, GL_ALWAYS, GL_NEVER,  GL_NEVER};
    const int32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
    for (int i = 0; i < 10; ++i) {
        DepthBufferState depth;
        depth.function = codes[i];
        depth.Apply(renderer.Get());
        EXPECT_EQ(GLint(expected[i]), Integer(GL_DEPTH_FUNC)) << "depth code " << codes[i];
        AlphaTestingState alpha;
        alpha.function = codes[i];
        alpha.reference = 0.25f;
        alpha.enabled = true;
        alpha.Apply(renderer.Get());
        EXPECT_EQ(GLint(expected[i]), Integer(GL_ALPHA_TEST_FUNC)) << "alpha code " << codes[i];
        EXPECT_FLOAT_EQ(0.25f, Float(GL_ALPHA_TEST_REF));
        EXPECT_TRUE(Enabled(GL_ALPHA_TEST));
        StencilBufferState stencil;
        stencil.function = codes[i];
        stencil.Apply(renderer.Get());
        EXPECT_EQ(GLint(expected[i]), Integer(GL_STENCIL_FUNC)) << "stencil code " << codes[i];
    }
}

TEST_F(RendererGL, BlendFactorCodesWithTheirFallback)
{
    // Codes 0 to 10 follow the blend factors in the order of expected, and code 11 falls back to
    // GL_ZERO.
    const GLenum expected[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                               GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ZERO};
    for (int32_t code = 0; code < 12; ++code) {
        AlphaBlendingState s;
        s.sourceFactor = code;
        s.destinationFactor = code == 10 ? 0 : code; // saturate is a source factor only
        s.enabled = true;
        s.Apply(renderer.Get());
        EXPECT_TRUE(Enabled(GL_BLEND));
        EXPECT_EQ(GLint(expected[code]), Integer(GL_BLEND_SRC)) << code;
        // Code 10's destination was set to 0, so only its source factor is checked.
        if (code != 10) {
            EXPECT_EQ(GLint(expected[code]), Integer(GL_BLEND_DST)) << code;
        }
    }
    // A default-constructed state switches blending off, yet still sets source alpha and one minus
    // source alpha as the factors.
    AlphaBlendingState off;
    off.Apply(renderer.Get());
    EXPECT_FALSE(Enabled(GL_BLEND));
    EXPECT_EQ(GL_SRC_ALPHA, Integer(GL_BLEND_SRC));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, Integer(GL_BLEND_DST));
}

TEST_F(RendererGL, StencilBufferState)
{
    // Codes 0 to 5 map to these operations, and code 6 falls back to GL_KEEP.
    const GLenum ops[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_KEEP};
    for (int32_t code = 0; code < 7; ++code) {
        StencilBufferState s;
        s.function = 2;
        s.stencilFailOperation = code;
        // Shifting the code by one and by two for the other two slots gives each slot every code,
        // the fallback included, across the seven runs.
        s.depthFailOperation = (code + 1) % 7;
        s.depthPassOperation = (code + 2) % 7;
        s.reference = 3;
        s.compareMask = 0x0F;
        s.writeMask = 0xF0;
        s.enabled = true;
        s.Apply(renderer.Get());
        EXPECT_TRUE(Enabled(GL_STENCIL_TEST));
        EXPECT_EQ(GLint(ops[code]), Integer(GL_STENCIL_FAIL)) << code;
        EXPECT_EQ(GLint(ops[(code + 1) % 7]), Integer(GL_STENCIL_PASS_DEPTH_FAIL)) << code;
        EXPECT_EQ(GLint(ops[(code + 2) % 7]), Integer(GL_STENCIL_PASS_DEPTH_PASS)) << code;
        EXPECT_EQ(3, Integer(GL_STENCIL_REF));
        EXPECT_EQ(0x0F, Integer(GL_STENCIL_VALUE_MASK));
        EXPECT_EQ(0xF0, Integer(GL_STENCIL_WRITEMASK));
    }
    // The shadow keeps the raw code of the last run, 6, not the GL_KEEP it fell back to.
    StencilBufferState back;
    back.Retrieve(renderer.Get());
    EXPECT_EQ(6, back.stencilFailOperation);
    EXPECT_EQ(0u + 0xF0, back.writeMask);
}

TEST_F(RendererGL, CullingShadingFillingColourMaskDithering)
{
    CullingState culling;
    // Face code 3 culls front faces.
    culling.face = 3;
    culling.enabled = true;
    culling.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_CULL_FACE));
    EXPECT_EQ(GL_FRONT, Integer(GL_CULL_FACE_MODE));
    // The mode is still written while culling is disabled: face 0 is GL_BACK.
    culling.face = 0;
    culling.enabled = false;
    culling.Apply(renderer.Get());
    EXPECT_FALSE(Enabled(GL_CULL_FACE));
    EXPECT_EQ(GL_BACK, Integer(GL_CULL_FACE_MODE));

    const struct {
        int32_t model;
        GLenum gl;
    } shading[] = {{1, GL_SMOOTH}, {0, GL_FLAT}, {7, GL_FLAT}};
    // Model 1 is smooth shading, and the other codes here, 0 and 7, are flat.
    for (const auto& c : shading) {
        ShadingState s;
        s.model = c.model;
        s.Apply(renderer.Get());
        EXPECT_EQ(GLint(c.gl), Integer(GL_SHADE_MODEL)) << c.model;
    }

    const struct {
        int32_t mode;
        GLenum gl;
    } filling[] = {{0, GL_POINT}, {1, GL_LINE}, {2, GL_FILL}, {9, GL_FILL}};
    // Modes 0 to 2 are points, lines and fill, and other codes fall back to fill. Both faces get
    // the same mode, as the two values of GL_POLYGON_MODE show.
    for (const auto& c : filling) {
        FillingState s;
        s.mode = c.mode;
        s.Apply(renderer.Get());
        GLint modes[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(GLint(c.gl), modes[0]) << c.mode;
        EXPECT_EQ(GLint(c.gl), modes[1]) << c.mode;
    }

    // Green and blue keep the state's default and come out writable; only the two channels cleared
    // are masked.
    ColorMaskState mask;
    mask.red = false;
    mask.alpha = false;
    mask.Apply(renderer.Get());
    GLboolean m[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, m);
    EXPECT_EQ(GL_FALSE, m[0]);
    EXPECT_EQ(GL_TRUE, m[1]);
    EXPECT_EQ(GL_TRUE, m[2]);
    EXPECT_EQ(GL_FALSE, m[3]);
    ColorMaskState maskBack;
    maskBack.Retrieve(renderer.Get());
    EXPECT_FALSE(maskBack.red);
    EXPECT_TRUE(maskBack.green);

    // Dithering is switched off and on again to see that both directions reach OpenGL.
    DitheringState dither;
    dither.enabled = false;
    dither.Apply(renderer.Get());
    EXPECT_FALSE(Enabled(GL_DITHER));
    dither.enabled = true;
    dither.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_DITHER));
}

TEST_F(RendererGL, ScissorPassesItsRectangleEvenWhileDisabled)
{
    // The rectangle is checked while the test is disabled, then the test is enabled and the shadow
    // read back.
    ScissorState s;
    s.x = 3;
    s.y = 4;
    s.width = 50;
    s.height = 60;
    s.enabled = false;
    s.Apply(renderer.Get());
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_FALSE(Enabled(GL_SCISSOR_TEST));
    EXPECT_EQ(3, box[0]);
    EXPECT_EQ(4, box[1]);
    EXPECT_EQ(50, box[2]);
    EXPECT_EQ(60, box[3]);
    s.enabled = true;
    s.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_SCISSOR_TEST));
    ScissorState back;
    back.Retrieve(renderer.Get());
    EXPECT_EQ(50, back.width);
    EXPECT_TRUE(back.enabled);
}

TEST_F(RendererGL, LinePointOffsetNormalize)
{
    LineState line;
    line.width = 3.0f;
    line.Apply(renderer.Get());
    EXPECT_FLOAT_EQ(3.0f, Float(GL_LINE_WIDTH));
    PointState point;
    point.size = 5.0f;
    point.Apply(renderer.Get());
    EXPECT_FLOAT_EQ(5.0f, Float(GL_POINT_SIZE));
    TriangleOffsetState offset;
    offset.factor = 1.5f;
    offset.units = 2.0f;
    offset.enabled = true;
    offset.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_FLOAT_EQ(1.5f, Float(GL_POLYGON_OFFSET_FACTOR));
    EXPECT_FLOAT_EQ(2.0f, Float(GL_POLYGON_OFFSET_UNITS));
    NormalizeNormalsState normalize;
    normalize.enabled = true;
    normalize.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_NORMALIZE));

    // The shadow returns the floats exactly as set, so these compare with EXPECT_EQ rather than a
    // tolerance.
    LineState lineBack;
    lineBack.Retrieve(renderer.Get());
    EXPECT_EQ(3.0f, lineBack.width);
    PointState pointBack;
    pointBack.Retrieve(renderer.Get());
    EXPECT_EQ(5.0f, pointBack.size);
    TriangleOffsetState offsetBack;
    offsetBack.Retrieve(renderer.Get());
    EXPECT_EQ(1.5f, offsetBack.factor);
    EXPECT_TRUE(offsetBack.enabled);
    NormalizeNormalsState normalizeBack;
    normalizeBack.Retrieve(renderer.Get());
    EXPECT_TRUE(normalizeBack.enabled);
}

TEST_F(RendererGL, FogModesAndValues)
{
    const struct {
        int32_t mode;
        GLenum gl;
    } modes[] = {{0, GL_LINEAR}, {1, GL_EXP}, {2, GL_EXP2}, {5, GL_EXP2}};
    // Modes 0 to 2 are linear, exponential and squared exponential, and any other code, here 5,
    // falls back to the squared form. Colour, range and density go through unchanged for every
    // mode.
    for (const auto& c : modes) {
        FogState s;
        s.mode = c.mode;
        s.color = Color(0.25f, 0.5f, 0.75f, 1.0f);
        s.start = 2.0f;
        s.end = 30.0f;
        s.density = 0.5f;
        s.enabled = true;
        s.Apply(renderer.Get());
        EXPECT_TRUE(Enabled(GL_FOG));
        EXPECT_EQ(GLint(c.gl), Integer(GL_FOG_MODE)) << c.mode;
        GLfloat colour[4];
        glGetFloatv(GL_FOG_COLOR, colour);
        EXPECT_FLOAT_EQ(0.5f, colour[1]);
        EXPECT_FLOAT_EQ(2.0f, Float(GL_FOG_START));
        EXPECT_FLOAT_EQ(30.0f, Float(GL_FOG_END));
        EXPECT_FLOAT_EQ(0.5f, Float(GL_FOG_DENSITY));
    }
    FogState back;
    back.Retrieve(renderer.Get());
    // As with stencil, the shadow keeps the last raw code, 5, rather than the mode it fell back
    // to.
    EXPECT_EQ(5, back.mode);
    EXPECT_EQ(Color(0.25f, 0.5f, 0.75f, 1.0f), back.color);
}

TEST_F(RendererGL, MaterialLightingAndCurrentColour)
{
    // The second colour lands in GL_DIFFUSE and the third in GL_SPECULAR, on the back face as well
    // as the front. The last argument is the shininess.
    auto material = Core::RefPtr<Material>(new Material(Color(0.1f, 0.2f, 0.3f, 1.0f), Color(0.4f, 0.5f, 0.6f, 1.0f),
                                                        Color(0.7f, 0.8f, 0.9f, 1.0f), Color(0.0f, 0.1f, 0.0f, 1.0f),
                                                        12.0f));
    material->Apply(renderer.Get());
    GLfloat v[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(0.5f, v[1]);
    glGetMaterialfv(GL_BACK, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(0.9f, v[2]);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
    EXPECT_FLOAT_EQ(12.0f, v[0]);
    // An all-zero material that Retrieve then fills from the shadow.
    auto back = Core::RefPtr<Material>(new Material(Color(), Color(), Color(), Color(), 0.0f));
    back->Retrieve(renderer.Get());
    EXPECT_EQ(material->specular, back->specular);
    EXPECT_EQ(12.0f, back->shininess);

    LightingState lighting;
    lighting.enabled = true;
    lighting.localViewer = false;
    lighting.globalAmbient = Color(0.3f, 0.3f, 0.3f, 1.0f);
    lighting.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_LIGHTING));
    // localViewer set to false reads back as 0.
    EXPECT_EQ(0, Integer(GL_LIGHT_MODEL_LOCAL_VIEWER));
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    EXPECT_FLOAT_EQ(0.3f, v[0]);

    CurrentColorState colour;
    colour.color = Color(0.0f, 0.5f, 1.0f, 0.25f);
    colour.Apply(renderer.Get());
    glGetFloatv(GL_CURRENT_COLOR, v);
    EXPECT_FLOAT_EQ(0.5f, v[1]);
    EXPECT_FLOAT_EQ(0.25f, v[3]);
    CurrentColorState colourBack;
    colourBack.Retrieve(renderer.Get());
    EXPECT_EQ(colour.color, colourBack.color);
}

// A 4 × 4 texture bound to unit 0 through the device.
Core::RefPtr<ITexture> BindTexture(IRenderer* r, bool mipmaps)
{
    Core::RefPtr<ITexture> t = TextureOGL::GetTexture("", mipmaps); // the test pattern
    // Binds the texture to unit 0 through the device, so the unit states below act on it. The
    // returned pointer lets the test hold it while it is bound.
    r->SetTexture(0, t);
    return t;
}

TEST_F(RendererGL, TextureUnitCodesOnTheBoundTexture)
{
    auto plain = BindTexture(renderer.Get(), false);
    // Environment codes 0 to 3 map to replace, decal, modulate and blend, and 4 falls back to
    // blend. On a texture without mipmaps, filter 1 is linear and the others nearest. Wrap codes 0
    // to 3 map to repeat, clamp, clamp to edge and clamp to border, and 4 falls back to clamp.
    const struct {
        int32_t environment;
        GLenum env;
        int32_t filter;
        GLenum mag, min;
        int32_t wrap;
        GLenum glWrap;
    } cases[] = {
        {0, GL_REPLACE, 0, GL_NEAREST, GL_NEAREST, 0, GL_REPEAT},
        {1, GL_DECAL, 1, GL_LINEAR, GL_LINEAR, 1, GL_CLAMP},
        {2, GL_MODULATE, 2, GL_NEAREST, GL_NEAREST, 2, GL_CLAMP_TO_EDGE},
        {3, GL_BLEND, 3, GL_NEAREST, GL_NEAREST, 3, GL_CLAMP_TO_BORDER},
        {4, GL_BLEND, 4, GL_NEAREST, GL_NEAREST, 4, GL_CLAMP},
    };
    for (const auto& c : cases) {
        TextureUnit0State s;
        s.environmentMode = c.environment;
        s.filter = c.filter;
        s.wrapS = c.wrap;
        s.wrapT = c.wrap;
        s.enabled = true;
        s.Apply(renderer.Get());
        EXPECT_TRUE(Enabled(GL_TEXTURE_2D));
        GLint v = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &v);
        EXPECT_EQ(GLint(c.env), v) << "environment " << c.environment;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v);
        EXPECT_EQ(GLint(c.mag), v) << "filter " << c.filter;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        EXPECT_EQ(GLint(c.min), v) << "filter " << c.filter;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v);
        EXPECT_EQ(GLint(c.glWrap), v) << "wrap " << c.wrap;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v);
        EXPECT_EQ(GLint(c.glWrap), v) << "wrap " << c.wrap;
        TextureUnit0State back;
        back.Retrieve(renderer.Get());
        // Retrieve gives back the raw codes. S and T got the same code, so only T is compared.
        EXPECT_EQ(c.environment, back.environmentMode);
        EXPECT_EQ(c.wrap, back.wrapT);
    }
    // A default-constructed unit state switches 2D texturing off.
    TextureUnit0State off;
    off.Apply(renderer.Get());
    EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
    renderer->SetTexture(0, nullptr);
}

TEST_F(RendererGL, MipmappedTextureTakesMipmapMinificationExceptWithCode2)
{
    auto mipmapped = BindTexture(renderer.Get(), true);
    // The ASSERT makes sure the table below is checked only against a texture that really has
    // levels.
    ASSERT_TRUE(mipmapped->HasMipmaps());
    // With mipmaps, filter 0 takes the nearest level and texel, 1 blends between levels and
    // texels, and 2 samples nearest with no mipmapping.
    const struct {
        int32_t filter;
        GLenum min;
    } cases[] = {{0, GL_NEAREST_MIPMAP_NEAREST}, {1, GL_LINEAR_MIPMAP_LINEAR}, {2, GL_NEAREST}};
    for (const auto& c : cases) {
        TextureUnit0State s;
        s.filter = c.filter;
        s.Apply(renderer.Get());
        GLint v = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v);
        EXPECT_EQ(GLint(c.min), v) << c.filter;
    }
    renderer->SetTexture(0, nullptr);
}

TEST_F(RendererGL, CoordinateGenerationOnlyForExactlyOne)
{
    auto t = BindTexture(renderer.Get(), false);
    TextureUnit0State s;
    // Generation code 1 switches on generation of S and Q. T is generated too, in eye-linear mode.
    s.coordinateGeneration = 1;
    s.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(Enabled(GL_TEXTURE_GEN_Q));
    GLint mode = 0;
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(GL_EYE_LINEAR, mode);
    // Code 2 switches generation off again.
    s.coordinateGeneration = 2;
    s.Apply(renderer.Get());
    EXPECT_FALSE(Enabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(Enabled(GL_TEXTURE_GEN_Q));

    // One-dimensional: generation of S only, object-linear with the stored plane; wrap T
    // is left alone.
    renderer->SetTexGenPlane(0.5f, 0.0f, 0.0f, 0.25f);
    // The plane was set on the renderer before Apply, and Apply copies it into the S plane; 0.5
    // and 0.25 read back as its first and last terms.
    TextureUnit0State oneD;
    oneD.oneDimensional = true;
    oneD.coordinateGeneration = 1;
    oneD.wrapS = 2;
    oneD.wrapT = 2;
    oneD.Apply(renderer.Get());
    EXPECT_TRUE(Enabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(Enabled(GL_TEXTURE_GEN_T));
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(GL_OBJECT_LINEAR, mode);
    GLfloat plane[4];
    glGetTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
    EXPECT_FLOAT_EQ(0.5f, plane[0]);
    EXPECT_FLOAT_EQ(0.25f, plane[3]);
    renderer->SetTexture(0, nullptr);
}

TEST_F(RendererGL, TextureUnitStateWithoutATextureChangesOnlyTheShadow)
{
    renderer->SetTexture(0, nullptr);
    // glDisable after unbinding clears anything an earlier step left on, so GL_TEXTURE_2D still
    // being off after Apply shows the state did not touch OpenGL.
    glDisable(GL_TEXTURE_2D);
    TextureUnit0State s;
    s.enabled = true;
    s.environmentMode = 0;
    s.Apply(renderer.Get());
    EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(GL_MODULATE, env); // OpenGL's default, untouched
    TextureUnit0State back;
    back.Retrieve(renderer.Get());
    // The shadow still took the enabled flag and the environment code.
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(0, back.environmentMode);
}

TEST_F(RendererGL, HigherUnitStatesSelectTheirUnitWhenTheDriverHasIt)
{
    TextureUnit3State s;
    s.environmentMode = 0;
    s.Apply(renderer.Get());
    // Unit 3 is selected only when the driver has multitexture and more than three units;
    // otherwise the active unit stays 0.
    const int32_t expectedUnit = (device->IsMultitextureSupported() && device->GetTextureUnitCount() > 3) ? 3 : 0;
    EXPECT_EQ(expectedUnit, device->GetActiveTextureUnit());
    TextureUnit3State back;
    back.Retrieve(renderer.Get());
    EXPECT_EQ(0, back.environmentMode); // the shadow of unit 3 took the values either way
    // Unit 0's shadow still holds 1, so applying unit 3 did not write unit 0's shadow, even when
    // the driver fell back to unit 0.
    TextureUnit0State unit0;
    unit0.Retrieve(renderer.Get());
    EXPECT_EQ(1, unit0.environmentMode);
}

} // namespace
