// Renderer::ScalePicture: the box filter that makes a picture's smaller mip levels, in plain
// code so that any thread may run it.
#pragma once
#include <cstdint>

namespace Renderer {

// Scales an RGBA picture of 8-bit channels from inW × inH to outW × outH texels (rows packed,
// no padding; the row order does not matter). The result is bit for bit the one
// gluScaleImage gives for GL_RGBA / GL_UNSIGNED_BYTE with pack and unpack alignment 1: each
// channel is widened to 16 bits (×257), an exact halving averages 2 × 2 blocks with
// rounding, any other size takes the area-weighted mean of the source texels under each
// output texel (wrapping at the edges when enlarging), and the result keeps the top 8 bits.
// Textures already on the device were made that way, so every picture keeps its texels.
// `out` holds outW × outH × 4 bytes; it must not overlap `in`.
void ScalePicture(const uint8_t* in, int32_t inW, int32_t inH, uint8_t* out, int32_t outW, int32_t outH);

} // namespace Renderer
