// The device's own operations: effects' save and restore, binding, draws, the raster
// pass, reading the screen, lights, full screen and the diagnostics files.
#include "RendererGLFixture.h"
#include "RendererTestImages.h"

#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_Diagnostics.h"
#include "renderer/Renderer_OpenGLExtensions.h"

#include <SDL.h>


#include <cstdio>
#include <cstring>

using namespace Renderer;

namespace {

std::vector<uint8_t> Screen(IRenderer* r)
{
    const RendererSettings s = r->GetSettings();
    std::vector<uint8_t> pixels(size_t(s.width) * s.height * 3);
    EXPECT_TRUE(r->ReadScreen(pixels.data(), pixels.size()));
    return pixels;
}

const uint8_t* At(const std::vector<uint8_t>& screen, int width, int x, int y)
{
    return &screen[(size_t(y) * width + x) * 3];
}

TEST_F(RendererGL, EveryBuiltInEffectRestoresWhatItChanged)
{
    // Give the device a known, non-default state for every class the effects touch.
    DepthBufferState depth;
    depth.function = 3;
    depth.Apply(renderer.Get());
    CullingState culling;
    culling.Apply(renderer.Get());
    AlphaBlendingState blend;
    blend.Apply(renderer.Get());
    const std::vector<Core::RefPtr<Effect>> effects = {
        CreateBoundingVolumeEffect(), CreateTextEffect(), CreatePixelTextEffect(), CreateScreenQuadEffect(),
        CreateQuadEffect(),           CreateTileMapEffect(), CreateParticleEffect(), CreateLineEffect(),
        CreatePointEffect()};
    for (size_t i = 0; i < effects.size(); ++i) {
        auto technique = effects[i]->GetTechnique(0);
        auto pass = technique->GetPass(0);
        technique->Begin();
        pass->Apply();
        // While drawing: depth tested, never written.
        EXPECT_TRUE(Enabled(GL_DEPTH_TEST)) << i;
        EXPECT_EQ(GL_FALSE, Integer(GL_DEPTH_WRITEMASK)) << i;
        pass->End();
        technique->End();
        DepthBufferState after;
        after.Retrieve(renderer.Get());
        EXPECT_EQ(3, after.function) << i;
        EXPECT_TRUE(after.writeEnabled) << i;
        EXPECT_EQ(GL_TRUE, Integer(GL_DEPTH_WRITEMASK)) << i;
        EXPECT_EQ(GL_LEQUAL, Integer(GL_DEPTH_FUNC)) << i;
        EXPECT_TRUE(Enabled(GL_CULL_FACE)) << i;
        EXPECT_FALSE(Enabled(GL_BLEND)) << i;
        EXPECT_FALSE(Enabled(GL_ALPHA_TEST)) << i;
    }
}

TEST_F(RendererGL, NullTextureBindsNameZeroToBothTargets)
{
    Core::RefPtr<ITexture> t = TextureOGL::GetTexture("", false);
    renderer->SetTexture(0, t);
    EXPECT_EQ(GLint(t->GetTextureName()), Integer(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(t.Get(), renderer->GetTexture(0).Get());
    renderer->SetTexture(0, nullptr);
    EXPECT_EQ(0, Integer(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(0, Integer(GL_TEXTURE_BINDING_1D));
    EXPECT_EQ(nullptr, renderer->GetTexture(0).Get());
}

// Draws into a cleared screen and answers how many pixels are not black.
int LitPixels(IRenderer* r)
{
    const auto screen = Screen(r);
    int lit = 0;
    for (size_t i = 0; i < screen.size(); i += 3)
        lit += (screen[i] | screen[i + 1] | screen[i + 2]) != 0;
    return lit;
}

class DrawGL : public RendererGL {
protected:
    void SetUp() override
    {
        RendererGL::SetUp();
        DepthBufferState noDepth;
        noDepth.testEnabled = false;
        noDepth.Apply(renderer.Get());
        CullingState noCulling;
        noCulling.enabled = false;
        noCulling.Apply(renderer.Get());
        renderer->SetProjectionMatrix(Math::Matrix4::Ortho2D(0, kWidth, 0, kHeight));
        renderer->SetCurrentColor(Color(1, 1, 1, 1));
        renderer->ClearColor(Color(0, 0, 0, 1));
    }
    // Six vertices: two triangles covering the left half of the window.
    const float positions[18] = {0, 0, 0, 128, 0, 0, 128, 192, 0, 0, 0, 0, 128, 192, 0, 0, 192, 0};
    const uint16_t shortIndices[6] = {0, 1, 2, 3, 4, 5};
};

TEST_F(DrawGL, DrawRangeUsesTheIndexRangeAndKind3DrawsNothing)
{
    renderer->SetVertexArray(positions);
    renderer->SetShortIndexArray(shortIndices);
    renderer->SetPrimitiveType(PrimitiveTriangles);
    renderer->DrawRange(3, 5); // the second triangle only
    const int one = LitPixels(renderer.Get());
    EXPECT_GT(one, 10000);
    EXPECT_LT(one, 14000);
    renderer->ClearColor(Color(0, 0, 0, 1));
    renderer->DrawRange(0, 5);
    EXPECT_NEAR(128 * 192, LitPixels(renderer.Get()), 200);
    renderer->ClearColor(Color(0, 0, 0, 1));
    renderer->SetPrimitiveType(3);
    renderer->DrawRange(0, 5);
    EXPECT_EQ(0, LitPixels(renderer.Get()));
    renderer->SetVertexArray(nullptr);
    renderer->SetPrimitiveType(PrimitiveTriangles);
    renderer->Draw(6); // no vertex array: nothing
    EXPECT_EQ(0, LitPixels(renderer.Get()));
    renderer->SetShortIndexArray(nullptr);
}

TEST_F(DrawGL, DrawPrimitivesCountsVerticesByKind)
{
    // A strip of 3 triangles takes 5 vertices: the whole window with these.
    const float strip[15] = {0, 0, 0, 0, 192, 0, 128, 0, 0, 128, 192, 0, 256, 0, 0};
    renderer->SetVertexArray(strip);
    renderer->DrawPrimitives(PrimitiveTriangleStrip, 0, 3);
    const int lit = LitPixels(renderer.Get());
    EXPECT_GT(lit, 128 * 192 + 5000);
    renderer->SetVertexArray(nullptr);
}

TEST_F(DrawGL, RectangleAndReadScreenSizes)
{
    renderer->SetCurrentColor(Color(1, 0, 0, 1));
    renderer->DrawRectangle(10, 20, 30, 40);
    const auto screen = Screen(renderer.Get());
    EXPECT_EQ(255, At(screen, kWidth, 15, 25)[0]);
    EXPECT_EQ(0, At(screen, kWidth, 15, 25)[1]);
    EXPECT_EQ(0, At(screen, kWidth, 5, 25)[0]);
    std::vector<uint8_t> small(size_t(kWidth) * kHeight * 3 - 1, 7);
    EXPECT_FALSE(renderer->ReadScreen(small.data(), small.size()));
    EXPECT_EQ(7, small[0]); // nothing written
    EXPECT_FALSE(renderer->ReadScreen(nullptr, 0));
}

TEST_F(DrawGL, SurfaceBlitClippedFlippedAndQueuedUntilPresent)
{
    // A 4 x 2 surface: bottom row red, green, blue, white; top row all grey.
    Core::RefPtr<Surface> surface(new Surface(4, 2, 0));
    const uint8_t bottom[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(surface->GetPixels(), bottom, 16);
    std::memset(surface->GetPixels() + 16, 100, 16);

    // Left edge cut away: the visible part starts with the second column (green).
    DrawSurfaceCommand clipped(surface, -1, 0, 0, 0, 4, 2, false, false);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderer->SetProjectionMatrix(Math::Matrix4::Ortho2D(0, kWidth, 0, kHeight));
    clipped.Execute(renderer.Get());
    auto screen = Screen(renderer.Get());
    EXPECT_EQ(0, At(screen, kWidth, 0, 0)[0]);
    EXPECT_EQ(255, At(screen, kWidth, 0, 0)[1]);
    EXPECT_EQ(255, At(screen, kWidth, 2, 0)[0]); // white at x = 2
    EXPECT_EQ(0, At(screen, kWidth, 3, 0)[0]);   // nothing beyond the surface
    EXPECT_EQ(100, At(screen, kWidth, 0, 1)[0]);

    // Mirrored: the last column (white) comes first.
    renderer->ClearColor(Color(0, 0, 0, 1));
    DrawSurfaceCommand flipped(surface, 10, 10, 0, 0, 4, 1, true, false);
    flipped.Execute(renderer.Get());
    screen = Screen(renderer.Get());
    EXPECT_EQ(255, At(screen, kWidth, 10, 10)[1]); // white
    EXPECT_EQ(255, At(screen, kWidth, 10, 10)[2]);
    EXPECT_EQ(255, At(screen, kWidth, 13, 10)[0]); // red last
    EXPECT_EQ(0, At(screen, kWidth, 13, 10)[1]);

    // A source rectangle reaching beyond the surface reads only the surface.
    DrawSurfaceCommand beyond(surface, 50, 50, 3, 1, 100, 100, false, false);
    beyond.Execute(renderer.Get());
    screen = Screen(renderer.Get());
    EXPECT_EQ(100, At(screen, kWidth, 50, 50)[0]);
    EXPECT_EQ(0, At(screen, kWidth, 51, 50)[0]);

    // Through the device: queued, then emptied by Present even when wholly outside.
    renderer->DrawSurface(surface, 5000, 5000, 0, 0, 4, 2, false, false);
    renderer->DrawSurface(surface, 0, 0, 0, 0, 4, 2, false, false);
    EXPECT_EQ(2u, device->GetPendingRasterCommands());
    DepthBufferState before;
    before.testEnabled = true;
    before.writeEnabled = true;
    before.Apply(renderer.Get());
    renderer->Present();
    EXPECT_EQ(0u, device->GetPendingRasterCommands());
    EXPECT_TRUE(Enabled(GL_DEPTH_TEST)); // the raster pass put the depth state back
    EXPECT_EQ(GL_MODELVIEW, Integer(GL_MATRIX_MODE));
}

TEST_F(RendererGL, LightsOnAndOff)
{
    Core::RefPtr<Light> light(new PointLight());
    renderer->SetLight(2, light);
    EXPECT_TRUE(Enabled(GL_LIGHT2));
    EXPECT_FLOAT_EQ(180.0f, [] {
        GLfloat v = 0;
        glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, &v);
        return v;
    }());
    EXPECT_EQ(light.Get(), renderer->GetLight(2).Get());
    renderer->SetLight(2, nullptr);
    EXPECT_FALSE(Enabled(GL_LIGHT2));
    Core::RefPtr<DirectionalLight> sun(new DirectionalLight());
    sun->direction = Math::Vector3D(0.0f, -1.0f, 0.0f);
    renderer->SetLight(0, sun);
    GLfloat position[4];
    glMatrixMode(GL_MODELVIEW);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(1.0f, position[1]);
    EXPECT_FLOAT_EQ(0.0f, position[3]);
    renderer->SetLight(9, nullptr); // no such light: nothing happens
    EXPECT_EQ(nullptr, renderer->GetLight(9).Get());
}

TEST_F(RendererGL, ViewportReadsTheDriverAndMatricesCompose)
{
    renderer->SetViewport(1, 2, 100, 50, 0.25f, 0.75f);
    glViewport(0, 0, 10, 10);
    int32_t x, y, w, h;
    float n, f;
    renderer->GetViewport(x, y, w, h, n, f);
    EXPECT_EQ(10, w);
    EXPECT_FLOAT_EQ(0.25f, n);
    EXPECT_FLOAT_EQ(0.75f, f);
    // Project uses the stored viewport, not the driver's.
    renderer->SetProjectionMatrix(Math::Matrix4::Ortho2D(0, 100, 0, 50));
    renderer->SetViewMatrix(Math::Matrix4::Translation(10, 0, 0));
    renderer->SetWorldMatrix(Math::Matrix4::Translation(5, 5, 0));
    Math::Vector3D window;
    ASSERT_TRUE(renderer->Project(window, Math::Vector3D(0, 0, 0)));
    EXPECT_NEAR(16.0f, window.x, 1e-4);
    EXPECT_NEAR(7.0f, window.y, 1e-4);
    Math::Vector3D object;
    ASSERT_TRUE(renderer->Unproject(object, window));
    EXPECT_NEAR(0.0f, object.x, 1e-4);
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_FLOAT_EQ(15.0f, mv[12]); // view x world
}

// The driver's rectangle after each SetViewport of a sequence, whatever happened between:
// the same rectangle again, a rectangle set straight through OpenGL, a context made
// current anew, the window resized. A device that skipped a call because its own copy
// already held the rectangle would leave the driver on the one set past it.
TEST_F(RendererGL, SetViewportLeavesTheDriverOnTheRectangleAskedFor)
{
    struct Step {
        const char* what;
        void (*between)(PAL::Window& window, Renderer::OGLRenderer& device);
        int32_t x, y, width, height;
    };
    const Step steps[] = {
        {"first", [](PAL::Window&, Renderer::OGLRenderer&) {}, 1, 2, 100, 50},
        {"same again", [](PAL::Window&, Renderer::OGLRenderer&) {}, 1, 2, 100, 50},
        {"after a direct change", [](PAL::Window&, Renderer::OGLRenderer&) { glViewport(0, 0, 10, 10); }, 1, 2, 100,
         50},
        {"another", [](PAL::Window&, Renderer::OGLRenderer&) {}, 3, 4, 60, 40},
        {"after making the context current",
         [](PAL::Window&, Renderer::OGLRenderer& d) {
             glViewport(7, 7, 8, 8);
             d.MakeCurrent();
         },
         3, 4, 60, 40},
        {"after a resize", [](PAL::Window& w, Renderer::OGLRenderer&) { w.SetClientSize(kWidth + 64, kHeight + 32); },
         0, 0, kWidth + 64, kHeight + 32},
        {"back to the first", [](PAL::Window&, Renderer::OGLRenderer&) {}, 1, 2, 100, 50},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.between(*window, *device);
        renderer->SetViewport(step.x, step.y, step.width, step.height, 0.25f, 0.75f);
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(step.x, v[0]);
        EXPECT_EQ(step.y, v[1]);
        EXPECT_EQ(step.width, v[2]);
        EXPECT_EQ(step.height, v[3]);
        GLfloat range[2] = {0.0f, 0.0f};
        glGetFloatv(GL_DEPTH_RANGE, range);
        EXPECT_FLOAT_EQ(0.25f, range[0]);
        EXPECT_FLOAT_EQ(0.75f, range[1]);
    }
}

TEST_F(RendererGL, LineStippleAndSettings)
{
    renderer->SetLineStipple(true);
    renderer->SetLineStippleFactor(3);
    renderer->SetLineStipplePattern(0x0F0F);
    EXPECT_TRUE(Enabled(GL_LINE_STIPPLE));
    EXPECT_EQ(3, Integer(GL_LINE_STIPPLE_REPEAT));
    EXPECT_EQ(0x0F0F, Integer(GL_LINE_STIPPLE_PATTERN));
    EXPECT_EQ(0x0F0F, renderer->GetLineStipplePattern());
    const DefaultSettings d = renderer->GetDefaultSettings();
    EXPECT_EQ(1, d.value);
    EXPECT_EQ(kWidth, renderer->GetSettings().width);
}

TEST_F(RendererGL, VSyncIsAskedAndNeverFatal)
{
    // Xvfb refuses a swap interval of 1 although it lists the extension.
    renderer->SetVSync(true);
    EXPECT_TRUE(renderer->GetVSync());
    renderer->SetVSync(false);
    EXPECT_FALSE(renderer->GetVSync());
}

TEST_F(RendererGL, ExtensionListsAndTheirNameTest)
{
    EXPECT_FALSE(device->GetGLExtensions().empty());
    EXPECT_TRUE(device->GetWGLExtensions().empty());
    const std::string first = device->GetGLExtensions().front();
    EXPECT_TRUE(HasGLExtension(first.c_str()));
    EXPECT_FALSE(HasGLExtension((first + "X").c_str()));
    EXPECT_FALSE(HasGLExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), SplitExtensionString("a  b"));
    EXPECT_EQ((std::vector<std::string>{"GL_A", "GL_B"}), SplitExtensionString("GL_A GL_B "));
    EXPECT_TRUE(SplitExtensionString(nullptr).empty());
    EXPECT_EQ(255u, SplitExtensionString(std::string(300, 'x').c_str())[0].size());
}

TEST_F(RendererGL, FullScreenToggleAndBack)
{
    RecordProperty("multitexture units", device->GetTextureUnitCount());
    RecordProperty("swap control", device->IsSwapControlSupported() ? "yes" : "no");
    // The display has no mode of the window's size: the toggle leaves the renderer windowed.
    EXPECT_FALSE(renderer->ToggleFullScreen());
    EXPECT_FALSE(renderer->GetSettings().fullScreen);
    EXPECT_FALSE(adapter->IsFullScreen());

    // At the display's own size it goes to full screen and back.
    OpenAtTheDisplaysSize(false);
    const int width = renderer->GetSettings().width;
    const int height = renderer->GetSettings().height;
    EXPECT_TRUE(renderer->ToggleFullScreen());
    EXPECT_TRUE(renderer->GetSettings().fullScreen);
    EXPECT_TRUE(renderer->ToggleFullScreen());
    EXPECT_FALSE(renderer->GetSettings().fullScreen);
    int w, h;
    window->GetClientSize(w, h);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(RendererGL, LeavingFullScreenGivesTheWindowBackEvenWhenTheDisplayModeCannotBeRestored)
{
    const struct {
        const char* name;
        bool modeRestores;
    } cases[] = {{"the desktop mode comes back", true}, {"the desktop mode cannot be put back", false}};
    OpenAtTheDisplaysSize(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetPosition(40, 30);
        int x0 = 0, y0 = 0;
        window->GetPosition(x0, y0);
        ASSERT_TRUE(renderer->ToggleFullScreen());
        if (!c.modeRestores) {
            // The window is out of full screen (as a window manager may take it) but the
            // adapter, cut off from it, cannot put the desktop's mode back.
            SDL_SetWindowFullscreen(window->GetHandle(), 0);
            adapter->SetWindow(nullptr);
        }
        EXPECT_TRUE(renderer->ToggleFullScreen());
        EXPECT_FALSE(renderer->GetSettings().fullScreen);
        EXPECT_EQ(0u, SDL_GetWindowFlags(window->GetHandle()) & SDL_WINDOW_BORDERLESS) << "the border is back";
        int w = 0, h = 0, x = 0, y = 0;
        window->GetClientSize(w, h);
        window->GetPosition(x, y);
        EXPECT_EQ(renderer->GetSettings().width, w);
        EXPECT_EQ(renderer->GetSettings().height, h);
        EXPECT_EQ(x0, x);
        EXPECT_EQ(y0, y);
        EXPECT_TRUE(window->IsVisible());
        // The adapter gets its window back and leaves its full-screen state for the next case.
        adapter->SetWindow(window.get());
        adapter->SetFullScreen(false);
    }
}

TEST_F(RendererGL, StartsFullScreenOnlyInAModeOfItsOwnSize)
{
    // Xvfb lists one mode, the screen's. A smaller request's closest mode is that larger one:
    // the renderer starts windowed rather than draw in a corner of the screen.
    Close();
    Open(true);
    EXPECT_FALSE(adapter->CanSetDisplayMode());
    EXPECT_FALSE(renderer->GetSettings().fullScreen);
    EXPECT_FALSE(adapter->IsFullScreen());
    EXPECT_FALSE(adapter->SetDisplayMode(adapter->GetRequestedDisplayMode()));

    // At the screen's size it starts full screen; leaving restores the desktop mode.
    OpenAtTheDisplaysSize(true);
    EXPECT_TRUE(adapter->CanSetDisplayMode());
    EXPECT_TRUE(renderer->GetSettings().fullScreen);
    EXPECT_TRUE(adapter->IsFullScreen());
    EXPECT_TRUE(renderer->ToggleFullScreen());
    EXPECT_FALSE(adapter->IsFullScreen());
}

TEST(RendererDiagnostics, InformationFileLayout)
{
    DriverDescription d;
    d.vendor = "V";
    d.renderer = "R";
    d.version = "1.4";
    d.gluVersion = "1.3";
    d.glExtensions = {"GL_A", "", "GL_B"};
    d.gluExtensions = {"GLU_X"};
    EXPECT_EQ("Vendor\n------\nV\n\n"
              "Renderer\n--------\nR\n\n"
              "OpenGL Version\n--------------\n1.4\n\n"
              "GL Extensions\n-------------\nGL_A\n\nGL_B\n\n"
              "GLU Version\n-----------\n1.3\n\n"
              "GLU Extensions\n--------------\nGLU_X\n\n"
              "WGL Extensions\n--------------\n\n",
              FormatInformation(d));
}

} // namespace
