/*
 * Writes test pictures into the test framework's temporary folder, under names carrying the
 * process id. It encodes PNG and JPEG into memory through stb_image_write's callback writer, and
 * builds raw surface files byte by byte.
 */
#include "RendererTestImages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <stb_image_write.h>

namespace RendererTest {

std::string TempPath(const std::string& name)
{
    // The process id keeps parallel test processes from overwriting each other's files of the same
    // name.
    return testing::TempDir() + "velmora_renderer_" + std::to_string(getpid()) + "_" + name;
}

std::string WritePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba)
{
    const std::string path = TempPath(name);
    // A failed write is recorded as a test failure, but the path is returned anyway. The row
    // stride is w × 4 bytes.
    EXPECT_NE(0, stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4));
    return path;
}

std::string WriteBmp(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba)
{
    const std::string path = TempPath(name);
    EXPECT_NE(0, stbi_write_bmp(path.c_str(), w, h, 4, rgba.data()));
    return path;
}

std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = TempPath(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

namespace {
// stb calls this for each block of output, and each block is appended to the vector passed as
// context.
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}
} // namespace

std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    stbi_write_png_to_func(&Append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::vector<uint8_t> EncodeJpg(int w, int h, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> out;
    // Quality 90 is lossy, so a decoded JPEG only comes near its source colours.
    stbi_write_jpg_to_func(&Append, &out, w, h, 4, rgba.data(), 90);
    return out;
}

std::vector<uint8_t> FourColourPicture()
{
    return {255, 0, 0, 255, 0, 0, 255, 255,     // top row: red, blue
            0, 255, 0, 255, 255, 255, 255, 0};  // bottom row: green, transparent white
}

// Four little-endian 32-bit header words make 16 bytes. The pixel bytes follow, each i × 7 + 1
// wrapped to a byte: 1, 8, 15 and so on. RawSurface(0, 3, 2, 12, 24) gives 40 bytes.
std::vector<uint8_t> RawSurface(uint32_t format, uint32_t width, uint32_t height, uint32_t pitch, size_t pixelBytes)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {format, width, height, pitch})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    for (size_t i = 0; i < pixelBytes; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    return bytes;
}

} // namespace RendererTest
