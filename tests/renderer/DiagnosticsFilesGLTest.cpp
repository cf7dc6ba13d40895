// The diagnostics files the renderer writes beside the executable: written when diagnostics
// are on, none when they are off. The files are the same for every test program of the
// folder, so these tests take turns on them (the group's lock): one test's files would
// otherwise stand in the folder while the other looks for none.
#include "RendererGLFixture.h"

#include "renderer/Renderer_Diagnostics.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace Renderer;

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DiagnosticsGL : public RendererGL {
protected:
    void SetUp() override
    {
        for (const char* name : {"OpenGL Information.txt", "DisplayModes.txt", "OpenGLErrors.txt"})
            std::remove(DiagnosticsPath(name).c_str());
        DiagnosticsEnabled = true;
        RendererGL::SetUp();
    }
    void TearDown() override
    {
        RendererGL::TearDown();
        DiagnosticsEnabled = false;
        for (const char* name : {"OpenGL Information.txt", "DisplayModes.txt", "OpenGLErrors.txt"})
            std::remove(DiagnosticsPath(name).c_str());
    }
};

TEST_F(DiagnosticsGL, FilesAreWrittenBesideTheExecutable)
{
    const std::string info = ReadText(DiagnosticsPath("OpenGL Information.txt"));
    const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    EXPECT_EQ(0u, info.find("Vendor\n------\n" + vendor + "\n\nRenderer\n--------\n"));
    std::string glSection = "GL Extensions\n-------------\n";
    for (const std::string& e : device->GetGLExtensions())
        glSection += e + "\n";
    glSection += "\nGLU Version\n";
    EXPECT_NE(std::string::npos, info.find(glSection));
    EXPECT_NE(std::string::npos, info.find("WGL Extensions\n--------------\n\n"));

    const std::string modes = ReadText(DiagnosticsPath("DisplayModes.txt"));
    EXPECT_EQ(adapter->GetDisplayModes().FormatTable(), modes);
    EXPECT_EQ(0u, modes.find("Color Bits    Resolution    Refresh Rates\n==========    ==========    =============\n"));

    std::ifstream errors(DiagnosticsPath("OpenGLErrors.txt"));
    EXPECT_TRUE(errors.good());
}

// The RendererGL fixture, with diagnostics off as it leaves them.
class DiagnosticsOffGL : public RendererGL {
};

TEST_F(DiagnosticsOffGL, WithDiagnosticsOffNoFileIsCreated)
{
    EXPECT_FALSE(std::ifstream(DiagnosticsPath("OpenGL Information.txt")).good());
    EXPECT_FALSE(std::ifstream(DiagnosticsPath("OpenGLErrors.txt")).good());
}

} // namespace
