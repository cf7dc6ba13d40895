#pragma once
// MyLevelFactory: the game's seventeen levels. Before every build it makes its 86 collision
// actors afresh and lists them with the game, which owns them and lets them go when it tears
// the level down (without a running game the factory keeps them); then it builds
// the level's skeleton (the level object, its layers with their collision grids, cameras and
// viewports), fills the layers from the level's content rows, makes the level's mounts and
// hands the level to the game, which starts it.
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_LevelFactory.h"
#include "game/levels/Velmora_CollisionActors.h"
#include "game/levels/Velmora_LevelContent.h"

namespace Orvane {
class Camera;
class GameObject;
class Layer;
class Level;
class Viewport;
} // namespace Orvane

class MyLevelFactory : public Orvane::LevelFactory {
    CORE_OBJECT_CLASS(MyLevelFactory, "MyLevelFactory")
public:
    static constexpr uint32_t kLevelCount = 17;
    // The level of an index: its name, the one GoToLevel takes (case-sensitive), or null past
    // the table; and its content rows freshly made (empty past the table).
    static const char* GetLevelName(uint32_t index);
    static LevelContent MakeLevelContent(uint32_t index);

    MyLevelFactory();
    ~MyLevelFactory() override;
    MyLevelFactory(const MyLevelFactory&) = delete;
    MyLevelFactory& operator=(const MyLevelFactory&) = delete;

    uint32_t GetLevelsCount() override { return kLevelCount; }
    // Lists the collision actors with the game, then makes the level of the index; null for
    // an index past the table (after the actors were listed all the same).
    Orvane::Level* CreateLevel(uint32_t index) override;
    // Forgets every object and working pointer of the previous build; releases nothing.
    void ResetObjects() override;
    bool GetLevelIndex(const Core::String& name, uint32_t& index) override;
    // The animation sheets, tile banks and pointer image of the level's content rows, as the
    // build names them.
    std::vector<std::pair<std::string, bool>> GetPictureFiles(uint32_t index) override;

    void CreateCollisionActors();
    Collision2D::CollisionActor* GetCollisionActor(int32_t index) const;

    // The object made for row `row` (from 1) of layer `layer` in the current build; null
    // when there is none or after ResetObjects.
    Orvane::GameObject* GetMasterObject(int32_t layer, int32_t row) const;

private:
    Orvane::Level* BuildLevel(uint32_t index);
    void BuildLayer(uint32_t levelIndex, int32_t layerNumber, const std::vector<ObjectRow>& rows);
    void MountObjects(const std::vector<MountRow>& mounts);

    // Deletes the actors when they are the factory's own; forgets them either way.
    void LetGoOfActors();

    // The current build's actors; the factory's own only when no game took them.
    CollisionActorTable actors {};
    bool ownsActors = false;
    // Working pointers of the build under way; they hold no reference.
    Orvane::Level* buildLevel = nullptr;
    Orvane::Layer* buildLayers[4] = {};
    Orvane::Camera* buildCameras[2] = {};
    Orvane::Viewport* buildViewports[2] = {};
    std::vector<std::vector<Orvane::GameObject*>> masterObjects;
};
