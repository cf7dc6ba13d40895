/*
 * Parses a layer's static-collision text into segment and circle records. A Tokens cursor walks
 * the bytes and skips white space before each token, and the free helpers build typed fields from
 * its words, separators and numbers. Parse clears both vectors, reads a section head and that many
 * segments, then a second head and that many circles. It stops with false at the first token that
 * fails and keeps what it read before. Read loads at most kMaxFileBytes of a file into memory and
 * hands those bytes to Parse.
 */
#include "framework/Orvane_LayerCollisionFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "pal/PAL_FileSystem.h"

namespace Orvane {

namespace {

// The C locale's white space, tested without the ctype functions, so the result never depends on
// the current locale.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over the text with the token rules of formatted extraction.
class Tokens {
public:
    // m_text only moves forward and m_end stays one past the last byte; every read checks against
    // m_end, so the text needs no terminating null.
    Tokens(const char* text, std::size_t size) : m_text(text), m_end(text + size) { }

    void SkipSpace()
    {
        while (m_text < m_end && IsSpace(*m_text))
            ++m_text;
    }

    // One word (a label): the characters up to the next white space.
    bool Word()
    {
        SkipSpace();
        const char* start = m_text;
        while (m_text < m_end && !IsSpace(*m_text))
            ++m_text;
        // The characters of the word are never checked, so any run of non-space bytes serves as a
        // label; the cursor stays past the word even when it is too long.
        const std::size_t length = static_cast<std::size_t>(m_text - start);
        return length > 0 && length <= LayerCollisionFile::kMaxTokenLength;
    }

    // One separator: any single character that is not white space.
    bool Separator()
    {
        // White space alone is no separator: any one non-space character is consumed, a digit
        // included, so in "1 2" the 2 is taken as the separator.
        SkipSpace();
        if (m_text >= m_end)
            return false;
        ++m_text;
        return true;
    }

    // [sign] digits, into a 32-bit int; false on no digit or a value out of range.
    bool Integer(int32_t& value)
    {
        std::string token;
        if (!TakeNumber(token, false))
            return false;
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(token.c_str(), &end, 10);
        // TakeNumber leaves only a sign and digits in the token; the range test then rejects, for
        // example, 2147483648, which fits a long long but not int32_t.
        if (errno != 0 || end == token.c_str() || *end != '\0' || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max())
            return false;
        value = static_cast<int32_t>(v);
        return true;
    }

    // [sign] digits [. digits] [e [sign] digits] (at least one mantissa digit), as a
    // double; false when malformed or not finite.
    bool Real(double& value)
    {
        std::string token;
        if (!TakeNumber(token, true))
            return false;
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        // An overflow such as 1e400 fails through ERANGE or the finiteness test; the token never
        // holds letters other than an exponent e, so strtod's inf, nan and hex forms cannot reach
        // it.
        if (end == token.c_str() || *end != '\0' || !std::isfinite(v) || errno == ERANGE)
            return false;
        value = v;
        return true;
    }

private:
    // Scans one number from a local pointer and moves the cursor only on success; real also allows
    // a fraction and an exponent. For example, "-.5e3," gives the token "-.5e3" and leaves the
    // cursor on the comma.
    bool TakeNumber(std::string& token, bool real)
    {
        SkipSpace();
        const char* p = m_text;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        const char* digits = p;
        while (p < m_end && IsDigit(*p))
            ++p;
        // A digit must appear before or after the point: ".5" and "5." are taken, "." and "-" are
        // not.
        bool any = p > digits;
        if (real && p < m_end && *p == '.') {
            ++p;
            const char* fraction = p;
            while (p < m_end && IsDigit(*p))
                ++p;
            any = any || p > fraction;
        }
        if (!any)
            return false;
        if (real && p < m_end && (*p == 'e' || *p == 'E')) {
            // An exponent only when digits follow; otherwise the number ends before the 'e'.
            const char* q = p + 1;
            if (q < m_end && (*q == '+' || *q == '-'))
                ++q;
            if (q < m_end && IsDigit(*q)) {
                while (q < m_end && IsDigit(*q))
                    ++q;
                p = q;
            }
        }
        // The length counts from the sign, so the 256-byte cap covers the sign, digits, point and
        // exponent together.
        const std::size_t length = static_cast<std::size_t>(p - m_text);
        if (length > LayerCollisionFile::kMaxTokenLength)
            return false;
        token.assign(m_text, length);
        m_text = p;
        return true;
    }

    const char* m_text;
    const char* m_end;
};

bool ReadFloat(Tokens& t, float& value)
{
    double v = 0.0;
    // Magnitudes above FLT_MAX (e.g. 1e39) are refused, so the narrowing cast never yields an
    // infinity; values too small for float round toward zero.
    if (!t.Real(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    value = static_cast<float>(v);
    return true;
}

// Truncated toward zero, kept when it fits 32 bits (signed or unsigned), then its low byte.
bool ReadGroup(Tokens& t, uint8_t& group)
{
    double v = 0.0;
    if (!t.Real(v))
        return false;
    const double whole = std::trunc(v);
    // The bounds admit both signed and unsigned 32-bit values. For example, -2.5 truncates to -2,
    // whose low byte is 254, and 4294967296.0 fails.
    if (whole < -2147483648.0 || whole > 4294967295.0)
        return false;
    // Going through int64_t keeps the conversion of a negative whole defined before the unsigned
    // mask is taken.
    group = static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(whole)) & 0xFFu);
    return true;
}

// Label, then a count; false when either fails or the count is above the cap.
bool SectionHead(Tokens& t, int32_t& count)
{
    // A zero or negative count passes and makes the caller's loop read nothing; the label is never
    // compared, so the sections are told apart only by their order.
    return t.Word() && t.Integer(count) && count <= LayerCollisionFile::kMaxRecords;
}

bool ReadSegment(Tokens& t, StaticSegmentRecord& r)
{
    // Fields come as x1, y1, x2, y2, group, id, with exactly one separator between each; nothing
    // is consumed after the id, so the next record's first number must follow it.
    return ReadFloat(t, r.a.x) && t.Separator() && ReadFloat(t, r.a.y) && t.Separator() && ReadFloat(t, r.b.x) &&
        t.Separator() && ReadFloat(t, r.b.y) && t.Separator() && ReadGroup(t, r.group) && t.Separator() &&
        t.Integer(r.userId);
}

bool ReadCircle(Tokens& t, StaticCircleRecord& r)
{
    return ReadFloat(t, r.centre.x) && t.Separator() && ReadFloat(t, r.centre.y) && t.Separator() &&
        ReadFloat(t, r.radius) && t.Separator() && ReadGroup(t, r.group) && t.Separator() && t.Integer(r.userId);
}

} // namespace

bool LayerCollisionFile::Parse(const char* text, std::size_t size, std::vector<StaticSegmentRecord>& segments,
                               std::vector<StaticCircleRecord>& circles)
{
    // Cleared first, so a false answer leaves only the records read before the failing token; a
    // null text leaves both empty.
    segments.clear();
    circles.clear();
    if (text == nullptr)
        return false;
    Tokens t(text, size);
    int32_t count = 0;
    if (!SectionHead(t, count))
        return false;
    // A record is pushed only after all its fields have been read, so a half-read record is never
    // kept.
    for (int32_t i = 0; i < count; ++i) {
        StaticSegmentRecord r;
        if (!ReadSegment(t, r))
            return false;
        segments.push_back(r);
    }
    if (!SectionHead(t, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        StaticCircleRecord r;
        if (!ReadCircle(t, r))
            return false;
        circles.push_back(r);
    }
    return true;
}

bool LayerCollisionFile::Read(const Core::String& path, std::vector<StaticSegmentRecord>& segments,
                              std::vector<StaticCircleRecord>& circles)
{
    segments.clear();
    circles.clear();
    // Binary mode stops line-ending translation from changing the bytes Parse sees.
    std::ifstream in(PAL::NativePath(path), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg answers -1 when the stream cannot report a position, and the read then fails.
    if (length < 0)
        return false;
    std::string text;
    // The buffer is capped at 16 MiB; a longer file is cut there, possibly in the middle of a
    // token, and Parse sees only the first part.
    text.resize(static_cast<std::size_t>(std::min<std::streamoff>(length, static_cast<std::streamoff>(kMaxFileBytes))));
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    // Shrinks the buffer to the bytes actually read, in case fewer arrived than the length
    // promised.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return Parse(text.data(), text.size(), segments, circles);
}

} // namespace Orvane
