#include "sound/Sound_WaveReader.h"

#include <strings.h>
#include <sys/types.h>

#include <cstring>

namespace {
const int kOk = 0;
const int kMalformed = -2;

// On-disk size of the extensible format record; a "fmt " body up to 44 bytes is read
// whole and bytes past the record are ignored, longer bodies are skipped.
const uint32_t kFormatRecordBytes = 40;
const uint32_t kLargestFormatBody = 44;

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

bool SameId(const uint8_t* id, const char* name)
{
    return strncasecmp(reinterpret_cast<const char*>(id), name, 4) == 0;
}

bool SeekTo(FILE* file, int64_t position)
{
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}
} // namespace

void SoundWaveReader::TakeFormat(const uint8_t* body, uint32_t size, SoundWaveFormat& format)
{
    // A body shorter than the record leaves the missing fields zero.
    uint8_t record[kFormatRecordBytes] = {};
    std::memcpy(record, body, size < kFormatRecordBytes ? size : kFormatRecordBytes);

    const uint16_t tag = ReadU16(record);
    if (tag != 1 && tag != 0xFFFE)
        return;

    format.formatKind = tag == 1 ? 1 : 2;
    format.formatTag = tag;
    format.channels = ReadU16(record + 2);
    format.samplesPerSec = ReadU32(record + 4);
    format.avgBytesPerSec = ReadU32(record + 8);
    format.blockAlign = ReadU16(record + 12);
    format.bitsPerSample = ReadU16(record + 14);
    format.extraSize = ReadU16(record + 16);
    if (tag == 0xFFFE) {
        format.validBitsPerSample = ReadU16(record + 18);
        format.channelMask = ReadU32(record + 20);
        std::memcpy(format.subFormat, record + 24, sizeof format.subFormat);
    }
}

int SoundWaveReader::Read(FILE* file, SoundWaveLayout& layout)
{
    layout = SoundWaveLayout();
    if (file == nullptr)
        return kMalformed;

    if (fseeko(file, 0, SEEK_END) != 0)
        return kMalformed;
    const int64_t fileSize = ftello(file);
    if (fileSize < 0 || !SeekTo(file, 0))
        return kMalformed;

    uint8_t header[12];
    if (fread(header, 1, sizeof header, file) != sizeof header)
        return kMalformed;
    // The RIFF size field is not trusted; the walk is bounded by the real file size.
    if (!SameId(header, "RIFF") || !SameId(header + 8, "WAVE"))
        return kMalformed;

    bool formatSeen = false;
    bool dataSeen = false;
    uint32_t declaredDataSize = 0;
    int64_t position = 12;

    while (fileSize - position >= 8) {
        uint8_t chunk[8];
        if (fread(chunk, 1, sizeof chunk, file) != sizeof chunk)
            break;
        position += 8;
        const uint32_t bodySize = ReadU32(chunk + 4);
        const int64_t available = fileSize - position;

        if (SameId(chunk, "fmt ") && bodySize <= kLargestFormatBody) {
            uint8_t body[kLargestFormatBody];
            if (bodySize > available || fread(body, 1, bodySize, file) != bodySize)
                return kMalformed;
            TakeFormat(body, bodySize, layout.format);
            formatSeen = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            layout.dataOffset = position;
            declaredDataSize = bodySize;
            dataSeen = true;
        }
        // Every other chunk, and a "fmt " body too long to be a format record, is skipped.

        position += bodySize;
        if (bodySize & 1)
            ++position; // chunk bodies are padded to an even size
        if (position >= fileSize || !SeekTo(file, position))
            break;
    }

    if (!formatSeen || !dataSeen)
        return kMalformed;
    // Byte rate and block alignment are divisors below (length, whole frames); a file that
    // gives 0 for either, or a sample rate of 0, cannot be played.
    const SoundWaveFormat& format = layout.format;
    if (format.avgBytesPerSec == 0 || format.blockAlign == 0 || format.samplesPerSec == 0)
        return kMalformed;

    const int64_t held = fileSize - layout.dataOffset;
    if (static_cast<int64_t>(declaredDataSize) <= held) {
        layout.pcmByteCount = declaredDataSize;
    } else {
        // A truncated file: keep the whole frames it really has.
        const uint32_t heldBytes = static_cast<uint32_t>(held);
        layout.pcmByteCount = heldBytes - heldBytes % format.blockAlign;
    }
    layout.lengthSeconds = static_cast<double>(layout.pcmByteCount) / format.avgBytesPerSec;

    if (!SeekTo(file, layout.dataOffset))
        return kMalformed;
    return kOk;
}
