#include "game/levels/Velmora_MyLevelFactory.h"

#include <cstdio>

#include "collision2d/Collision_Actor.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Viewport.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_CreditLevel.h"
#include "game/Velmora_GameClasses.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_Levels.h"
#include "game/Velmora_MenuLevel.h"
#include "game/Velmora_OptionLevel.h"
#include "game/Velmora_SelectLevel.h"
#include "game/levels/Velmora_ObjectCreator.h"
#include "renderer/Renderer_Color.h"

namespace {

const char* const kMyLevelFactorySource = "Velmora_MyLevelFactory";

// What kind of screen a level is: it decides the cameras and viewports.
enum class LevelKind { kMenu, kScreen, kSplash, kPlay };

struct Grid {
    float x, y;
    int32_t width, height;
};

// One level of the game. A level's index is its position in kLevels; its static collision
// files on disk are numbered by that index ("level<index>_layer<M>.txt").
struct LevelRow {
    const char* name; // the name GoToLevel takes (case-sensitive)
    LevelKind kind;
    Orvane::Level* (*make)();  // the level object, of the class that carries its rules
    LevelContent (*content)(); // the rows and mounts of its layers, from the level's own file
    Grid grids[4];             // HUD, layer1, layer2, layer3 (layer3 only in playable levels)
};

template <class T> Orvane::Level* Make()
{
    return new (kMyLevelFactorySource, __LINE__) T();
}

constexpr Grid kScreenGrid {-512, -384, 1024, 768};
constexpr Grid kLayer3Grid {-512, -384, 1552, 1424};

// The game's levels, in index order. The playable levels are game levels of their own class
// (their rules); the template is a plain game level, so it runs with the game level's own hooks.
const LevelRow kLevels[] = {
    {"MenuScreen",
     LevelKind::kMenu,
     &Make<MenuLevel>,
     &MenuScreenContent,
     {kScreenGrid, {-1000, -563, 2000, 1125}, {-400, -300, 800, 600}, {}}},
    {"LevelScreen",
     LevelKind::kScreen,
     &Make<SelectLevel>,
     &LevelScreenContent,
     {{-1193, -414, 2912, 798}, kScreenGrid, kScreenGrid, {}}},
    {"OptionScreen",
     LevelKind::kScreen,
     &Make<OptionLevel>,
     &OptionScreenContent,
     {{-1514, -384, 2026, 1170}, {-801, -602, 1602, 1203}, kScreenGrid, {}}},
    {"CreditScreen",
     LevelKind::kScreen,
     &Make<CreditLevel>,
     &CreditScreenContent,
     {{-603, -384, 1115, 776}, {-801, -602, 1602, 1203}, kScreenGrid, {}}},
    {"SplashScreenTH",
     LevelKind::kSplash,
     &Make<Orvane::Level>,
     &SplashScreenTHContent,
     {kScreenGrid, {-973, -602, 1946, 1203}, kScreenGrid, {}}},
    {"SplashScreenQuorvik",
     LevelKind::kSplash,
     &Make<Orvane::Level>,
     &SplashScreenQuorvikContent,
     {kScreenGrid, {-801, -602, 1602, 1203}, kScreenGrid, {}}},
    {"SplashScreenOV",
     LevelKind::kSplash,
     &Make<Orvane::Level>,
     &SplashScreenOVContent,
     {kScreenGrid, kScreenGrid, kScreenGrid, {}}},
    {"Template",
     LevelKind::kPlay,
     &Make<GameLevel>,
     &TemplateContent,
     {{-705, -483, 1369, 1967}, {-815, -384, 2863, 2432}, kScreenGrid, kLayer3Grid}},
    {"Tutorial01",
     LevelKind::kPlay,
     &Make<GameLevel_Tutorial01>,
     &Tutorial01Content,
     {{-1530, -483, 2172, 1967}, {-814, -384, 2862, 2432}, kScreenGrid, kLayer3Grid}},
    {"Tutorial02",
     LevelKind::kPlay,
     &Make<GameLevel_Tutorial02>,
     &Tutorial02Content,
     {kScreenGrid, {-814, -384, 2862, 2432}, kScreenGrid, kLayer3Grid}},
    {"Level01",
     LevelKind::kPlay,
     &Make<GameLevel_Level01>,
     &Level01Content,
     {{-705, -483, 1217, 1967}, {-851, -384, 2899, 2432}, kScreenGrid, kLayer3Grid}},
    {"Level02",
     LevelKind::kPlay,
     &Make<GameLevel_Level02>,
     &Level02Content,
     {{-705, -483, 1217, 1967}, {-815, -384, 2863, 2432}, kScreenGrid, kLayer3Grid}},
    {"Level03",
     LevelKind::kPlay,
     &Make<GameLevel_Level03>,
     &Level03Content,
     {{-705, -483, 1217, 1967}, {-814, -384, 2862, 2432}, kScreenGrid, kLayer3Grid}},
    {"Level04",
     LevelKind::kPlay,
     &Make<GameLevel_Level04>,
     &Level04Content,
     {{-705, -483, 1217, 1967}, {-814, -384, 2862, 2432}, kScreenGrid, kLayer3Grid}},
    {"Level05",
     LevelKind::kPlay,
     &Make<GameLevel_Level05>,
     &Level05Content,
     {{-705, -483, 1217, 1967}, {-814, -384, 2862, 2434}, kScreenGrid, kLayer3Grid}},
    {"Level06",
     LevelKind::kPlay,
     &Make<GameLevel_Level06>,
     &Level06Content,
     {{-705, -483, 1217, 1967}, {-814, -384, 2862, 2432}, kScreenGrid, kLayer3Grid}},
    {"Level07",
     LevelKind::kPlay,
     &Make<GameLevel_Level07>,
     &Level07Content,
     {{-705, -483, 1217, 1967}, {-815, -384, 2864, 2431}, kScreenGrid, kLayer3Grid}},
};

// 384 / tan 22.5 degrees: the depth at which a 45-degree camera shows 768 pixels.
constexpr float kLayer2Z = 927.058f;
constexpr float kLayer3Z = 1000.0f;
constexpr int32_t kCellSize = 100;
constexpr float kGrey = 64.0f / 255.0f;

Orvane::Layer* MakeLayer(const Core::String& name, float z, const Grid& grid, bool planeSettings)
{
    Orvane::Layer* layer = new (kMyLevelFactorySource, __LINE__) Orvane::Layer(z);
    layer->SetName(name);
    if (planeSettings) {
        layer->SetScale(1.0f, 1.0f);
        layer->SetRotation(0.0f);
    }
    layer->SetCollisionProperties(Math::Vector2D(grid.x, grid.y), grid.width, grid.height, kCellSize);
    return layer;
}

} // namespace

static_assert(sizeof kLevels / sizeof kLevels[0] == MyLevelFactory::kLevelCount, "one row per level");

const char* MyLevelFactory::GetLevelName(uint32_t index)
{
    return index < kLevelCount ? kLevels[index].name : nullptr;
}

LevelContent MyLevelFactory::MakeLevelContent(uint32_t index)
{
    return index < kLevelCount ? kLevels[index].content() : LevelContent {};
}

MyLevelFactory::MyLevelFactory()
{
    EnsureGameClassesRegistered();
}

MyLevelFactory::~MyLevelFactory()
{
    LetGoOfActors();
}

void MyLevelFactory::LetGoOfActors()
{
    for (Collision2D::CollisionActor*& actor : actors) {
        if (actor != nullptr && ownsActors) {
            actor->DeleteContents();
            delete actor;
        }
        actor = nullptr;
    }
    ownsActors = false;
}

bool MyLevelFactory::GetLevelIndex(const Core::String& name, uint32_t& index)
{
    for (uint32_t i = 0; i < kLevelCount; ++i) {
        if (name == Core::String(kLevels[i].name)) {
            index = i;
            return true;
        }
    }
    return false;
}

void MyLevelFactory::CreateCollisionActors()
{
    // Made afresh for every build: each level starts from the actors as the data makes them,
    // and what a script changed in an actor (a frame's rectangle or shapes, an added
    // animation) goes with the level it was changed in, out of the next build and out of a
    // game saved after it. The running game owns them and lets them go when it tears the
    // level down; without a game the factory keeps them until the next build.
    LetGoOfActors();
    Orvane::Game* game = Orvane::GetGame();
    ::CreateCollisionActors(actors, [game](Collision2D::CollisionActor* actor) {
        if (game != nullptr)
            game->AddCollisionAssets(actor);
    });
    ownsActors = game == nullptr;
}

std::vector<std::pair<std::string, bool>> MyLevelFactory::GetPictureFiles(uint32_t index)
{
    std::vector<std::pair<std::string, bool>> files;
    if (index >= kLevelCount)
        return files;
    for (const std::vector<ObjectRow>& rows : GetLevelContent(index).layers)
        for (const ObjectRow& row : rows)
            AddContentPictureFiles(row, files);
    return files;
}

Collision2D::CollisionActor* MyLevelFactory::GetCollisionActor(int32_t index) const
{
    return index >= 0 && index < kCollisionActorCount ? actors[index] : nullptr;
}

Orvane::Level* MyLevelFactory::CreateLevel(uint32_t index)
{
    CreateCollisionActors();
    if (index >= kLevelCount)
        return nullptr;
    return BuildLevel(index);
}

void MyLevelFactory::ResetObjects()
{
    masterObjects.clear();
    buildLevel = nullptr;
    for (auto& layer : buildLayers)
        layer = nullptr;
    for (auto& camera : buildCameras)
        camera = nullptr;
    for (auto& viewport : buildViewports)
        viewport = nullptr;
}

Orvane::GameObject* MyLevelFactory::GetMasterObject(int32_t layer, int32_t row) const
{
    if (layer < 0 || static_cast<size_t>(layer) >= masterObjects.size())
        return nullptr;
    const std::vector<Orvane::GameObject*>& rows = masterObjects[static_cast<size_t>(layer)];
    if (row < 1 || static_cast<size_t>(row) > rows.size())
        return nullptr;
    return rows[static_cast<size_t>(row - 1)];
}

Orvane::Level* MyLevelFactory::BuildLevel(uint32_t index)
{
    const LevelRow& row = kLevels[index];
    const Core::String name(row.name);
    const bool play = row.kind == LevelKind::kPlay;
    ResetObjects();

    Orvane::Level* level = row.make();
    buildLevel = level;
    level->SetName(name);
    level->SetClearBackBuffer(false);

    buildLayers[0] = MakeLayer(name + "_HUD", 0.0f, row.grids[0], false);
    buildLayers[1] = MakeLayer(Core::String("layer1"), 0.0f, row.grids[1], true);
    buildLayers[2] = MakeLayer(Core::String("layer2"), kLayer2Z, row.grids[2], true);
    if (play)
        buildLayers[3] = MakeLayer(Core::String("layer3"), kLayer3Z, row.grids[3], true);

    // The main camera; the playable levels see through the game camera (bounds, scrolling, pans).
    Orvane::Camera* camera = play ? new (kMyLevelFactorySource, __LINE__) CameraClass(45.0f)
                                  : new (kMyLevelFactorySource, __LINE__) Orvane::Camera(45.0f);
    camera->SetName(
        Core::String(row.kind == LevelKind::kScreen || row.kind == LevelKind::kSplash ? "camera0" : "camera01"));
    camera->SetPosition(0.0f, 0.0f);
    buildLayers[2]->AddGameObject(camera, false, nullptr);
    buildCameras[0] = camera;
    if (play) {
        Orvane::Camera* miniMap = new (kMyLevelFactorySource, __LINE__) Orvane::Camera(92.0f);
        miniMap->SetName(Core::String("camera02"));
        miniMap->SetPosition(1024.0f, 1024.0f);
        buildLayers[3]->AddGameObject(miniMap, false, nullptr);
        buildCameras[1] = miniMap;
    }

    Orvane::Viewport* main = new (kMyLevelFactorySource, __LINE__) Orvane::Viewport(0, 0, 1024, 768);
    switch (row.kind) {
    case LevelKind::kMenu:
        main->SetClearColor(Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f));
        break;
    case LevelKind::kSplash:
        main->SetClearColor(Renderer::Color(1.0f, 1.0f, 1.0f, 1.0f));
        break;
    default:
        main->SetClearColor(Renderer::Color(kGrey, kGrey, kGrey, 1.0f));
        break;
    }
    main->SetCamera(camera);
    buildViewports[0] = main;
    if (play) {
        Orvane::Viewport* miniMap = new (kMyLevelFactorySource, __LINE__) Orvane::Viewport(849, 593, 175, 175);
        miniMap->SetClearColor(Renderer::Color(0.0f, 0.0f, 0.0f, 1.0f));
        miniMap->SetCamera(buildCameras[1]);
        buildViewports[1] = miniMap;
    }

    for (Orvane::Layer* layer : buildLayers)
        if (layer != nullptr)
            level->AddLayer(layer);
    for (Orvane::Viewport* viewport : buildViewports)
        if (viewport != nullptr)
            level->AddViewport(viewport);

    const LevelContent& content = GetLevelContent(index);
    static const std::vector<ObjectRow> kNoRows;
    masterObjects.assign(play ? 4 : 3, {});
    for (int32_t m = 0; m < (play ? 4 : 3); ++m) {
        const std::vector<ObjectRow>& rows =
            static_cast<size_t>(m) < content.layers.size() ? content.layers[static_cast<size_t>(m)] : kNoRows;
        BuildLayer(index, m, rows);
    }
    MountObjects(content.mounts);
    OnLevelCreated(index);
    return level;
}

void MyLevelFactory::BuildLayer(uint32_t levelIndex, int32_t layerNumber, const std::vector<ObjectRow>& rows)
{
    Orvane::Layer* layer = buildLayers[layerNumber];
    std::vector<Orvane::GameObject*>& made = masterObjects[static_cast<size_t>(layerNumber)];
    for (const ObjectRow& row : rows)
        made.push_back(CreateContentObject(row, layer, layerNumber, GetCollisionActor(row.actor)));
    // Every layer reads its static collision, on every machine, even without objects.
    // The files are numbered by the level's index in the table.
    char path[96];
    std::snprintf(path, sizeof path, "\\Resources\\Layers Collisions\\level%u_layer%d.txt", levelIndex, layerNumber);
    layer->ReadInformation_StaticCollision(Orvane::GetDirectory() + path);
}

void MyLevelFactory::MountObjects(const std::vector<MountRow>& mounts)
{
    for (const MountRow& m : mounts) {
        Orvane::GameObject* parent = GetMasterObject(m.parentLayer, m.parentRow);
        Orvane::GameObject* child = GetMasterObject(m.childLayer, m.childRow);
        if (parent != nullptr && child != nullptr)
            parent->Mount(child);
    }
}
