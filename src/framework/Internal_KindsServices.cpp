/*
 * Holds the object kinds' sound engine and directory in the current context, falling back to the
 * running game's engine or the executable's directory when none is set. It also turns resource
 * names into paths under the Resources folder. ResolveResource and SetSceneLoadDirectory both
 * build their base from GetResourcesDirectory, so a directory set with SetDirectory moves every
 * later lookup. NameUnder and FileNamePart only work on path text and never touch the file system.
 */
#include "framework/Internal_KindsServices.h"

#include "engine/app/Engine_RenderingApplication.h"
#include "engine/scene/Engine_ResourcePath.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "pal/PAL_FileSystem.h"

#include <cctype>

namespace Orvane {
namespace Kinds {

SoundEngine* GetSoundEngine()
{
    // The context's engine wins over the game's, so code running without a game, or a game that
    // set its own engine, gets that one.
    if (SoundEngine* engine = CurrentContext().kindsSoundEngine)
        return engine;
    Game* game = GetGame();
    return game ? game->GetSoundEngine() : nullptr;
}

std::string GetCurrentLevelName()
{
    Game* game = GetGame();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    return level ? std::string(level->GetName().c_str()) : std::string();
}

void SetSoundEngine(SoundEngine* engine)
{
    CurrentContext().kindsSoundEngine = engine;
}

std::string GetDirectory()
{
    const std::string& directory = CurrentContext().kindsDirectory;
    // An empty stored directory counts as unset, so calling SetDirectory("") returns lookups to
    // the executable's directory.
    if (!directory.empty())
        return directory;
    return PAL::GetExecutableDirectory();
}

void SetDirectory(const std::string& directory)
{
    CurrentContext().kindsDirectory = directory;
}

std::string GetResourcesDirectory()
{
    return GetDirectory() + "/Resources";
}

bool ResolveResource(const std::string& folder, const std::string& name, std::string& out)
{
    // An empty folder means Resources itself. For example, folder "Sounds" gives
    // "<dir>/Resources/Sounds" as the base that Join checks the name against.
    const std::string base = folder.empty() ? GetResourcesDirectory() : GetResourcesDirectory() + "/" + folder;
    return Engine::ResourcePath::Join(base, name, out);
}

void SetSceneLoadDirectory(const std::string& folder)
{
    const std::string directory = folder.empty() ? GetResourcesDirectory() : GetResourcesDirectory() + "/" + folder;
    // The application's LoadDirectory is set only when an application instance exists; the
    // fallback load directory is set in either case.
    if (Engine::RenderingApplication* app = Engine::RenderingApplication::GetInstance())
        app->LoadDirectory = Core::String(directory.c_str());
    Engine::ResourcePath::SetFallbackLoadDirectory(directory);
}

std::string NameUnder(const std::string& path, const std::string& folder)
{
    // The file system reads a run of separators as one, and names are built by joining
    // pieces that each bring their own ("\Resources\Sounds\" + "\Bee\..."): runs
    // become one backslash first, so the name kept is the relative one a load accepts.
    std::string joined;
    // Each separator becomes a backslash, and one that follows a backslash is dropped. So
    // "C:/Game//Resources/Sounds/Bee/hum.wav" becomes "C:\Game\Resources\Sounds\Bee\hum.wav".
    for (char c : path) {
        const bool separator = c == '/' || c == '\\';
        if (separator && !joined.empty() && joined.back() == '\\')
            continue;
        joined += separator ? '\\' : c;
    }
    std::string lower = joined;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string marker = "\\resources\\" + folder + "\\";
    for (char& c : marker)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The last match wins. With folder "sounds" the marker is "\resources\sounds\", so the example
    // above yields "Bee\hum.wav", and a path naming Resources\Sounds twice keeps only the part
    // after the second.
    const size_t at = lower.rfind(marker);
    if (at == std::string::npos)
        return FileNamePart(path);
    // Lowering works byte by byte, so lower and joined have the same length; the offset found in
    // lower cuts joined and keeps the original case.
    return joined.substr(at + marker.size());
}

std::string FileNamePart(const std::string& path)
{
    const size_t at = path.find_last_of("\\/");
    // "a/b\c.txt" gives "c.txt"; a path ending in a separator gives an empty name.
    return at == std::string::npos ? path : path.substr(at + 1);
}

} // namespace Kinds
} // namespace Orvane
