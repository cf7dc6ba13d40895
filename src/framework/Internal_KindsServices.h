#pragma once
// What the framework's object kinds take from their surroundings: the sound engine they
// play through, the game's directory (the executable's, unless a program without a game
// names another one, as the tests do), and the one rule that turns a name read from a
// saved record into a file path.
#include <string>

#include "core/Core_String.h"

class SoundEngine;

namespace Orvane {
namespace Kinds {

// The engine set with SetSoundEngine (for the current game, or for code running no game),
// else the current game's, else null. A game starts with the engine and directory set
// before it was made.
SoundEngine* GetSoundEngine();
void SetSoundEngine(SoundEngine* engine);

// The running game's current level's name; empty without one.
std::string GetCurrentLevelName();

// The game's directory without a trailing separator.
std::string GetDirectory();
void SetDirectory(const std::string& directory);
// GetDirectory() + "/Resources".
std::string GetResourcesDirectory();

// A name read from a record, relative to `folder` under Resources ("Fonts",
// "Sounds", ...; empty for Resources itself), as a file path; false when the name is
// empty or would leave Resources (absolute, "..", control bytes: Engine::ResourcePath).
bool ResolveResource(const std::string& folder, const std::string& name, std::string& out);

// Points the scene's stream readers and writers of sheet and tile-set names at a folder
// under Resources (empty for Resources itself).
void SetSceneLoadDirectory(const std::string& folder);

// The part of a path after its "Resources<sep><folder><sep>" components (any case, either
// separator), with backslashes; the part after its last separator when it has none.
std::string NameUnder(const std::string& path, const std::string& folder);

// The part of a path after its last separator ('\\' or '/'); the whole path without one.
std::string FileNamePart(const std::string& path);

} // namespace Kinds
} // namespace Orvane
