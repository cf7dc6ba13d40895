#include "engine/scene/Engine_SpriteAnimation.h"

#include "engine/scene/Engine_ResourcePath.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

namespace {
// The stored form of a sheet's name: backslashes, one between components.
// A sheet read back from a save is opened through a '/' path; its name must still be
// written as the first save wrote it, so a loaded game saves the same bytes again.
std::string StoredSheetName(const std::string& fileName)
{
    std::string stored;
    for (char c : ResourcePath::NameUnderResources(fileName)) {
        const bool separator = c == '/' || c == '\\';
        if (separator && !stored.empty() && stored.back() == '\\')
            continue;
        stored += separator ? '\\' : c;
    }
    return stored;
}
} // namespace

SpriteAnimation::SpriteAnimation(Core::RefPtr<Renderer::ITexture> t, int32_t w, int32_t h,
                                 const std::vector<SpriteFrame>& f)
    : frames(f), texture(t), loopStartingFrame(0), loopEndingFrame(f.empty() ? 0 : int32_t(f.size()) - 1),
      frameWidth(w), frameHeight(h)
{
}

SpriteAnimation::~SpriteAnimation() = default;

Core::Object* SpriteAnimation::Create()
{
    return new ("Engine_Sprite", 14) SpriteAnimation();
}

void SpriteAnimation::SaveToFile(Core::File& file)
{
    file.WriteUInt32(static_cast<uint32_t>(frames.size()));
    for (const SpriteFrame& f : frames) {
        file.WriteInt32(f.column);
        file.WriteInt32(f.row);
        file.WriteFloat(f.delay);
    }
    Core::WriteString(file, name);
    // The sheet is stored by its name under the resources folder, and read back against
    // that folder too, whatever load directory is set at either time: the program may have
    // moved, and saves and loads set different load directories.
    const std::string fileName = texture ? texture->GetFileName() : "";
    const std::string stored = StoredSheetName(fileName);
    Core::WriteString(file, Core::String(stored.c_str()));
    file.WriteInt32(loopStartingFrame);
    file.WriteInt32(loopEndingFrame);
    file.WriteInt32(frameWidth);
    file.WriteInt32(frameHeight);
}

namespace {
uint64_t g_sheetVersion = 1;
} // namespace

uint64_t SpriteAnimation::GetSheetVersion()
{
    return g_sheetVersion;
}

void SpriteAnimation::LoadFromFile(Core::File& file)
{
    ++g_sheetVersion;
    const uint32_t count = file.ReadUInt32();
    // Each frame takes 12 bytes; a larger count than the bytes left is damage.
    if (file.Failed() || count > file.GetBytesLeft() / 12) {
        file.MarkFailed();
        return;
    }
    frames.reserve(frames.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        SpriteFrame f;
        f.column = file.ReadInt32();
        f.row = file.ReadInt32();
        f.delay = file.ReadFloat();
        frames.push_back(f);
    }
    Core::ReadString(file, name);
    Core::String stored;
    Core::ReadString(file, stored);
    std::string path;
    if (!file.Failed() && ResourcePath::Join(ResourcePath::GetResourcesDirectory(), stored.c_str(), path))
        texture = Renderer::LoadTexture(path.c_str(), true);
    loopStartingFrame = file.ReadInt32();
    loopEndingFrame = file.ReadInt32();
    frameWidth = file.ReadInt32();
    frameHeight = file.ReadInt32();
}

} // namespace Engine
