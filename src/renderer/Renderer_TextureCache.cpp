#include "renderer/Renderer_TextureCache.h"

#include <algorithm>

#include "renderer/Internal_TextureOGL.h"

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

std::vector<Core::String> TextureCache::GetLiveFileNames() const
{
    std::vector<Core::String> names;
    for (const TextureOGL* texture : live)
        names.emplace_back(texture->GetFileName());
    return names;
}

const TextureCache::Picture* TextureCache::FindPicture(const Core::String& key, const std::vector<uint8_t>& fileBytes)
{
    auto it = pictures.find(key);
    if (it == pictures.end())
        return nullptr;
    if (it->second.fileBytes != fileBytes) {
        keptBytes -= it->second.bytes;
        pictures.erase(it);
        return nullptr;
    }
    it->second.lastUse = ++useClock;
    return &it->second.picture;
}

void TextureCache::KeepPicture(const Core::String& key, std::vector<uint8_t> fileBytes, const Picture& picture)
{
    size_t bytes = fileBytes.size();
    for (const Core::RefPtr<Surface>& level : picture.chain)
        bytes += level->GetPixelBytes();
    if (bytes > kKeptPictureBudget)
        return;
    auto old = pictures.find(key);
    if (old != pictures.end()) {
        keptBytes -= old->second.bytes;
        pictures.erase(old);
    }
    while (keptBytes + bytes > kKeptPictureBudget && !pictures.empty()) {
        auto oldest = pictures.begin();
        for (auto it = pictures.begin(); it != pictures.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        keptBytes -= oldest->second.bytes;
        pictures.erase(oldest);
    }
    KeptPicture& kept = pictures[key];
    kept.fileBytes = std::move(fileBytes);
    kept.picture = picture;
    kept.bytes = bytes;
    kept.lastUse = ++useClock;
    keptBytes += bytes;
}

} // namespace Renderer
