/*
 * Turns image files, image bytes and a raw pixel form into RGBA surfaces, and falls back to a grey
 * test pattern when nothing loads. A named file goes first to the image decoder path: suffix
 * check, whole-file read, JPEG Huffman screening and bounds on the claimed picture size, then
 * stb_image decodes it. Failing that, the file is read as a raw surface no larger than the current
 * renderer's maximum texture size. Every decoded picture passes through one step that stores rows
 * bottom-up and gives fully transparent pixels the mean colour of their visible neighbours.
 */
#include "renderer/Renderer_Surface.h"

#include "pal/PAL_FileSystem.h"
#include "pal/PAL_MessageBox.h"
#include "renderer/Internal_OGLRenderer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "renderer/Internal_ImageDecoder.h"

namespace Renderer {

namespace {

constexpr uint64_t kMaximumExpansion = 1032;

// Little-endian: p[0] is the lowest byte, so the bytes 10 00 00 00 read as 16.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// Walks the marker segments after the start-of-image marker; bytes that do not begin FF D8 are not
// judged here and pass.
bool JpegHuffmanTablesFit(const uint8_t* d, size_t n)
{
    if (n < 2 || d[0] != 0xFF || d[1] != 0xD8)
        return true;
    size_t p = 2;
    // Keeping p + 1 below n lets the marker byte after each FF be read.
    while (p + 1 < n) {
        if (d[p] != 0xFF) { // entropy-coded data between markers
            ++p;
            continue;
        }
        const uint8_t marker = d[p + 1];
        if (marker == 0xFF) { // fill byte
            ++p;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            p += 2; // stuffed byte, TEM, restart markers: no length
            continue;
        }
        if (marker == 0xD9)
            return true;
        if (p + 4 > n)
            return true; // truncated: the decoder fails on its own
        // Big-endian segment length that counts its own two bytes but not the marker. For example,
        // 00 43 gives 67, so the next segment starts at p + 2 + 67.
        const size_t length = size_t(d[p + 2]) << 8 | d[p + 3];
        if (length < 2)
            return false;
        const size_t end = p + 2 + length;
        if (marker == 0xC4) {
            // One DHT segment may hold several tables: each has a class/id byte, sixteen counts of
            // codes per bit length, then as many symbol bytes as the counts add up to.
            for (size_t q = p + 4; q < end && q < n;) {
                // The table byte and all sixteen counts must be present; a table cut short refuses
                // the whole file.
                if (q + 17 > n)
                    return false;
                size_t symbols = 0;
                for (size_t i = 1; i <= 16; ++i)
                    symbols += d[q + i];
                // Counts adding up to, say, 300 would overrun the 256 symbol slots.
                if (symbols > 256)
                    return false;
                q += 17 + symbols;
            }
        }
        // A segment that runs past the buffer ends the loop, and the walk returns true.
        p = end;
    }
    return true;
}

Surface::Surface(const char* fileName)
{
    if (LoadWithImageDecoder(fileName))
        return;
    if (LoadRawFile(fileName))
        return;
    // An empty name asks for the test pattern; a named file that failed is said out loud.
    if (fileName && *fileName)
        PAL::ReportUnreadableResource("image", fileName, "a grey test pattern stands in for it");
    MakeTestPattern();
}

// Negative sizes leave the pixel buffer empty, while width, height and pitch keep the values
// given.
Surface::Surface(int32_t w, int32_t h, int32_t formatCode)
    : format(formatCode), width(w), height(h), pitch(w * 4),
      pixels(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0)
{
}

bool Surface::HasImageSuffix(const char* fileName)
{
    if (!fileName)
        return false;
    const size_t n = std::strlen(fileName);
    if (n < 4)
        return false;
    // Only the last four characters are compared, so "a.jpeg" is not taken as an image.
    char tail[5] = {};
    for (int i = 0; i < 4; ++i)
        tail[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(fileName[n - 4 + i])));
    return std::strcmp(tail, ".PNG") == 0 || std::strcmp(tail, ".BMP") == 0 || std::strcmp(tail, ".JPG") == 0;
}

bool Surface::DecodeTopDown(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& w, int32_t& h)
{
    // The upper bound keeps the conversion to int for stb_image lossless.
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX))
        return false;
    int iw = 0, ih = 0, channels = 0;
    // The size a header claims is checked against the bytes there are before any pixel
    // memory is reserved: none of the three formats packs more than about a thousand
    // output bytes into one input byte (deflate's limit is 1032 to 1).
    if (!JpegHuffmanTablesFit(data, size))
        return false;
    // Only the header is read here, so the dimensions are known before any decoding.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &iw, &ih, &channels) || iw <= 0 || ih <= 0)
        return false;
    // A small file can still claim a huge picture (a run-length BMP, a deflated PNG of one
    // colour): the budget bounds what any file may cost.
    if (uint64_t(iw) * uint64_t(ih) > kMaxDecodedPixels)
        return false;
    // For example, a 100-byte file may claim at most (100 × 1032 + 4096) / 4 = 26824 pixels.
    if (uint64_t(iw) * uint64_t(ih) * 4 > uint64_t(size) * kMaximumExpansion + 4096)
        return false;
    // The last argument asks for four channels whatever the file holds, so the result is iw × ih ×
    // 4 bytes.
    stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &iw, &ih, &channels, 4);
    if (!decoded)
        return false;
    w = iw;
    h = ih;
    // Copied into the vector so the stb buffer can be freed at once.
    rgba.assign(decoded, decoded + static_cast<size_t>(iw) * static_cast<size_t>(ih) * 4);
    stbi_image_free(decoded);
    return true;
}

bool Surface::ReadImageFile(const char* fileName, std::vector<uint8_t>& rgba, int32_t& w, int32_t& h)
{
    if (!HasImageSuffix(fileName))
        return false;
    std::vector<uint8_t> bytes;
    if (!PAL::ReadWholeFile(fileName, bytes))
        return false;
    return DecodeTopDown(bytes.data(), bytes.size(), rgba, w, h);
}

bool Surface::LoadWithImageDecoder(const char* fileName)
{
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!ReadImageFile(fileName, rgba, w, h))
        return false;
    SetFromTopDownImage(rgba.data(), w, h);
    return true;
}

bool Surface::DecodeImage(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (!DecodeTopDown(data, size, rgba, w, h))
        return false;
    SetFromTopDownImage(rgba.data(), w, h);
    return true;
}

void Surface::SetFromTopDownImage(const uint8_t* rgba, int32_t w, int32_t h)
{
    format = 0;
    width = w;
    height = h;
    pitch = w * 4;
    TexelsFromTopDownImage(rgba, w, h, pixels);
}

void Surface::TexelsFromTopDownImage(const uint8_t* rgba, int32_t w, int32_t h, std::vector<uint8_t>& texels)
{
    const size_t stride = static_cast<size_t>(w) * 4;
    // Rows are copied straight in (the picture's last row becomes the first row in memory),
    // so the buffer is never cleared only to be overwritten.
    texels.clear();
    texels.reserve(stride * static_cast<size_t>(std::max(h, 0)));
    // First pass: with h = 3, the picture's rows 2, 1 and 0 are appended in that order.
    for (int32_t y = h - 1; y >= 0; --y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * stride;
        texels.insert(texels.end(), row, row + stride);
    }
    uint8_t* out = texels.data();
    // The second pass walks the same bottom-up order, so out tracks the copied texels. Neighbours
    // are read from the untouched source, so a filled pixel never feeds a later fill.
    for (int32_t y = h - 1; y >= 0; --y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < w; ++x, out += 4) {
            if (row[x * 4 + 3] != 0)
                continue;
            const PixelRGBA f = FillTransparentPixel(rgba, w, h, static_cast<int32_t>(stride), x, y);
            out[0] = f.r;
            out[1] = f.g;
            out[2] = f.b;
            out[3] = 0;
        }
    }
}

PixelRGBA FillTransparentPixel(const uint8_t* rgba, int32_t w, int32_t h, int32_t stride, int32_t x, int32_t y)
{
    // The eight neighbours, clockwise from the upper left of a top-down image.
    static const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    for (const auto& o : offsets) {
        const int32_t nx = x + o[0], ny = y + o[1];
        // Pixels on the border have fewer neighbours to average.
        if (nx < 0 || nx >= w || ny < 0 || ny >= h)
            continue;
        const uint8_t* p = rgba + static_cast<size_t>(ny) * stride + static_cast<size_t>(nx) * 4;
        if (p[3] == 0)
            continue;
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
        ++count;
    }
    const uint8_t* self = rgba + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
    // The own alpha returned here is 0 for every pixel the texel copy passes in.
    if (count == 0)
        return PixelRGBA {self[0], self[1], self[2], self[3]};
    // Truncated mean: red neighbours 10, 20 and 25 give 55 / 3 = 18.
    return PixelRGBA {static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
                      static_cast<uint8_t>(sum[2] / count), 0};
}

bool Surface::ReadRawSurface(const uint8_t* data, size_t size, int32_t maxSize)
{
    if (!data || size < 16)
        return false;
    const uint32_t fmt = ReadU32(data), w = ReadU32(data + 4), h = ReadU32(data + 8), p = ReadU32(data + 12);
    // A maxSize of zero or less refuses every raw surface.
    if (fmt != 0 || w == 0 || h == 0 || maxSize <= 0 || w > uint32_t(maxSize) || h > uint32_t(maxSize))
        return false;
    // Widened to 64 bits so that 4 × width cannot wrap.
    if (uint64_t(p) != uint64_t(w) * 4)
        return false;
    const uint64_t block = uint64_t(w) * uint64_t(h) * 4;
    // size ≥ 16 was checked, so the subtraction cannot wrap. A 2 × 2 surface needs 16 pixel bytes,
    // 32 in all, and bytes past the block are ignored.
    if (block > uint64_t(size) - 16)
        return false;
    format = 0;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    pitch = static_cast<int32_t>(p);
    pixels.assign(data + 16, data + 16 + block);
    return true;
}

bool Surface::LoadRawFile(const char* fileName)
{
    // An empty name goes straight to the test pattern without touching the file system.
    if (!fileName || !*fileName)
        return false;
    std::vector<uint8_t> bytes;
    if (!PAL::ReadWholeFile(fileName, bytes))
        return false;
    OGLRenderer* renderer = GetCurrentOGLRenderer();
    const int32_t maxSize = renderer ? renderer->GetMaxTextureSize() : kDefaultMaximumSurfaceSize;
    return ReadRawSurface(bytes.data(), bytes.size(), maxSize);
}

void Surface::MakeTestPattern()
{
    format = 0;
    width = 256;
    height = 256;
    pitch = 1024;
    pixels.resize(256 * 256 * 4);
    uint8_t* p = pixels.data();
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c, p += 4) {
            // Row 3, column 5 gives 3 XOR 5 = 6.
            const uint8_t v = static_cast<uint8_t>(r ^ c);
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
}

float FloatPower(float base, int32_t exponent)
{
    if (exponent < 0) {
        // Widened first: the negation of the smallest int32 does not fit.
        const int64_t e = -int64_t(exponent);
        float result = 1.0f, b = base;
        // Exponent 5 (binary 101) multiplies in b and then b^4, giving base^5. A zero exponent
        // skips the loop and gives 1.
        for (int64_t k = e; k > 0; k >>= 1) {
            if (k & 1)
                result *= b;
            b *= b;
        }
        // Base 2 with exponent -2 gives 1 / 4 = 0.25; a zero base with a negative exponent gives
        // infinity under float division.
        return 1.0f / result;
    }
    float result = 1.0f, b = base;
    for (int32_t k = exponent; k > 0; k >>= 1) {
        if (k & 1)
            result *= b;
        b *= b;
    }
    return result;
}

} // namespace Renderer
