#include "framework/Orvane_PicturesAhead.h"

#include <algorithm>
#include <sys/stat.h>
#include <thread>

#include "pal/PAL_FileSystem.h"
#include "pal/PAL_ThreadManager.h"
#include "renderer/Renderer_PicturesBeforeDevice.h"
#include "renderer/Renderer_Surface.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_TextureCache.h"

namespace Orvane {

void WantPicturesAhead(const std::vector<std::pair<std::string, bool>>& files)
{
    Renderer::WantPictures(files);
}

static std::vector<std::pair<std::string, bool>> PicturesLargestFirst(std::vector<std::pair<std::string, bool>> files)
{
    std::vector<std::pair<off_t, size_t>> sizes;
    for (size_t i = 0; i < files.size(); ++i) {
        struct stat info;
        const std::string native = PAL::NativePath(files[i].first.c_str());
        sizes.emplace_back(stat(native.c_str(), &info) == 0 ? info.st_size : 0, i);
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::pair<std::string, bool>> ordered;
    for (const auto& entry : sizes)
        ordered.push_back(std::move(files[entry.second]));
    return ordered;
}

void PreparePicturesLargestFirst(std::vector<std::pair<std::string, bool>> files)
{
    Renderer::PreparePictures(PicturesLargestFirst(std::move(files)));
}

void DecodePicturesBeforeDevice(std::vector<std::pair<std::string, bool>> files)
{
    if (files.empty())
        return;
    // The main thread is busy with the display meanwhile: two more cores where there are.
    // Counted among the cores the process may use: on two, a second worker would only take
    // turns with the main thread, whose display start-up is the longer of the two.
    const unsigned cores = PAL::ThreadManager::GetUsableCoreCount();
    Renderer::PicturesBeforeDevice::Start(PicturesLargestFirst(std::move(files)),
                                          std::max(1u, std::min(2u, cores - 1)));
}

bool MakeTexturesAhead(double budgetMilliseconds)
{
    Renderer::TextureCache* cache = Renderer::TextureCache::GetInstance();
    const bool preparing = cache != nullptr && cache->GetPicturesBeingPrepared() != 0;
    return Renderer::MakeTexturesAhead(budgetMilliseconds) == 0 && !preparing;
}

} // namespace Orvane
