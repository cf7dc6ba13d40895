#pragma once
// Where the GUI finds its files: every path is built from the executable's directory and
// the "Resources" folder beside it. A skin named N lives in Skins\N\N(.gui, .png); a font
// named N in Fonts\N\N. Paths use backslashes; the OS call turns them into '/'.
//
// Names and paths read from a saved game are outside input: they are stored relative to
// the Resources folder and taken back only when they stay inside it.
#include "core/Core_File.h"
#include "core/Core_String.h"

namespace GUI {

Core::String GetResourcesFolderName(); // "Resources"
Core::String GetResourcesFolder();     // <exe dir>\Resources
Core::String GetSkinsFolder();
Core::String GetOverlaysFolder();
Core::String GetFontsFolder();
Core::String GetCursorsFolder();
Core::String GetSkinPath(const Core::String& name);
Core::String GetFontPath(const Core::String& name);
Core::String GetSkinFilePath(const Core::String& name);
Core::String GetOverlayPath(const Core::String& name);
Core::String GetCursorPath(const Core::String& name);

// Stream form of a resource path: the part after "<exe dir>\Resources\" (the path
// unchanged when it lies elsewhere, which ReadResourcePath then refuses).
void WriteResourcePath(Core::File& file, const Core::String& path);
// Reads what WriteResourcePath wrote. An empty name gives an empty path; a name that is
// absolute or climbs out of the Resources folder fails the stream and gives an empty path.
void ReadResourcePath(Core::File& file, Core::String& path);

// A font's stored file name (no folder part); refused names fail the stream and read as "".
bool IsPlainResourceName(const Core::String& name);

} // namespace GUI
