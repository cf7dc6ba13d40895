/*
 * Keeps the renderer's process-wide registry of live textures and, behind one mutex, a
 * byte-budgeted store of decoded pictures keyed by file and device limits. Worker threads started
 * by PreparePictures or WantPictures take files off the waiting queue, read and decode them
 * outside the lock, and keep the results with the use number they were listed with. The GL thread
 * gets pictures through FindPicture, keeps its own through KeepPicture and lets texels go once
 * they are uploaded. MakeTexturesAhead turns kept texels into device textures a little per frame;
 * TakeTextureMadeAhead hands one to the next texture of the file, and KeepTexture takes one back
 * from its last holder. Each entry's lastUse decides what MakeRoomLocked lets go first, and
 * texture names of erased entries wait in texturesToDelete until a GL-thread call deletes them.
 */
#include "renderer/Renderer_TextureCache.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>

#include "pal/PAL_FileSystem.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Internal_TextureUploader.h"
#include "renderer/Renderer_PictureScale.h"
#include "renderer/Renderer_PicturesBeforeDevice.h"
#include "renderer/Renderer_PowerOfTwo.h"

namespace Renderer {

namespace {
TextureCache* instance = nullptr;
}

// Does nothing when the cache already exists, so a second call keeps the first instance and its
// uploader.
void TextureCache::Create()
{
    if (!instance) {
        instance = new TextureCache();
        // Made while the renderer's context is current, as the uploader's shares with it.
        instance->uploader = TextureUploader::Create();
    }
}

// Deleting runs the destructor, which joins the workers and deletes kept textures, so the
// renderer's context must still be current; with no cache, delete of null does nothing.
void TextureCache::Destroy()
{
    delete instance;
    instance = nullptr;
}

TextureCache* TextureCache::GetInstance()
{
    return instance;
}

// Copies PAL::FileKey's std::string into a Core::String byte for byte, so the name map and every
// PictureKey share one spelling per file.
Core::String TextureCache::NameKey(const Core::String& fileName)
{
    const std::string key = PAL::FileKey(fileName);
    return Core::String(key.begin(), key.end());
}

// Returns the texture without taking a reference; null when no texture is registered under the
// name.
TextureOGL* TextureCache::Find(const Core::String& fileName) const
{
    auto it = byName.find(NameKey(fileName));
    return it == byName.end() ? nullptr : it->second;
}

// Overwrites any earlier entry under the same key, so Find returns the texture entered last for a
// file.
void TextureCache::Enter(const Core::String& fileName, TextureOGL* texture)
{
    byName[NameKey(fileName)] = texture;
}

void TextureCache::Append(TextureOGL* texture)
{
    live.push_back(texture);
}

void TextureCache::Remove(TextureOGL* texture, const Core::String& fileName)
{
    // std::list::remove drops every occurrence of the pointer, not just the first.
    live.remove(texture);
    auto it = byName.find(NameKey(fileName));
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

TextureCache::~TextureCache()
{
    // The workers are joined first, so none touches the kept pictures or PicturesBeforeDevice
    // while the cache is torn down.
    StopWorkers();
    // Pictures decoded for this device and not taken go with it.
    PicturesBeforeDevice::Stop();
    // Every queued upload is finished first: no texture is left half made.
    uploader.reset();
    // The renderer's context is still current while its cache goes.
    for (auto& entry : pictures)
        if (entry.second.textureAhead != 0)
            texturesToDelete.push_back(entry.second.textureAhead);
    // Also deletes names that ErasePictureLocked queued and no GL-thread call has deleted yet.
    if (!texturesToDelete.empty())
        glDeleteTextures(static_cast<GLsizei>(texturesToDelete.size()), texturesToDelete.data());
}

// Sums width × height × 4 over the first levels and stops at the chain's end: for a chain of 256 ×
// 128 and 128 × 64, LevelBytes(2) is 131072 + 32768 = 163840, and LevelBytes(5) gives the same.
size_t TextureCache::Picture::LevelBytes(size_t levels) const
{
    size_t bytes = 0;
    for (size_t i = 0; i < levels && i < chain.size(); ++i)
        bytes += size_t(chain[i].width) * size_t(chain[i].height) * 4;
    return bytes;
}

TextureCache::PicturePtr TextureCache::MakePicture(const std::vector<uint8_t>& fileBytes, bool wholeChain,
                                                   bool nonPowerOfTwoAllowed, int32_t maximumSize)
{
    std::vector<uint8_t> decoded;
    int32_t w = 0, h = 0;
    // Bytes that do not decode give null, which KeepPictureLocked and the worker treat as nothing
    // to keep.
    if (!Surface::DecodeTopDown(fileBytes.data(), fileBytes.size(), decoded, w, h))
        return nullptr;
    int32_t targetW = nonPowerOfTwoAllowed ? w : NearestPowerOfTwo(w);
    int32_t targetH = nonPowerOfTwoAllowed ? h : NearestPowerOfTwo(h);
    // The maximum caps both sides after any rounding: with non-power-of-two sizes allowed and
    // maximumSize 256, a 300 × 200 file targets 256 × 200.
    targetW = std::min(targetW, maximumSize);
    targetH = std::min(targetH, maximumSize);

    auto picture = std::make_shared<Picture>();
    picture->width = w;
    picture->height = h;
    picture->wholeChain = wholeChain;
    // Every level is scaled from the picture itself, not from the level above it.
    std::vector<uint8_t> scaled;
    for (const auto& size : TextureOGL::MipLevelSizes(targetW, targetH, wholeChain)) {
        const uint8_t* levelPixels = decoded.data();
        // A level of the file's own size uses the decoded pixels directly and skips the scale; the
        // scratch buffer is reused for every other level.
        if (size.first != w || size.second != h) {
            scaled.resize(static_cast<size_t>(size.first) * static_cast<size_t>(size.second) * 4);
            ScalePicture(decoded.data(), w, h, scaled.data(), size.first, size.second);
            levelPixels = scaled.data();
        }
        PictureLevel level;
        level.width = size.first;
        level.height = size.second;
        // Converts the top-down pixels into the level's texels, which are stored bottom row first.
        Surface::TexelsFromTopDownImage(levelPixels, size.first, size.second, level.texels);
        picture->chain.push_back(std::move(level));
    }
    // Only first-level pictures carry the alpha, made once here instead of at each use.
    if (!wholeChain && !picture->chain.empty())
        picture->firstLevelAlpha = std::make_shared<const std::vector<uint8_t>>(AlphaOf(picture->chain.front()));
    return picture;
}

TextureCache::PicturePtr TextureCache::MakePictureOfFile(const std::string& fileName,
                                                         const std::vector<uint8_t>& fileBytes, bool wholeChain,
                                                         bool nonPowerOfTwoAllowed, int32_t maximumSize)
{
    // A picture decoded before the device existed, for the same file and limits, is used instead
    // of decoding again.
    if (PicturePtr early =
            PicturesBeforeDevice::Take(fileName, fileBytes, wholeChain, nonPowerOfTwoAllowed, maximumSize))
        return early;
    return MakePicture(fileBytes, wholeChain, nonPowerOfTwoAllowed, maximumSize);
}

TextureCache::PicturePtr TextureCache::WithoutTexels(const PicturePtr& picture)
{
    // Returns the same pointer when there is nothing to drop, so a second call allocates nothing.
    if (!picture || !picture->HasTexels())
        return picture;
    auto bare = std::make_shared<Picture>();
    bare->width = picture->width;
    bare->height = picture->height;
    bare->wholeChain = picture->wholeChain;
    // The alpha is shared, not copied, so a bare picture still answers alpha queries for its first
    // level.
    bare->firstLevelAlpha = picture->firstLevelAlpha;
    bare->chain.reserve(picture->chain.size());
    for (const PictureLevel& level : picture->chain) {
        PictureLevel sizes;
        sizes.width = level.width;
        sizes.height = level.height;
        bare->chain.push_back(std::move(sizes));
    }
    return bare;
}

std::vector<uint8_t> TextureCache::AlphaOf(const PictureLevel& level)
{
    std::vector<uint8_t> alpha(size_t(level.width) * size_t(level.height));
    // Also stops at the end of the texels, so a level whose texels were let go yields an all-zero
    // alpha of the right size.
    for (size_t i = 0; i < alpha.size() && 4 * i + 3 < level.texels.size(); ++i)
        alpha[i] = level.texels[4 * i + 3];
    return alpha;
}

Core::String TextureCache::PictureKey(const char* fileName, bool nonPowerOfTwoAllowed, int32_t maximumSize)
{
    // One file under its several spellings (separators, runs of them) is one picture.
    const Core::String native = NameKey(Core::String(fileName ? fileName : ""));
    // The device limits are part of the key: one file under "|pot|" and "|any|", or under two
    // maximum sizes, is kept as two pictures.
    return native + (nonPowerOfTwoAllowed ? "|any|" : "|pot|") + Core::IntToString(maximumSize);
}

size_t TextureCache::BytesOf(const KeptPicture& kept)
{
    // Counts everything the entry holds beyond the live textures: file bytes for the change check,
    // any texture waiting on the device, texels and alpha.
    size_t bytes = kept.fileBytes.size() + kept.textureAheadBytes;
    if (kept.picture) {
        for (const PictureLevel& level : kept.picture->chain)
            bytes += level.texels.size();
        if (kept.picture->firstLevelAlpha)
            bytes += kept.picture->firstLevelAlpha->size();
    }
    return bytes;
}

TextureCache::PicturePtr TextureCache::FindPicture(const Core::String& key, const std::vector<uint8_t>& fileBytes,
                                                   bool wholeChain, uint64_t* generation)
{
    std::unique_lock<std::mutex> lock(pictureMutex);
    // Waiting for its turn would cost more than making it here.
    for (auto it = waiting.begin(); it != waiting.end(); ++it)
        if (it->key == key) {
            // The notify wakes WaitForPreparedPictures, whose condition may hold now.
            waiting.erase(it);
            pictureDone.notify_all();
            break;
        }
    // A worker decoding the same key keeps its result before this lookup runs, so the caller does
    // not decode the file a second time.
    pictureDone.wait(lock, [&] { return preparing.count(key) == 0; });
    auto it = pictures.find(key);
    if (it == pictures.end())
        return nullptr;
    // Different bytes mean the file changed on disk: the old entry and any texture it holds are
    // let go, and the caller decodes afresh.
    if (it->second.fileBytes != fileBytes) {
        ErasePictureLocked(it);
        return nullptr;
    }
    // A first-level-only picture cannot serve a mipmapped texture; the entry stays for first-level
    // users.
    if (wholeChain && !it->second.picture->wholeChain)
        return nullptr;
    // The screen being built wants it more than any picture wanted ahead.
    it->second.lastUse = ++useClock;
    if (generation != nullptr)
        *generation = it->second.generation;
    return it->second.picture;
}

uint64_t TextureCache::KeepPicture(const Core::String& key, std::vector<uint8_t> fileBytes, PicturePtr picture)
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    // This runs on the GL thread, so textures of entries that workers let go are deleted here.
    DeleteLetGoTexturesLocked();
    if (!KeepPictureLocked(key, std::move(fileBytes), std::move(picture), ++useClock))
        return 0;
    // Kept by the GL thread for the texture it makes now: nothing to make ahead.
    KeptPicture& kept = pictures[key];
    kept.textureTried = true;
    return kept.generation;
}

bool TextureCache::KeepPictureLocked(const Core::String& key, std::vector<uint8_t> fileBytes, PicturePtr picture,
                                     uint64_t use)
{
    if (!picture)
        return false;
    // The old entry is erased before room is made, so its bytes do not count against the new one;
    // when room cannot be made, the key is left with no entry.
    auto old = pictures.find(key);
    if (old != pictures.end())
        ErasePictureLocked(old);
    KeptPicture entry;
    entry.fileBytes = std::move(fileBytes);
    entry.picture = std::move(picture);
    const size_t bytes = BytesOf(entry);
    // Only entries whose use is below this one may be let go; entries wanted as much or more keep
    // their place.
    if (!MakeRoomLocked(bytes, use, nullptr))
        return false;
    // Each kept picture gets a fresh generation, so a texture made from a replaced picture no
    // longer matches in ReleaseTexels or KeepTexture.
    entry.generation = ++generations;
    entry.lastUse = use;
    pictures[key] = std::move(entry);
    keptBytes += bytes;
    return true;
}

bool TextureCache::MakeRoomLocked(size_t bytes, uint64_t use, const KeptPicture* except)
{
    // A picture larger than the whole budget is refused before anything is let go.
    if (bytes > kKeptPictureBudget)
        return false;
    // With the 48 MiB budget, keptBytes at 40 MiB and bytes at 10 MiB, 2 MiB must be freed: the
    // least-used eligible entries go one at a time until the sum fits. Entries let go before a
    // false return stay gone.
    while (keptBytes + bytes > kKeptPictureBudget) {
        auto least = pictures.end();
        for (auto it = pictures.begin(); it != pictures.end(); ++it)
            if (&it->second != except && it->second.lastUse < use &&
                (least == pictures.end() || it->second.lastUse < least->second.lastUse))
                least = it;
        // Nothing left is used less than `use`, so the request loses to entries wanted as much or
        // more.
        if (least == pictures.end())
            return false;
        ErasePictureLocked(least);
    }
    return true;
}

void TextureCache::ErasePictureLocked(std::map<Core::String, KeptPicture>::iterator it)
{
    // A worker may let a picture go too: its texture is deleted on the GL thread later.
    if (it->second.textureAhead != 0)
        texturesToDelete.push_back(it->second.textureAhead);
    // BytesOf is taken before the erase and matches what was added when the entry was stored, so
    // keptBytes stays the sum over all entries.
    keptBytes -= BytesOf(it->second);
    pictures.erase(it);
}

void TextureCache::ReleaseTexels(const Core::String& key, uint64_t generation)
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    auto it = pictures.find(key);
    // A different generation means the picture was replaced after the texture was made, so the new
    // picture's texels are left alone.
    if (it == pictures.end() || it->second.generation != generation)
        return;
    // Marked as tried so MakeTexturesAhead does not make a second texture of a picture already on
    // the device.
    it->second.textureTried = true;
    keptBytes -= BytesOf(it->second);
    // A texture being filled on the uploader holds the texels until it is done.
    it->second.picture = WithoutTexels(it->second.picture);
    keptBytes += BytesOf(it->second);
}

void TextureCache::DeleteLetGoTexturesLocked()
{
    // Deletes all queued names in one call and empties the queue; only GL-thread callers reach it.
    if (!texturesToDelete.empty()) {
        glDeleteTextures(static_cast<GLsizei>(texturesToDelete.size()), texturesToDelete.data());
        texturesToDelete.clear();
    }
}

size_t TextureCache::MakeTexturesAhead(double budgetMilliseconds, UploadFunction upload)
{
    const auto begin = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(pictureMutex);
    DeleteLetGoTexturesLocked();
    for (;;) {
        auto next =
            std::find_if(pictures.begin(), pictures.end(),
                         [](const std::pair<const Core::String, KeptPicture>& e) { return !e.second.textureTried; });
        // Returns 0 once every entry has been tried.
        if (next == pictures.end())
            return 0;
        const double spent =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        // The time is checked before each upload, so a zero budget uploads nothing, and the last
        // upload may run past the budget.
        if (spent >= budgetMilliseconds)
            return static_cast<size_t>(std::count_if(
                pictures.begin(), pictures.end(),
                [](const std::pair<const Core::String, KeptPicture>& e) { return !e.second.textureTried; }));
        // A kept picture is never changed: it is uploaded outside the lock, so the workers
        // are not held up by the driver.
        const Core::String key = next->first;
        const PicturePtr picture = next->second.picture;
        // Marked before the upload, so an upload that fails or is thrown away is not tried again.
        next->second.textureTried = true;
        if (!picture->HasTexels())
            continue;
        lock.unlock();
        uint32_t name = upload(*picture, picture->chain.size());
        lock.lock();
        // The entry may have gone or been replaced meanwhile.
        auto again = pictures.find(key);
        // The name is stored only when the entry still holds this same picture and no texture is
        // waiting; otherwise nobody owns the new texture and it is deleted at once.
        if (name != 0 && again != pictures.end() && again->second.picture == picture &&
            again->second.textureAhead == 0) {
            // The device's texture takes the place of the texels, byte for byte.
            keptBytes -= BytesOf(again->second);
            again->second.textureAhead = name;
            again->second.textureAheadBytes = picture->LevelBytes(picture->chain.size());
            again->second.picture = WithoutTexels(picture);
            keptBytes += BytesOf(again->second);
        } else if (name != 0) {
            glDeleteTextures(1, &name);
        }
    }
}

uint32_t TextureCache::TakeTextureMadeAhead(const Core::String& key, size_t levels)
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    DeleteLetGoTexturesLocked();
    auto it = pictures.find(key);
    // The level count must match, so a mipmapped texture is never handed to a request for one
    // level, or the reverse.
    if (it == pictures.end() || it->second.textureAhead == 0 || it->second.picture->chain.size() != levels)
        return 0;
    const uint32_t name = it->second.textureAhead;
    // The texture's bytes leave the budget because the caller owns it now; the entry keeps its
    // file bytes and sizes.
    keptBytes -= it->second.textureAheadBytes;
    it->second.textureAhead = 0;
    it->second.textureAheadBytes = 0;
    // Taking the texture counts as a use, the highest so far.
    it->second.lastUse = ++useClock;
    return name;
}

bool TextureCache::KeepTexture(const Core::String& key, size_t levels, uint32_t name, uint64_t generation)
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    DeleteLetGoTexturesLocked();
    auto it = pictures.find(key);
    if (name == 0 || it == pictures.end() || it->second.textureAhead != 0 || it->second.generation != generation ||
        it->second.picture->chain.size() != levels)
        return false;
    // Pictures used since this one was (the next screen's) stay; older ones make room.
    const size_t bytes = it->second.picture->LevelBytes(levels);
    // `except` keeps the entry itself from being let go; only entries used before it make room, so
    // pictures asked for since it stay, even when that means the texture is refused.
    if (!MakeRoomLocked(bytes, it->second.lastUse, &it->second))
        return false;
    it->second.textureAhead = name;
    it->second.textureAheadBytes = bytes;
    // Marked as tried so MakeTexturesAhead skips the entry; the handed-back texture already stands
    // in for its texels.
    it->second.textureTried = true;
    keptBytes += bytes;
    return true;
}

size_t TextureCache::GetKeptPictureCount() const
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    return pictures.size();
}

std::vector<Core::String> TextureCache::GetKeptPictureKeys() const
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    std::vector<Core::String> keys;
    for (const auto& entry : pictures)
        keys.push_back(entry.first);
    return keys;
}

size_t TextureCache::GetKeptBytes() const
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    return keptBytes;
}

// Requires `uses` to hold at least as many values as `files`; they are matched by index.
void TextureCache::ListLocked(const std::vector<PictureRequest>& files, bool nonPowerOfTwoAllowed, int32_t maximumSize,
                              const std::vector<uint64_t>& uses)
{
    for (size_t i = 0; i < files.size(); ++i) {
        const PictureRequest& file = files[i];
        Preparation entry;
        entry.fileName = file.fileName;
        entry.key = PictureKey(file.fileName.c_str(), nonPowerOfTwoAllowed, maximumSize);
        entry.wholeChain = file.wholeChain;
        entry.nonPowerOfTwoAllowed = nonPowerOfTwoAllowed;
        entry.maximumSize = maximumSize;
        entry.use = uses[i];
        auto kept = pictures.find(entry.key);
        // A kept picture that already has the levels asked for is not prepared again; std::max
        // keeps a higher use the entry already has.
        if (kept != pictures.end() && (kept->second.picture->wholeChain || !entry.wholeChain)) {
            kept->second.lastUse = std::max(kept->second.lastUse, entry.use);
            continue;
        }
        // A key that is being prepared or is already waiting is not listed again, so no file is
        // decoded twice at once.
        if (preparing.count(entry.key) != 0)
            continue;
        bool listed = false;
        for (const Preparation& other : waiting)
            listed = listed || other.key == entry.key;
        if (!listed)
            waiting.push_back(std::move(entry));
    }
}

void TextureCache::StartWorkersLocked(unsigned workerCount)
{
    // Threads are only added, up to the count; a smaller count later stops none.
    while (workers.size() < workerCount)
        workers.emplace_back([this] { PrepareOnWorker(); });
    // Wakes idle workers for the entries just listed.
    pictureDone.notify_all();
}

void TextureCache::PreparePictures(const std::vector<PictureRequest>& files, bool nonPowerOfTwoAllowed,
                                   int32_t maximumSize, unsigned workerCount)
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    if (stopping)
        return;
    // Needed now: wanted as much as what the GL thread asks for.
    std::vector<uint64_t> uses;
    // Each file gets a use above every earlier one, the first file the lowest, so these entries
    // outrank everything kept before.
    for (size_t i = 0; i < files.size(); ++i)
        uses.push_back(++useClock);
    ListLocked(files, nonPowerOfTwoAllowed, maximumSize, uses);
    StartWorkersLocked(workerCount);
}

void TextureCache::WantPictures(const std::vector<PictureRequest>& files, bool nonPowerOfTwoAllowed,
                                int32_t maximumSize, unsigned workerCount)
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    if (stopping)
        return;
    DeleteLetGoTexturesLocked();
    // The live textures' pictures are wanted most (a live texture hands its name back to its
    // entry), then the files in their order: the first listed is used last.
    const uint64_t base = useClock;
    // With base 10 and three files, useClock becomes 14: the live textures' entries take 14, and
    // the files take 13, 12 and 11 in their order.
    useClock += files.size() + 1;
    std::set<Core::String> wanted;
    for (const TextureOGL* texture : live) {
        const Core::String& key = texture->GetPictureKey();
        // A texture with no picture key has no kept entry to protect.
        if (key.empty())
            continue;
        wanted.insert(key);
        auto kept = pictures.find(key);
        if (kept != pictures.end())
            kept->second.lastUse = useClock;
    }
    std::vector<uint64_t> uses;
    for (size_t i = 0; i < files.size(); ++i) {
        wanted.insert(PictureKey(files[i].fileName.c_str(), nonPowerOfTwoAllowed, maximumSize));
        uses.push_back(base + files.size() - i);
    }
    // Entries that are neither listed now nor of a live texture are erased, which queues any
    // texture they had waiting on the device.
    for (auto it = pictures.begin(); it != pictures.end();) {
        auto next = std::next(it);
        if (wanted.count(it->first) == 0)
            ErasePictureLocked(it);
        it = next;
    }
    // Deletes the names just queued, since this runs on the GL thread.
    DeleteLetGoTexturesLocked();
    // Files still listed are listed again in the new order (the screen's most wanted, such as
    // a level just selected, may have been last before).
    std::set<Core::String> relisted;
    for (const PictureRequest& file : files)
        relisted.insert(PictureKey(file.fileName.c_str(), nonPowerOfTwoAllowed, maximumSize));
    // Waiting entries of live textures that are not relisted keep their place.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const Preparation& entry) {
                                     return wanted.count(entry.key) == 0 || relisted.count(entry.key) != 0;
                                 }),
                  waiting.end());
    // Relisted and new files are added in the new order, after the live textures' entries that are
    // still waiting.
    ListLocked(files, nonPowerOfTwoAllowed, maximumSize, uses);
    StartWorkersLocked(workerCount);
}

size_t TextureCache::GetPicturesBeingPrepared() const
{
    std::lock_guard<std::mutex> lock(pictureMutex);
    return waiting.size() + preparing.size();
}

void TextureCache::WaitForPreparedPictures()
{
    std::unique_lock<std::mutex> lock(pictureMutex);
    // Woken by workers as they finish a file, and by FindPicture when it takes a file off the
    // list.
    pictureDone.wait(lock, [this] { return waiting.empty() && preparing.empty(); });
}

void TextureCache::PrepareOnWorker()
{
    std::unique_lock<std::mutex> lock(pictureMutex);
    for (;;) {
        // Wakes on stopping or on new work; a stopping worker leaves even if entries remain.
        pictureDone.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping)
            return;
        Preparation entry = std::move(waiting.front());
        waiting.pop_front();
        // Marked as preparing before unlocking, so FindPicture waits for this file instead of
        // decoding it too.
        preparing.insert(entry.key);
        // Reading and decoding run without the lock, so other workers and the GL thread are not
        // held up.
        lock.unlock();
        std::vector<uint8_t> bytes;
        PicturePtr picture;
        if (PAL::ReadWholeFile(entry.fileName.c_str(), bytes))
            picture = MakePictureOfFile(entry.fileName, bytes, entry.wholeChain, entry.nonPowerOfTwoAllowed,
                                        entry.maximumSize);
        lock.lock();
        // Erased before the picture is kept and waiters are notified, so FindPicture sees the kept
        // entry when it wakes.
        preparing.erase(entry.key);
        // Kept where the budget holds it without letting go of a picture wanted more.
        if (picture && !stopping)
            KeepPictureLocked(entry.key, std::move(bytes), std::move(picture), entry.use);
        // Notifies even when the file could not be read or decoded, so no waiter hangs on a key
        // that will never be kept.
        pictureDone.notify_all();
    }
}

void TextureCache::StopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(pictureMutex);
        // The list is cleared so no worker takes new work; a worker in mid-decode finishes but
        // does not keep its result.
        stopping = true;
        waiting.clear();
        pictureDone.notify_all();
    }
    // Joined outside the lock, because a worker needs the lock to finish its current file.
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
}

} // namespace Renderer
