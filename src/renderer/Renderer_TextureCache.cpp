#include "renderer/Renderer_TextureCache.h"

#include <algorithm>

namespace Renderer {

namespace {
TextureCache* instance = nullptr;
}

void TextureCache::Create()
{
    if (!instance)
        instance = new TextureCache();
}

void TextureCache::Destroy()
{
    delete instance;
    instance = nullptr;
}

TextureCache* TextureCache::GetInstance()
{
    return instance;
}

TextureOGL* TextureCache::Find(const Core::String& fileName) const
{
    auto it = byName.find(fileName);
    return it == byName.end() ? nullptr : it->second;
}

void TextureCache::Enter(const Core::String& fileName, TextureOGL* texture)
{
    byName[fileName] = texture;
}

void TextureCache::Append(TextureOGL* texture)
{
    live.push_back(texture);
}

void TextureCache::Remove(TextureOGL* texture, const Core::String& fileName)
{
    live.remove(texture);
    auto it = byName.find(fileName);
    // A texture made outside GetTexture under a name already cached must not take the
    // cached one's entry with it.
    if (it != byName.end() && it->second == texture)
        byName.erase(it);
}

} // namespace Renderer
