// Core::String: the engine's byte string (std::basic_string on the pooled allocator).
// Text is handled byte by byte, no code page; paths use the backslash as separator and
// are turned into '/' only at the operating-system call.
//   Core::String name = "layer" + Core::IntToString(3);
//   if (Core::EndsWith(path, ".png")) ...
// Stream form: Core::WriteString / Core::ReadString in Core_File.h.
#ifndef VELMORA_CORE_STRING_H
#define VELMORA_CORE_STRING_H

#include "core/Core_PoolAllocator.h"

#include <cstdint>
#include <string>

namespace Core {

using String = std::basic_string<char, std::char_traits<char>, PoolAllocator<char>>;
using WideString = std::basic_string<char16_t, std::char_traits<char16_t>, PoolAllocator<char16_t>>;

// Decimal text as "%i" gives it.
String IntToString(std::int32_t value);

// Removes count characters at start. Unchanged when the string is empty, count <= 0,
// start is negative or at/past the end, or start + count runs past the end.
void EraseRange(String& text, int start, int count);

// The characters from index to the end; empty when index is negative or past the last one.
String SubstringFrom(const String& text, int index);

// Byte-exact, case-sensitive; an empty suffix always matches.
bool EndsWith(const String& text, const String& suffix);

// The part after the last backslash; the whole path without one; empty for a trailing one.
String GetFileName(const String& path);

// Each byte widened on its own by sign extension (0xE9 becomes 0xFFE9); no code page.
WideString ToWideString(const String& text);

// Upper-cases in place, each byte through the C library's toupper.
void MakeUpper(String& text);

} // namespace Core

#endif
