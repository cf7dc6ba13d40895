#include "renderer/Renderer_PictureScale.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace Renderer {

namespace {

constexpr int kChannels = 4;

// The 16-bit value of an 8-bit channel.
inline uint32_t Widen(uint8_t v)
{
    return uint32_t(v) * 257u;
}

// Back to 8 bits: the 16-bit mean of a weighted sum, rounded as the filter rounds it.
inline uint8_t Narrow(float total, float area)
{
    const double value = (static_cast<double>(total) + 0.5) / static_cast<double>(area);
    const uint16_t wide = static_cast<uint16_t>(static_cast<int32_t>(value));
    return static_cast<uint8_t>(wide >> 8);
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

// A whole number of source texels under each output texel in both directions (a mip level of
// a picture whose sides divide by the level's): every weight of the area filter below is
// exactly 1, so each output channel is the plain float sum of its block taken in the same
// order, row by row, divided by the same float area. Done directly, without the positions,
// the per-texel weights and the wrapping, it gives the same bits many times faster.
void SumWholeBlocks(const uint8_t* in, int32_t inW, uint8_t* out, int32_t outW, int32_t outH, int32_t blockW,
                    int32_t blockH)
{
    float area = 0.0f;
    for (int32_t n = 0; n < blockW * blockH; ++n)
        area += 1.0f;
    const size_t row = static_cast<size_t>(inW) * kChannels;
    for (int32_t i = 0; i < outH; ++i) {
        const uint8_t* blockRow = in + static_cast<size_t>(i) * static_cast<size_t>(blockH) * row;
        for (int32_t j = 0; j < outW; ++j) {
            float totals[kChannels] = {0.0f, 0.0f, 0.0f, 0.0f};
            const uint8_t* sourceRow = blockRow + static_cast<size_t>(j) * static_cast<size_t>(blockW) * kChannels;
            for (int32_t y = 0; y < blockH; ++y, sourceRow += row) {
                const uint8_t* texel = sourceRow;
                for (int32_t x = 0; x < blockW; ++x, texel += kChannels)
                    for (int k = 0; k < kChannels; ++k)
                        totals[k] += static_cast<float>(Widen(texel[k]));
            }
            for (int k = 0; k < kChannels; ++k, ++out)
                *out = Narrow(totals[k], area);
        }
    }
}

// The source texels under each output texel along one direction: for output position n,
// entries first[n] .. first[n + 1] - 1 of index (the source texel, wrapped at the edges) and
// percent (the share of it covered).
struct Spans {
    std::vector<int32_t> first;
    std::vector<int32_t> index;
    std::vector<float> percent;
};

Spans MakeSpans(int32_t inSize, int32_t outSize)
{
    Spans spans;
    spans.first.reserve(size_t(outSize) + 1);
    const float conv = static_cast<float>(inSize) / static_cast<float>(outSize);
    const float halfconv = conv / 2;
    for (int32_t n = 0; n < outSize; ++n) {
        spans.first.push_back(static_cast<int32_t>(spans.index.size()));
        const float centre = static_cast<float>(static_cast<double>(conv) * (n + 0.5));
        float low, high;
        if (inSize > outSize) {
            high = centre + halfconv;
            low = centre - halfconv;
        } else {
            high = static_cast<float>(static_cast<double>(centre) + 0.5);
            low = static_cast<float>(static_cast<double>(centre) - 0.5);
        }
        float position = low;
        int32_t whole = static_cast<int32_t>(std::floor(static_cast<double>(position)));
        while (position < high) {
            spans.index.push_back((whole + inSize) % inSize);
            spans.percent.push_back(high < static_cast<float>(whole + 1) ? high - position
                                                                         : static_cast<float>(whole + 1) - position);
            ++whole;
            position = static_cast<float>(whole);
        }
    }
    spans.first.push_back(static_cast<int32_t>(spans.index.size()));
    return spans;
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
    if (inW >= outW && inH >= outH && inW % outW == 0 && inH % outH == 0) {
        SumWholeBlocks(in, inW, out, outW, outH, inW / outW, inH / outH);
        return;
    }
    // The source texels under an output row or column and their weights depend on that row or
    // column alone: they are worked out once per row and once per column, with the same float
    // steps, and the sums below take them in the same order as a texel-by-texel walk would.
    const Spans rows = MakeSpans(inH, outH);
    const Spans columns = MakeSpans(inW, outW);
    for (int32_t i = 0; i < outH; ++i) {
        for (int32_t j = 0; j < outW; ++j) {
            float totals[kChannels] = {0.0f, 0.0f, 0.0f, 0.0f};
            float area = 0.0f;
            for (int32_t r = rows.first[size_t(i)]; r < rows.first[size_t(i) + 1]; ++r) {
                const float ypercent = rows.percent[size_t(r)];
                const uint8_t* sourceRow =
                    in + static_cast<size_t>(rows.index[size_t(r)]) * static_cast<size_t>(inW) * kChannels;
                for (int32_t c = columns.first[size_t(j)]; c < columns.first[size_t(j) + 1]; ++c) {
                    const float percent = columns.percent[size_t(c)] * ypercent;
                    area += percent;
                    const uint8_t* texel = sourceRow + static_cast<size_t>(columns.index[size_t(c)]) * kChannels;
                    for (int k = 0; k < kChannels; ++k)
                        totals[k] += static_cast<float>(Widen(texel[k])) * percent;
                }
            }
            uint8_t* texel =
                out + (static_cast<size_t>(i) * static_cast<size_t>(outW) + static_cast<size_t>(j)) * kChannels;
            for (int k = 0; k < kChannels; ++k)
                texel[k] = Narrow(totals[k], area);
        }
    }
}

} // namespace Renderer
