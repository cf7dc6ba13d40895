// Renderer::DriverDescription and the renderer's diagnostic log files (named for the diagnostics).
#pragma once
#include <string>
#include <vector>

namespace Renderer {

// Process-wide diagnostics switch: off at start and set by nothing in the game. With it
// on, the renderer writes "OpenGL Information.txt", opens "OpenGLErrors.txt" and the
// display modes write "DisplayModes.txt", all beside the executable.
extern bool DiagnosticsEnabled;

// The executable's directory followed by "/" and the name.
std::string DiagnosticsPath(const char* name);

// What "OpenGL Information.txt" describes; null driver strings are written as empty.
struct DriverDescription {
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string gluVersion;
    std::vector<std::string> glExtensions;
    std::vector<std::string> gluExtensions;
    std::vector<std::string> wglExtensions;
};

// The text of "OpenGL Information.txt".
std::string FormatInformation(const DriverDescription& d);
bool WriteTextFile(const std::string& path, const std::string& text);

} // namespace Renderer
