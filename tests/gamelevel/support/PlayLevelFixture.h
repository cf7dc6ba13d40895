#pragma once
// A small playable level built in-process: a game level of the test's class over a "map"
// drawn as ASCII rows, run by the headless runner (fixed 1/60 s step, seeded generator,
// scripted keyboard and mouse). The level holds what every playable level holds: layers
// "PlayLevel_HUD", "layer1" and "layer2", the "map" tile map in layer 1, the particle
// pointer "pointer" in layer 1 and the game camera "camera01" in layer 2. The test adds its
// own objects at build time (masters, markers: they exist when the level starts) or into the
// running level.
//
//   class PlayLevelTest : public PlayLevelFixture {};
//   TEST_F(PlayLevelTest, Something) {
//       SetMap({"#####",
//               "#...#",
//               "#####"});
//       OnBuild([](PlayLevelBuild& b) { b.Add(MakeMarker("beestartingpoint", 96, 96)); });
//       Start();                       // frame 0: built and started
//       Hold("MouseLeft"); PointAt(100, 50);
//       RunFrames(300);
//   }
//
// Map rows: text line r is grid row r, character c of it column c; '#' is a wall tile
// (bank tile 16), anything else a floor tile (tile 0). Row r spans world y from
// origin.y + 64 r upwards, so the text shows the map upside down on screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Sim_Runner.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_LevelFactory.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "math/Math_Vector2D.h"

namespace Orvane {
class Camera;
class TileMap;
} // namespace Orvane
class CameraClass;

// The core runtime for the whole test program (started once, never shut down).
void EnsurePlayRuntime();

// The level under construction, handed to the build steps.
struct PlayLevelBuild {
    GameLevel* level = nullptr;
    Orvane::Layer* layers[3] = {};   // HUD, layer1, layer2
    Orvane::TileMap* map = nullptr;  // "map"; null without rows
    Orvane::GameObject* pointer = nullptr;   // "pointer", a PointerClass
    Orvane::Camera* camera = nullptr;        // "camera01"

    // Into layer 1 unless told; the layer owns it.
    template <class T>
    T* Add(T* object, uint32_t layer = 1)
    {
        layers[layer]->AddGameObject(object, false, nullptr);
        return object;
    }
};

// The one level the fixture's game knows (index 0, "PlayLevel"); every build (the first
// and each restart) makes it afresh from the settings.
class PlayLevelFactory : public Orvane::LevelFactory {
    CORE_OBJECT_CLASS(PlayLevelFactory, "PlayLevelFactory")
public:
    std::vector<std::string> rows;
    Math::Vector2D origin{0.0f, 0.0f};
    std::function<GameLevel*()> makeLevel;
    std::vector<std::function<void(PlayLevelBuild&)>> buildSteps;
    bool gameCamera = true;
    bool playHud = false;
    Math::Vector2D cameraStart{0.0f, 0.0f};
    int32_t builds = 0;

    uint32_t GetLevelsCount() override { return 1; }
    Orvane::Level* CreateLevel(uint32_t index) override;
    void ResetObjects() override {}
    bool GetLevelIndex(const Core::String& name, uint32_t& index) override;
};

class PlayLevelFixture : public ::testing::Test {
protected:
    PlayLevelFixture();
    ~PlayLevelFixture() override;
    void SetUp() override { EnsurePlayRuntime(); }
    void TearDown() override;

    // ---- before Start -------------------------------------------------------------------
    void SetMap(const std::vector<std::string>& rows, const Math::Vector2D& origin = Math::Vector2D(0.0f, 0.0f));
    // The level's class (a GameLevel unless told).
    template <class L>
    void UseLevelClass()
    {
        m_factory->makeLevel = [] { return new ("PlayLevelFixture", __LINE__) L(); };
    }
    // Runs at every build, in the order given, after the map, pointer and camera exist.
    void OnBuild(std::function<void(PlayLevelBuild&)> step) { m_factory->buildSteps.push_back(std::move(step)); }
    // A plain camera in place of the game camera (no bounds, no scrolling).
    void UsePlainCamera() { m_factory->gameCamera = false; }
    // The HUD layer of a playing level (texts, bee panel, veil and banners, pause menu with
    // its controls page, bee cursor), as every level of the game has it.
    void UsePlayHud() { m_factory->playHud = true; }
    // Where "camera01" starts (the game camera then keeps it inside the map).
    void SetCameraStart(const Math::Vector2D& p) { m_factory->cameraStart = p; }

    // Builds the game and runs `frames` frames: frame 0 builds and starts the level; its
    // objects start at the next frame's layer update.
    void Start(int64_t frames = 1, uint32_t seed = 1);

    // ---- running --------------------------------------------------------------------------
    void RunFrames(int64_t frames);
    // Runs frames until the condition holds (checked after each); false when it never did.
    bool RunUntil(const std::function<bool()>& condition, int64_t maxFrames);
    // Keys and buttons by the runner's names: Escape Space Enter Left Up Right Down LShift
    // LCtrl MouseLeft MouseRight MouseMiddle. Held from the next frame on.
    void Hold(const std::string& key);
    void Release(const std::string& key);
    // Tapped: held for one frame, released for the next (both frames run).
    void Tap(const std::string& key);
    // The mouse, in pixels from the window's centre, y up.
    void PointAt(int32_t x, int32_t y);

    // ---- the game and its level -----------------------------------------------------------
    MyGame& Game() { return *m_runner->GetGame(); }
    GameLevel& Level();
    Orvane::Layer& Layer(uint32_t index);
    int32_t Builds() const { return m_factory->builds; }
    int64_t Frame() const { return m_runner->GetFrame(); }
    // Into the running level's layer (it joins at the next frame's layer update).
    template <class T>
    T* Add(T* object, uint32_t layer = 1)
    {
        Layer(layer).AddGameObject(object, false, nullptr);
        return object;
    }
    // The world point under a window point, through "camera01".
    Math::Vector2D WorldAt(int32_t x, int32_t y);
    Orvane::Camera* Camera();
    // Every object of that name in the level, in layer order.
    std::vector<Orvane::GameObject*> Named(const std::string& name);
    // The mean position of the objects of that name; false when there are none.
    bool MeanPosition(const std::string& name, Math::Vector2D& mean);
    // Whether any object's position is not a finite number.
    bool AnyPositionNotFinite();

    // The runner's closing line ("end frame=... swarm=N centre=X,Y nan=0|1 controls=0|1") for
    // the game as it stands; it is also appended to `output`.
    std::string EndLine();
    // Frames are not drawn (it changes nothing but the picture); this runs one more frame,
    // drawn, and writes the window to a PNG.
    bool Screenshot(const std::string& path);
    // A plain object with a name and a position, as the level content's markers are.
    static Orvane::GameObject* MakeMarker(const std::string& name, float x, float y);

    std::ostringstream output;

private:
    Core::RefPtr<PlayLevelFactory> m_factory;
    std::unique_ptr<SimRunner> m_runner;
};
