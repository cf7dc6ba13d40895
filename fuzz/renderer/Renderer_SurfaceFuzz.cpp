// The raw surface reader and the image decoder (PNG, BMP, JPG) over arbitrary bytes.
//   bin/fuzz_renderer_surface -max_total_time=60 fuzz/renderer/corpus
// The first byte chooses the reader, so one corpus serves both.
#include "renderer/Renderer_Surface.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Core::RefPtr<Renderer::Surface> surface(new Renderer::Surface(0, 0, 0));
    bool ok = false;
    if (data[0] & 1)
        ok = surface->DecodeImage(data + 1, size - 1);
    else
        ok = surface->ReadRawSurface(data + 1, size - 1, 4096);
    if (ok) {
        // Every byte of the accepted surface is there to be read.
        const size_t bytes = size_t(surface->GetWidth()) * size_t(surface->GetHeight()) * 4;
        if (bytes != surface->GetPixelBytes() || surface->GetPitch() != surface->GetWidth() * 4)
            __builtin_trap();
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < bytes; i += 97)
            sum = sum + surface->GetPixels()[i];
    }
    return 0;
}
