#pragma once
// Orvane::LevelFactory: how the game gets its levels. The index is a level's identity
// everywhere (current, start and pending index, saved games); the game checks every
// index against GetLevelsCount before it asks for a level, and CreateLevel must answer a
// level for every index below it.
//
// When the game calls CreateLevel, the previous level has been ended, cleaned up and
// released, the collision and physics engines are empty, the game's collision actors are
// gone and ResetObjects has run; the factory may add collision actors to the game
// (Game::AddCollisionAssets) before it builds.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Orvane {

class Level;

class LevelFactory : public Core::Object {
public:
    virtual uint32_t GetLevelsCount() = 0;
    virtual Level* CreateLevel(uint32_t index) = 0;
    // The factory's own hook, called by a concrete factory at the end of each build.
    virtual void OnLevelCreated(uint32_t index) { }
    // Forget whatever was kept from the previous build.
    virtual void ResetObjects() = 0;
    // True and the index when the name is a level of the game.
    virtual bool GetLevelIndex(const Core::String& name, uint32_t& index) = 0;
    // The picture files the level's build will load, each with whether it is drawn with
    // mipmaps, so that they can be decoded side by side before the build asks for them one
    // by one. A file left out is simply loaded when asked for; empty when the factory
    // cannot tell.
    virtual std::vector<std::pair<std::string, bool>> GetPictureFiles(uint32_t index) { return {}; }
};

} // namespace Orvane
