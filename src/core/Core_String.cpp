/*
 * Helpers over Core::String that check their index arguments and leave the text unchanged, or
 * return empty, on out-of-range input instead of letting std::basic_string throw.
 */
#include "core/Core_String.h"

#include <cctype>
#include <cstdio>

namespace Core {

String IntToString(std::int32_t value)
{
    // 16 bytes hold any 32-bit value: "-2147483648" is 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%i", static_cast<int>(value));
    return String(text);
}

void EraseRange(String& text, int start, int count)
{
    if (text.empty() || count <= 0 || start < 0) {
        return;
    }
    const std::size_t first = static_cast<std::size_t>(start);
    const std::size_t length = static_cast<std::size_t>(count);
    // Comparing against size - first keeps start + count from overflowing: size 5, start 3, count
    // 3 gives 3 > 2, so nothing is erased.
    if (first >= text.size() || length > text.size() - first) {
        return;
    }
    text.erase(first, length);
}

String SubstringFrom(const String& text, int index)
{
    if (text.empty() || index < 0 || static_cast<std::size_t>(index) >= text.size()) {
        return String();
    }
    return text.substr(static_cast<std::size_t>(index));
}

bool EndsWith(const String& text, const String& suffix)
{
    if (suffix.size() > text.size()) {
        return false;
    }
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

String GetFileName(const String& path)
{
    // Only the backslash separates, so "a/b.png" comes back whole.
    const std::size_t slash = path.rfind('\\');
    if (slash == String::npos) {
        return path;
    }
    return path.substr(slash + 1);
}

WideString ToWideString(const String& text)
{
    WideString wide;
    wide.reserve(text.size());
    for (char c : text) {
        // Sign extension of the byte, as a plain char-to-wide widening does.
        wide.push_back(static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(c))));
    }
    return wide;
}

void MakeUpper(String& text)
{
    for (char& c : text) {
        // Casting to unsigned char keeps bytes above 0x7F from reaching toupper as negative
        // values.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

} // namespace Core
