/*
 * Turns names read from saved streams into paths under a base directory. Normalize checks a name
 * one component at a time and rebuilds it with '/' separators. Join and ResolveFontName both rely
 * on it; ResolveFontName first cuts a stored path down to what follows its last "Resources"
 * component. GetLoadDirectory chooses the base: the application's load directory, else a
 * process-wide fallback, else the executable's Resources folder.
 */
#include "engine/scene/Engine_ResourcePath.h"

#include "engine/app/Engine_RenderingApplication.h"
#include "pal/PAL_FileSystem.h"

namespace Engine {

namespace {
// An empty value means no fallback is set, so GetLoadDirectory moves on to the Resources folder.
std::string g_fallbackLoadDirectory;
}

bool ResourcePath::Normalize(const std::string& name, std::string& out)
{
    out.clear();
    if (name.empty())
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::string component;
    std::string result;
    // The loop runs one past the end with a pretend '/', so the last component is checked and
    // appended like the others; "a\b" yields "a/b".
    for (size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '/';
        // The cast keeps bytes above 127 from reading as negative and being refused as control
        // bytes.
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
        if (c == '/' || c == '\\') {
            // Covers a leading, trailing or doubled separator.
            if (component.empty() || component == "." || component == "..")
                return false;
            if (!result.empty())
                result += '/';
            result += component;
            component.clear();
        } else {
            component += c;
        }
    }
    out = result;
    return true;
}

std::string ResourcePath::GetLoadDirectory()
{
    if (RenderingApplication* app = RenderingApplication::GetInstance())
        if (!app->LoadDirectory.empty())
            return PAL::NativePath(app->LoadDirectory.c_str());
    if (!g_fallbackLoadDirectory.empty())
        return g_fallbackLoadDirectory;
    return GetResourcesDirectory();
}

void ResourcePath::SetFallbackLoadDirectory(const std::string& directory)
{
    g_fallbackLoadDirectory = directory;
}

bool ResourcePath::Join(const std::string& directory, const std::string& name, std::string& out)
{
    std::string relative;
    if (!Normalize(name, relative)) {
        out.clear();
        return false;
    }
    out = directory + "/" + relative;
    return true;
}

namespace {
// Where the part after the last "Resources" component of a name starts, or npos.
size_t AfterLastResourcesComponent(const std::string& name)
{
    constexpr size_t kLength = sizeof("Resources") - 1;
    size_t from = std::string::npos;
    // Every match is scanned so the last whole component wins. A match counts only when a
    // separator follows it, so "MyResources/" or a trailing "Resources" is skipped.
    for (size_t at = name.find("Resources"); at != std::string::npos; at = name.find("Resources", at + 1)) {
        const bool startsComponent = at == 0 || name[at - 1] == '/' || name[at - 1] == '\\';
        const size_t end = at + kLength;
        const bool endsComponent = end < name.size() && (name[end] == '/' || name[end] == '\\');
        if (startsComponent && endsComponent)
            from = end + 1;
    }
    return from;
}
} // namespace

bool ResourcePath::ResolveFontName(const std::string& stored, std::string& out)
{
    out.clear();
    // An empty name succeeds with an empty out, which the header treats as the default font.
    if (stored.empty())
        return true;
    // The part after the last "Resources" component: names saved by this program start
    // with the executable's directory, which may have moved since.
    const size_t from = AfterLastResourcesComponent(stored);
    if (from == std::string::npos)
        return false;
    // The remainder still goes through Normalize, so a ".." or a doubled separator after
    // "Resources" is refused.
    return Join(GetResourcesDirectory(), stored.substr(from), out);
}

std::string ResourcePath::GetResourcesDirectory()
{
    return std::string(PAL::GetExecutableDirectory()) + "/Resources";
}

std::string ResourcePath::NameUnderResources(const std::string& name)
{
    const size_t from = AfterLastResourcesComponent(name);
    return from == std::string::npos ? name : name.substr(from);
}

} // namespace Engine
