#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"

namespace Renderer {

// An image in memory: 32-bit RGBA pixels (format code 0), rows one after another. For
// decoded image files the first row in memory is the bottom row of the picture, which is
// OpenGL's order. A surface that cannot be made from its file becomes a grey test pattern,
// so a missing image never stops the program.
class Surface : public Core::Object {
public:
    // Decodes a ".png", ".bmp" or ".jpg" file (suffix case ignored), else reads a raw
    // surface file, else makes the test pattern.
    explicit Surface(const char* fileName);
    // Width × height zero pixels.
    Surface(int32_t width, int32_t height, int32_t formatCode);

    int32_t GetFormat() const { return format; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    int32_t GetPitch() const { return pitch; }
    uint8_t* GetPixels() { return pixels.data(); }
    const uint8_t* GetPixels() const { return pixels.data(); }
    size_t GetPixelBytes() const { return pixels.size(); }

    // Decodes an image file with stb_image. False when the suffix is not one of the three
    // or the file does not decode.
    bool LoadWithImageDecoder(const char* fileName);
    // Decodes image bytes (PNG, BMP or JPG) into this surface: rows bottom-up, fully
    // transparent pixels recoloured from their visible neighbours.
    bool DecodeImage(const uint8_t* data, size_t size);
    // The raw surface form: format code, width, height and pitch (little-endian unsigned
    // 32-bit each), then width × height × 4 pixel bytes. Accepted only with format 0,
    // pitch = 4 × width, 1 ≤ width, height ≤ maxSize and the whole pixel block present.
    bool ReadRawSurface(const uint8_t* data, size_t size, int32_t maxSize);
    // Reads a raw surface file; the size limit is the current renderer's maximum texture size.
    bool LoadRawFile(const char* fileName);

    // 256 × 256; the pixel in row r and column c is grey (r XOR c) with alpha 255.
    void MakeTestPattern();

    // Whether an upper-case copy of the name ends with ".PNG", ".BMP" or ".JPG".
    static bool HasImageSuffix(const char* fileName);

    // The most pixels a decoded picture may have, whatever its format: 4096 x 4096 (64 MB
    // of RGBA), ten times the pixels of the game's largest picture (1602 x 1024). A header that
    // claims more is refused before any pixel memory is reserved.
    static constexpr uint64_t kMaxDecodedPixels = 4096ull * 4096ull;

    // The one image decoder: PNG, BMP or JPG bytes into RGBA rows, top row first.
    static bool DecodeTopDown(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width,
                              int32_t& height);
    // The same for a file whose name has an image suffix.
    static bool ReadImageFile(const char* fileName, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

    // Replaces the pixels by an image given top row first (RGBA): flips it bottom-up and
    // recolours its fully transparent pixels.
    void SetFromTopDownImage(const uint8_t* rgba, int32_t width, int32_t height);
    // The texels SetFromTopDownImage keeps, into `texels` (any thread may call it).
    static void TexelsFromTopDownImage(const uint8_t* rgba, int32_t width, int32_t height,
                                       std::vector<uint8_t>& texels);

private:
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    std::vector<uint8_t> pixels;
};

// Red, green, blue and alpha of a fully transparent pixel of a top-down RGBA image: the
// mean colour of its visible neighbours (truncated), alpha 0; its own colour when no
// neighbour is visible.
struct PixelRGBA {
    uint8_t r, g, b, a;
};
PixelRGBA FillTransparentPixel(const uint8_t* rgba, int32_t width, int32_t height, int32_t stride, int32_t x,
                               int32_t y);

// The image decoder of this platform (stb_image 2.27) trusts the symbol counts of a JPEG
// Huffman table and writes past its 256 slots when they add up to more. The decoder is
// given a JPEG only when every table of every DHT segment fits; bytes that are not a JPEG
// pass.
bool JpegHuffmanTablesFit(const uint8_t* data, size_t size);

// base raised to a signed integer exponent by repeated squaring; a negative exponent gives
// the reciprocal.
float FloatPower(float base, int32_t exponent);

// The largest edge a raw surface may have when no renderer is there to say.
constexpr int32_t kDefaultMaximumSurfaceSize = 16384;

} // namespace Renderer
