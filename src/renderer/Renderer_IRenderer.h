#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "math/Math_Matrix4.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Color.h"
#include "renderer/Renderer_RenderStates.h"
#include "renderer/Renderer_RendererSettings.h"

namespace Renderer {

class ITexture;
class Light;
class Surface;
class IVertexStream;
class IIndexBuffer;

// Primitive kinds of draws; 3 and any other value draw nothing.
enum PrimitiveKind : int32_t {
    PrimitivePoints = 0,
    PrimitiveLines = 1,
    PrimitiveLineStrip = 2,
    PrimitiveTriangles = 4,
    PrimitiveTriangleStrip = 5,
    PrimitiveTriangleFan = 6,
};

// The drawing device. Set operations keep a shadow of the device state and issue the
// OpenGL calls every time (no comparison with the shadow); Get operations answer from
// the shadow (the viewport excepted). One renderer exists per process.
class IRenderer : public Core::Object {
public:
    // Render states (each Set copies the values into the shadow of the class).
    virtual void SetMaterial(const Material& s) = 0;
    virtual void SetNormalizeNormals(const NormalizeNormalsState& s) = 0;
    virtual void SetLighting(const LightingState& s) = 0;
    virtual void SetTextureUnit7(const TexturingState& s) = 0;
    virtual void SetTextureUnit6(const TexturingState& s) = 0;
    virtual void SetTextureUnit5(const TexturingState& s) = 0;
    virtual void SetTextureUnit4(const TexturingState& s) = 0;
    virtual void SetTextureUnit3(const TexturingState& s) = 0;
    virtual void SetTextureUnit2(const TexturingState& s) = 0;
    virtual void SetTextureUnit1(const TexturingState& s) = 0;
    virtual void SetTextureUnit0(const TexturingState& s) = 0;
    virtual void SetLine(const LineState& s) = 0;
    virtual void SetPoint(const PointState& s) = 0;
    virtual void SetDithering(const DitheringState& s) = 0;
    virtual void SetTriangleOffset(const TriangleOffsetState& s) = 0;
    virtual void SetStencilBuffer(const StencilBufferState& s) = 0;
    virtual void SetDepthBuffer(const DepthBufferState& s) = 0;
    virtual void SetShading(const ShadingState& s) = 0;
    virtual void SetFilling(const FillingState& s) = 0;
    virtual void SetFog(const FogState& s) = 0;
    virtual void SetCulling(const CullingState& s) = 0;
    virtual void SetAlphaTesting(const AlphaTestingState& s) = 0;
    virtual void SetAlphaBlending(const AlphaBlendingState& s) = 0;
    virtual void SetScissor(const ScissorState& s) = 0;
    virtual void SetColorMask(const ColorMaskState& s) = 0;

    virtual void GetMaterial(Material& s) const = 0;
    virtual void GetNormalizeNormals(NormalizeNormalsState& s) const = 0;
    virtual void GetLighting(LightingState& s) const = 0;
    virtual void GetTextureUnit7(TexturingState& s) const = 0;
    virtual void GetTextureUnit6(TexturingState& s) const = 0;
    virtual void GetTextureUnit5(TexturingState& s) const = 0;
    virtual void GetTextureUnit4(TexturingState& s) const = 0;
    virtual void GetTextureUnit3(TexturingState& s) const = 0;
    virtual void GetTextureUnit2(TexturingState& s) const = 0;
    virtual void GetTextureUnit1(TexturingState& s) const = 0;
    virtual void GetTextureUnit0(TexturingState& s) const = 0;
    virtual void GetLine(LineState& s) const = 0;
    virtual void GetPoint(PointState& s) const = 0;
    virtual void GetDithering(DitheringState& s) const = 0;
    virtual void GetTriangleOffset(TriangleOffsetState& s) const = 0;
    virtual void GetStencilBuffer(StencilBufferState& s) const = 0;
    virtual void GetDepthBuffer(DepthBufferState& s) const = 0;
    virtual void GetShading(ShadingState& s) const = 0;
    virtual void GetFilling(FillingState& s) const = 0;
    virtual void GetFog(FogState& s) const = 0;
    virtual void GetCulling(CullingState& s) const = 0;
    virtual void GetAlphaTesting(AlphaTestingState& s) const = 0;
    virtual void GetAlphaBlending(AlphaBlendingState& s) const = 0;
    virtual void GetScissor(ScissorState& s) const = 0;
    virtual void GetColorMask(ColorMaskState& s) const = 0;

    // Textures and lights. Units 0 to 31, lights 0 to 7.
    virtual void SetTexture(int32_t unit, const Core::RefPtr<ITexture>& texture) = 0;
    virtual Core::RefPtr<ITexture> GetTexture(int32_t unit) const = 0;
    virtual void SetLight(int32_t index, const Core::RefPtr<Light>& light) = 0;
    virtual Core::RefPtr<Light> GetLight(int32_t index) const = 0;
    virtual void SetTexGenPlane(float a, float b, float c, float d) = 0;
    virtual void SetCurrentColor(const Color& color) = 0;
    virtual void GetCurrentColor(Color& color) const = 0;

    // Client arrays (null unbinds) and draws.
    virtual void SetVertexArray(const float* xyz) = 0;
    virtual void SetNormalArray(const float* xyz) = 0;
    virtual void SetColorArray(const float* rgba) = 0;
    virtual void SetSecondaryColorArray(const float* rgb) = 0;
    virtual void SetTexCoordArray(int32_t unit, const float* uv) = 0;
    virtual void SetIndexArray(const uint32_t* indices) = 0;
    virtual void SetShortIndexArray(const uint16_t* indices) = 0;
    virtual void SetPrimitiveType(int32_t kind) = 0;
    virtual int32_t GetPrimitiveType() const = 0;
    virtual void DrawRange(int32_t first, int32_t last) = 0;
    virtual void Draw(int32_t count) = 0;
    virtual void DrawPrimitives(int32_t kind, int32_t first, int32_t primitiveCount) = 0;
    virtual void DrawIndexed(int32_t kind, int32_t first, int32_t primitiveCount) = 0;
    virtual void SetVertexStream(int32_t slot, const Core::RefPtr<IVertexStream>& stream) = 0;
    virtual void SetIndexBuffer(const Core::RefPtr<IIndexBuffer>& buffer) = 0;
    // Queued; blitted at the next Present, clipped to the viewport and to the surface.
    virtual void DrawSurface(const Core::RefPtr<Surface>& surface, int32_t x, int32_t y, int32_t sourceX,
                             int32_t sourceY, int32_t width, int32_t height, bool flipHorizontally,
                             bool flipVertically) = 0;
    virtual void DrawRectangle(float x1, float y1, float x2, float y2) = 0;
    virtual void SetLineStipple(bool on) = 0;
    virtual bool GetLineStipple() const = 0;
    virtual void SetLineStipplePattern(uint16_t pattern) = 0;
    virtual uint16_t GetLineStipplePattern() const = 0;
    virtual void SetLineStippleFactor(int32_t factor) = 0;
    virtual int32_t GetLineStippleFactor() const = 0;
    virtual void Present() = 0;

    // Viewport and matrices.
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float nearZ, float farZ) = 0;
    // Read back from OpenGL, not from the stored copy.
    virtual void GetViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height, float& nearZ,
                             float& farZ) const = 0;
    virtual void SetWorldMatrix(const Math::Matrix4& m) = 0;
    virtual const Math::Matrix4& GetWorldMatrix() const = 0;
    virtual void SetViewMatrix(const Math::Matrix4& m) = 0;
    virtual const Math::Matrix4& GetViewMatrix() const = 0;
    virtual void SetProjectionMatrix(const Math::Matrix4& m) = 0;
    virtual const Math::Matrix4& GetProjectionMatrix() const = 0;
    virtual void SetTextureMatrix(int32_t unit, const Math::Matrix4& m) = 0;
    virtual const Math::Matrix4& GetTextureMatrix(int32_t unit) const = 0;
    virtual bool Project(Math::Vector3D& window, const Math::Vector3D& object) const = 0;
    virtual bool Unproject(Math::Vector3D& object, const Math::Vector3D& window) const = 0;

    // Clearing and reading.
    virtual void ClearColor(const Color& color) = 0;
    virtual void ClearDepth(float depth) = 0;
    virtual void ClearStencil(int32_t stencil) = 0;
    virtual void Clear(const Color& color, float depth, int32_t stencil) = 0;
    // Reads the back buffer's (0, 0, width, height) as tightly packed RGB rows, bottom row
    // first. False, and nothing read, when the buffer holds fewer than width × height × 3 bytes.
    virtual bool ReadScreen(uint8_t* buffer, size_t bufferSize) = 0;
    // The alpha of every texel of a texture's first level, bottom row first, width × height
    // bytes. False, and `alpha` empty, when the texture cannot be read back (no texture
    // object, or a first level of another size than the texture reports).
    virtual bool ReadTextureAlpha(const ITexture& texture, std::vector<uint8_t>& alpha) = 0;

    // Settings, full screen, vertical sync.
    virtual void SetSettings(const RendererSettings& settings) = 0;
    virtual RendererSettings GetSettings() const = 0;
    virtual DefaultSettings GetDefaultSettings() const = 0;
    // Switches between windowed and full screen; false when the switch did not happen
    // (the renderer then stays as it was).
    virtual bool ToggleFullScreen() = 0;
    virtual void SetVSync(bool on) = 0;
    virtual bool GetVSync() const = 0;

    // Makes this renderer the current one and its context the thread's (a process with
    // several windows, each while it runs); false when the context cannot be made current.
    virtual bool MakeCurrent() { return false; }
};

// The one renderer, made by the rendering application.
Core::RefPtr<IRenderer> CreateRenderer(const RendererSettings& settings);
// The current renderer; null before creation and after the renderer is gone.
IRenderer* GetCurrentRenderer();

} // namespace Renderer
