#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "renderer/Renderer_Surface.h"

namespace Renderer {

class TextureOGL;
class TextureUploader;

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
    std::vector<TextureOGL*> GetLiveTextures() const { return std::vector<TextureOGL*>(live.begin(), live.end()); }

    // ---- pictures kept between holders --------------------------------------------------
    // A texture goes with its last holder, but the next screen mostly shows the same pictures.
    // A picture file's decoded, scaled mip chain is kept only until the device has a texture of
    // it: then its texels are let go and the entry keeps the file's bytes (compared on every
    // use, so a file that changed on disk is decoded again), the sizes, a first-level picture's
    // alpha, and the device texture once its last holder let it go, for the next texture of the
    // file to take over. What the entries hold beyond the live textures is bounded by
    // kKeptPictureBudget: pictures wanted ahead (WantPictures) and those asked for last stay,
    // the rest is let go first.
    struct PictureLevel {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> texels; // RGBA, bottom row first, as uploaded; empty once let go
    };
    struct Picture {
        int32_t width = 0; // the file's own size
        int32_t height = 0;
        bool wholeChain = false; // every mip level down to 1 × 1, else the first level alone
        std::vector<PictureLevel> chain;
        // The first level's alpha, made with a picture of the first level alone (a tile bank's,
        // whose opaque tiles every level start asks for): once per picture, not per start.
        std::shared_ptr<const std::vector<uint8_t>> firstLevelAlpha;

        // Whether the levels' texels are still here (not let go once on the device).
        bool HasTexels() const { return !chain.empty() && !chain.front().texels.empty(); }
        // The bytes of the first `levels` levels, as the device holds them.
        size_t LevelBytes(size_t levels) const;
    };
    using PicturePtr = std::shared_ptr<const Picture>;

    // Decodes picture file bytes and scales them for a device (powers of two where it needs
    // them, its maximum size) into the first level or the whole mip chain. Touches no GL
    // state and nothing shared: any thread may call it. Null when the bytes do not decode.
    static PicturePtr MakePicture(const std::vector<uint8_t>& fileBytes, bool wholeChain, bool nonPowerOfTwoAllowed,
                                  int32_t maximumSize);
    // MakePicture of a file's bytes, or the same picture decoded before the device existed
    // (PicturesBeforeDevice), waited for while it is being made.
    static PicturePtr MakePictureOfFile(const std::string& fileName, const std::vector<uint8_t>& fileBytes,
                                        bool wholeChain, bool nonPowerOfTwoAllowed, int32_t maximumSize);
    // The picture with its sizes and first-level alpha, without the levels' texels.
    static PicturePtr WithoutTexels(const PicturePtr& picture);
    // A level's alpha, row for row as its texels.
    static std::vector<uint8_t> AlphaOf(const PictureLevel& level);
    // The name pictures are kept under: the file's native path and the device's limits.
    static Core::String PictureKey(const char* fileName, bool nonPowerOfTwoAllowed, int32_t maximumSize);

    // The kept picture under the key whose file bytes are exactly these and which has the
    // levels asked for (its texels may have been let go); null when none. `generation` (when
    // given) receives the entry's number, which names this picture to KeepTexture. A picture
    // still waiting to be prepared is taken off the list (the caller makes it now); one being
    // prepared is waited for.
    PicturePtr FindPicture(const Core::String& key, const std::vector<uint8_t>& fileBytes, bool wholeChain,
                           uint64_t* generation = nullptr);
    // Keeps a picture the GL thread has just made (replacing any kept under the key), as
    // given: the GL thread keeps it without its texels, as it uploads them at once. Its
    // entry's number, 0 when it is not kept (larger than the budget).
    uint64_t KeepPicture(const Core::String& key, std::vector<uint8_t> fileBytes, PicturePtr picture);
    // The GL thread made a texture of the entry's picture from its texels: they are let go,
    // and nothing is made ahead for it.
    void ReleaseTexels(const Core::String& key, uint64_t generation);
    size_t GetKeptPictureCount() const;
    // The keys (PictureKey) of the kept pictures.
    std::vector<Core::String> GetKeptPictureKeys() const;
    // What the entries hold now beyond the live textures: file bytes, texels, first-level
    // alphas and the textures made ahead or handed back; never above kKeptPictureBudget.
    size_t GetKeptBytes() const;
    // Near a level's own pictures (the largest level's live textures take about 30 MB): room for
    // what a screen may lead to next, and for a level's textures handed back and taken again
    // when it starts anew.
    static constexpr size_t kKeptPictureBudget = size_t(48) << 20;

    // ---- pictures prepared ahead --------------------------------------------------------
    // Decoding and scaling is most of a level's start, and most of it can be done before the
    // click: worker threads read, decode and scale the listed files, in the order given, into
    // the kept pictures, while the GL thread goes on drawing; only the upload stays on it.
    struct PictureRequest {
        std::string fileName;
        bool wholeChain = true; // as the textures of the file will ask: with mipmaps or not
    };
    // Adds the files (after any still listed), needed now, for a device of these limits;
    // starts up to `workers` threads the first time. Files kept already are skipped.
    void PreparePictures(const std::vector<PictureRequest>& files, bool nonPowerOfTwoAllowed, int32_t maximumSize,
                         unsigned workers);
    // The files the screens that may come next show, most needed first, in place of those
    // wanted before: every entry neither of these files nor of a live texture is let go (its
    // texels and any texture waiting on the device), files still listed and not wanted now
    // are dropped, and the wanted files not kept are listed, in this order, for the workers.
    // A wanted picture is kept only where the budget holds it without letting go of a picture
    // wanted more (one of a live texture, or listed before it).
    void WantPictures(const std::vector<PictureRequest>& files, bool nonPowerOfTwoAllowed, int32_t maximumSize,
                      unsigned workers);
    // Files listed or being prepared now.
    size_t GetPicturesBeingPrepared() const;
    // Returns once no file is listed or being prepared.
    void WaitForPreparedPictures();

    // ---- textures made ahead ------------------------------------------------------------
    // On a first visit the driver's own work for a texture (its storage made and filled)
    // costs about what decoding did; it is done ahead, on the GL thread, a little per frame.
    // A kept picture gets a texture of its own levels (and lets its texels go); the first
    // texture of that file and those levels takes it over (and owns it from then on), so it
    // is made just once either way. `upload(picture)` makes a texture and returns its name (0
    // for none).
    using UploadFunction = uint32_t (*)(const Picture& picture, size_t levels);
    // Makes textures for kept pictures that have none until `budgetMilliseconds` are spent;
    // returns how many kept pictures are still without one.
    size_t MakeTexturesAhead(double budgetMilliseconds, UploadFunction upload);
    // The texture made ahead for the key with exactly `levels` levels, now the caller's; 0
    // when there is none.
    uint32_t TakeTextureMadeAhead(const Core::String& key, size_t levels);
    // A texture of the kept picture under the key (all its `levels`, made from the entry
    // numbered `generation`), handed back by its last holder: kept as the picture's texture
    // made ahead, for the next texture of the file. False (the caller deletes it) when the
    // picture kept now is another (the file changed meanwhile) or has not that many levels, a
    // texture is already waiting, or the budget has no room for it without letting go of
    // pictures used since.
    bool KeepTexture(const Core::String& key, size_t levels, uint32_t name, uint64_t generation);

    // ---- uploads on a worker -----------------------------------------------------------
    // The worker that fills textures on a context shared with the renderer's (made with the
    // cache, where the platform allows and TextureUploader is enabled); null where uploads
    // stay on the GL thread.
    TextureUploader* GetUploader() const { return uploader.get(); }

    ~TextureCache();

private:
    struct KeptPicture {
        std::vector<uint8_t> fileBytes;
        PicturePtr picture;
        uint64_t generation = 0;   // names this picture to the textures made of it
        uint64_t lastUse = 0;      // larger: wanted more; what is let go first has the smallest
        uint32_t textureAhead = 0; // a texture made ahead or handed back, not yet taken
        size_t textureAheadBytes = 0;
        bool textureTried = false; // made ahead once already (taken or failed)
    };
    struct Preparation {
        std::string fileName;
        Core::String key;
        bool wholeChain = true;
        bool nonPowerOfTwoAllowed = true;
        int32_t maximumSize = 0;
        uint64_t use = 0; // the entry's lastUse once kept
    };
    static size_t BytesOf(const KeptPicture& kept);
    // Keeps the picture with this lastUse when the budget holds it after letting go of entries
    // used less; false (nothing kept) otherwise.
    bool KeepPictureLocked(const Core::String& key, std::vector<uint8_t> fileBytes, PicturePtr picture, uint64_t use);
    // Lets go of entries used less than `use` (the least first, never `except`) until `bytes`
    // more fit the budget; false when they do not.
    bool MakeRoomLocked(size_t bytes, uint64_t use, const KeptPicture* except);
    void ErasePictureLocked(std::map<Core::String, KeptPicture>::iterator it);
    // Deletes the textures of entries let go; GL thread only.
    void DeleteLetGoTexturesLocked();
    void ListLocked(const std::vector<PictureRequest>& files, bool nonPowerOfTwoAllowed, int32_t maximumSize,
                    const std::vector<uint64_t>& uses);
    void StartWorkersLocked(unsigned workers);
    void PrepareOnWorker();
    void StopWorkers();

    // One file under its several spellings (either separator, runs of them) is one name.
    static Core::String NameKey(const Core::String& fileName);

    std::list<TextureOGL*> live;
    // Byte-wise ordered names, as NameKey spells them.
    std::map<Core::String, TextureOGL*> byName;
    // Guards the kept pictures and the preparation list; the live textures and names are the
    // GL thread's alone.
    mutable std::mutex pictureMutex;
    std::condition_variable pictureDone;
    std::map<Core::String, KeptPicture> pictures;
    size_t keptBytes = 0;
    uint64_t useClock = 0;
    uint64_t generations = 0;
    std::deque<Preparation> waiting;
    std::set<Core::String> preparing;
    std::vector<std::thread> workers;
    bool stopping = false;
    std::vector<uint32_t> texturesToDelete;
    std::unique_ptr<TextureUploader> uploader;
};

// Makes textures ahead for the kept pictures (TextureCache::MakeTexturesAhead) with the GL
// thread's upload, keeping the texture binding as it was; the number still without one (0
// without a renderer).
size_t MakeTexturesAhead(double budgetMilliseconds);

} // namespace Renderer
