/*
 * Builds every GUI resource path from the executable's directory plus the "Resources" folder,
 * joining the parts with backslashes, and each getter builds the path again on every call.
 * WriteResourcePath stores a path relative to that folder. ReadResourcePath rebuilds the full
 * path, but only after Engine::ResourcePath::Normalize accepts the stored part.
 * IsPlainResourceName applies the same check to a bare name.
 */
#include "gui/GUI_ResourceFolders.h"

#include "engine/scene/Engine_ResourcePath.h"
#include "pal/PAL_FileSystem.h"

#include <string>

namespace GUI {

Core::String GetResourcesFolderName()
{
    return "Resources";
}

Core::String GetResourcesFolder()
{
    return Core::String(PAL::GetExecutableDirectory()) + "\\" + GetResourcesFolderName();
}

Core::String GetSkinsFolder()
{
    return GetResourcesFolder() + "\\Skins";
}

Core::String GetOverlaysFolder()
{
    return GetSkinsFolder() + "\\Overlays";
}

Core::String GetFontsFolder()
{
    return GetResourcesFolder() + "\\Fonts";
}

Core::String GetCursorsFolder()
{
    return GetResourcesFolder() + "\\Cursors";
}

// Folder and file share the name and no extension is added: "Blue" gives <exe
// dir>\Resources\Skins\Blue\Blue, and the reader appends ".gui".
Core::String GetSkinPath(const Core::String& name)
{
    return GetSkinsFolder() + "\\" + name + "\\" + name;
}

Core::String GetFontPath(const Core::String& name)
{
    return GetFontsFolder() + "\\" + name + "\\" + name;
}

Core::String GetSkinFilePath(const Core::String& name)
{
    return GetSkinsFolder() + "\\" + name;
}

Core::String GetOverlayPath(const Core::String& name)
{
    return GetOverlaysFolder() + "\\" + name;
}

Core::String GetCursorPath(const Core::String& name)
{
    return GetCursorsFolder() + "\\" + name;
}

// The size test is strict, so a path equal to the prefix itself is stored whole rather than as an
// empty name.
void WriteResourcePath(Core::File& file, const Core::String& path)
{
    const Core::String prefix = GetResourcesFolder() + "\\";
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
        Core::WriteString(file, path.substr(prefix.size()));
    else
        Core::WriteString(file, path);
}

void ReadResourcePath(Core::File& file, Core::String& path)
{
    Core::String stored;
    Core::ReadString(file, stored);
    // Cleared first so that an empty name and a refused name both leave the path empty.
    path.clear();
    if (stored.empty())
        return;
    std::string relative;
    if (!Engine::ResourcePath::Normalize(std::string(stored.c_str(), stored.size()), relative)) {
        file.MarkFailed();
        return;
    }
    // Normalize's result is split on '/', so the separators are turned back to the backslashes the
    // getters use before the prefix is joined on.
    for (char& c : relative)
        if (c == '/')
            c = '\\';
    path = GetResourcesFolder() + "\\" + Core::String(relative.c_str(), relative.size());
}

// Plain means Normalize accepts the name and the result has no '/', so "Arial" passes and any name
// with a folder part fails.
bool IsPlainResourceName(const Core::String& name)
{
    std::string relative;
    return Engine::ResourcePath::Normalize(std::string(name.c_str(), name.size()), relative) &&
        relative.find('/') == std::string::npos;
}

} // namespace GUI
