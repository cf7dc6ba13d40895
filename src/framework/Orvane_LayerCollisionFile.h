#pragma once
// Orvane::LayerCollisionFile: the one reader of a layer's static-collision text file.
//
//   Segments 2
//   0,0,640,0,1,7        x1 s y1 s x2 s y2 s group s id   (s: any one non-space character)
//   640;0;640;480;1;8
//   Circles 1
//   320,240,32,2,0        x s y s radius s group s id
//
// Tokens are read as formatted stream extraction reads them: white space before each token
// is skipped; a label is one word; a number ends at the first character that cannot
// continue it. A count of 0 or below reads no record of its section. Coordinates and
// radius are finite decimal numbers read as float; the group is a decimal number truncated
// toward zero whose low byte is the collision group (300.7 gives 44, -1 gives 255); the id
// is a 32-bit decimal integer.
//
// The reader is silent and keeps what it read: it stops at the first token that fails
// (end of input, a word too long, a count above the cap, a number that is malformed, not
// finite or out of range, a group that does not fit 32 bits), and the shapes read before
// it stand. No shape is made from a value that was not read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "math/Math_Vector2D.h"

namespace Orvane {

struct StaticSegmentRecord {
    Math::Vector2D a;
    Math::Vector2D b;
    uint8_t group = 0;
    int32_t userId = 0;
};

struct StaticCircleRecord {
    Math::Vector2D centre;
    float radius = 0.0f;
    uint8_t group = 0;
    int32_t userId = 0;
};

class LayerCollisionFile {
public:
    // Longest token taken (labels and numbers); a longer one stops the reader.
    static constexpr std::size_t kMaxTokenLength = 256;
    // Most records of one section: what a collision layer's slot range can hold. A larger
    // count stops the reader before the section.
    static constexpr int32_t kMaxRecords = 2999;
    // Largest file read; the rest is not looked at.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // Reads text already in memory. Answers true when the whole form was read.
    static bool Parse(const char* text, std::size_t size, std::vector<StaticSegmentRecord>& segments,
                      std::vector<StaticCircleRecord>& circles);
    // Reads the file at a path ('\\' separators allowed). A file that cannot be opened
    // gives no shapes.
    static bool Read(const Core::String& path, std::vector<StaticSegmentRecord>& segments,
                     std::vector<StaticCircleRecord>& circles);
};

} // namespace Orvane
