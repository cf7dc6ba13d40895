#pragma once
// The ".gui" skin file: int32 record count n, then n records of eight float32 (source
// rectangle x, y, width, height in the PNG's pixels, y in the texture's v direction; the
// inner rectangle's left, right, bottom and top relative to x and y). Little-endian, no
// header. The reader refuses a negative count, a count above kMaxRecords and a count
// that the bytes left cannot hold, and then reads nothing.
#include "core/Core_File.h"
#include "core/Core_String.h"

#include <cstdint>
#include <vector>

namespace GUI {

struct SkinRecord {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    float InnerLeft = 0.0f;
    float InnerRight = 0.0f;
    float InnerBottom = 0.0f;
    float InnerTop = 0.0f;
};

class SkinFile {
public:
    static constexpr std::int32_t kMaxRecords = 4096;
    static constexpr std::size_t kRecordSize = 32;

    // Reads a count and that many records from the stream (the ".gui" form and the stream
    // form of a skin image). False, out empty and the stream marked failed when the count is
    // refused or the bytes run short.
    static bool ReadRecords(Core::File& file, std::vector<SkinRecord>& out);
    static void WriteRecords(Core::File& file, const std::vector<SkinRecord>& records);
    // Reads "<path>.gui"; false (out empty) when it is missing or malformed.
    static bool ReadFile(const Core::String& basePath, std::vector<SkinRecord>& out);
};

} // namespace GUI
