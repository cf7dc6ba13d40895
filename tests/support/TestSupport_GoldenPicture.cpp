/*
 * Shrinks RGBA frames into RGB box averages, writes them as PNG golden files with stb_image_write,
 * and compares a picture channel by channel with a golden PNG decoded by a private stb_image
 * reader; VELMORA_UPDATE_GOLDEN chooses between writing and comparing.
 */
#include "TestSupport_GoldenPicture.h"

#include <cstdlib>

#include <stb_image_write.h>

// A private copy of the PNG reader for the golden files.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace TestSupport
{

RgbPicture Shrink(const std::vector<std::uint8_t>& rgba, int width, int height, int factor)
{
    RgbPicture out;
    // Integer division drops partial blocks at the right and bottom: a 5 x 3 picture at factor 2
    // gives 2 x 1. factor must be positive.
    out.width = width / factor;
    out.height = height / factor;
    out.rgb.resize(std::size_t(out.width) * std::size_t(out.height) * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += rgba[((std::size_t(y) * factor + dy) * width + std::size_t(x) * factor + dx) * 4 + c];
                // The average truncates: 255 and 0 give 127.
                out.rgb[(std::size_t(y) * out.width + x) * 3 + c] = std::uint8_t(sum / (factor * factor));
            }
    return out;
}

bool UpdateGoldenRequested()
{
    const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
    // Only a value whose first character is '1' counts.
    return update != nullptr && update[0] == '1';
}

bool WriteGolden(const std::string& path, const RgbPicture& picture)
{
    // The row stride is width * 3, with no padding.
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3) != 0;
}

GoldenDifference CompareWithGolden(const std::string& goldenPath, const RgbPicture& picture, int far)
{
    GoldenDifference result;
    int width = 0, height = 0, channels = 0;
    // Asking for 3 components turns a grey or RGBA PNG into RGB, so its bytes line up with
    // picture.rgb.
    stbi_uc* golden = stbi_load(goldenPath.c_str(), &width, &height, &channels, 3);
    if (golden == nullptr)
    {
        result.problem = "cannot read the golden picture " + goldenPath;
        return result;
    }
    if (width != picture.width || height != picture.height)
    {
        result.problem = "the golden picture is " + std::to_string(width) + " x " + std::to_string(height) +
                         ", the picture " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
        stbi_image_free(golden);
        return result;
    }
    long long sum = 0;
    for (std::size_t i = 0; i < picture.rgb.size(); ++i)
    {
        const int d = std::abs(int(picture.rgb[i]) - int(golden[i]));
        sum += d;
        result.worst = d > result.worst ? d : result.worst;
        // beyond counts channels whose difference is strictly greater than far.
        result.beyond += d > far;
    }
    stbi_image_free(golden);
    // The mean is taken over channels, not pixels: differences of 30 and 5 among 6 channels give
    // 35 / 6.
    result.mean = picture.rgb.empty() ? 0.0 : double(sum) / double(picture.rgb.size());
    return result;
}

} // namespace TestSupport
