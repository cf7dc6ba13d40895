// WAV and Ogg Vorbis reading: the RIFF walk over well-formed and malformed files, the
// OpenAL format table, whole reads and the Vorbis decoder. None of this needs an OpenAL
// device (format names are looked up without a context).

#include "SoundTestFiles.h"
#include "sound/Sound_Data.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <ogg/ogg.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace SoundTest;

namespace
{
// Malformed and merely unsupported files get the same status from SoundData, so the table's
// failing cases all expect kUnsupported under this name.
const int kMalformed = SoundData::kUnsupported;

// Overrides the size the chunk claims to have, independent of its body. This lets a case claim
// more bytes than follow, or a size that wraps round when added to the read position.
Chunk WithDeclaredSize(Chunk chunk, int64_t size)
{
    chunk.declaredSize = size;
    return chunk;
}

// Marks the chunk to be written without a pad byte. The data case below pairs it with a 101-byte
// body, so the file really ends on an odd byte.
Chunk Unpadded(Chunk chunk)
{
    chunk.noPad = true;
    return chunk;
}

// Grows the body with zero bytes to exactly `size`, giving fmt chunks of 18, 44 or 48 bytes whose
// leading fields are unchanged.
Chunk Padded(Chunk chunk, size_t size)
{
    chunk.body.resize(size, 0);
    return chunk;
}

// One RIFF file and its expected outcome. `format` and `pcm` are only checked when `status` is 0,
// so failing cases leave them 0 and empty.
struct WavCase
{
    const char* name;
    Bytes file;
    int status;
    ALenum format;       // expected OpenAL format when status is 0
    Bytes pcm;           // expected PCM data when status is 0
};

// Expected PCM and the data written into each file come from the same Counting call, so the byte
// compare after ReadAll checks the exact bytes kept.
Bytes Pcm(size_t count)
{
    return Counting(count);
}

std::vector<WavCase> WavCases()
{
    const Bytes pcm100 = Pcm(100);
    // Body lengths are whole frames for their layout: 96 bytes make 12 quad 16-bit frames of 8
    // bytes, 8 frames of 5.1 (12 bytes) and 6 of 7.1 (16 bytes); 98 bytes make 7 frames of 6.1 (14
    // bytes); 99 bytes make 33 frames of 3-channel 8-bit. In "data size past the end", 101 bytes
    // are written but mono 16-bit frames are 2 bytes, so 100 are expected.
    std::vector<WavCase> cases = {
        {"mono 8-bit, 16-byte fmt", Riff({FmtPcm(1, 8000, 8), Data(pcm100)}), 0, AL_FORMAT_MONO8, pcm100},
        {"mono 16-bit", Riff({FmtPcm(1, 8000, 16), Data(pcm100)}), 0, AL_FORMAT_MONO16, pcm100},
        {"stereo 8-bit", Riff({FmtPcm(2, 8000, 8), Data(pcm100)}), 0, AL_FORMAT_STEREO8, pcm100},
        {"stereo 16-bit", Riff({FmtPcm(2, 8000, 16), Data(pcm100)}), 0, AL_FORMAT_STEREO16, pcm100},
        {"mono 24-bit is taken as 16-bit", Riff({FmtPcm(1, 8000, 24), Data(Pcm(96))}), 0, AL_FORMAT_MONO16, Pcm(96)},
        {"quad 16-bit", Riff({FmtPcm(4, 8000, 16), Data(Pcm(96))}), 0, AL_FORMAT_QUAD16, Pcm(96)},
        {"quad 8-bit", Riff({FmtPcm(4, 8000, 8), Data(pcm100)}), kMalformed, 0, {}},
        {"3 channels", Riff({FmtPcm(3, 8000, 8), Data(Pcm(99))}), kMalformed, 0, {}},
        {"float tag is not taken", Riff({FmtPcm(1, 8000, 32, 0xFFFFFFFF, 0xFFFFFFFF, 3), Data(pcm100)}), kMalformed, 0, {}},
        {"lower-case riff and wave", Riff({FmtPcm(1, 8000, 8), Data(pcm100)}, "riff", "wave"), 0, AL_FORMAT_MONO8, pcm100},
        {"RIFX", Riff({FmtPcm(1, 8000, 8), Data(pcm100)}, "RIFX"), kMalformed, 0, {}},
        {"AVI form", Riff({FmtPcm(1, 8000, 8), Data(pcm100)}, "RIFF", "AVI "), kMalformed, 0, {}},
        {"empty file", {}, kMalformed, 0, {}},
        {"11-byte header", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, kMalformed, 0, {}},
        {"header only", Riff({}), kMalformed, 0, {}},
        {"no data chunk", Riff({FmtPcm(1, 8000, 8)}), kMalformed, 0, {}},
        {"no fmt chunk", Riff({Data(pcm100)}), kMalformed, 0, {}},
        {"odd chunk padded before fmt", Riff({Other("junk", 3), FmtPcm(1, 8000, 8), Data(pcm100)}), 0, AL_FORMAT_MONO8, pcm100},
        {"odd data chunk, then more chunks", Riff({FmtPcm(1, 8000, 8), Data(Pcm(7)), Other("LIST", 5)}), 0, AL_FORMAT_MONO8, Pcm(7)},
        {"LIST before fmt", Riff({Other("LIST", 26), FmtPcm(2, 8000, 16), Data(pcm100)}), 0, AL_FORMAT_STEREO16, pcm100},
        {"data before fmt", Riff({Data(pcm100), FmtPcm(1, 8000, 8)}), 0, AL_FORMAT_MONO8, pcm100},
        {"48-byte fmt is skipped as if absent", Riff({Padded(FmtPcm(1, 8000, 8), 48), Data(pcm100)}), kMalformed, 0, {}},
        {"44-byte fmt, longer than the record", Riff({Padded(FmtExtensible(2, 8000, 16, 0x3), 44), Data(pcm100)}), 0, AL_FORMAT_STEREO16, pcm100},
        {"18-byte fmt", Riff({Padded(FmtPcm(1, 8000, 8), 18), Data(pcm100)}), 0, AL_FORMAT_MONO8, pcm100},
        {"zero block alignment", Riff({FmtPcm(1, 8000, 16, 16000, 0), Data(pcm100)}), kMalformed, 0, {}},
        {"zero byte rate", Riff({FmtPcm(1, 8000, 16, 0, 2), Data(pcm100)}), kMalformed, 0, {}},
        {"zero sample rate", Riff({FmtPcm(1, 0, 16, 16000, 2), Data(pcm100)}), kMalformed, 0, {}},
        {"data size past the end: whole frames kept", Riff({FmtPcm(1, 8000, 16), Unpadded(WithDeclaredSize(Data(Pcm(101)), 0xFFFFFFFF))}), 0, AL_FORMAT_MONO16, Pcm(100)},
        {"fmt size past the end", Riff({Other("LIST", 4), WithDeclaredSize(FmtPcm(1, 8000, 8), 40)}), kMalformed, 0, {}},
        {"chunk size that would seek backwards", Riff({WithDeclaredSize(Other("junk", 4), 0xFFFFFFF8), FmtPcm(1, 8000, 8), Data(pcm100)}), kMalformed, 0, {}},
        {"chunk running past the end after data", Riff({FmtPcm(1, 8000, 8), Data(pcm100), WithDeclaredSize(Other("LIST", 2), 0x7FFFFFFF)}), 0, AL_FORMAT_MONO8, pcm100},
        {"extensible mono 8-bit", Riff({FmtExtensible(1, 8000, 8, 0x4), Data(pcm100)}), 0, AL_FORMAT_MONO8, pcm100},
        {"extensible mono, wrong mask", Riff({FmtExtensible(1, 8000, 8, 0x1), Data(pcm100)}), kMalformed, 0, {}},
        {"extensible stereo 16-bit", Riff({FmtExtensible(2, 8000, 16, 0x3), Data(pcm100)}), 0, AL_FORMAT_STEREO16, pcm100},
        {"extensible rear pair 16-bit", Riff({FmtExtensible(2, 8000, 16, 0x30), Data(pcm100)}), 0, AL_FORMAT_REAR16, pcm100},
        {"extensible rear pair 8-bit", Riff({FmtExtensible(2, 8000, 8, 0x30), Data(pcm100)}), kMalformed, 0, {}},
        {"extensible quad", Riff({FmtExtensible(4, 8000, 16, 0x33), Data(Pcm(96))}), 0, AL_FORMAT_QUAD16, Pcm(96)},
        {"extensible 5.1", Riff({FmtExtensible(6, 8000, 16, 0x3F), Data(Pcm(96))}), 0, AL_FORMAT_51CHN16, Pcm(96)},
        {"extensible 6.1", Riff({FmtExtensible(7, 8000, 16, 0x13F), Data(Pcm(98))}), 0, AL_FORMAT_61CHN16, Pcm(98)},
        {"extensible 7.1", Riff({FmtExtensible(8, 8000, 16, 0x63F), Data(Pcm(96))}), 0, AL_FORMAT_71CHN16, Pcm(96)},
        {"extensible 5.1 8-bit", Riff({FmtExtensible(6, 8000, 8, 0x3F), Data(Pcm(96))}), kMalformed, 0, {}},
    };
    // A file that ends inside a chunk header: the walk stops at the last whole header.
    Bytes cut = Riff({FmtPcm(1, 8000, 8), Data(pcm100)});
    // Three bytes are fewer than a chunk header's four-byte id plus four-byte size, so no further
    // chunk can be read.
    cut.insert(cut.end(), {'L', 'I', 'S'});
    cases.push_back({"file ends inside a chunk header", cut, 0, AL_FORMAT_MONO8, pcm100});
    return cases;
}
} // namespace

// Each case gets its own file name from `index`, so no case reads a file an earlier case left
// behind.
TEST(SoundWave, EveryRiffFileOpensOrFailsCleanly)
{
    int index = 0;
    for (const WavCase& c : WavCases())
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTemp("case" + std::to_string(index++) + ".wav", c.file);
        SoundData data;
        EXPECT_EQ(c.status, data.Open(path.c_str()));
        // A failure is checked twice: Open must fail, and ReadAll on the same path must fail with
        // the same status and leave no PCM buffer.
        if (c.status != 0)
        {
            // A failed open leaves nothing open and no name.
            EXPECT_FALSE(data.IsOpen());
            EXPECT_TRUE(data.GetFileName().empty());
            EXPECT_EQ(c.status, data.ReadAll(path.c_str()));
            EXPECT_EQ(nullptr, data.GetPcmBuffer());
            continue;
        }
        // After a successful Open the format, name and PCM length are known without reading the
        // samples.
        EXPECT_EQ(c.format, data.GetALFormat());
        EXPECT_EQ(path, data.GetFileName().c_str());
        EXPECT_EQ(c.pcm.size(), data.GetPcmByteCount());

        // ReadAll runs on the object Open already used. The test expects it to load the whole
        // buffer and leave the file closed.
        ASSERT_EQ(0, data.ReadAll(path.c_str()));
        EXPECT_FALSE(data.IsOpen());
        ASSERT_NE(nullptr, data.GetPcmBuffer());
        // Only the expected length is compared. GetPcmByteCount was checked above to equal it.
        EXPECT_EQ(0, std::memcmp(c.pcm.data(), data.GetPcmBuffer(), c.pcm.size()));
    }
}

// The duration is 8000 bytes divided by the byte rate: 2 channels × 2 bytes × 1000 Hz = 4000 bytes
// a second, so 2 s.
TEST(SoundWave, LengthComesFromTheFinalFormatWhateverTheChunkOrder)
{
    // 8000 bytes of 16-bit stereo at 1000 Hz: 2 seconds, with "data" before and after "fmt ".
    const Bytes pcm = Pcm(8000);
    // With "data" ahead of "fmt ", the length must still come out of the format read later, not
    // out of a default in place when data was seen.
    for (const Bytes& file : {Riff({FmtPcm(2, 1000, 16), Data(pcm)}), Riff({Data(pcm), FmtPcm(2, 1000, 16)})})
    {
        const std::string path = WriteTemp("length.wav", file);
        SoundData data;
        ASSERT_EQ(0, data.Open(path.c_str()));
        EXPECT_DOUBLE_EQ(2.0, data.GetDuration());
        EXPECT_EQ(4, data.GetFormat().blockAlign);
        EXPECT_EQ(4000u, data.GetFormat().avgBytesPerSec);
    }
}

// Expected statuses: 0 for a known type, -2 for an unknown three-character ending, and -1 for a
// name shorter than three characters. "wav" alone passes and "x.wave" fails because only the last
// three characters count, in any case.
TEST(SoundWave, FileTypeIsTakenFromTheLastThreeCharacters)
{
    const struct
    {
        const char* name;
        int status;
        int type;
    } cases[] = {
        {"a.wav", 0, SoundData::Wav},   {"b.WAV", 0, SoundData::Wav},  {"c.Ogg", 0, SoundData::OggVorbis},
        {"wav", 0, SoundData::Wav},     {"x.wave", -2, -1},            {"song.mp3", -2, -1},
        {"ab", -1, -1},                 {"", -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SoundData data;
        EXPECT_EQ(c.status, data.DetectFileType(c.name));
        // A type of -1 marks the failing rows, where GetFileType is not checked.
        if (c.type >= 0)
        {
            EXPECT_EQ(c.type, data.GetFileType());
        }
    }
}

// A missing file reports kCannotOpen, but an unknown extension is refused before any file is
// touched. On a never-opened object, every call below returns kNothingOpen.
TEST(SoundWave, MissingFilesAndClosedDataAreReported)
{
    SoundData data;
    EXPECT_EQ(SoundData::kCannotOpen, data.Open((TempDir() + "/missing.wav").c_str()));
    EXPECT_EQ(SoundData::kCannotOpen, data.Open("x"));
    EXPECT_EQ(SoundData::kUnsupported, data.Open("sound.mp3"));

    // The sentinel shows that ReadChunk leaves its byte count untouched when nothing is open.
    uint32_t bytes = 12345;
    EXPECT_EQ(SoundData::kNothingOpen, data.ReadChunk(bytes));
    EXPECT_EQ(12345u, bytes);
    EXPECT_EQ(SoundData::kNothingOpen, data.Rewind());
    EXPECT_EQ(SoundData::kNothingOpen, data.Seek(10));
    EXPECT_EQ(SoundData::kNothingOpen, data.SelectALFormat());
}

// Every '/' in the real path becomes '\'. The test expects Open to still reach the file.
TEST(SoundWave, BackslashPathsReachTheFile)
{
    const std::string path = WriteTemp("slashes.wav", Wav16(1, 8000, Pcm(20)));
    std::string windowsStyle = path;
    for (char& c : windowsStyle)
        if (c == '/')
            c = '\\';
    SoundData data;
    EXPECT_EQ(0, data.Open(windowsStyle.c_str()));
}

// ----------------------------------------------------------------------------------
// Ogg Vorbis

class SoundOgg : public ::testing::Test
{
protected:
    // Each test starts with the decoder table loaded and unloads it afterwards. The refusal test
    // below unloads it early and reloads it itself.
    void SetUp() override { LoadVorbisFunctions(); }
    void TearDown() override { UnloadVorbisFunctions(); }
};

// 110250 frames at 44100 Hz is 2.5 s. At 4 bytes per stereo 16-bit frame that is 441000 bytes and
// 176400 bytes a second.
TEST_F(SoundOgg, OpensDescribesAndDecodesWhole)
{
    // 2.5 seconds: the whole read joins three one-second pieces.
    const uint32_t frames = 110250;
    const Bytes pcm = Tone16(44100, frames, {440, 660}, {8000, 8000});
    const std::string path = WriteOggVorbis("stereo.ogg", 2, 44100, pcm);

    SoundData data;
    ASSERT_EQ(0, data.Open(path.c_str()));
    EXPECT_EQ(SoundData::OggVorbis, data.GetFileType());
    EXPECT_EQ(AL_FORMAT_STEREO16, data.GetALFormat());
    EXPECT_EQ(2, data.GetFormat().channels);
    EXPECT_EQ(44100u, data.GetFormat().samplesPerSec);
    EXPECT_EQ(16, data.GetFormat().bitsPerSample);
    EXPECT_EQ(4, data.GetFormat().blockAlign);
    EXPECT_EQ(176400u, data.GetFormat().avgBytesPerSec);
    EXPECT_EQ(frames * 4u, data.GetPcmByteCount());
    EXPECT_NEAR(2.5, data.GetDuration(), 1e-6);
    // Rewind and Seek(0) are expected to succeed on an open Ogg file.
    EXPECT_EQ(0, data.Rewind());
    EXPECT_EQ(0, data.Seek(0));

    ASSERT_EQ(0, data.ReadAll(path.c_str()));
    EXPECT_FALSE(data.IsOpen());
    EXPECT_EQ(frames * 4u, data.GetPcmByteCount());
    // The decoded tone keeps its level (lossy, so within a few percent).
    const uint8_t* out = data.GetPcmBuffer();
    double sum = 0;
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Samples are little-endian 16-bit, with left at byte 4i of each 4-byte stereo frame.
        const int16_t left = static_cast<int16_t>(out[4 * i] | (out[4 * i + 1] << 8));
        sum += static_cast<double>(left) * left;
    }
    EXPECT_NEAR(8000 / std::sqrt(2.0), std::sqrt(sum / frames), 300);
}

TEST_F(SoundOgg, SixChannelsComeOutInWaveOrder)
{
    // Vorbis order FL, C, FR, RL, RR, LFE with distinct levels; a low tone, so that the
    // encoder's treatment of the LFE channel does not matter.
    const std::vector<double> level = {2000, 4000, 6000, 8000, 10000, 12000};
    // One second at 22050 Hz. Six 16-bit channels make 12 bytes a frame, hence `frames * 12u`
    // below.
    const uint32_t frames = 22050;
    const Bytes pcm = Tone16(22050, frames, std::vector<double>(6, 110.0), level);
    const std::string path = WriteOggVorbis("six.ogg", 6, 22050, pcm);

    SoundData data;
    ASSERT_EQ(0, data.ReadAll(path.c_str()));
    EXPECT_EQ(AL_FORMAT_51CHN16, data.GetALFormat());
    ASSERT_EQ(frames * 12u, data.GetPcmByteCount());

    const uint8_t* out = data.GetPcmBuffer();
    double rms[6] = {};
    for (uint32_t i = 0; i < frames; ++i)
    {
        for (int c = 0; c < 6; ++c)
        {
            // Interleaved layout: channel c of frame i starts at byte (i·6 + c)·2.
            const size_t at = (i * 6 + c) * 2;
            const int16_t s = static_cast<int16_t>(out[at] | (out[at + 1] << 8));
            rms[c] += static_cast<double>(s) * s;
        }
    }
    // WAVE order FL, FR, C, LFE, RL, RR.
    const int vorbisChannelOf[6] = {0, 2, 1, 5, 3, 4};
    for (int c = 0; c < 6; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_NEAR(level[vorbisChannelOf[c]] / std::sqrt(2.0), std::sqrt(rms[c] / frames), 700);
    }
}

TEST_F(SoundOgg, UnsupportedLayoutsAndBrokenStreamsFail)
{
    // Five channels is a layout with no OpenAL format among those tested, so a well-formed Vorbis
    // stream is still refused.
    const Bytes five = Tone16(22050, 4410, std::vector<double>(5, 220.0), std::vector<double>(5, 5000.0));
    SoundData data;
    EXPECT_EQ(SoundData::kUnsupported, data.Open(WriteOggVorbis("five.ogg", 5, 22050, five).c_str()));
    EXPECT_FALSE(data.IsOpen());

    // Neither a file of non-Ogg bytes nor an empty file opens, and neither leaves a file name
    // behind.
    EXPECT_EQ(SoundData::kUnsupported, data.Open(WriteTemp("noise.ogg", Counting(5000)).c_str()));
    EXPECT_EQ(SoundData::kUnsupported, data.Open(WriteTemp("empty.ogg", {}).c_str()));
    EXPECT_TRUE(data.GetFileName().empty());
}

TEST_F(SoundOgg, RefusedWithoutTheDecoderTableBeforeTheFileIsOpened)
{
    // With the table unloaded, the Ogg file is refused as kNoDecoder even though it does not
    // exist, so the table is checked before any open.
    UnloadVorbisFunctions();
    SoundData data;
    const std::string missing = TempDir() + "/missing.ogg";
    EXPECT_EQ(SoundData::kNoDecoder, data.Open(missing.c_str()));

    // The first load is expected to return 1 and a repeat load 0. After that, the missing file is
    // reported as kCannotOpen.
    EXPECT_EQ(1, LoadVorbisFunctions());
    EXPECT_EQ(0, LoadVorbisFunctions());
    EXPECT_EQ(SoundData::kCannotOpen, data.Open(missing.c_str()));
}

namespace
{
// Rewrites the sample rate in the stream header of an Ogg Vorbis file (the first page),
// with the page checksum made good again, so that only the rate is wrong.
void RewriteOggRate(const std::string& path, uint32_t rate)
{
    // The whole test file is read into a buffer of at most 1 MiB, trimmed to what fread returned.
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    Bytes bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    ASSERT_GT(bytes.size(), 64u);
    ogg_page page;
    page.header = bytes.data();
    // An Ogg page header is 27 bytes, followed by a segment table whose entry count is byte 26.
    // The body length is the sum of those entries.
    page.header_len = 27 + bytes[26];
    page.body = bytes.data() + page.header_len;
    page.body_len = 0;
    for (int i = 0; i < bytes[26]; ++i)
        page.body_len += bytes[27 + i];
    // The first page must carry the Vorbis identification packet: type byte 1 followed by
    // "vorbis".
    ASSERT_EQ(0, std::memcmp(page.body, "\x01vorbis", 7));
    // In the identification packet the rate follows the type byte, the six-character tag, a 4-byte
    // version and a 1-byte channel count, so it starts at byte 12.
    std::memcpy(page.body + 12, &rate, 4);
    // The page checksum covers header and body, so it is recomputed. Without it, the reader could
    // reject the page as corrupt instead of acting on the false rate.
    ogg_page_checksum_set(&page);
    file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
}

// Returns an empty buffer when the file cannot be opened.
Bytes ReadFile(const std::string& path)
{
    Bytes bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// The address space the process has mapped now, in bytes.
uint64_t MappedBytes()
{
    // The first field of statm is the total mapped size in pages. If the file cannot be read or
    // parsed, pages stays 0 and the result is 0.
    FILE* file = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (file != nullptr)
    {
        if (std::fscanf(file, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(file);
    }
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}
// Loads the file with room for 256 MiB more address space; 0 when the load succeeds and
// gives `expected`.
int LoadWithLittleRoom(const std::string& path, const Bytes& expected)
{
    // The address-space limit is the current mapping plus 256 MiB, so any single allocation near a
    // gigabyte or more fails.
    const uint64_t limit = MappedBytes() + (256ull << 20);
    const rlimit space = {limit, limit};
    setrlimit(RLIMIT_AS, &space);
    SoundData data;
    const int status = data.ReadAll(path.c_str());
    const bool same = status == 0 && data.GetPcmByteCount() == expected.size() &&
                      std::memcmp(data.GetPcmBuffer(), expected.data(), expected.size()) == 0;
    // A matching decode exits 0. A decode that succeeds with different bytes gives 10, and a
    // failed load gives 10 minus its status.
    return same ? 0 : 10 - status;
}
} // namespace

// 2^31 samples a second × 2 channels × 2 bytes is 2^33 bytes a second, beyond any 32-bit size.
TEST_F(SoundOgg, ByteRateBeyondTheDecodeSizesIsRefused)
{
    // A stream header claiming 2^31 samples a second: 16-bit stereo at that rate needs
    // 2^33 bytes a second, which no 32-bit size holds.
    const std::string path = WriteOggVorbis("rate.ogg", 2, 22050, Tone16(22050, 2205, {440, 440}, {4000, 4000}));
    RewriteOggRate(path, 0x80000000u);

    SoundData data;
    EXPECT_EQ(SoundData::kUnsupported, data.Open(path.c_str()));
    EXPECT_EQ(SoundData::kUnsupported, data.ReadAll(path.c_str()));
    EXPECT_FALSE(data.IsOpen());
}

TEST_F(SoundOgg, HugeRateInTheHeaderReservesNoMoreThanTheFileCanFill)
{
    // 1 GHz mono claims 2 GB a second. The load runs in a child whose address space may
    // grow by 256 MiB only: a one-second first piece cannot be had there, a piece the
    // size of the file can. The decoded sound is the same whatever the header's rate.
    const Bytes tone = Tone16(22050, 22050, {440}, {6000});
    // The same tone is written twice. The honest file's decode is the reference for what the
    // rewritten file must yield.
    const std::string honest = WriteOggVorbis("honest.ogg", 1, 22050, tone);
    const std::string path = WriteOggVorbis("gigahertz.ogg", 1, 22050, tone);
    RewriteOggRate(path, 1000000000u);
    SoundData reference;
    ASSERT_EQ(0, reference.ReadAll(honest.c_str()));
    const Bytes expected(reference.GetPcmBuffer(), reference.GetPcmBuffer() + reference.GetPcmByteCount());

    // The death-test child runs LoadWithLittleRoom, so the lowered address-space limit only ever
    // applies to the child. Its exit code carries the result.
    EXPECT_EXIT(std::exit(LoadWithLittleRoom(path, expected)),
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SoundOgg, StreamCutShortIsReportedNotLoaded)
{
    // 11025 frames of stereo 16-bit at 22050 Hz is half a second, or 44100 bytes when decoded
    // whole.
    const std::string path = WriteOggVorbis("whole.ogg", 2, 22050, Tone16(22050, 11025, {440, 550}, {5000, 5000}));
    const Bytes whole = ReadFile(path);
    ASSERT_GT(whole.size(), 200u);
    struct Case
    {
        const char* what;
        size_t cut;
        int status;
    };
    const Case cases[] = {
        {"whole file", 0, 0},
        {"last byte cut", 1, SoundData::kUnsupported},
        {"last 100 bytes cut", 100, SoundData::kUnsupported},
        {"half the file cut", whole.size() / 2, SoundData::kUnsupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case drops `cut` bytes from the end of the intact file. A cut of 0 writes it
        // unchanged.
        const std::string cutPath =
            WriteTemp("cut.ogg", Bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.cut)));
        SoundData data;
        // A truncated stream must fail the whole read rather than load a partial buffer. Each case
        // also leaves the file closed.
        EXPECT_EQ(c.status, data.ReadAll(cutPath.c_str()));
        EXPECT_FALSE(data.IsOpen());
        if (c.status == 0)
            EXPECT_EQ(11025u * 4u, data.GetPcmByteCount());
        else
            EXPECT_EQ(nullptr, data.GetPcmBuffer());
    }
}
