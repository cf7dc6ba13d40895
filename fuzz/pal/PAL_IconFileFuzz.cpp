// libFuzzer target over the ".ico" reader: arbitrary bytes as an icon file. A decoded
// image must be as large as it says.
#include "pal/PAL_IconFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PAL::IconImage image;
    if (PAL::IconFile::DecodeLargest(data, size, image))
    {
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
            std::abort();
    }
    return 0;
}
