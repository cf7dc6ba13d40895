#include "renderer/Renderer_PictureScale.h"

#include <cmath>
#include <cstddef>

namespace Renderer {

namespace {

constexpr int kChannels = 4;

// The 16-bit value of an 8-bit channel.
inline uint32_t Widen(uint8_t v)
{
    return uint32_t(v) * 257u;
}

void Halve(const uint8_t* in, int32_t inW, uint8_t* out, int32_t outW, int32_t outH)
{
    const size_t row = static_cast<size_t>(inW) * kChannels;
    for (int32_t i = 0; i < outH; ++i) {
        const uint8_t* t = in + static_cast<size_t>(2 * i) * row;
        for (int32_t j = 0; j < outW; ++j) {
            for (int k = 0; k < kChannels; ++k, ++t, ++out) {
                const uint32_t sum = Widen(t[0]) + Widen(t[kChannels]) + Widen(t[row]) + Widen(t[row + kChannels]);
                *out = static_cast<uint8_t>(((sum + 2u) / 4u) >> 8);
            }
            t += kChannels;
        }
    }
}

} // namespace

// The arithmetic below keeps the exact types of the filter it reproduces: single-precision
// positions, weights and sums, a double for the centres and the final division, and a
// truncating conversion. Any change of type or order changes texels.
void ScalePicture(const uint8_t* in, int32_t inW, int32_t inH, uint8_t* out, int32_t outW, int32_t outH)
{
    if (in == nullptr || out == nullptr || inW <= 0 || inH <= 0 || outW <= 0 || outH <= 0)
        return;
    if (inW == outW * 2 && inH == outH * 2) {
        Halve(in, inW, out, outW, outH);
        return;
    }
    const float convy = static_cast<float>(inH) / static_cast<float>(outH);
    const float convx = static_cast<float>(inW) / static_cast<float>(outW);
    const float halfconvx = convx / 2;
    const float halfconvy = convy / 2;
    for (int32_t i = 0; i < outH; ++i) {
        const float yc = static_cast<float>(static_cast<double>(convy) * (i + 0.5));
        float lowy, highy;
        if (inH > outH) {
            highy = yc + halfconvy;
            lowy = yc - halfconvy;
        } else {
            highy = static_cast<float>(static_cast<double>(yc) + 0.5);
            lowy = static_cast<float>(static_cast<double>(yc) - 0.5);
        }
        for (int32_t j = 0; j < outW; ++j) {
            const float xc = static_cast<float>(static_cast<double>(convx) * (j + 0.5));
            float lowx, highx;
            if (inW > outW) {
                highx = xc + halfconvx;
                lowx = xc - halfconvx;
            } else {
                highx = static_cast<float>(static_cast<double>(xc) + 0.5);
                lowx = static_cast<float>(static_cast<double>(xc) - 0.5);
            }
            float totals[kChannels] = {0.0f, 0.0f, 0.0f, 0.0f};
            float area = 0.0f;
            float y = lowy;
            int32_t yint = static_cast<int32_t>(std::floor(static_cast<double>(y)));
            while (y < highy) {
                const int32_t yindex = (yint + inH) % inH;
                const float ypercent =
                    highy < static_cast<float>(yint + 1) ? highy - y : static_cast<float>(yint + 1) - y;
                float x = lowx;
                int32_t xint = static_cast<int32_t>(std::floor(static_cast<double>(x)));
                const uint8_t* sourceRow = in + static_cast<size_t>(yindex) * static_cast<size_t>(inW) * kChannels;
                while (x < highx) {
                    const int32_t xindex = (xint + inW) % inW;
                    const float xpercent =
                        highx < static_cast<float>(xint + 1) ? highx - x : static_cast<float>(xint + 1) - x;
                    const float percent = xpercent * ypercent;
                    area += percent;
                    const uint8_t* texel = sourceRow + static_cast<size_t>(xindex) * kChannels;
                    for (int k = 0; k < kChannels; ++k)
                        totals[k] += static_cast<float>(Widen(texel[k])) * percent;
                    ++xint;
                    x = static_cast<float>(xint);
                }
                ++yint;
                y = static_cast<float>(yint);
            }
            uint8_t* texel =
                out + (static_cast<size_t>(i) * static_cast<size_t>(outW) + static_cast<size_t>(j)) * kChannels;
            for (int k = 0; k < kChannels; ++k) {
                const double value = (static_cast<double>(totals[k]) + 0.5) / static_cast<double>(area);
                const uint16_t wide = static_cast<uint16_t>(static_cast<int32_t>(value));
                texel[k] = static_cast<uint8_t>(wide >> 8);
            }
        }
    }
}

} // namespace Renderer
