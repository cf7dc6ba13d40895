#include "sound/Sound_Data.h"

#include "pal/PAL_FileSystem.h"
#include "pal/PAL_MessageBox.h"

#include <AL/al.h>

#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {
// The decoder's entry points, taken through one table so that Ogg Vorbis can be
// switched off as a whole (the engine loads it when constructed, unloads it when
// destroyed).
struct VorbisEntryTable {
    int (*clear)(OggVorbis_File*) = nullptr;
    long (*read)(OggVorbis_File*, char*, int, int, int, int, int*) = nullptr;
    int (*rawSeek)(OggVorbis_File*, ogg_int64_t) = nullptr;
    long (*bitrate)(OggVorbis_File*, int) = nullptr;
    ogg_int64_t (*pcmTotal)(OggVorbis_File*, int) = nullptr;
    double (*timeTotal)(OggVorbis_File*, int) = nullptr;
    vorbis_info* (*info)(OggVorbis_File*, int) = nullptr;
    vorbis_comment* (*comment)(OggVorbis_File*, int) = nullptr;
    int (*openCallbacks)(void*, OggVorbis_File*, const char*, long, ov_callbacks) = nullptr;
};

VorbisEntryTable g_vorbis;
std::atomic<bool> g_vorbisLoaded {false};

size_t VorbisReadCallback(void* buffer, size_t size, size_t count, void* file)
{
    return fread(buffer, size, count, static_cast<FILE*>(file));
}

// The offset is taken whole: files past 2 GiB seek correctly.
int VorbisSeekCallback(void* file, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), whence);
}

int VorbisCloseCallback(void* file)
{
    return fclose(static_cast<FILE*>(file));
}

long VorbisTellCallback(void* file)
{
    return static_cast<long>(ftello(static_cast<FILE*>(file)));
}

const ov_callbacks kVorbisCallbacks = {VorbisReadCallback, VorbisSeekCallback, VorbisCloseCallback, VorbisTellCallback};

struct FormatChoice {
    int fileType;
    int formatKind;
    int channels;
    uint32_t channelMask; // kind 2 only
    int bits;             // 0: any; 8 or 16: exactly
    const char* name;
};

// Checked in order; for the 1- and 2-channel WAV rows an 8-bit row comes first and
// the "any" row takes every other sample size.
const FormatChoice kFormats[] = {
    {SoundData::OggVorbis, 1, 1, 0, 0, "AL_FORMAT_MONO16"}, {SoundData::OggVorbis, 1, 2, 0, 0, "AL_FORMAT_STEREO16"},
    {SoundData::OggVorbis, 1, 4, 0, 0, "AL_FORMAT_QUAD16"}, {SoundData::OggVorbis, 1, 6, 0, 0, "AL_FORMAT_51CHN16"},
    {SoundData::Wav, 1, 1, 0, 8, "AL_FORMAT_MONO8"},        {SoundData::Wav, 1, 1, 0, 0, "AL_FORMAT_MONO16"},
    {SoundData::Wav, 1, 2, 0, 8, "AL_FORMAT_STEREO8"},      {SoundData::Wav, 1, 2, 0, 0, "AL_FORMAT_STEREO16"},
    {SoundData::Wav, 1, 4, 0, 16, "AL_FORMAT_QUAD16"},      {SoundData::Wav, 2, 1, 0x4, 8, "AL_FORMAT_MONO8"},
    {SoundData::Wav, 2, 1, 0x4, 0, "AL_FORMAT_MONO16"},     {SoundData::Wav, 2, 2, 0x3, 8, "AL_FORMAT_STEREO8"},
    {SoundData::Wav, 2, 2, 0x3, 0, "AL_FORMAT_STEREO16"},   {SoundData::Wav, 2, 2, 0x30, 16, "AL_FORMAT_REAR16"},
    {SoundData::Wav, 2, 4, 0x33, 16, "AL_FORMAT_QUAD16"},   {SoundData::Wav, 2, 6, 0x3F, 16, "AL_FORMAT_51CHN16"},
    {SoundData::Wav, 2, 7, 0x13F, 16, "AL_FORMAT_61CHN16"}, {SoundData::Wav, 2, 8, 0x63F, 16, "AL_FORMAT_71CHN16"},
};

// The smallest first piece of a whole Ogg Vorbis read: a short file still decodes in a
// few pieces.
constexpr uint64_t kSmallestFirstPiece = 64 * 1024;

uint8_t* NewBytes(size_t count)
{
    // Sizes come from files; a refused allocation is a failed load, never an exception.
    return new (std::nothrow) uint8_t[count == 0 ? 1 : count];
}
} // namespace

int LoadVorbisFunctions()
{
    if (g_vorbisLoaded.load())
        return 0;
    g_vorbis.clear = ov_clear;
    g_vorbis.read = ov_read;
    g_vorbis.rawSeek = ov_raw_seek;
    g_vorbis.bitrate = ov_bitrate;
    g_vorbis.pcmTotal = ov_pcm_total;
    g_vorbis.timeTotal = ov_time_total;
    g_vorbis.info = ov_info;
    g_vorbis.comment = ov_comment;
    g_vorbis.openCallbacks = ov_open_callbacks;
    g_vorbisLoaded.store(true);
    return 1;
}

void UnloadVorbisFunctions()
{
    g_vorbisLoaded.store(false);
}

int ReadOggPcm(OggVorbis_File* decoder, uint8_t* buffer, int length, int channels)
{
    if (decoder == nullptr || buffer == nullptr || length <= 0 || g_vorbis.read == nullptr)
        return 0;
    int done = 0;
    int section = 0;
    while (done < length) {
        const long got =
            g_vorbis.read(decoder, reinterpret_cast<char*>(buffer) + done, length - done, 0, 2, 1, &section);
        if (got <= 0)
            break;
        done += static_cast<int>(got);
    }

    if (channels == 6) {
        // Vorbis 5.1 order is FL, C, FR, RL, RR, LFE; WAVE order is FL, FR, C, LFE, RL, RR.
        const int frameBytes = 6 * 2;
        for (int at = 0; at + frameBytes <= done; at += frameBytes) {
            int16_t s[6];
            std::memcpy(s, buffer + at, sizeof s);
            const int16_t wave[6] = {s[0], s[2], s[1], s[5], s[3], s[4]};
            std::memcpy(buffer + at, wave, sizeof wave);
        }
    }
    return done;
}

SoundData::SoundData()
{
    std::memset(&m_decoder, 0, sizeof m_decoder);
    if (!g_vorbisLoaded.load())
        g_vorbis = VorbisEntryTable();
}

SoundData::~SoundData()
{
    if (m_bufferNames != nullptr) {
        alDeleteBuffers(static_cast<ALsizei>(m_bufferCount), m_bufferNames);
        delete[] m_bufferNames;
        m_bufferNames = nullptr;
        m_bufferCount = 0;
    }
    m_name = Core::String();
    CloseDecoder();
    ResetFormat();
}

int SoundData::DetectFileType(const Core::String& name)
{
    const size_t length = name.size();
    if (length < 3)
        return kCannotOpen;
    const char* last3 = name.c_str() + length - 3;
    if (strncasecmp(last3, "WAV", 3) == 0)
        m_fileType = Wav;
    else if (strncasecmp(last3, "OGG", 3) == 0)
        m_fileType = OggVorbis;
    else
        return kUnsupported;
    return kOk;
}

void SoundData::FreePcm()
{
    delete[] m_pcm;
    m_pcm = nullptr;
}

void SoundData::CloseFile()
{
    if (m_file != nullptr) {
        fclose(m_file);
        m_file = nullptr;
    }
}

void SoundData::ResetFormat()
{
    FreePcm();
    CloseFile();
    m_pcmByteCount = 0;
    m_lengthSeconds = 0.0;
    m_dataOffset = 0;
    m_format = SoundWaveFormat();
}

void SoundData::CloseDecoder()
{
    if (m_vorbisInfo != nullptr && g_vorbis.clear != nullptr)
        g_vorbis.clear(&m_decoder);
    m_vorbisInfo = nullptr;
}

int SoundData::Close()
{
    CloseFile();
    CloseDecoder();
    return kOk;
}

int SoundData::Open(const Core::String& name)
{
    CloseDecoder();
    ResetFormat();
    m_name = Core::String();
    m_alFormat = 0;

    int status = DetectFileType(name);
    if (status == kOk)
        status = m_fileType == OggVorbis ? OpenOggVorbis(name) : OpenWav(name);
    if (status == kCannotOpen || status == kUnsupported)
        PAL::ReportUnreadableResource("sound", name.c_str(), "it stays silent");
    return status;
}

int SoundData::OpenOggVorbis(const Core::String& name)
{
    if (!g_vorbisLoaded.load())
        return kNoDecoder;
    FILE* file = fopen(PAL::NativePath(name.c_str()).c_str(), "rb");
    if (file == nullptr)
        return kCannotOpen;
    struct stat fileStatus = {};
    m_fileBytes = fstat(fileno(file), &fileStatus) == 0 ? static_cast<int64_t>(fileStatus.st_size) : 0;
    if (g_vorbis.openCallbacks(file, &m_decoder, nullptr, 0, kVorbisCallbacks) != 0) {
        // On failure the decoder leaves the file to its caller.
        fclose(file);
        return kUnsupported;
    }
    vorbis_info* info = g_vorbis.info(&m_decoder, -1);
    if (info == nullptr) {
        g_vorbis.clear(&m_decoder);
        return kUnsupported;
    }
    m_vorbisInfo = info;

    // The decoder owns the file from here and closes it through the close callback.
    // The stream header's rate is outside input: a byte rate that does not fit the
    // decode calls (one second per piece) is refused rather than wrapped to a size
    // that never fills.
    const uint64_t byteRate = static_cast<uint64_t>(info->channels) * 2 * static_cast<uint64_t>(info->rate);
    if (info->channels < 1 || info->rate < 1 || byteRate > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        CloseDecoder();
        return kUnsupported;
    }
    m_format = SoundWaveFormat();
    m_format.formatKind = 1;
    m_format.channels = static_cast<uint16_t>(info->channels);
    m_format.samplesPerSec = static_cast<uint32_t>(info->rate);
    m_format.bitsPerSample = 16;
    m_format.blockAlign = static_cast<uint16_t>(m_format.channels * 2);
    m_format.avgBytesPerSec = static_cast<uint32_t>(byteRate);
    m_lengthSeconds = g_vorbis.timeTotal(&m_decoder, -1);
    // Counted in 64 bits and held at the largest 32-bit count, so that a long stream
    // still compares as long against a size threshold.
    const ogg_int64_t frames = g_vorbis.pcmTotal(&m_decoder, -1);
    const uint64_t bytes = frames > 0 ? static_cast<uint64_t>(frames) * m_format.blockAlign : 0;
    m_pcmByteCount = bytes > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                  : static_cast<uint32_t>(bytes);
    m_dataOffset = 0;
    Seek(0);

    const int status = SelectALFormat();
    if (status != kOk) {
        CloseDecoder();
        ResetFormat();
        return status;
    }
    m_name = name;
    return kOk;
}

int SoundData::OpenWav(const Core::String& name)
{
    m_file = fopen(PAL::NativePath(name.c_str()).c_str(), "rb");
    if (m_file == nullptr)
        return kCannotOpen;

    SoundWaveLayout layout;
    if (SoundWaveReader::Read(m_file, layout) != kOk) {
        ResetFormat();
        return kUnsupported;
    }
    m_format = layout.format;
    m_pcmByteCount = layout.pcmByteCount;
    m_lengthSeconds = layout.lengthSeconds;
    m_dataOffset = layout.dataOffset;

    const int status = SelectALFormat();
    if (status != kOk) {
        ResetFormat();
        return status;
    }
    m_name = name;
    return kOk;
}

int SoundData::SelectALFormat()
{
    if (!IsOpen())
        return kNothingOpen;
    for (const FormatChoice& choice : kFormats) {
        if (choice.fileType != m_fileType || choice.formatKind != m_format.formatKind ||
            choice.channels != m_format.channels)
            continue;
        if (choice.formatKind == 2 && choice.channelMask != m_format.channelMask)
            continue;
        if (choice.bits != 0 && choice.bits != m_format.bitsPerSample)
            continue;
        const ALenum value = alGetEnumValue(choice.name);
        if (value == 0 || value == -1)
            return kUnsupported;
        m_alFormat = value;
        return kOk;
    }
    return kUnsupported;
}

int SoundData::ReadAllOggVorbis()
{
    // Pieces of up to one second. The rate comes from the stream header, which may claim
    // anything: the first piece is bounded by the file's size and each further piece
    // doubles, so what is reserved follows what really decodes.
    const uint32_t second = m_format.avgBytesPerSec;
    const uint32_t frame = m_format.blockAlign;
    const uint64_t bound =
        std::max<uint64_t>(kSmallestFirstPiece, static_cast<uint64_t>(std::max<int64_t>(m_fileBytes, 0)));
    uint32_t pieceSize = static_cast<uint32_t>(std::min<uint64_t>(second, bound));
    pieceSize = std::max(pieceSize - pieceSize % frame, frame);
    std::vector<uint8_t*> pieces;
    std::vector<uint32_t> pieceBytes;
    uint64_t total = 0;
    bool failed = false;
    for (;;) {
        uint8_t* piece = NewBytes(pieceSize);
        if (piece == nullptr) {
            failed = true;
            break;
        }
        const int got = ReadOggPcm(&m_decoder, piece, static_cast<int>(pieceSize), m_format.channels);
        pieces.push_back(piece);
        pieceBytes.push_back(static_cast<uint32_t>(got));
        total += static_cast<uint32_t>(got);
        if (static_cast<uint32_t>(got) < pieceSize) {
            // The decoder stops early on a damaged or cut stream, too: only a stream that
            // reached its last page (end-of-stream mark) is whole.
            failed = m_decoder.os.e_o_s == 0;
            break;
        }
        const uint64_t doubled = std::min<uint64_t>(static_cast<uint64_t>(pieceSize) * 2, second);
        pieceSize = static_cast<uint32_t>(doubled - doubled % frame);
        if (total > std::numeric_limits<uint32_t>::max() - pieceSize) {
            failed = true; // more than a 32-bit byte count can hold: stream it instead
            break;
        }
    }

    if (!failed) {
        m_pcm = NewBytes(static_cast<size_t>(total));
        failed = m_pcm == nullptr;
    }
    size_t at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!failed)
            std::memcpy(m_pcm + at, pieces[i], pieceBytes[i]);
        at += pieceBytes[i];
        delete[] pieces[i];
    }
    if (failed) {
        CloseDecoder();
        ResetFormat();
        return kUnsupported;
    }
    m_pcmByteCount = static_cast<uint32_t>(total);
    CloseDecoder();
    return kOk;
}

int SoundData::ReadAll(const Core::String& name)
{
    const int status = Open(name);
    if (status != kOk)
        return status;
    if (m_fileType == OggVorbis) {
        // A stream that opened but cannot be decoded to its end is as unreadable as one
        // that does not open.
        const int read = ReadAllOggVorbis();
        if (read != kOk)
            PAL::ReportUnreadableResource("sound", name.c_str(), "it stays silent");
        return read;
    }

    // The reader has clamped the count to the bytes the file holds.
    m_pcm = NewBytes(m_pcmByteCount);
    if (m_pcm == nullptr || fread(m_pcm, 1, m_pcmByteCount, m_file) != m_pcmByteCount) {
        ResetFormat();
        PAL::ReportUnreadableResource("sound", name.c_str(), "it stays silent");
        return kUnsupported;
    }
    Close();
    return kOk;
}

int SoundData::ReadChunk(uint32_t& bytesRead)
{
    if (!IsOpen())
        return kNothingOpen;
    if (m_pcm == nullptr || m_chunkSize == 0) {
        bytesRead = 0;
        return kOk;
    }
    if (m_fileType == OggVorbis) {
        bytesRead =
            static_cast<uint32_t>(ReadOggPcm(&m_decoder, m_pcm, static_cast<int>(m_chunkSize), m_format.channels));
        return kOk;
    }

    const int64_t position = ftello(m_file);
    const int64_t end = m_dataOffset + static_cast<int64_t>(m_pcmByteCount);
    // Past the data (or an unknown position) there is nothing more to read: the chunks
    // that follow the data are not sound.
    const int64_t remaining = position < 0 || position >= end ? 0 : end - position;
    const size_t want = remaining < static_cast<int64_t>(m_chunkSize) ? static_cast<size_t>(remaining) : m_chunkSize;
    bytesRead = static_cast<uint32_t>(want == 0 ? 0 : fread(m_pcm, 1, want, m_file));
    return kOk;
}

int SoundData::Rewind()
{
    return Seek(0);
}

int SoundData::Seek(int32_t offset)
{
    if (!IsOpen())
        return kNothingOpen;
    if (m_fileType == OggVorbis) {
        if (!g_vorbisLoaded.load())
            return kNoDecoder;
        g_vorbis.rawSeek(&m_decoder, static_cast<ogg_int64_t>(offset));
        return kOk;
    }
    if (m_fileType == Wav) {
        clearerr(m_file);
        fseeko(m_file, static_cast<off_t>(m_dataOffset + offset), SEEK_SET);
        return kOk;
    }
    return kNoDecoder;
}
