/*
 * Opens a visible window and an OpenGL renderer on it before each test, closes both after it, and
 * offers readers of the current OpenGL state. device points at the same object as renderer, seen
 * as the OpenGL class, and owns nothing. Close therefore clears it first, releases the renderer
 * before the window it drew on is destroyed, and then hands the adapter back.
 */
#pragma once
// A real window with the OpenGL renderer on it (run under Xvfb with Mesa's software GL).
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_Adapter.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

class RendererGL : public testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;

    void SetUp() override { Open(false); }
    void TearDown() override { Close(); }

    void Open(bool fullScreen, int width = kWidth, int height = kHeight)
    {
        adapter = Renderer::Adapter::GetInstance();
        window = std::make_unique<PAL::Window>(width, height);
        window->SetVisible(true);
        Renderer::RendererSettings settings(width, height);
        settings.window = window.get();
        settings.fullScreen = fullScreen;
        settings.verticalSync = true;
        renderer = Renderer::CreateRenderer(settings);
        // The static_cast relies on CreateRenderer having returned the OpenGL renderer.
        device = static_cast<Renderer::OGLRenderer*>(renderer.Get());
    }

    // Opens again at the display's own size, the one size full screen can take.
    void OpenAtTheDisplaysSize(bool fullScreen)
    {
        // The display mode is read before Close gives the adapter back; Open then takes the
        // adapter again.
        const Renderer::DisplayMode desktop = adapter->GetCurrentDisplayMode();
        Close();
        Open(fullScreen, desktop.width, desktop.height);
    }

    void Close()
    {
        device = nullptr;
        renderer.Release();
        window.reset();
        Renderer::Adapter::Release(adapter);
    }

    static bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
    static GLint Integer(GLenum name)
    {
        // v starts at 0, so a name the driver rejects without writing reads as 0 rather than as
        // garbage.
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }
    static GLfloat Float(GLenum name)
    {
        GLfloat v = 0;
        glGetFloatv(name, &v);
        return v;
    }

    Core::RefPtr<Renderer::Adapter> adapter;
    std::unique_ptr<PAL::Window> window;
    Core::RefPtr<Renderer::IRenderer> renderer;
    Renderer::OGLRenderer* device = nullptr;
};
