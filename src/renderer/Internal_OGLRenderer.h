/*
 * Declares the OpenGL renderer behind IRenderer, plus two records it uses: the parameters for one
 * fixed-function light and one entry of its driver-state shadow. Each state block the interface
 * sets and gets has a member of the same type here. The class also keeps the bound textures,
 * lights, matrices, viewport and client-array pointers. The eight numbered texture-unit setters
 * and getters all forward to one private pair that takes the unit index. Private helpers such as
 * Enable, BlendFunction and TextureEnvironment go through the shadow vectors and sentinel fields
 * at the end of the class.
 */
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_IndexBuffer.h"
#include "renderer/Renderer_Light.h"
#include "renderer/Renderer_RasterCommand.h"
#include "renderer/Renderer_RenderingContext.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_VertexStream.h"

namespace Renderer {

// The record handed to one OpenGL light. The default switches a light off.
struct LightParameters {
    int32_t kind = 2; // 0 point, 1 spot, 2 directional
    Color ambient {0.0f, 0.0f, 0.0f, 1.0f};
    Color diffuse {1.0f, 1.0f, 1.0f, 1.0f};
    Color specular {1.0f, 1.0f, 1.0f, 1.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Points down the negative z axis, the same as OpenGL's default spot direction.
    float direction[3] = {0.0f, 0.0f, -1.0f};
    float spotExponent = 0.0f;
    // In OpenGL a cutoff of 180 degrees means the light is not a spot, so kind and cutoff must
    // agree when building a spot light.
    float spotCutoff = 180.0f;
    // With constant 1 and the other two 0, the OpenGL attenuation factor 1/(kc + kl*d + kq*d*d) is
    // 1 at every distance d, so the default light does not fall off.
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    bool enabled = false;
};

// The renderer on OpenGL 1.x with GLU, its context made by SDL on the application window.
// A capability or client array as the renderer last set it.
struct GLCapabilityShadow {
    // An OpenGL enum such as a capability or client-array name, stored as unsigned so this header
    // needs no GL types.
    unsigned capability;
    // The value most recently sent to the driver for that enum. It is compared before each new
    // call.
    bool on;
};

// Implements every IRenderer method; the numbered per-unit texture accessors and the stipple,
// primitive-type and settings accessors are written inline here.
class OGLRenderer : public IRenderer {
public:
    explicit OGLRenderer(const RendererSettings& settings);
    ~OGLRenderer() override;

    void SetMaterial(const Material& s) override;
    void SetNormalizeNormals(const NormalizeNormalsState& s) override;
    void SetLighting(const LightingState& s) override;
    // Units 7 down to 0 map onto the eight-entry textureUnits and textureMatrices arrays. The
    // index is the only difference between these eight calls.
    void SetTextureUnit7(const TexturingState& s) override { SetTextureUnit(7, s); }
    void SetTextureUnit6(const TexturingState& s) override { SetTextureUnit(6, s); }
    void SetTextureUnit5(const TexturingState& s) override { SetTextureUnit(5, s); }
    void SetTextureUnit4(const TexturingState& s) override { SetTextureUnit(4, s); }
    void SetTextureUnit3(const TexturingState& s) override { SetTextureUnit(3, s); }
    void SetTextureUnit2(const TexturingState& s) override { SetTextureUnit(2, s); }
    void SetTextureUnit1(const TexturingState& s) override { SetTextureUnit(1, s); }
    void SetTextureUnit0(const TexturingState& s) override { SetTextureUnit(0, s); }
    void SetLine(const LineState& s) override;
    void SetPoint(const PointState& s) override;
    void SetDithering(const DitheringState& s) override;
    void SetTriangleOffset(const TriangleOffsetState& s) override;
    void SetStencilBuffer(const StencilBufferState& s) override;
    void SetDepthBuffer(const DepthBufferState& s) override;
    void SetShading(const ShadingState& s) override;
    void SetFilling(const FillingState& s) override;
    void SetFog(const FogState& s) override;
    void SetCulling(const CullingState& s) override;
    void SetAlphaTesting(const AlphaTestingState& s) override;
    void SetAlphaBlending(const AlphaBlendingState& s) override;
    void SetScissor(const ScissorState& s) override;
    void SetColorMask(const ColorMaskState& s) override;

    void GetMaterial(Material& s) const override;
    void GetNormalizeNormals(NormalizeNormalsState& s) const override;
    void GetLighting(LightingState& s) const override;
    void GetTextureUnit7(TexturingState& s) const override { GetTextureUnit(7, s); }
    void GetTextureUnit6(TexturingState& s) const override { GetTextureUnit(6, s); }
    void GetTextureUnit5(TexturingState& s) const override { GetTextureUnit(5, s); }
    void GetTextureUnit4(TexturingState& s) const override { GetTextureUnit(4, s); }
    void GetTextureUnit3(TexturingState& s) const override { GetTextureUnit(3, s); }
    void GetTextureUnit2(TexturingState& s) const override { GetTextureUnit(2, s); }
    void GetTextureUnit1(TexturingState& s) const override { GetTextureUnit(1, s); }
    void GetTextureUnit0(TexturingState& s) const override { GetTextureUnit(0, s); }
    void GetLine(LineState& s) const override;
    void GetPoint(PointState& s) const override;
    void GetDithering(DitheringState& s) const override;
    void GetTriangleOffset(TriangleOffsetState& s) const override;
    void GetStencilBuffer(StencilBufferState& s) const override;
    void GetDepthBuffer(DepthBufferState& s) const override;
    void GetShading(ShadingState& s) const override;
    void GetFilling(FillingState& s) const override;
    void GetFog(FogState& s) const override;
    void GetCulling(CullingState& s) const override;
    void GetAlphaTesting(AlphaTestingState& s) const override;
    void GetAlphaBlending(AlphaBlendingState& s) const override;
    void GetScissor(ScissorState& s) const override;
    void GetColorMask(ColorMaskState& s) const override;

    // The unit is an int32_t index. boundTextures has 32 slots, more than the eight texture-unit
    // state blocks.
    void SetTexture(int32_t unit, const Core::RefPtr<ITexture>& texture) override;
    Core::RefPtr<ITexture> GetTexture(int32_t unit) const override;
    // lights holds eight entries, the minimum light count OpenGL 1.x guarantees.
    void SetLight(int32_t index, const Core::RefPtr<Light>& light) override;
    Core::RefPtr<Light> GetLight(int32_t index) const override;
    // The four values are the plane coefficients a, b, c and d of a*x + b*y + c*z + d, kept in
    // texGenPlane.
    void SetTexGenPlane(float a, float b, float c, float d) override;
    void SetCurrentColor(const Color& color) override;
    void GetCurrentColor(Color& color) const override;

    // The array fields below are raw pointers with no length. Any element count has to come from
    // the draw calls.
    void SetVertexArray(const float* xyz) override;
    void SetNormalArray(const float* xyz) override;
    void SetColorArray(const float* rgba) override;
    void SetSecondaryColorArray(const float* rgb) override;
    void SetTexCoordArray(int32_t unit, const float* uv) override;
    // Both index setters share indexArray as an untyped pointer. shortIndices records whether it
    // holds 16-bit or 32-bit indices.
    void SetIndexArray(const uint32_t* indices) override;
    void SetShortIndexArray(const uint16_t* indices) override;
    // Only records the kind. Nothing is sent to the driver here.
    void SetPrimitiveType(int32_t kind) override { primitiveKind = kind; }
    int32_t GetPrimitiveType() const override { return primitiveKind; }
    void DrawRange(int32_t first, int32_t last) override;
    void Draw(int32_t count) override;
    // Unlike Draw and DrawRange, these two take the primitive kind as an argument and ignore the
    // stored one; their count is of primitives, not vertices.
    void DrawPrimitives(int32_t kind, int32_t first, int32_t primitiveCount) override;
    void DrawIndexed(int32_t kind, int32_t first, int32_t primitiveCount) override;
    void SetVertexStream(int32_t slot, const Core::RefPtr<IVertexStream>& stream) override;
    void SetIndexBuffer(const Core::RefPtr<IIndexBuffer>& buffer) override;
    // sourceX, sourceY, width and height select a rectangle of the surface, and x and y place it.
    // The two flags mirror it along each axis.
    void DrawSurface(const Core::RefPtr<Surface>& surface, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                     int32_t width, int32_t height, bool flipHorizontally, bool flipVertically) override;
    void DrawRectangle(float x1, float y1, float x2, float y2) override;
    void SetLineStipple(bool on) override;
    bool GetLineStipple() const override { return lineStipple; }
    // The pattern is a 16-bit mask in the sense of glLineStipple. Each bit covers factor pixels
    // along the line.
    void SetLineStipplePattern(uint16_t pattern) override;
    uint16_t GetLineStipplePattern() const override { return lineStipplePattern; }
    void SetLineStippleFactor(int32_t factor) override;
    int32_t GetLineStippleFactor() const override { return lineStippleFactor; }
    void Present() override;

    // nearZ and farZ are depth-range bounds. The stored defaults of 0 and 1 match OpenGL's default
    // depth range.
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ) override;
    void GetViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height, float& nearZ, float& farZ) const override;
    // Fixed-function OpenGL has a single modelview matrix. The modelView member and LoadModelView
    // exist beside the separate world and view matrices for that reason.
    void SetWorldMatrix(const Math::Matrix4& m) override;
    const Math::Matrix4& GetWorldMatrix() const override { return world; }
    void SetViewMatrix(const Math::Matrix4& m) override;
    const Math::Matrix4& GetViewMatrix() const override { return view; }
    void SetProjectionMatrix(const Math::Matrix4& m) override;
    const Math::Matrix4& GetProjectionMatrix() const override { return projection; }
    void SetTextureMatrix(int32_t unit, const Math::Matrix4& m) override;
    // Returns a reference into textureMatrices, so the result stays tied to this renderer's
    // storage.
    const Math::Matrix4& GetTextureMatrix(int32_t unit) const override;
    // The bool reports whether the projection succeeded. The window coordinate is written through
    // the first argument.
    bool Project(Math::Vector3D& window, const Math::Vector3D& object) const override;
    bool Unproject(Math::Vector3D& object, const Math::Vector3D& window) const override;

    void ClearColor(const Color& color) override;
    void ClearDepth(float depth) override;
    void ClearStencil(int32_t stencil) override;
    void Clear(const Color& color, float depth, int32_t stencil) override;
    // bufferSize is passed with the destination so the caller states how many bytes are available.
    bool ReadScreen(uint8_t* buffer, size_t bufferSize) override;
    bool ReadTextureAlpha(const ITexture& texture, std::vector<uint8_t>& alpha) override;

    // Only stores the settings. GetVSync below reads settings.verticalSync, not the driver.
    void SetSettings(const RendererSettings& s) override { settings = s; }
    RendererSettings GetSettings() const override { return settings; }
    // Returns a default-constructed DefaultSettings every time, independent of the settings in
    // use.
    DefaultSettings GetDefaultSettings() const override { return DefaultSettings(); }
    bool ToggleFullScreen() override;
    void SetVSync(bool on) override;
    bool GetVSync() const override { return settings.verticalSync; }
    bool MakeCurrent() override;

    // Beyond the interface: what the device found out about the driver.
    const std::vector<std::string>& GetGLExtensions() const { return glExtensions; }
    const std::vector<std::string>& GetGLUExtensions() const { return gluExtensions; }
    // WGL extensions are the Windows window-system ones. This list may stay empty elsewhere.
    const std::vector<std::string>& GetWGLExtensions() const { return wglExtensions; }
    bool IsMultitextureSupported() const { return multitexture; }
    int32_t GetTextureUnitCount() const { return textureUnitCount; }
    bool IsSwapControlSupported() const { return swapControl; }
    int32_t GetMaxTextureSize() const { return maxTextureSize; }
    int32_t GetActiveTextureUnit() const { return activeUnit; }
    // How many raster commands are queued in rasterCommands and not yet run.
    size_t GetPendingRasterCommands() const { return rasterCommands.size(); }

    // Each Fill call fills one of the three extension vectors returned by the getters above.
    void FillGLExtensions();
    void FillGLUExtensions();
    void FillWGLExtensions();
    // Fills the three lists, then writes "OpenGL Information.txt" when diagnostics are on.
    void WriteInformation();

private:
    void SetTextureUnit(int32_t unit, const TexturingState& s);
    void GetTextureUnit(int32_t unit, TexturingState& s) const;
    // activeUnit, returned by GetActiveTextureUnit, is the unit last chosen through this helper.
    void SelectTextureUnit(int32_t unit);
    void ApplyLight(int32_t index, const LightParameters& p);
    void LoadModelView();
    void RunRasterCommands();
    // Fills multitexture, textureUnitCount, swapControl and maxTextureSize from the driver.
    void ProbeCapabilities();
    // The shadow of the driver's state: a call that would set a capability, a client array,
    // the blend or depth functions or a unit's texture environment to the value it already
    // has is skipped. Only this renderer sets those on its context.
    void Enable(unsigned capability, bool on);
    void EnableClientArray(unsigned array, bool on);
    void BlendFunction(unsigned source, unsigned destination);
    void DepthWrite(bool on);
    void DepthFunction(unsigned function);
    // The alpha-test function and reference are shadowed in alphaFunctionShadow and
    // alphaReferenceShadow.
    void AlphaFunction(unsigned function, float reference);
    void TextureEnvironment(int mode);

    RendererSettings settings;
    // Defaults before ProbeCapabilities runs: no multitexturing, one unit, no swap control. 64 is
    // the smallest maximum texture size OpenGL 1.x allows.
    bool multitexture = false;
    int32_t textureUnitCount = 1;
    bool swapControl = false;
    int32_t maxTextureSize = 64;

    // Indexed by texture unit, with the same 32 slots as textureEnvironmentShadow.
    Core::RefPtr<ITexture> boundTextures[32];
    Math::Matrix4 world, view, modelView, projection;
    Math::Matrix4 textureMatrices[8];
    // The viewport starts with zero width and height until SetViewport is called.
    int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    float viewportNear = 0.0f, viewportFar = 1.0f;
    int32_t activeUnit = 0;

    Core::RefPtr<IVertexStream> vertexStreams[16];
    Core::RefPtr<IIndexBuffer> indexBuffer;

    const float* vertexArray = nullptr;
    const float* colorArray = nullptr;
    const float* secondaryColorArray = nullptr;
    const float* texCoordArray = nullptr;
    const float* normalArray = nullptr;
    const void* indexArray = nullptr;
    bool shortIndices = false;
    // Element count and first/last range recorded for the draw calls.
    int32_t elementCount = 0, firstElement = 0, lastElement = 0;
    // Primitive kind used when a draw call is not given one; set by SetPrimitiveType.
    int32_t primitiveKind = PrimitiveTriangles;

    Color currentColor {0.0f, 0.0f, 0.0f, 1.0f};

    Material material;
    Core::RefPtr<Light> lights[8];
    // Reference-counted raster commands waiting for RunRasterCommands; their number is
    // GetPendingRasterCommands.
    std::vector<Core::RefPtr<RasterCommand>> rasterCommands;
    float texGenPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    ColorMaskState colorMask;
    ScissorState scissor;
    AlphaBlendingState alphaBlending;
    AlphaTestingState alphaTesting;
    CullingState culling;
    FogState fog;
    FillingState filling;
    ShadingState shading;
    DepthBufferState depthBuffer;
    StencilBufferState stencilBuffer;
    TriangleOffsetState triangleOffset;
    DitheringState dithering;
    PointState point;
    LineState line;
    TexturingState textureUnits[8];
    LightingState lighting;
    NormalizeNormalsState normalizeNormals;

    int32_t savedWindowX = 0, savedWindowY = 0;
    bool lineStipple = false;
    uint16_t lineStipplePattern = 0xAAAA;
    int32_t lineStippleFactor = 1;

    std::vector<std::string> glExtensions, gluExtensions, wglExtensions;
    // The context that MakeCurrent and Present work with.
    Core::RefPtr<RenderingContext> context;
    // Null until a log file is opened.
    std::FILE* errorLog = nullptr;

    // Searched by enum value. Each capability or client array gets an entry once the renderer has
    // set it.
    std::vector<GLCapabilityShadow> capabilityShadow, clientArrayShadow;
    // A negative or out-of-range value: not yet set.
    int64_t blendShadow = -1, depthFunctionShadow = -1, textureEnvironmentShadow[32];
    // An int rather than a bool so that -1 can mean "not yet set", apart from off (0) and on (1).
    int depthWriteShadow = -1;
    unsigned alphaFunctionShadow = 0;
    // OpenGL clamps the alpha reference to [0, 1], so the initial -1 can never equal a real
    // reference and the first AlphaFunction call always differs from it.
    float alphaReferenceShadow = -1.0f;
};

// The current renderer as its OpenGL class; null when there is none.
OGLRenderer* GetCurrentOGLRenderer();

} // namespace Renderer
