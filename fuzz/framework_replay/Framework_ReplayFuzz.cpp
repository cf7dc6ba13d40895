// The replay file reader on arbitrary bytes: it reads whole files or nothing, and every
// record it keeps has its index and record lists of one length, indices inside their
// tables and a finite, non-negative dt; what it read writes back to the same bytes.
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Replay.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvane::Replay replay;
    Core::MemoryFile in(data, size);
    const bool ok = replay.Read(in);
    if (!ok) {
        if (replay.GetCount() != 0)
            std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < replay.GetCount(); ++i) {
        const Orvane::ReplayFrame& f = replay.Get(i);
        if (f.keyboard.indices.size() != f.keyboard.records.size() ||
            f.buttons.indices.size() != f.buttons.records.size())
            std::abort();
        for (uint8_t b : f.buttons.indices)
            if (b >= Orvane::Replay::kButtonTableSize)
                std::abort();
        if (!std::isfinite(f.dt) || f.dt < 0.0f)
            std::abort();
    }
    // Written back (the writer leaves out the last frame, so add one to stand for it), the
    // records are the bytes they were read from.
    replay.Append(Orvane::ReplayFrame());
    Core::MemoryFile out;
    replay.Write(out);
    const std::size_t used = static_cast<std::size_t>(in.GetReadPosition());
    if (static_cast<std::size_t>(out.GetSize()) != used || std::memcmp(out.GetData(), data, used) != 0)
        std::abort();
    return 0;
}
