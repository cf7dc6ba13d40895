/*
 * Drives the fixed-function OpenGL pipeline behind IRenderer. The constructor settles the display
 * mode and pixel format, makes a context, probes the driver and loads default matrices, viewport
 * and texture cache. Each render-state setter stores a copy of its state for the matching getter
 * and sends the driver calls. Enable flags, client arrays, blend, depth and alpha functions and
 * the per-unit texture environment pass through shadow values, so repeating a setting skips the
 * driver. Integer state codes become GL enums through small tables with fallbacks. Surface draws
 * are queued and run by Present in a 2D projection with depth off, before the buffer swap.
 */
#include "renderer/Internal_OGLRenderer.h"

#include "pal/PAL_CallCheck.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_Diagnostics.h"
#include "renderer/Renderer_OpenGLExtensions.h"
#include "renderer/Renderer_TextureCache.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL.h>

#include <cstring>
#include <typeinfo>

namespace Renderer {

namespace {

// Set by CreateRenderer, by the constructor and by MakeCurrent, and cleared by the destructor of
// the renderer it points to. Only the last one set is answered.
OGLRenderer* currentRenderer = nullptr;

// Codes of the render states turned into OpenGL values, with their fallbacks.
GLenum CompareFunction(int32_t code)
{
    static const GLenum table[8] = {GL_NEVER,   GL_LESS,   GL_EQUAL,    GL_LEQUAL,
                                    GL_GREATER, GL_GEQUAL, GL_NOTEQUAL, GL_ALWAYS};
    // Codes index the table directly: code 3 gives GL_LEQUAL, while -1 or 8 fall back to GL_NEVER.
    return (code >= 0 && code < 8) ? table[code] : GL_NEVER;
}

GLenum BlendFactor(int32_t code)
{
    static const GLenum table[11] = {GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_SRC_ALPHA_SATURATE};
    // Codes 0 through 10 index the table; any other code gives GL_ZERO.
    return (code >= 0 && code < 11) ? table[code] : GL_ZERO;
}

GLenum StencilOperation(int32_t code)
{
    static const GLenum table[6] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
    return (code >= 0 && code < 6) ? table[code] : GL_KEEP;
}

GLint EnvironmentMode(int32_t code)
{
    static const GLint table[4] = {GL_REPLACE, GL_DECAL, GL_MODULATE, GL_BLEND};
    // An out-of-range code maps to GL_BLEND, not to the first entry of the table.
    return (code >= 0 && code < 4) ? table[code] : GL_BLEND;
}

GLint MagnificationFilter(int32_t code)
{
    // Only code 1 gives linear magnification; every other code, out-of-range ones included, gives
    // nearest.
    return code == 1 ? GL_LINEAR : GL_NEAREST;
}

GLint MinificationFilter(int32_t code, bool mipmaps)
{
    // A mipmapped texture needs a mipmap minification mode. Code 0 gives nearest-level nearest
    // sampling, and code 1 gives linear between levels and texels.
    if (code == 0)
        return mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    if (code == 1)
        return mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    return GL_NEAREST;
}

GLint WrapMode(int32_t code)
{
    static const GLint table[4] = {GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER};
    // Codes 0 through 3 index the table; any other code falls back to GL_CLAMP.
    return (code >= 0 && code < 4) ? table[code] : GL_CLAMP;
}

// Primitive kinds 3 and out of range draw nothing.
bool PrimitiveMode(int32_t kind, GLenum& mode)
{
    // Kind 3 has no case and falls to default like any unknown kind, so callers skip the draw.
    switch (kind) {
    case 0:
        mode = GL_POINTS;
        return true;
    case 1:
        mode = GL_LINES;
        return true;
    case 2:
        mode = GL_LINE_STRIP;
        return true;
    case 4:
        mode = GL_TRIANGLES;
        return true;
    case 5:
        mode = GL_TRIANGLE_STRIP;
        return true;
    case 6:
        mode = GL_TRIANGLE_FAN;
        return true;
    default:
        return false;
    }
}

// Turns a primitive count into a vertex count for the kinds PrimitiveMode accepts. For example, 10
// triangles give 30 vertices, a line strip of 10 segments gives 11, and a strip or fan of 10
// triangles gives 12. The arithmetic is done in 64 bits.
int64_t VertexCount(int32_t kind, int32_t n)
{
    switch (kind) {
    case 0:
        return n;
    case 1:
        return int64_t(n) * 2;
    case 2:
        return int64_t(n) + 1;
    case 4:
        return int64_t(n) * 3;
    default:
        return int64_t(n) + 2; // strips and fans
    }
}

// The entry of `capability` in a shadow list, added as unknown-and-different when new.
bool ShadowDiffers(std::vector<GLCapabilityShadow>& shadow, unsigned capability, bool on)
{
    // Linear search through the list, which holds one entry per capability seen so far.
    for (auto& entry : shadow) {
        if (entry.capability == capability) {
            if (entry.on == on)
                return false;
            entry.on = on;
            return true;
        }
    }
    // A capability met for the first time has no known driver state, so its first call always
    // reaches the driver and is then recorded.
    shadow.push_back({capability, on});
    return true;
}

// Shadow copies take a state's settings, never the object: a state's assignment is
// Core::Object's, which keeps the target's own reference count and pins.
template <class S> void Copy(S& to, const S& from)
{
    // Every Set/Get pair below uses this, so getters answer from the stored copy and never query
    // the driver.
    to = from;
}

// These give the starting material: ambient 0.2, diffuse 0.8, black specular and emission,
// shininess 0.
const Color kMaterialAmbient(0.2f, 0.2f, 0.2f, 1.0f);
const Color kMaterialDiffuse(0.8f, 0.8f, 0.8f, 1.0f);
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);

} // namespace

OGLRenderer* GetCurrentOGLRenderer()
{
    return currentRenderer;
}

IRenderer* GetCurrentRenderer()
{
    return currentRenderer;
}

bool OGLRenderer::MakeCurrent()
{
    currentRenderer = this;
    // currentRenderer is set even when there is no context or the switch fails; the return value
    // reports only the context switch.
    return context && context->MakeCurrent();
}

Core::RefPtr<IRenderer> CreateRenderer(const RendererSettings& settings)
{
    // The renderer comes from the engine's tagged operator new. The constructor already sets
    // currentRenderer, and the assignment below repeats it for the finished object.
    OGLRenderer* renderer = new ("Internal_OGLRenderer", __LINE__) OGLRenderer(settings);
    currentRenderer = renderer;
    return Core::RefPtr<IRenderer>(renderer);
}

OGLRenderer::OGLRenderer(const RendererSettings& s)
    : settings(s), viewportWidth(s.width), viewportHeight(s.height),
      material(kMaterialAmbient, kMaterialDiffuse, kBlack, kBlack, 0.0f)
{
    // -1 marks each unit's environment mode as unknown, so the first TextureEnvironment call on
    // every unit reaches the driver.
    for (auto& mode : textureEnvironmentShadow)
        mode = -1;
    if (DiagnosticsEnabled)
        errorLog = std::fopen(DiagnosticsPath("OpenGLErrors.txt").c_str(), "w");

    // Without an adapter, full screen cannot be entered and the pixel format index below falls
    // back to 1.
    Adapter* adapter = Adapter::GetCurrent();
    if (adapter)
        adapter->SetWindow(settings.window);
    if (settings.fullScreen) {
        bool switched = false;
        if (adapter) {
            adapter->SetDisplayModeRequest(
                DisplayMode {settings.width, settings.height, settings.colorBits, settings.refreshRate});
            // Full screen needs both a settable mode and a successful switch; failing either
            // leaves switched false.
            switched = adapter->CanSetDisplayMode() && adapter->SetFullScreen(true);
        }
        // A display that cannot run the mode leaves the renderer windowed.
        if (!switched)
            settings.fullScreen = false;
    }

    // The window's visual was fixed from the same request when it was created.
    PixelFormat request;
    request.colorBits = settings.colorBits;
    request.depthBits = settings.depthBits;
    request.stencilBits = settings.stencilBits;
    request.samples = settings.samples;
    // A sample buffer is asked for whenever a non-zero sample count is given.
    request.sampleBuffers = settings.samples != 0;
    request.swapMethod = 1;
    if (settings.window)
        settings.window->SetPixelFormat(adapter ? adapter->ChoosePixelFormat(request) : 1);

    context = Core::RefPtr<RenderingContext>(new ("Internal_OGLRenderer", __LINE__) RenderingContext(settings.window));
    // The context must be current before the GL calls that follow, since every extension query,
    // capability probe and state call acts on the current context.
    context->MakeCurrent();

    // The current renderer is what HasGLExtension and the textures consult from here on.
    currentRenderer = this;
    // WriteInformation fills the extension lists before ProbeCapabilities asks HasGLExtension
    // about multitexture, so this call must stay first.
    WriteInformation();
    ProbeCapabilities();
    // SetVSync looks at swapControl, which ProbeCapabilities has just set.
    SetVSync(settings.verticalSync);

    // Turns on two-sided lighting and adds specular colour separately after texturing.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);

    // These calls fill the world, view and projection members and load the matching driver
    // matrices, so Project and the stored matrices start out in agreement.
    SetWorldMatrix(Math::Matrix4::Identity());
    SetViewMatrix(Math::Matrix4::Identity());
    SetProjectionMatrix(Math::Matrix4::Identity());
    SetTextureMatrix(0, Math::Matrix4::Identity());
    // SetTextureMatrix(0) has already selected unit 0; this call leaves unit 0 active for the
    // texture calls that follow.
    SelectTextureUnit(0);

    // The viewport covers the whole requested size, with depth range 0 to 1.
    SetViewport(0, 0, settings.width, settings.height, 0.0f, 1.0f);
    // The texture cache is created last, once the context is current and currentRenderer is set.
    TextureCache::Create();
}

OGLRenderer::~OGLRenderer()
{
    // Nothing may reach a renderer that is going away: textures released late skip their
    // OpenGL deletion instead of touching a dead context.
    if (currentRenderer == this)
        currentRenderer = nullptr;
    // The cache, bound textures and queued commands are all released before the context reference
    // is dropped.
    TextureCache::Destroy();
    for (auto& t : boundTextures)
        t = Core::RefPtr<ITexture>();
    rasterCommands.clear();
    context = Core::RefPtr<RenderingContext>();
    // The adapter is told to leave full screen only if this renderer was in full screen.
    if (settings.fullScreen) {
        if (Adapter* adapter = Adapter::GetCurrent())
            adapter->SetFullScreen(false);
    }
    if (Adapter* adapter = Adapter::GetCurrent())
        adapter->SetWindow(nullptr);
    if (errorLog)
        std::fclose(errorLog);
}

void OGLRenderer::ProbeCapabilities()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // A zero or negative answer from the driver is replaced by 64.
    maxTextureSize = size > 0 ? size : 64;

    // Multitexture needs both the extension string and both loaded entry points; any of them
    // missing leaves a single texture unit.
    multitexture =
        HasGLExtension("GL_ARB_multitexture") && Extensions.glActiveTextureARB && Extensions.glClientActiveTextureARB;
    textureUnitCount = 1;
    if (multitexture) {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        textureUnitCount = units > 0 ? units : 1;
    }
    // Swap control: probed by asking SDL for an interval of 0, which any driver with a
    // swap-control extension accepts; the vertical-sync flag is applied right after.
    swapControl = SDL_GL_SetSwapInterval(0) == 0;
}

// Shadowed driver calls ---------------------------------------------------------------

void OGLRenderer::Enable(unsigned capability, bool on)
{
    // Texture targets and generation are per texture unit: those go to the driver every time.
    const bool perUnit = capability == GL_TEXTURE_1D || capability == GL_TEXTURE_2D;
    // For example, Enable(GL_FOG, true) called twice sends glEnable only once.
    if (!perUnit && !ShadowDiffers(capabilityShadow, capability, on))
        return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void OGLRenderer::EnableClientArray(unsigned array, bool on)
{
    // Texture coordinate arrays are per client unit: those go to the driver every time.
    if (array != GL_TEXTURE_COORD_ARRAY && !ShadowDiffers(clientArrayShadow, array, on))
        return;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void OGLRenderer::BlendFunction(unsigned source, unsigned destination)
{
    // Both factors are packed into one 64-bit key, source in the high 32 bits and destination in
    // the low 32, so one comparison tests the whole pair.
    const int64_t key = (int64_t(source) << 32) | int64_t(destination);
    if (key == blendShadow)
        return;
    blendShadow = key;
    glBlendFunc(source, destination);
}

void OGLRenderer::DepthWrite(bool on)
{
    // Setting the same mask twice skips the driver call.
    if (depthWriteShadow == int(on))
        return;
    depthWriteShadow = int(on);
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void OGLRenderer::DepthFunction(unsigned function)
{
    if (depthFunctionShadow == int64_t(function))
        return;
    depthFunctionShadow = int64_t(function);
    glDepthFunc(function);
}

void OGLRenderer::AlphaFunction(unsigned function, float reference)
{
    // The call is skipped only when both the function and the reference value match the last ones
    // sent.
    if (alphaFunctionShadow == function && alphaReferenceShadow == reference)
        return;
    alphaFunctionShadow = function;
    alphaReferenceShadow = reference;
    glAlphaFunc(function, reference);
}

void OGLRenderer::TextureEnvironment(int mode)
{
    // Only units 0 through 31 are shadowed. An activeUnit outside that range sends the mode to the
    // driver every time.
    if (activeUnit >= 0 && activeUnit < 32) {
        if (textureEnvironmentShadow[activeUnit] == mode)
            return;
        textureEnvironmentShadow[activeUnit] = mode;
    }
    // The mode applies to whichever unit the driver has active at this point.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

// Render states ----------------------------------------------------------------------

void OGLRenderer::SetMaterial(const Material& s)
{
    // All five material values are sent on every call; none of them is shadowed.
    Copy(material, s);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, s.ambient.Data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, s.diffuse.Data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s.specular.Data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, s.emission.Data());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s.shininess);
}

void OGLRenderer::SetNormalizeNormals(const NormalizeNormalsState& s)
{
    Copy(normalizeNormals, s);
    Enable(GL_NORMALIZE, s.enabled);
}

void OGLRenderer::SetLighting(const LightingState& s)
{
    Copy(lighting, s);
    Enable(GL_LIGHTING, s.enabled);
    // Local viewer is sent as 1.0 or 0.0, and the global ambient colour is sent on every call.
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, s.localViewer ? 1.0f : 0.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, s.globalAmbient.Data());
}

void OGLRenderer::SelectTextureUnit(int32_t unit)
{
    // When there is no multitexture or the unit is out of range, activeUnit is recorded as 0 and
    // no driver call is made, so the driver's active unit stays whatever it was.
    if (multitexture && unit >= 0 && unit < textureUnitCount && unit < 32) {
        activeUnit = unit;
        Extensions.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    } else {
        activeUnit = 0;
    }
}

void OGLRenderer::SetTextureUnit(int32_t unit, const TexturingState& s)
{
    SelectTextureUnit(unit);
    Copy(textureUnits[unit], s);
    // The texture is looked up by activeUnit, which SelectTextureUnit may have reset to 0. With
    // nothing bound there, the state is stored but nothing is sent.
    const Core::RefPtr<ITexture>& texture = boundTextures[activeUnit];
    if (!texture)
        return;
    const bool oneD = s.oneDimensional;
    const GLenum target = oneD ? GL_TEXTURE_1D : GL_TEXTURE_2D;
    // Texture targets are per unit, so Enable sends this to the driver every time.
    Enable(target, s.enabled);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, MagnificationFilter(s.filter));
    // The minification mode depends on whether the bound texture has mipmaps; see
    // MinificationFilter.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, MinificationFilter(s.filter, texture->HasMipmaps()));
    TextureEnvironment(EnvironmentMode(s.environmentMode));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, WrapMode(s.wrapS));
    // A 1D texture has no T coordinate, so only S wrapping is set for it.
    if (!oneD)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, WrapMode(s.wrapT));

    // Generation code 1 sets up texture coordinate generation. 2D textures get eye-linear
    // generation of S, T, R and Q with identity planes, so coordinates follow eye-space position.
    // 1D textures get object-linear S from the plane stored by SetTexGenPlane.
    if (s.coordinateGeneration == 1) {
        if (!oneD) {
            static const GLfloat planeS[4] = {1, 0, 0, 0}, planeT[4] = {0, 1, 0, 0}, planeR[4] = {0, 0, 1, 0},
                                 planeQ[4] = {0, 0, 0, 1};
            const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
            const GLfloat* planes[4] = {planeS, planeT, planeR, planeQ};
            const GLenum gens[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
            for (int i = 0; i < 4; ++i) {
                glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
                glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
                // Generation flags bypass Enable, so the capability shadow never records them and
                // they reach the driver every time.
                glEnable(gens[i]);
            }
        } else {
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
            glTexGenfv(GL_S, GL_OBJECT_PLANE, texGenPlane);
            glEnable(GL_TEXTURE_GEN_S);
        }
    } else if (!oneD) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
    } else {
        // For a 1D texture only S generation was ever turned on, so only S is turned off.
        glDisable(GL_TEXTURE_GEN_S);
    }
}

void OGLRenderer::SetLine(const LineState& s)
{
    Copy(line, s);
    glLineWidth(s.width);
}

void OGLRenderer::SetPoint(const PointState& s)
{
    Copy(point, s);
    glPointSize(s.size);
}

void OGLRenderer::SetDithering(const DitheringState& s)
{
    Copy(dithering, s);
    Enable(GL_DITHER, s.enabled);
}

void OGLRenderer::SetTriangleOffset(const TriangleOffsetState& s)
{
    Copy(triangleOffset, s);
    Enable(GL_POLYGON_OFFSET_FILL, s.enabled);
    glPolygonOffset(s.factor, s.units);
}

void OGLRenderer::SetStencilBuffer(const StencilBufferState& s)
{
    Copy(stencilBuffer, s);
    Enable(GL_STENCIL_TEST, s.enabled);
    glStencilMask(s.writeMask);
    glStencilFunc(CompareFunction(s.function), s.reference, s.compareMask);
    glStencilOp(StencilOperation(s.stencilFailOperation), StencilOperation(s.depthFailOperation),
                StencilOperation(s.depthPassOperation));
}

void OGLRenderer::SetDepthBuffer(const DepthBufferState& s)
{
    Copy(depthBuffer, s);
    Enable(GL_DEPTH_TEST, s.testEnabled);
    DepthWrite(s.writeEnabled);
    DepthFunction(CompareFunction(s.function));
}

void OGLRenderer::SetShading(const ShadingState& s)
{
    Copy(shading, s);
    glShadeModel(s.model == 1 ? GL_SMOOTH : GL_FLAT);
}

void OGLRenderer::SetFilling(const FillingState& s)
{
    Copy(filling, s);
    glPolygonMode(GL_FRONT_AND_BACK, s.mode == 0 ? GL_POINT : s.mode == 1 ? GL_LINE : GL_FILL);
}

void OGLRenderer::SetFog(const FogState& s)
{
    Copy(fog, s);
    Enable(GL_FOG, s.enabled);
    glFogi(GL_FOG_MODE, s.mode == 0 ? GL_LINEAR : s.mode == 1 ? GL_EXP : GL_EXP2);
    glFogfv(GL_FOG_COLOR, s.color.Data());
    glFogf(GL_FOG_DENSITY, s.density);
    glFogf(GL_FOG_START, s.start);
    glFogf(GL_FOG_END, s.end);
}

void OGLRenderer::SetCulling(const CullingState& s)
{
    Copy(culling, s);
    Enable(GL_CULL_FACE, s.enabled);
    glCullFace(s.face == 0 ? GL_BACK : GL_FRONT);
}

void OGLRenderer::SetAlphaTesting(const AlphaTestingState& s)
{
    Copy(alphaTesting, s);
    Enable(GL_ALPHA_TEST, s.enabled);
    AlphaFunction(CompareFunction(s.function), s.reference);
}

void OGLRenderer::SetAlphaBlending(const AlphaBlendingState& s)
{
    Copy(alphaBlending, s);
    Enable(GL_BLEND, s.enabled);
    BlendFunction(BlendFactor(s.sourceFactor), BlendFactor(s.destinationFactor));
}

void OGLRenderer::SetScissor(const ScissorState& s)
{
    Copy(scissor, s);
    Enable(GL_SCISSOR_TEST, s.enabled);
    glScissor(s.x, s.y, s.width, s.height);
}

void OGLRenderer::SetColorMask(const ColorMaskState& s)
{
    Copy(colorMask, s);
    glColorMask(s.red, s.green, s.blue, s.alpha);
}

void OGLRenderer::GetMaterial(Material& s) const
{
    Copy(s, material);
}
void OGLRenderer::GetNormalizeNormals(NormalizeNormalsState& s) const
{
    Copy(s, normalizeNormals);
}
void OGLRenderer::GetLighting(LightingState& s) const
{
    Copy(s, lighting);
}
void OGLRenderer::GetTextureUnit(int32_t unit, TexturingState& s) const
{
    Copy(s, textureUnits[unit]);
}
void OGLRenderer::GetLine(LineState& s) const
{
    Copy(s, line);
}
void OGLRenderer::GetPoint(PointState& s) const
{
    Copy(s, point);
}
void OGLRenderer::GetDithering(DitheringState& s) const
{
    Copy(s, dithering);
}
void OGLRenderer::GetTriangleOffset(TriangleOffsetState& s) const
{
    Copy(s, triangleOffset);
}
void OGLRenderer::GetStencilBuffer(StencilBufferState& s) const
{
    Copy(s, stencilBuffer);
}
void OGLRenderer::GetDepthBuffer(DepthBufferState& s) const
{
    Copy(s, depthBuffer);
}
void OGLRenderer::GetShading(ShadingState& s) const
{
    Copy(s, shading);
}
void OGLRenderer::GetFilling(FillingState& s) const
{
    Copy(s, filling);
}
void OGLRenderer::GetFog(FogState& s) const
{
    Copy(s, fog);
}
void OGLRenderer::GetCulling(CullingState& s) const
{
    Copy(s, culling);
}
void OGLRenderer::GetAlphaTesting(AlphaTestingState& s) const
{
    Copy(s, alphaTesting);
}
void OGLRenderer::GetAlphaBlending(AlphaBlendingState& s) const
{
    Copy(s, alphaBlending);
}
void OGLRenderer::GetScissor(ScissorState& s) const
{
    Copy(s, scissor);
}
void OGLRenderer::GetColorMask(ColorMaskState& s) const
{
    Copy(s, colorMask);
}

// Textures, lights, colour -----------------------------------------------------------

void OGLRenderer::SetTexture(int32_t unit, const Core::RefPtr<ITexture>& texture)
{
    // Units outside 0 through 31 are ignored, and the bound array is left unchanged.
    if (unit < 0 || unit >= 32)
        return;
    SelectTextureUnit(unit);
    // The texture is stored before binding, so GetTexture answers it even when it is null.
    boundTextures[unit] = texture;
    if (texture) {
        // Kind 1 binds to the 2D target; every other kind binds to the 1D target.
        glBindTexture(texture->GetKind() == 1 ? GL_TEXTURE_2D : GL_TEXTURE_1D, texture->GetTextureName());
    } else {
        // With no texture, both targets on the unit are unbound.
        glBindTexture(GL_TEXTURE_1D, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

Core::RefPtr<ITexture> OGLRenderer::GetTexture(int32_t unit) const
{
    if (unit < 0 || unit >= 32)
        return Core::RefPtr<ITexture>();
    return boundTextures[unit];
}

void OGLRenderer::SetLight(int32_t index, const Core::RefPtr<Light>& light)
{
    // There are eight slots, mapped to GL_LIGHT0 through GL_LIGHT7; any other index is ignored.
    if (index < 0 || index >= 8)
        return;
    lights[index] = light;
    LightParameters p;
    Light* l = light.Get();
    // A null light resets its slot with default LightParameters.
    if (!l) {
        ApplyLight(index, p);
        return;
    }
    p.ambient = l->ambient;
    p.diffuse = l->diffuse;
    p.specular = l->specular;
    p.enabled = l->enabled;
    // Classes are tried in order: directional, then spot, then point. The first match sets kind to
    // 2, 1 or 0.
    if (auto* d = dynamic_cast<DirectionalLight*>(l)) {
        p.kind = 2;
        p.direction[0] = d->direction.x;
        p.direction[1] = d->direction.y;
        p.direction[2] = d->direction.z;
    } else if (auto* s = dynamic_cast<SpotLight*>(l)) {
        p.kind = 1;
        p.position[0] = s->position.x;
        p.position[1] = s->position.y;
        p.position[2] = s->position.z;
        p.direction[0] = s->direction.x;
        p.direction[1] = s->direction.y;
        p.direction[2] = s->direction.z;
        p.spotExponent = s->spotExponent;
        p.spotCutoff = s->spotCutoff;
        p.constantAttenuation = s->constantAttenuation;
        p.linearAttenuation = s->linearAttenuation;
        p.quadraticAttenuation = s->quadraticAttenuation;
    } else if (auto* pt = dynamic_cast<PointLight*>(l)) {
        p.kind = 0;
        p.position[0] = pt->position.x;
        p.position[1] = pt->position.y;
        p.position[2] = pt->position.z;
        p.constantAttenuation = pt->constantAttenuation;
        p.linearAttenuation = pt->linearAttenuation;
        p.quadraticAttenuation = pt->quadraticAttenuation;
    } else {
        return; // a light of another class is kept, not applied
    }
    ApplyLight(index, p);
}

void OGLRenderer::ApplyLight(int32_t index, const LightParameters& p)
{
    if (index < 0 || index >= 8)
        return;
    const GLenum light = GL_LIGHT0 + index;
    Enable(light, p.enabled);
    glLightfv(light, GL_AMBIENT, p.ambient.Data());
    glLightfv(light, GL_DIFFUSE, p.diffuse.Data());
    glLightfv(light, GL_SPECULAR, p.specular.Data());
    if (p.kind == 2) {
        // With w set to 0, OpenGL treats the position as a direction towards the light, hence the
        // negation. For example, a light shining along (0,-1,0) is loaded as (0,1,0,0).
        const GLfloat position[4] = {-p.direction[0], -p.direction[1], -p.direction[2], 0.0f};
        glLightfv(light, GL_POSITION, position);
        return;
    }
    const GLfloat position[4] = {p.position[0], p.position[1], p.position[2], 1.0f};
    glLightfv(light, GL_POSITION, position);
    if (p.kind == 0) {
        // A cutoff of 180 is OpenGL's value for no spot cone, so kind 0 lights in every direction.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    } else {
        glLightf(light, GL_SPOT_CUTOFF, p.spotCutoff);
        glLightfv(light, GL_SPOT_DIRECTION, p.direction);
        glLightf(light, GL_SPOT_EXPONENT, p.spotExponent);
    }
    // Attenuation is set only for point and spot lights; directional lights return before this.
    glLightfv(light, GL_CONSTANT_ATTENUATION, &p.constantAttenuation);
    glLightfv(light, GL_LINEAR_ATTENUATION, &p.linearAttenuation);
    glLightfv(light, GL_QUADRATIC_ATTENUATION, &p.quadraticAttenuation);
}

Core::RefPtr<Light> OGLRenderer::GetLight(int32_t index) const
{
    if (index < 0 || index >= 8)
        return Core::RefPtr<Light>();
    return lights[index];
}

void OGLRenderer::SetTexGenPlane(float a, float b, float c, float d)
{
    // The plane is only stored here; it reaches the driver the next time SetTextureUnit sets up 1D
    // generation.
    texGenPlane[0] = a;
    texGenPlane[1] = b;
    texGenPlane[2] = c;
    texGenPlane[3] = d;
}

void OGLRenderer::SetCurrentColor(const Color& c)
{
    // The colour is kept for GetCurrentColor and also sent to the driver at once.
    currentColor = c;
    glColor4f(c.r, c.g, c.b, c.a);
}

void OGLRenderer::GetCurrentColor(Color& c) const
{
    c = currentColor;
}

// Arrays and draws -------------------------------------------------------------------

void OGLRenderer::SetVertexArray(const float* xyz)
{
    // OpenGL reads client arrays when drawing, so the memory must stay valid until the draw calls
    // that use it. A null pointer turns the array off.
    vertexArray = xyz;
    EnableClientArray(GL_VERTEX_ARRAY, xyz != nullptr);
    if (xyz)
        glVertexPointer(3, GL_FLOAT, 0, xyz);
}

void OGLRenderer::SetNormalArray(const float* xyz)
{
    normalArray = xyz;
    EnableClientArray(GL_NORMAL_ARRAY, xyz != nullptr);
    if (xyz)
        glNormalPointer(GL_FLOAT, 0, xyz);
}

void OGLRenderer::SetColorArray(const float* rgba)
{
    colorArray = rgba;
    EnableClientArray(GL_COLOR_ARRAY, rgba != nullptr);
    if (rgba)
        glColorPointer(4, GL_FLOAT, 0, rgba);
}

void OGLRenderer::SetSecondaryColorArray(const float* rgb)
{
    secondaryColorArray = rgb;
    // Without the entry point the array does not exist for this driver.
    if (!Extensions.glSecondaryColorPointerEXT)
        return;
    // Turning the array on or off goes through the client-array shadow like the other arrays.
    EnableClientArray(GL_SECONDARY_COLOR_ARRAY_EXT, rgb != nullptr);
    if (rgb)
        Extensions.glSecondaryColorPointerEXT(3, GL_FLOAT, 0, rgb);
}

void OGLRenderer::SetTexCoordArray(int32_t unit, const float* uv)
{
    // The client unit is selected for the coordinate pointer; without multitexture the unit is
    // ignored.
    if (multitexture)
        Extensions.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    // One member holds the last coordinate array set, whatever its unit.
    texCoordArray = uv;
    EnableClientArray(GL_TEXTURE_COORD_ARRAY, uv != nullptr);
    if (uv)
        glTexCoordPointer(2, GL_FLOAT, 0, uv);
}

void OGLRenderer::SetIndexArray(const uint32_t* indices)
{
    indexArray = indices;
    // shortIndices tells DrawRange whether each index takes two or four bytes.
    shortIndices = false;
}

void OGLRenderer::SetShortIndexArray(const uint16_t* indices)
{
    indexArray = indices;
    shortIndices = true;
}

void OGLRenderer::DrawRange(int32_t first, int32_t last)
{
    firstElement = first;
    lastElement = last;
    // For example, DrawRange(4, 9) gives 6 elements starting at element 4.
    elementCount = last - first + 1;
    GLenum mode = GL_TRIANGLES;
    // Nothing is drawn without a vertex array, with an empty or reversed range, with a negative
    // start, or when PrimitiveMode refuses the stored primitiveKind.
    if (vertexArray && elementCount > 0 && first >= 0 && PrimitiveMode(primitiveKind, mode)) {
        if (indexArray) {
            const size_t size = shortIndices ? sizeof(uint16_t) : sizeof(uint32_t);
            // The byte offset is first times the index size; for example, first 4 with 16-bit
            // indices starts 8 bytes in.
            const uint8_t* start = static_cast<const uint8_t*>(indexArray) + size_t(first) * size;
            glDrawElements(mode, elementCount, shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, start);
        } else {
            // Without an index array, vertices first through last are drawn in order.
            glDrawArrays(mode, first, elementCount);
        }
    }
    // The range fields are reset after every call, whether or not anything was drawn.
    elementCount = firstElement = lastElement = 0;
}

void OGLRenderer::Draw(int32_t count)
{
    // Draws the first count elements; a count of 0 gives the range 0 to -1 and draws nothing.
    DrawRange(0, count - 1);
}

void OGLRenderer::DrawPrimitives(int32_t kind, int32_t first, int32_t primitiveCount)
{
    GLenum mode = GL_TRIANGLES;
    if (!PrimitiveMode(kind, mode) || primitiveCount <= 0)
        return;
    // For example, kind 4 with 5 primitives draws 15 vertices starting at vertex first.
    glDrawArrays(mode, first, static_cast<GLsizei>(VertexCount(kind, primitiveCount)));
}

void OGLRenderer::DrawIndexed(int32_t kind, int32_t first, int32_t primitiveCount)
{
    GLenum mode = GL_TRIANGLES;
    if (!indexBuffer || !PrimitiveMode(kind, mode) || primitiveCount <= 0 || first < 0)
        return;
    const bool wide = indexBuffer->Is32Bit();
    const size_t size = wide ? 4 : 2;
    // first counts indices, not bytes; for example, first 6 with 32-bit indices starts 24 bytes
    // into GetData.
    const uint8_t* start = static_cast<const uint8_t*>(indexBuffer->GetData()) + size_t(first) * size;
    glDrawElements(mode, static_cast<GLsizei>(VertexCount(kind, primitiveCount)),
                   wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, start);
}

void OGLRenderer::SetVertexStream(int32_t slot, const Core::RefPtr<IVertexStream>& stream)
{
    if (slot < 0 || slot >= 16)
        return;
    // The stream already in the slot is unbound before it is replaced; slots run from 0 to 15.
    if (vertexStreams[slot])
        vertexStreams[slot]->Unbind();
    vertexStreams[slot] = stream;
    if (stream)
        stream->Bind();
}

void OGLRenderer::SetIndexBuffer(const Core::RefPtr<IIndexBuffer>& buffer)
{
    if (indexBuffer)
        indexBuffer->Unbind();
    indexBuffer = buffer;
    if (buffer)
        buffer->Bind();
}

void OGLRenderer::DrawSurface(const Core::RefPtr<Surface>& surface, int32_t x, int32_t y, int32_t sourceX,
                              int32_t sourceY, int32_t width, int32_t height, bool flipH, bool flipV)
{
    // The surface is only queued here; RunRasterCommands draws it at Present.
    rasterCommands.push_back(Core::RefPtr<RasterCommand>(new ("Internal_OGLRenderer", __LINE__) DrawSurfaceCommand(
        surface, x, y, sourceX, sourceY, width, height, flipH, flipV)));
}

void OGLRenderer::DrawRectangle(float x1, float y1, float x2, float y2)
{
    glRectf(x1, y1, x2, y2);
}

void OGLRenderer::SetLineStipple(bool on)
{
    lineStipple = on;
    Enable(GL_LINE_STIPPLE, on);
}

void OGLRenderer::SetLineStipplePattern(uint16_t pattern)
{
    lineStipplePattern = pattern;
    // Pattern and factor each send the pair together, using the other's last stored value.
    glLineStipple(lineStippleFactor, lineStipplePattern);
}

void OGLRenderer::SetLineStippleFactor(int32_t factor)
{
    lineStippleFactor = factor;
    glLineStipple(lineStippleFactor, lineStipplePattern);
}

void OGLRenderer::RunRasterCommands()
{
    if (rasterCommands.empty())
        return;
    // Both matrices are saved, and a pixel-unit orthographic projection is loaded with its origin
    // at the bottom left and the size of the stored viewport.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, viewportWidth, 0.0, viewportHeight);

    DepthBufferState saved;
    GetDepthBuffer(saved);
    DepthBufferState off;
    // Function code 1 maps to GL_LESS. With both test and writes off, the 2D draws neither depend
    // on nor change the depth buffer.
    off.function = 1;
    off.testEnabled = false;
    off.writeEnabled = false;
    SetDepthBuffer(off);

    for (const Core::RefPtr<RasterCommand>& command : rasterCommands)
        command->Execute(this);

    // The depth state is put back through SetDepthBuffer so the shadows stay in step, then the
    // matrices are popped in reverse order of pushing.
    SetDepthBuffer(saved);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The queue is emptied, so each command runs once per Present.
    rasterCommands.clear();
}

void OGLRenderer::Present()
{
    // Queued surfaces are drawn over the 3D frame before the buffers are swapped.
    RunRasterCommands();
    if (settings.window && settings.window->GetHandle())
        SDL_GL_SwapWindow(settings.window->GetHandle());
}

// Viewport and matrices ---------------------------------------------------------------

void OGLRenderer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ)
{
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
    viewportNear = nearZ;
    viewportFar = farZ;
    // The stored values feed RunRasterCommands and Project, and the driver gets the same values.
    glViewport(x, y, width, height);
    glDepthRange(nearZ, farZ);
}

void OGLRenderer::GetViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height, float& nearZ, float& farZ) const
{
    // This reads the driver's viewport and depth range rather than the stored members.
    GLint v[4] = {0, 0, 0, 0};
    GLfloat range[2] = {0.0f, 1.0f};
    glGetIntegerv(GL_VIEWPORT, v);
    glGetFloatv(GL_DEPTH_RANGE, range);
    x = v[0];
    y = v[1];
    width = v[2];
    height = v[3];
    nearZ = range[0];
    farZ = range[1];
}

void OGLRenderer::LoadModelView()
{
    // Recomputed whenever either matrix changes, so modelView always holds the product that
    // Project and Unproject use.
    modelView = view * world;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.m);
}

void OGLRenderer::SetWorldMatrix(const Math::Matrix4& m)
{
    world = m;
    LoadModelView();
}

void OGLRenderer::SetViewMatrix(const Math::Matrix4& m)
{
    view = m;
    LoadModelView();
}

void OGLRenderer::SetProjectionMatrix(const Math::Matrix4& m)
{
    projection = m;
    glMatrixMode(GL_PROJECTION);
    // The projection is kept for Project and Unproject and loaded into the driver.
    glLoadMatrixf(projection.m);
}

void OGLRenderer::SetTextureMatrix(int32_t unit, const Math::Matrix4& m)
{
    // The unit is selected even when it is outside 0 through 7, and then nothing is stored.
    SelectTextureUnit(unit);
    if (unit < 0 || unit >= 8)
        return;
    textureMatrices[unit] = m;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(textureMatrices[unit].m);
}

const Math::Matrix4& OGLRenderer::GetTextureMatrix(int32_t unit) const
{
    // An out-of-range unit answers unit 0's matrix.
    return textureMatrices[(unit >= 0 && unit < 8) ? unit : 0];
}

bool OGLRenderer::Project(Math::Vector3D& out, const Math::Vector3D& in) const
{
    GLdouble mv[16], pr[16];
    // GLU takes double-precision matrices, so the float matrices are widened element by element.
    for (int i = 0; i < 16; ++i) {
        mv[i] = modelView.m[i];
        pr[i] = projection.m[i];
    }
    // The stored viewport is used rather than a driver query.
    const GLint vp[4] = {viewportX, viewportY, viewportWidth, viewportHeight};
    GLdouble x = 0, y = 0, z = 0;
    // out is left unchanged when GLU reports failure.
    if (gluProject(in.x, in.y, in.z, mv, pr, vp, &x, &y, &z) != GL_TRUE)
        return false;
    out = Math::Vector3D(float(x), float(y), float(z));
    return true;
}

bool OGLRenderer::Unproject(Math::Vector3D& out, const Math::Vector3D& in) const
{
    GLdouble mv[16], pr[16];
    for (int i = 0; i < 16; ++i) {
        mv[i] = modelView.m[i];
        pr[i] = projection.m[i];
    }
    const GLint vp[4] = {viewportX, viewportY, viewportWidth, viewportHeight};
    GLdouble x = 0, y = 0, z = 0;
    // out is left unchanged when GLU reports failure, for example when the combined matrix cannot
    // be inverted.
    if (gluUnProject(in.x, in.y, in.z, mv, pr, vp, &x, &y, &z) != GL_TRUE)
        return false;
    out = Math::Vector3D(float(x), float(y), float(z));
    return true;
}

// Clearing and reading ----------------------------------------------------------------

void OGLRenderer::ClearColor(const Color& c)
{
    glClearColor(c.r, c.g, c.b, c.a);
    // This clears only the colour buffer, unlike Clear below.
    glClear(GL_COLOR_BUFFER_BIT);
}

void OGLRenderer::ClearDepth(float depth)
{
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void OGLRenderer::ClearStencil(int32_t stencil)
{
    glClearStencil(stencil);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void OGLRenderer::Clear(const Color& c, float depth, int32_t stencil)
{
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(depth);
    glClearStencil(stencil);
    // One glClear call clears all three buffers at once.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool OGLRenderer::ReadScreen(uint8_t* buffer, size_t bufferSize)
{
    if (!buffer || settings.width <= 0 || settings.height <= 0)
        return false;
    // Rows are tightly packed RGB, 3 bytes per pixel. For example, 1920 by 1080 needs 6,220,800
    // bytes. The product is taken in 64 bits.
    const uint64_t needed = uint64_t(settings.width) * uint64_t(settings.height) * 3;
    if (needed > bufferSize)
        return false;
    GLint savedPack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &savedPack);
    // An alignment of 1 stops row padding; with the default of 4, a row 1366 pixels wide (4098
    // bytes) would be padded to 4100. The caller's alignment is restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer is read, which is the frame not yet presented.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, settings.width, settings.height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, savedPack);
    return true;
}

bool OGLRenderer::ReadTextureAlpha(const ITexture& texture, std::vector<uint8_t>& alpha)
{
    alpha.clear();
    const GLuint name = texture.GetTextureName();
    if (name == 0 || texture.GetWidth() <= 0 || texture.GetHeight() <= 0)
        return false;
    // A texture made from a kept picture of its first level alone holds exactly the picture:
    // its alpha, kept with the picture, is read from memory rather than back from the device,
    // which costs a level start dearly.
    const auto* made = dynamic_cast<const TextureOGL*>(&texture);
    const TextureCache::Picture* picture = made != nullptr ? made->GetPicture() : nullptr;
    if (picture != nullptr && picture->firstLevelAlpha) {
        if (picture->chain.empty())
            return false;
        const TextureCache::PictureLevel& first = picture->chain.front();
        // The kept alpha is used only when the picture's first level has the texture's own size;
        // otherwise the result is false and alpha stays empty.
        if (first.width != texture.GetWidth() || first.height != texture.GetHeight())
            return false;
        alpha = *picture->firstLevelAlpha;
        return true;
    }
    GLint previous = 0;
    // The previous 2D binding is restored afterwards, so the caller's texture binding is kept.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // The driver's level-0 size must match the texture's size; if it does not, alpha stays empty
    // and the result is false.
    const bool matches = width == texture.GetWidth() && height == texture.GetHeight();
    if (matches) {
        GLint savedPack = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &savedPack);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Each pixel takes one byte, since GL_ALPHA is read with an alignment of 1.
        alpha.resize(size_t(width) * size_t(height));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        glPixelStorei(GL_PACK_ALIGNMENT, savedPack);
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return matches;
}

// Full screen and vertical sync -------------------------------------------------------

bool OGLRenderer::ToggleFullScreen()
{
    Adapter* adapter = Adapter::GetCurrent();
    PAL::Window* window = settings.window;
    if (!adapter || !window)
        return false;
    bool switched = false;
    if (!settings.fullScreen) {
        adapter->SetDisplayModeRequest(
            DisplayMode {settings.width, settings.height, settings.colorBits, settings.refreshRate});
        // When the mode cannot be set, nothing changes except that vertical sync is applied again.
        if (!adapter->CanSetDisplayMode()) {
            SetVSync(settings.verticalSync);
            return false;
        }
        // glFinish lets drawing already in flight complete before the window is reshaped.
        glFinish();
        // The window position is saved so the window can be put back there on leaving full screen.
        window->GetPosition(savedWindowX, savedWindowY);
        window->SetVisible(false);
        window->SetBorder(false);
        window->SetPosition(0, 0);
        window->SetClientSize(settings.width, settings.height);
        if (adapter->SetFullScreen(true)) {
            settings.fullScreen = true;
            switched = true;
        } else {
            // The mode could not be set: back to the window as it was.
            window->SetBorder(true);
            window->SetClientSize(settings.width, settings.height);
            window->SetPosition(savedWindowX, savedWindowY);
        }
    } else {
        glFinish();
        // The window leaves full screen even when the desktop's display mode cannot be put
        // back: a borderless window stuck at the corner with the flag still set would be
        // worse than a window in the wrong mode.
        adapter->SetFullScreen(false);
        window->SetBorder(true);
        window->SetClientSize(settings.width, settings.height);
        window->SetPosition(savedWindowX, savedWindowY);
        settings.fullScreen = false;
        switched = true;
    }
    // The window was hidden only on the way into full screen; it is shown on both paths.
    window->SetVisible(true);
    // The window stays topmost only while it is full screen.
    window->SetTopMost(settings.fullScreen);
    // Vertical sync is applied again on every path that gets this far.
    SetVSync(settings.verticalSync);
    return switched;
}

void OGLRenderer::SetVSync(bool on)
{
    // The flag is kept even without swap control, so later calls such as ToggleFullScreen apply
    // the same choice.
    settings.verticalSync = on;
    if (!swapControl)
        return;
    // A refused interval (Xvfb refuses 1 although it lists the extension) leaves the
    // driver's default; the game must still start.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

// Extensions and diagnostics ----------------------------------------------------------

void OGLRenderer::FillGLExtensions()
{
    glExtensions = SplitExtensionString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}

void OGLRenderer::FillGLUExtensions()
{
    gluExtensions = SplitExtensionString(reinterpret_cast<const char*>(gluGetString(GLU_EXTENSIONS)));
}

void OGLRenderer::FillWGLExtensions()
{
    // The window system of this platform publishes no extension string of its own.
    wglExtensions.clear();
}

void OGLRenderer::WriteInformation()
{
    FillGLExtensions();
    FillGLUExtensions();
    FillWGLExtensions();
    // The extension lists are filled before this check, so they exist whether or not diagnostics
    // are enabled.
    if (!DiagnosticsEnabled)
        return;
    // A null string from the driver becomes an empty string.
    auto text = [](const GLubyte* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); };
    DriverDescription d;
    d.vendor = text(glGetString(GL_VENDOR));
    d.renderer = text(glGetString(GL_RENDERER));
    d.version = text(glGetString(GL_VERSION));
    d.gluVersion = text(gluGetString(GLU_VERSION));
    d.glExtensions = glExtensions;
    d.gluExtensions = gluExtensions;
    d.wglExtensions = wglExtensions;
    WriteTextFile(DiagnosticsPath("OpenGL Information.txt"), FormatInformation(d));
}

} // namespace Renderer
