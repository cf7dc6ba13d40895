// The layer static-collision file reader on arbitrary bytes: it must stop at the end of
// the input, keep each section within its cap and hand out only finite values.
#include "framework/Orvane_LayerCollisionFile.h"

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Orvane::StaticSegmentRecord> segments;
    std::vector<Orvane::StaticCircleRecord> circles;
    Orvane::LayerCollisionFile::Parse(reinterpret_cast<const char*>(data), size, segments, circles);
    if (segments.size() > static_cast<size_t>(Orvane::LayerCollisionFile::kMaxRecords) ||
        circles.size() > static_cast<size_t>(Orvane::LayerCollisionFile::kMaxRecords))
        __builtin_trap();
    for (const Orvane::StaticSegmentRecord& s : segments) {
        if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) || !std::isfinite(s.b.y))
            __builtin_trap();
    }
    for (const Orvane::StaticCircleRecord& c : circles) {
        if (!std::isfinite(c.centre.x) || !std::isfinite(c.centre.y) || !std::isfinite(c.radius))
            __builtin_trap();
    }
    return 0;
}
