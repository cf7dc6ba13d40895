#pragma once
// Pictures the program draws, checked against golden pictures a person has looked at.
// Software rasterisers may differ in the last bit of filtering and blending, so a test
// compares shrunk pictures (box averages) and bounds the mean and the worst difference.
// With VELMORA_UPDATE_GOLDEN=1 a test rewrites its golden file instead of comparing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{

struct RgbPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // top row first
};

// Box average of factor x factor blocks of an RGBA picture (top row first), as RGB.
RgbPicture Shrink(const std::vector<std::uint8_t>& rgba, int width, int height, int factor);

// True when the golden pictures are to be rewritten (VELMORA_UPDATE_GOLDEN=1).
bool UpdateGoldenRequested();
bool WriteGolden(const std::string& path, const RgbPicture& picture);

// Per-channel differences of a picture against a golden PNG file.
struct GoldenDifference
{
    std::string problem;    // empty when the file was read and has the picture's size
    double mean = 0.0;      // mean absolute difference over every channel
    int worst = 0;          // the largest one
    std::size_t beyond = 0; // how many exceed the `far` limit given
};
GoldenDifference CompareWithGolden(const std::string& goldenPath, const RgbPicture& picture, int far);

} // namespace TestSupport
