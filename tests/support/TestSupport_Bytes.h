#ifndef TESTSUPPORT_BYTES_H
#define TESTSUPPORT_BYTES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Where two byte streams (saved games, recordings) first differ, for a failure message: both
// sizes, the offset, and each stream's bytes around it as text, since a record's name near
// the difference shows which record it is.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
        ", first difference at " + std::to_string(i) + ":";
    for (const std::vector<uint8_t>* bytes : {&a, &b}) {
        text += "\n  ";
        for (std::size_t k = i > 48 ? i - 48 : 0; k < i + 16 && k < bytes->size(); ++k) {
            const uint8_t c = (*bytes)[k];
            text += (c >= 32 && c < 127) ? std::string(1, static_cast<char>(c)) : "[" + std::to_string(c) + "]";
        }
    }
    return text;
}

} // namespace TestSupport

#endif
