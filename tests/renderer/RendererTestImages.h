#pragma once
// Small images the tests make themselves, written with stb_image_write.
#include <cstdint>
#include <string>
#include <vector>

namespace RendererTest {

// A PNG file of the given RGBA pixels, top row first; returns the path.
std::string WritePng(const std::string& name, int width, int height, const std::vector<uint8_t>& rgbaTopDown);
std::string WriteBmp(const std::string& name, int width, int height, const std::vector<uint8_t>& rgbaTopDown);
std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
// In memory.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgbaTopDown);
std::vector<uint8_t> EncodeJpg(int width, int height, const std::vector<uint8_t>& rgbaTopDown);
// A folder of this test process for the files above.
std::string TempPath(const std::string& name);

// The 2 × 2 picture: top-left opaque red, top-right opaque blue, bottom-left opaque
// green, bottom-right fully transparent white.
std::vector<uint8_t> FourColourPicture();

// A raw surface file's bytes: header words, then the pixel block.
std::vector<uint8_t> RawSurface(uint32_t format, uint32_t width, uint32_t height, uint32_t pitch, size_t pixelBytes);

} // namespace RendererTest
