#pragma once
// Shared world of the GUI tests: a real window and OpenGL context (the suite runs under
// Xvfb) so that textures load, a scene graph for the render queue's GUI pass, and input
// hardware fed by the test: the mouse and keyboard read it through their state seam.
#include "core/Core_File.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "gui/GUI_HUD.h"
#include "input/Input_KeyCodeTable.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

#include "TestSupport_FakeInputHardware.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace GuiTest {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// The shared fake, covering the whole window, with the GUI's own coordinates.
class FakeHardware : public TestSupport::FakeInputHardware {
public:
    FakeHardware()
    {
        clientX = 0;
        clientY = 0;
        clientWidth = kWindowWidth;
        clientHeight = kWindowHeight;
    }

    // GUI coordinates (y from the bottom) to the screen's (y from the top).
    void MoveTo(float x, float y)
    {
        cursorX = int(x);
        cursorY = kWindowHeight - 1 - int(y);
    }
    void Left(bool down) { keys[Input::KeyCodeTable::kVkLeftButton] = down; }
};

class App : public Engine::RenderingApplication {
public:
    App() : Engine::RenderingApplication(Settings()) {}
    static Engine::ApplicationSettings Settings()
    {
        Engine::ApplicationSettings s;
        s.width = kWindowWidth;
        s.height = kWindowHeight;
        s.verticalSync = false;
        return s;
    }
};

// Created once for the test program (a window per test would only cost time) and taken
// down after the last test, before the engine's pool goes away at exit, so the leak
// checker sees the program end with nothing held.
struct World {
    FakeHardware hardware;
    Core::RefPtr<App> app;
    std::unique_ptr<Engine::SceneGraph> scene;

    static World& Get();
    static World*& Instance()
    {
        static World* world = nullptr;
        return world;
    }
};

inline World& World::Get()
{
    World*& world = Instance();
    if (world == nullptr) {
        world = new World();
        Input::Hardware::Set(&world->hardware);
        world->app = new App();
        world->scene.reset(new Engine::SceneGraph(world->app->GetRenderer().Get()));
    }
    return *world;
}

class WorldTeardown : public ::testing::Environment {
public:
    void TearDown() override
    {
        World*& world = World::Instance();
        if (world == nullptr)
            return;
        world->scene.reset();
        world->app.Release();
        Input::Hardware::Set(nullptr);
        delete world;
        world = nullptr;
    }
};

// A fixture with a fresh HUD and the mouse at rest in the window.
class GuiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = &World::Get();
        hardware().keys.fill(false);
        hardware().MoveTo(600, 20);
        hud.reset(new GUI::HUD());
        Input::GetKeyboard()->EndSettle();
        Frame(0.0f);
    }
    void TearDown() override
    {
        hud.reset();
        Engine::RenderQueue::GetInstance()->ClearScreenObjects();
    }

    FakeHardware& hardware() { return world->hardware; }

    // One frame as the game runs it: poll the devices, then the GUI update.
    void Frame(float dt)
    {
        Input::GetMouse()->Update();
        Input::GetKeyboard()->Update();
        hud->Update(dt);
    }
    // Frames until `seconds` have passed, in steps of dt.
    void Run(float seconds, float dt = 0.01f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            Frame(dt);
    }
    void Press(float dt = 0.01f)
    {
        hardware().Left(true);
        Frame(dt);
    }
    void Release(float dt = 0.01f)
    {
        hardware().Left(false);
        Frame(dt);
    }
    void Key(int engineCode, bool down)
    {
        hardware().keys[std::size_t(Input::KeyCodeTable::GetVirtualKey(engineCode))] = down;
    }

    World* world = nullptr;
    std::unique_ptr<GUI::HUD> hud;
};

// Records which events reached it, in order.
struct EventLog {
    std::vector<std::string> events;
    void Click(GUI::Control*) { events.push_back("click"); }
    void DoubleClick(GUI::Control*) { events.push_back("double"); }
    void MouseClick(GUI::Control*, const GUI::MouseEvent&) { events.push_back("mouseclick"); }
    void MouseDoubleClick(GUI::Control*, const GUI::MouseEvent&) { events.push_back("mousedouble"); }
    void MouseUp(GUI::Control*, const GUI::MouseEvent&) { events.push_back("up"); }
    void Checked(GUI::Control*) { events.push_back("checked"); }
};

inline std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "velmora_gui_" + std::to_string(::getpid()) + "_" + name;
}

// Keeps a stream a test wrote as a fuzzing seed: with VELMORA_WRITE_SEEDS=<dir> set, the
// bytes go to <dir>/<name> (the seed folders beside the fuzz targets are made this way).
inline void KeepAsSeed(const char* name, const Core::MemoryFile& file)
{
    const char* dir = std::getenv("VELMORA_WRITE_SEEDS");
    if (dir == nullptr || *dir == '\0')
        return;
    const std::string path = std::string(dir) + "/" + name;
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.GetData(), 1, size_t(file.GetSize()), out);
        std::fclose(out);
    }
}

} // namespace GuiTest
