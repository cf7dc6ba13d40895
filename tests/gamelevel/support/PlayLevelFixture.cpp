/*
 * Builds a small playable level in-process and drives it through the headless runner for tests.
 * The test fills the factory's settings before Start(). Start() hands the factory to a fresh
 * SimRunner, which calls CreateLevel for each build. CreateLevel makes three layers, an optional
 * tile map from the ASCII rows, the pointer, the camera, the viewport and an optional HUD, then
 * runs the test's build steps. After Start(), frame helpers call Step(), input helpers go through
 * the runner's input, and queries look up objects in the current level.
 */
#include "PlayLevelFixture.h"

#include <cmath>

#include "core/Core_Runtime.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_TileBank.h"
#include "framework/Orvane_TileMap.h"
#include "framework/Orvane_Viewport.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_PointerClass.h"
#include "game/levels/Velmora_ObjectCreator.h"
#include "game/levels/Velmora_PlayHudContent.h"
#include "math/Math_Box3D.h"

namespace {

const char* const kLevelName = "PlayLevel";
const char* const kSourceName = "PlayLevelFixture";
// The playable levels' "map" bank: its second row of tiles are the walls.
const char* const kMapBank = "\\Resources\\TileMaps\\Level01\\map1696\\tileBank_map.png";
constexpr float kLayer2Z = 927.058f;

// Every layer gets unit scale, no rotation and a collision area of width by height from the given
// corner.
Orvane::Layer* MakeLayer(const char* name, float z, const Math::Vector2D& origin, int32_t width, int32_t height)
{
    Orvane::Layer* layer = new (kSourceName, __LINE__) Orvane::Layer(z);
    layer->SetName(Core::String(name));
    layer->SetScale(1.0f, 1.0f);
    layer->SetRotation(0.0f);
    layer->SetCollisionProperties(origin, width, height, 100);
    return layer;
}

} // namespace

void EnsurePlayRuntime()
{
    // These function-local statics are initialised once per process, on the first call, so later
    // tests reuse the same started runtime.
    static Core::Runtime runtime;
    static const bool started = [] {
        runtime.Initialize();
        Math::Box3D::CreateMergeScratch();
        return true;
    }();
    (void)started;
}

// Only the exact name "PlayLevel" maps to index 0. Any other name returns false and leaves index
// as it was.
bool PlayLevelFactory::GetLevelIndex(const Core::String& name, uint32_t& index)
{
    if (name != Core::String(kLevelName))
        return false;
    index = 0;
    return true;
}

// Any index but 0 returns null before builds is counted, so builds counts only real builds,
// including restarts.
Orvane::Level* PlayLevelFactory::CreateLevel(uint32_t index)
{
    if (index != 0)
        return nullptr;
    ++builds;
    GameLevel* level = makeLevel ? makeLevel() : new (kSourceName, __LINE__) GameLevel();
    level->SetName(Core::String(kLevelName));

    size_t columns = 0;
    for (const std::string& row : rows)
        columns = std::max(columns, row.size());
    // Each layer's area is the map plus half a window on every side. For example, 20 columns by 12
    // rows gives 20×64+1024 = 2304 by 12×64+768 = 1536, starting at origin − (512, 384). With no
    // rows, max(…,1) still gives 1088 by 832.
    const int32_t width = static_cast<int32_t>(std::max<size_t>(columns, 1) * 64 + 1024);
    const int32_t height = static_cast<int32_t>(std::max<size_t>(rows.size(), 1) * 64 + 768);
    const Math::Vector2D gridCorner(origin.x - 512.0f, origin.y - 384.0f);
    PlayLevelBuild build;
    build.level = level;
    build.layers[0] = MakeLayer("PlayLevel_HUD", 0.0f, Math::Vector2D(-512.0f, -384.0f), 1024, 768);
    build.layers[1] = MakeLayer("layer1", 0.0f, gridCorner, width, height);
    build.layers[2] = MakeLayer("layer2", kLayer2Z, gridCorner, width, height);
    // Layers are added in the array's order, HUD first, then layer1 and layer2.
    for (Orvane::Layer* layer : build.layers)
        level->AddLayer(layer);

    if (!rows.empty()) {
        // The tile bank and map exist only when rows were given. Otherwise build.map stays null.
        Core::RefPtr<Orvane::TileBank> bank(new (kSourceName, __LINE__) Orvane::TileBank(Orvane::GetDirectory() + kMapBank));
        Orvane::TileMap* map = new (kSourceName, __LINE__)
            Orvane::TileMap(static_cast<uint32_t>(columns), static_cast<uint32_t>(rows.size()), bank, Core::String());
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < columns; ++c) {
                // Rows shorter than the longest are padded with floor tiles. With rows "#.#" and
                // "#", cells (1,1) and (2,1) are floor.
                const bool wall = c < rows[r].size() && rows[r][c] == '#';
                // Tile index = bank column x 16 + bank row: tile 16 is the first wall.
                map->SetTile(static_cast<uint32_t>(c), static_cast<uint32_t>(r),
                             wall ? Orvane::TileBankEntry(1, 0) : Orvane::TileBankEntry(0, 0));
            }
        map->SetName(Core::String("map"));
        map->SetPosition(origin);
        build.Add(map, 1);
        build.map = map;
    }

    PointerClass* pointer = new (kSourceName, __LINE__) PointerClass();
    pointer->SetName(Core::String("pointer"));
    pointer->SetPosition(cameraStart);
    build.Add(pointer, 1);
    build.pointer = pointer;

    // gameCamera chooses between the game's CameraClass and a plain Orvane::Camera. Both get the
    // same name and start position.
    Orvane::Camera* camera = gameCamera ? new (kSourceName, __LINE__) CameraClass(45.0f)
                                        : new (kSourceName, __LINE__) Orvane::Camera(45.0f);
    camera->SetName(Core::String("camera01"));
    camera->SetPosition(cameraStart);
    build.Add(camera, 2);
    build.camera = camera;
    // The viewport matches the 1024×768 area of the HUD layer.
    Orvane::Viewport* viewport = new (kSourceName, __LINE__) Orvane::Viewport(0, 0, 1024, 768);
    viewport->SetClearColor(Renderer::Color(0.25f, 0.25f, 0.25f, 1.0f));
    viewport->SetCamera(camera);
    level->AddViewport(viewport);

    if (playHud)
        for (const ObjectRow& row : PlayHudRows(350.0f, 350.0f))
            CreateContentObject(row, build.layers[0], 0, nullptr);

    // Build steps run last, in the order OnBuild added them, so they can see the map, pointer,
    // camera and HUD objects.
    for (const auto& step : buildSteps)
        step(build);
    return level;
}

PlayLevelFixture::PlayLevelFixture() : m_factory(new (kSourceName, __LINE__) PlayLevelFactory()) {}

PlayLevelFixture::~PlayLevelFixture() = default;

void PlayLevelFixture::TearDown()
{
    // Destroying the runner here ends the game before the next test builds its own.
    m_runner.reset();
}

void PlayLevelFixture::SetMap(const std::vector<std::string>& rows, const Math::Vector2D& origin)
{
    m_factory->rows = rows;
    m_factory->origin = origin;
}

void PlayLevelFixture::Start(int64_t frames, uint32_t seed)
{
    SimOptions options;
    // The run length is set so high that the runner never ends the game itself. The fixture's own
    // Step calls decide how far it goes.
    options.frames = 1000000000;
    options.seed = seed;
    // One game at a time: the old one goes (and gives the input back) before the new one.
    m_runner.reset();
    m_runner.reset(new SimRunner(output));
    ASSERT_TRUE(m_runner->Start(options, m_factory.Get(), 0));
    RunFrames(frames);
}

void PlayLevelFixture::RunFrames(int64_t frames)
{
    ASSERT_TRUE(m_runner) << "Start() first";
    // A fatal gtest failure inside a helper returns only from the helper. After a stop, the
    // calling test goes on unless it checks HasFatalFailure.
    for (int64_t i = 0; i < frames; ++i)
        ASSERT_TRUE(m_runner->Step()) << "the game stopped at frame " << m_runner->GetFrame();
}

bool PlayLevelFixture::RunUntil(const std::function<bool()>& condition, int64_t maxFrames)
{
    // The condition is checked only after a step, never before the first. When maxFrames is 0 this
    // returns false without running any frame.
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (!m_runner->Step())
            return false;
        if (condition())
            return true;
    }
    return false;
}

void PlayLevelFixture::Hold(const std::string& key)
{
    // Press reports an unknown key name by returning false, which is turned into a test failure.
    ASSERT_TRUE(m_runner->GetInput().Press(key)) << "no key named " << key;
}

void PlayLevelFixture::Release(const std::string& key)
{
    ASSERT_TRUE(m_runner->GetInput().Release(key)) << "no key named " << key;
}

// Tap always runs two frames, so Frame() advances by 2.
void PlayLevelFixture::Tap(const std::string& key)
{
    Hold(key);
    RunFrames(1);
    Release(key);
    RunFrames(1);
}

void PlayLevelFixture::PointAt(int32_t x, int32_t y)
{
    m_runner->GetInput().MoveTo(x, y);
}

GameLevel& PlayLevelFixture::Level()
{
    // The current level is null here when it is not a GameLevel, and the failure is recorded
    // without stopping the test.
    GameLevel* level = dynamic_cast<GameLevel*>(Game().GetCurrentLevel());
    EXPECT_NE(level, nullptr) << "no game level is running";
    return *level;
}

Orvane::Layer& PlayLevelFixture::Layer(uint32_t index)
{
    return *Level().GetLayer(index);
}

Orvane::Camera* PlayLevelFixture::Camera()
{
    return FindObjectByName<Orvane::Camera>(Core::String("camera01"));
}

Math::Vector2D PlayLevelFixture::WorldAt(int32_t x, int32_t y)
{
    const Orvane::Camera* camera = Camera();
    const Math::Vector2D at = camera != nullptr ? camera->GetPosition() : Math::Vector2D(0.0f, 0.0f);
    // Camera position plus the window offset, with no zoom or rotation. A camera at (300, 200) and
    // window point (100, −50) give (400, 150). Without a camera the offset is taken from (0, 0).
    return Math::Vector2D(at.x + static_cast<float>(x), at.y + static_cast<float>(y));
}

std::vector<Orvane::GameObject*> PlayLevelFixture::Named(const std::string& name)
{
    std::vector<Orvane::GameObject*> found;
    Level().GetGameObjectsByName(Core::String(name.c_str()), found);
    return found;
}

bool PlayLevelFixture::MeanPosition(const std::string& name, Math::Vector2D& mean)
{
    const std::vector<Orvane::GameObject*> found = Named(name);
    if (found.empty())
        return false;
    // The coordinates are summed in double and divided by the count. Positions (0, 0) and (10, 4)
    // give (5, 2).
    double x = 0.0, y = 0.0;
    for (const Orvane::GameObject* object : found) {
        x += object->GetPositionX();
        y += object->GetPositionY();
    }
    mean = Math::Vector2D(static_cast<float>(x / static_cast<double>(found.size())),
                          static_cast<float>(y / static_cast<double>(found.size())));
    return true;
}

bool PlayLevelFixture::AnyPositionNotFinite()
{
    std::vector<Orvane::GameObject*> objects;
    Level().GetGameObjects(objects);
    for (const Orvane::GameObject* object : objects)
        if (!std::isfinite(object->GetPositionX()) || !std::isfinite(object->GetPositionY()))
            return true;
    return false;
}

bool PlayLevelFixture::Screenshot(const std::string& path)
{
    // Only this one frame is drawn. It returns false without a picture if the game stops on that
    // frame.
    m_runner->DrawNextFrame();
    if (!m_runner->Step())
        return false;
    return m_runner->Screenshot(path);
}

std::string PlayLevelFixture::EndLine()
{
    // The old length of output is kept so that only the newly printed closing line is returned.
    const size_t before = output.str().size();
    m_runner->PrintEnd();
    return output.str().substr(before);
}

Orvane::GameObject* PlayLevelFixture::MakeMarker(const std::string& name, float x, float y)
{
    // The marker is not placed in any layer, so the caller must pass it to Add.
    Orvane::GameObject* marker = new (kSourceName, __LINE__) Orvane::GameObject();
    marker->SetName(Core::String(name.c_str()));
    marker->SetPosition(x, y);
    return marker;
}
