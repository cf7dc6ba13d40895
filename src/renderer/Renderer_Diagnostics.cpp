// Renderer::DriverDescription and the renderer's diagnostic log files (named for the diagnostics).
#include "renderer/Renderer_Diagnostics.h"

#include "pal/PAL_FileSystem.h"

#include <cstdio>

namespace Renderer {

// False at start, so no diagnostic file is written unless something sets it.
bool DiagnosticsEnabled = false;

std::string DiagnosticsPath(const char* name)
{
    // "/" is always appended as the separator, e.g. directory "/opt/game" and "DisplayModes.txt"
    // give "/opt/game/DisplayModes.txt".
    std::string path = PAL::GetExecutableDirectory();
    path += "/";
    path += name;
    return path;
}

namespace {
// Writes the title, its underline, one name per line and a closing blank line; an empty list
// leaves just the title, rule and blank line.
void Section(std::string& out, const char* title, const char* rule, const std::vector<std::string>& names)
{
    out += title;
    out += rule;
    for (const std::string& n : names) {
        out += n;
        out += "\n";
    }
    out += "\n";
}
// A single value followed by a blank line, so every block is separated the same way as Section's.
void Line(std::string& out, const char* title, const char* rule, const std::string& value)
{
    out += title;
    out += rule;
    out += value;
    out += "\n\n";
}
} // namespace

// Blocks appear in this fixed order, whatever the description holds.
std::string FormatInformation(const DriverDescription& d)
{
    std::string out;
    Line(out, "Vendor\n", "------\n", d.vendor);
    Line(out, "Renderer\n", "--------\n", d.renderer);
    Line(out, "OpenGL Version\n", "--------------\n", d.version);
    Section(out, "GL Extensions\n", "-------------\n", d.glExtensions);
    Line(out, "GLU Version\n", "-----------\n", d.gluVersion);
    Section(out, "GLU Extensions\n", "--------------\n", d.gluExtensions);
    Section(out, "WGL Extensions\n", "--------------\n", d.wglExtensions);
    return out;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    // Returns true once the file opened, whatever count fwrite reports.
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return true;
}

} // namespace Renderer
