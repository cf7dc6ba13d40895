// RIFF/WAVE files are outside input: any byte string must open cleanly or fail with -2,
// and a success must describe only bytes the file really holds.

#include "sound/Sound_WaveReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return 0; // fmemopen refuses an empty buffer
    FILE* file = fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
    if (file == nullptr)
        return 0;

    SoundWaveLayout layout;
    const int status = SoundWaveReader::Read(file, layout);
    if (status != 0 && status != -2)
        abort();
    if (status == 0)
    {
        const SoundWaveFormat& format = layout.format;
        if (format.avgBytesPerSec == 0 || format.blockAlign == 0 || format.samplesPerSec == 0)
            abort();
        if (layout.dataOffset < 12 || static_cast<uint64_t>(layout.dataOffset) + layout.pcmByteCount > size)
            abort();
        // The whole data must be readable from where the reader left the file.
        std::vector<uint8_t> pcm(layout.pcmByteCount);
        if (fread(pcm.data(), 1, pcm.size(), file) != pcm.size())
            abort();
    }
    fclose(file);
    return 0;
}
