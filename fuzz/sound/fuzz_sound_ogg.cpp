// Ogg Vorbis files are outside input: any byte string must load whole or fail cleanly with
// -2, never hang, crash or reserve what the file cannot fill, and a success must hold
// exactly the bytes it reports. The bytes go through a file, as the loader reads by name.

#include "sound/Sound_Data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // One scratch file per fuzzing process, removed when it ends.
    struct Scratch
    {
        std::string path = "/tmp/fuzz_sound_ogg_" + std::to_string(getpid()) + ".ogg";
        Scratch() { LoadVorbisFunctions(); }
        ~Scratch() { std::remove(path.c_str()); }
    };
    static const Scratch scratch;
    const std::string& path = scratch.path;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    std::fclose(file);
    if (!written)
        return 0;

    SoundData data;
    const int status = data.ReadAll(path.c_str());
    if (status != SoundData::kOk && status != SoundData::kUnsupported)
        abort();
    if (data.IsOpen())
        abort();
    if (status == SoundData::kOk)
    {
        const uint8_t* pcm = data.GetPcmBuffer();
        if (pcm == nullptr || data.GetPcmByteCount() % data.GetFormat().blockAlign != 0)
            abort();
        // Every byte reported must be there (AddressSanitizer checks the reads).
        unsigned sum = 0;
        for (uint32_t i = 0; i < data.GetPcmByteCount(); ++i)
            sum += pcm[i];
        if (sum == 0xFFFFFFFFu)
            abort();
    }
    return 0;
}
