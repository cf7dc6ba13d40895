#pragma once
#include <list>
#include <map>

#include "core/Core_String.h"

namespace Renderer {

class TextureOGL;

// The process-wide record of live textures: every texture in order of construction and a
// map from file name to texture. Neither holds a reference: a texture lives as long as
// its counted holders, and its destructor removes it from both. The cache exists exactly
// while the renderer does.
class TextureCache {
public:
    static void Create();
    // Empties and frees the cache; releases no texture.
    static void Destroy();
    // Null outside the renderer's lifetime.
    static TextureCache* GetInstance();

    TextureOGL* Find(const Core::String& fileName) const;
    void Enter(const Core::String& fileName, TextureOGL* texture);
    void Append(TextureOGL* texture);
    // Removes the texture from the list and the map entry of its file name (only when the
    // entry is this texture).
    void Remove(TextureOGL* texture, const Core::String& fileName);

    size_t GetLiveCount() const { return live.size(); }
    size_t GetNamedCount() const { return byName.size(); }

private:
    std::list<TextureOGL*> live;
    // Byte-wise ordered names.
    std::map<Core::String, TextureOGL*> byName;
};

} // namespace Renderer
