#include "pal/PAL_IconFile.h"

#include <algorithm>
#include <cstring>

// A private copy of the PNG decoder: every function static, so it cannot clash with the
// renderer's image loader.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace PAL {
namespace {
std::uint32_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return ReadU16(p) | (ReadU16(p + 2) << 16);
}

struct Entry {
    int width;
    int height;
    int bitCount;
    std::uint32_t size;
    std::uint32_t offset;
};

std::uint32_t ReadBigEndianU32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
        (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

enum class PngChunks {
    Refused,   // a chunk claims more bytes than are left
    AsIs,      // the decoder can take the bytes as they are
    Rewritten, // the bytes to decode are in `kept`
};

// Walks the chunks up to the end chunk before the PNG decoder sees them.
// A chunk that claims more bytes than are left refuses the image: the decoder sizes its
// buffer from an image-data chunk's claim before it finds the bytes missing (gigabytes for
// a forged length), and would refuse the image afterwards anyway.
// An empty image-data chunk that comes before any data makes the decoder copy zero bytes
// into a buffer it has not allocated yet (a copy to a null pointer, undefined behaviour).
// Such chunks carry nothing, so the decoder is given the bytes without them.
PngChunks CheckPngChunks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& kept)
{
    const std::size_t kChunkHeader = 8;   // length, type
    const std::size_t kChunkChecksum = 4; // after the data; a missing one the decoder reads as 0
    bool dropped = false;
    std::size_t position = 8;
    std::size_t copiedUpTo = 0;
    while (size - position >= kChunkHeader) {
        const std::uint32_t length = ReadBigEndianU32(data + position);
        if (length > size - position - kChunkHeader)
            return PngChunks::Refused;
        const std::uint8_t* type = data + position + 4;
        const std::size_t next = std::min(position + kChunkHeader + length + kChunkChecksum, size);
        if (length == 0 && std::memcmp(type, "IDAT", 4) == 0) {
            if (!dropped)
                kept.clear();
            dropped = true;
            kept.insert(kept.end(), data + copiedUpTo, data + position);
            copiedUpTo = next;
        }
        position = next;
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
    }
    if (!dropped)
        return PngChunks::AsIs;
    kept.insert(kept.end(), data + copiedUpTo, data + size);
    return PngChunks::Rewritten;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, IconImage& out)
{
    if (size > static_cast<std::size_t>(0x7FFFFFFF))
        return false;
    std::vector<std::uint8_t> rewritten;
    switch (CheckPngChunks(data, size, rewritten)) {
    case PngChunks::Refused:
        return false;
    case PngChunks::Rewritten:
        data = rewritten.data();
        size = rewritten.size();
        break;
    case PngChunks::AsIs:
        break;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) || width <= 0 || height <= 0 ||
        width > IconFile::kMaxSide || height > IconFile::kMaxSide)
        return false;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

// A BMP entry: a 40-byte header whose height counts the colour rows and the mask rows,
// then the colour rows bottom-up (BGRA), then a 1-bit mask that only matters when the
// image has no alpha at all.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, IconImage& out)
{
    if (size < 40 || ReadU32(data) < 40)
        return false;
    const std::uint32_t headerSize = ReadU32(data);
    const auto width = static_cast<std::int32_t>(ReadU32(data + 4));
    const auto doubledHeight = static_cast<std::int32_t>(ReadU32(data + 8));
    const std::uint32_t bitCount = ReadU16(data + 14);
    const std::uint32_t compression = ReadU32(data + 16);
    if (bitCount != 32 || compression != 0 || width <= 0 || doubledHeight <= 0 || width > IconFile::kMaxSide ||
        doubledHeight / 2 > IconFile::kMaxSide || headerSize > size)
        return false;
    const int height = doubledHeight / 2;
    if (height <= 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t colourBytes = rowBytes * static_cast<std::size_t>(height);
    if (size - headerSize < colourBytes)
        return false;
    const std::uint8_t* colour = data + headerSize;
    const std::size_t maskRowBytes = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t maskBytes = maskRowBytes * static_cast<std::size_t>(height);
    const std::uint8_t* mask = (size - headerSize - colourBytes >= maskBytes) ? colour + colourBytes : nullptr;

    out.width = width;
    out.height = height;
    out.rgba.resize(colourBytes);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = colour + rowBytes * static_cast<std::size_t>(height - 1 - y);
        std::uint8_t* dst = out.rgba.data() + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            dst[x * 4 + 0] = src[x * 4 + 2];
            dst[x * 4 + 1] = src[x * 4 + 1];
            dst[x * 4 + 2] = src[x * 4 + 0];
            dst[x * 4 + 3] = src[x * 4 + 3];
            anyAlpha = anyAlpha || src[x * 4 + 3] != 0;
        }
    }
    if (!anyAlpha) {
        // Old-style icon: opaque except where the mask says transparent.
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* maskRow =
                mask != nullptr ? mask + maskRowBytes * static_cast<std::size_t>(height - 1 - y) : nullptr;
            for (int x = 0; x < width; ++x) {
                const bool transparent = maskRow != nullptr && (maskRow[x / 8] & (0x80 >> (x % 8))) != 0;
                out.rgba[rowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4 + 3] =
                    transparent ? 0 : 255;
            }
        }
    }
    return true;
}
} // namespace

bool IconFile::DecodeLargest(const std::uint8_t* data, std::size_t size, IconImage& out)
{
    if (data == nullptr || size < 6 || ReadU16(data) != 0 || ReadU16(data + 2) != 1)
        return false;
    const std::uint32_t count = ReadU16(data + 4);
    if (count == 0 || (size - 6) / 16 < count)
        return false;

    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = data + 6 + 16 * i;
        Entry entry;
        entry.width = e[0] == 0 ? 256 : e[0];
        entry.height = e[1] == 0 ? 256 : e[1];
        entry.bitCount = static_cast<int>(ReadU16(e + 6));
        entry.size = ReadU32(e + 8);
        entry.offset = ReadU32(e + 12);
        if (entry.offset > size || entry.size > size - entry.offset || entry.size == 0)
            continue;
        entries.push_back(entry);
    }
    // Largest first; among equals the deeper colour.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const long areaA = static_cast<long>(a.width) * a.height;
        const long areaB = static_cast<long>(b.width) * b.height;
        return areaA != areaB ? areaA > areaB : a.bitCount > b.bitCount;
    });
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Entry& entry : entries) {
        const std::uint8_t* image = data + entry.offset;
        IconImage decoded;
        const bool isPng = entry.size >= 8 && std::memcmp(image, kPngSignature, 8) == 0;
        if (isPng ? DecodePng(image, entry.size, decoded) : DecodeBmp(image, entry.size, decoded)) {
            out = std::move(decoded);
            return true;
        }
    }
    return false;
}
} // namespace PAL
