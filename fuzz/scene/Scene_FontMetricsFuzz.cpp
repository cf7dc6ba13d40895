// The ".fbf" reader on arbitrary bytes: it must accept only whole files and leave zeroed
// metrics otherwise, without reading past the buffer.
#include "engine/scene/Engine_BitmapFont.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::BitmapFontMetrics metrics;
    const bool ok = Engine::BitmapFont::ParseMetrics(data, size, metrics);
    if (!ok) {
        for (int32_t h : metrics.header)
            if (h != 0)
                std::abort();
    } else if (size < 4 + 32 + 96 * Engine::BitmapFont::kGlyphRecordSize) {
        std::abort();
    }
    return 0;
}
