#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Surface.h"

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
    // The file names of the live textures, in order of construction.
    std::vector<Core::String> GetLiveFileNames() const;

    // ---- pictures kept for the run -------------------------------------------------------
    // A texture goes with its last holder, but the next level mostly shows the same pictures:
    // the decoded, scaled mip chain of each picture file is kept (while the renderer lives),
    // so a picture is decoded and scaled once per run. The file's bytes are kept with it and
    // compared on every use, so a file that changed on disk is decoded again.
    struct Picture {
        int32_t width = 0; // the file's own size
        int32_t height = 0;
        std::vector<Core::RefPtr<Surface>> chain;
    };
    // The kept picture under the key whose file bytes are exactly these; null when none.
    const Picture* FindPicture(const Core::String& key, const std::vector<uint8_t>& fileBytes);
    void KeepPicture(const Core::String& key, std::vector<uint8_t> fileBytes, const Picture& picture);
    size_t GetKeptPictureCount() const { return pictures.size(); }
    size_t GetKeptPictureBytes() const { return keptBytes; }
    // Above this many bytes kept, the pictures unused the longest are let go.
    static constexpr size_t kKeptPictureBudget = size_t(512) << 20;

private:
    struct KeptPicture {
        std::vector<uint8_t> fileBytes;
        Picture picture;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    std::list<TextureOGL*> live;
    // Byte-wise ordered names.
    std::map<Core::String, TextureOGL*> byName;
    std::map<Core::String, KeptPicture> pictures;
    size_t keptBytes = 0;
    uint64_t useClock = 0;
};

} // namespace Renderer
