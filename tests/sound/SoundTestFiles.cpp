/*
 * Builds test sound inputs in memory and on disk. PutU16 and PutU32 append little-endian integers;
 * the Fmt*, Data and Other helpers make chunks that Riff joins under a RIFF header; Tone16 and
 * Counting supply the sample bytes. WriteTemp and WriteOggVorbis place files in one directory that
 * TempDir makes on first use and every later call shares. ReadCapture goes the other way, parsing
 * a WAV file back into per-channel float samples, and it needs the "fmt " chunk to come before
 * "data".
 */
#include "SoundTestFiles.h"

#include <vorbis/vorbisenc.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace SoundTest
{
void PutU16(Bytes& out, uint16_t value)
{
    // The low byte goes first; each cast to uint8_t keeps only the lowest 8 bits of the shifted
    // value.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes Riff(const std::vector<Chunk>& chunks, const char* riff, const char* wave)
{
    // Only the first four characters of wave and riff are copied, so each must point at no fewer
    // than four bytes.
    Bytes body(wave, wave + 4);
    for (const Chunk& chunk : chunks)
    {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        // A declaredSize of zero or more is written as it stands, so a test can declare a size
        // that disagrees with the body; the body itself is always appended in full.
        PutU32(body, chunk.declaredSize >= 0 ? static_cast<uint32_t>(chunk.declaredSize)
                                             : static_cast<uint32_t>(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        // The pad byte keeps the next chunk at an even offset; it is left out of the chunk's size
        // field but counted in the RIFF size.
        if ((chunk.body.size() & 1) && !chunk.noPad)
            body.push_back(0);
    }
    Bytes out(riff, riff + 4);
    // The RIFF size covers the form type and every chunk header, body and pad: one 3-byte chunk
    // gives 4 + 8 + 3 + 1 = 16.
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Chunk FmtPcm(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t avgBytes, uint32_t blockAlign,
             uint16_t tag)
{
    // The default block align is channels times bytes per sample rounded up: 2 channels of 12 bits
    // give 2 * 2 = 4, and the default average is align * rate, 4 * 44100 = 176400.
    const uint32_t align = blockAlign != 0xFFFFFFFF ? blockAlign : channels * ((bits + 7) / 8);
    const uint32_t avg = avgBytes != 0xFFFFFFFF ? avgBytes : align * rate;
    Chunk chunk;
    chunk.id = "fmt ";
    PutU16(chunk.body, tag);
    PutU16(chunk.body, channels);
    PutU32(chunk.body, rate);
    PutU32(chunk.body, avg);
    // blockAlign is cut to 16 bits here, so a value above 65535 wraps.
    PutU16(chunk.body, static_cast<uint16_t>(align));
    PutU16(chunk.body, bits);
    return chunk;
}

Chunk FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t channelMask)
{
    // The 16-byte PCM header with tag 0xFFFE and computed sizes, followed by the extension: its
    // size 22, valid bits equal to the container bits, the channel mask and the subformat, 40
    // bytes in all.
    Chunk chunk = FmtPcm(channels, rate, bits, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFE);
    PutU16(chunk.body, 22);
    PutU16(chunk.body, bits);
    PutU32(chunk.body, channelMask);
    // KSDATAFORMAT_SUBTYPE_PCM
    const uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    chunk.body.insert(chunk.body.end(), pcmGuid, pcmGuid + 16);
    return chunk;
}

Chunk Data(const Bytes& pcm)
{
    Chunk chunk;
    chunk.id = "data";
    chunk.body = pcm;
    return chunk;
}

Chunk Other(const char* id, size_t size)
{
    Chunk chunk;
    chunk.id = id;
    // Every byte of the body holds the same filler value, whatever the size.
    chunk.body.assign(size, 0x5A);
    return chunk;
}

Bytes Tone16(uint32_t rate, uint32_t frames, const std::vector<double>& hz,
             const std::vector<double>& amplitude)
{
    Bytes out;
    out.reserve(frames * hz.size() * 2);
    const double pi = 3.14159265358979323846;
    for (uint32_t i = 0; i < frames; ++i)
    {
        for (size_t c = 0; c < hz.size(); ++c)
        {
            // Channel c takes its frequency and amplitude from the same index, so amplitude needs
            // at least as many entries as hz; amplitude is in sample units and lround rounds to
            // the nearest.
            const double v = amplitude[c] * std::sin(2.0 * pi * hz[c] * i / rate);
            PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
        }
    }
    return out;
}

Bytes Counting(size_t count)
{
    Bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return out;
}

Bytes Wav16(uint16_t channels, uint32_t rate, const Bytes& pcm)
{
    return Riff({FmtPcm(channels, rate, 16), Data(pcm)});
}

std::string TempDir()
{
    // The directory is made once per process and then reused; if mkdtemp fails, /tmp itself is
    // used.
    static std::string dir;
    if (dir.empty())
    {
        char pattern[] = "/tmp/velmora_sound_XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made != nullptr ? made : "/tmp";
    }
    return dir;
}

std::string WriteTemp(const std::string& name, const Bytes& bytes)
{
    const std::string path = TempDir() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // When the file cannot be opened the path is still returned, with nothing written, so the
    // failure shows only when the file is read.
    if (file == nullptr)
        return path;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

namespace
{
void WritePage(FILE* file, const ogg_page& page)
{
    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
}
} // namespace

std::string WriteOggVorbis(const std::string& name, int channels, long rate, const Bytes& pcm)
{
    const std::string path = TempDir() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return path;

    vorbis_info info;
    vorbis_info_init(&info);
    // VBR quality 0.6; if the encoder refuses the channels or rate, the created file is left empty
    // and its path returned.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0)
    {
        vorbis_info_clear(&info);
        std::fclose(file);
        return path;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // One logical stream with a fixed serial number.
    ogg_stream_init(&stream, 12345);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing puts the three header packets on pages of their own, ahead of any audio page.
    while (ogg_stream_flush(&stream, &page) != 0)
        WritePage(file, page);

    // Only whole frames are encoded: 10 bytes of stereo give 2 frames and the last 2 bytes are
    // ignored.
    const size_t frames = pcm.size() / (2 * static_cast<size_t>(channels));
    const size_t step = 1024;
    bool ended = false;
    // Each pass feeds at most 1024 frames; once all are fed, a pass with count 0 tells the encoder
    // the input has ended, drains what is left, and ends the loop even if no end-of-stream page
    // appeared.
    for (size_t at = 0; !ended;)
    {
        const size_t count = frames - at < step ? frames - at : step;
        if (count == 0)
        {
            vorbis_analysis_wrote(&dsp, 0);
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    const size_t byte = ((at + i) * channels + c) * 2;
                    // Samples are read as signed little-endian 16-bit values and scaled so that
                    // -32768 maps to -1.0.
                    const int16_t sample = static_cast<int16_t>(pcm[byte] | (pcm[byte + 1] << 8));
                    buffer[c][i] = sample / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // Every complete block is analysed and its packets are paged out as soon as pages fill.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    WritePage(file, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (count == 0)
            ended = true;
    }
    // The final flush writes any partial page still held by the stream.
    while (ogg_stream_flush(&stream, &page) != 0)
        WritePage(file, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(file);
    return path;
}

bool ReadCapture(const std::string& path, Capture& capture)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    Bytes bytes;
    uint8_t block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);

    // The lambdas read little-endian values with no bounds check of their own; each use is guarded
    // by the size tests around it.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return false;
    uint32_t channels = 0;
    uint32_t bits = 0;
    // Chunks start after the 12-byte RIFF header; the form type at offset 8 is not checked.
    size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        // A "fmt " chunk shorter than 16 bytes, or cut off by the end of the file, is skipped like
        // any other chunk; a later one overwrites an earlier one.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && body + 16 <= bytes.size())
        {
            channels = u16(body + 2);
            capture.rate = u32(body + 4);
            // For an extensible header this is the container size, and it is the only size
            // checked.
            bits = u16(body + 14);
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            // Only 16-bit data with a known channel count is read, so a data chunk that comes
            // before any fmt fails here.
            if (bits != 16 || channels == 0)
                return false;
            // A data size running past the end of the file is clipped to it, and the loop
            // condition drops a trailing partial frame.
            const size_t end = body + size <= bytes.size() ? body + size : bytes.size();
            capture.channels.assign(channels, std::vector<float>());
            for (size_t p = body; p + 2 * channels <= end; p += 2 * channels)
            {
                for (uint32_t c = 0; c < channels; ++c)
                    capture.channels[c].push_back(static_cast<int16_t>(u16(p + 2 * c)) / 32768.0f);
            }
            return true;
        }
        // Skips the body plus a pad byte for odd sizes: a chunk of size 5 at offset 12 puts the
        // next one at 12 + 8 + 5 + 1 = 26.
        at = body + size + (size & 1);
    }
    return false;
}
} // namespace SoundTest
