#pragma once
// Engine::ResourcePath: turns a name read from a saved stream into a file path. Streams
// store sprite sheets, tile banks and fonts by name; a name from a file is outside input,
// so only a relative name that stays inside the resource tree is accepted:
//   - either separator may be used ("TileMaps\Level01\set.png" or "TileMaps/Level01/set.png")
//     and both become '/';
//   - refused: the empty name, an absolute name ("/x", "\x", "C:..."), a leading, trailing
//     or doubled separator, a "." or ".." component, and control bytes.
#include <string>

namespace Engine {

class ResourcePath {
public:
    // The relative name with '/' separators, or false when the name is refused.
    static bool Normalize(const std::string& name, std::string& out);

    // The directory that stream reads put in front of stored tile-bank names: the
    // rendering application's load directory, else the fallback set below (programs and
    // tests without an application), else "<executable dir>/Resources".
    static std::string GetLoadDirectory();
    static void SetFallbackLoadDirectory(const std::string& directory);

    // directory + "/" + the normalized name; false (and out empty) when the name is refused.
    static bool Join(const std::string& directory, const std::string& name, std::string& out);

    // A stored font name: either empty (the default font) or a path whose part after its
    // last "Resources" component is a safe relative name. The result lies under
    // "<executable dir>/Resources"; false when the name is refused.
    static bool ResolveFontName(const std::string& stored, std::string& out);

    // "<executable dir>/Resources": the base of the names that sprite-animation streams store,
    // whatever load directory is set when they are written or read.
    static std::string GetResourcesDirectory();
    // The part of a file name after its last "Resources" component ("Animations\X.png" for
    // "C:\Game\Resources\Animations\X.png"), or the name unchanged when it has none.
    static std::string NameUnderResources(const std::string& name);
};

} // namespace Engine
