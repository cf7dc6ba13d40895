// The file-system helpers of PAL: free functions in namespace PAL (no class of the file's name).
#pragma once

#include "core/Core_String.h"

#include <string>
#include <vector>

// File-system helpers. The engine writes its own paths Windows-style
// ("\Resources\Fonts\Arial.fbf" after the executable's directory); NativePath is the one
// place where they become POSIX paths, and every OS call on such a path goes through it.
// Names are case-sensitive.

namespace PAL {
// The path with every backslash turned into '/'.
std::string NativePath(const char* path);
std::string NativePath(const Core::String& path);
// One key for one file under its several spellings: either separator, and runs of them, as
// one '/' (caches that meet a name both as a level builds it and as a saved game spells it).
std::string FileKey(const Core::String& path);

// The running executable's directory (from /proc/self/exe), without a trailing separator.
// The text lives in a process-wide buffer of kPathBufferSize bytes.
const char* GetExecutableDirectory();
// The executable's file name.
const char* GetExecutableName();

// True for a directory. A path whose attributes cannot be read counts as a directory and
// as a system file, so that the caller that lists save files skips it.
bool IsDirectory(const char* path);
// Linux has no system-file attribute: only an unreadable path counts as one.
bool IsSystemFile(const char* path);

// Appends the name of every entry of the directory, "." and ".." included, in the order
// the system gives them; a directory that cannot be opened leaves the list unchanged.
void ListDirectory(const char* directory, std::vector<Core::String>& list);

// Reads the whole regular file at the engine path into `bytes`; false, with `bytes` empty,
// for anything else: a missing file, a directory or a device named where a file belongs,
// or a read that fails part way.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);

constexpr int kPathBufferSize = 1024;
} // namespace PAL
