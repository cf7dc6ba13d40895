// What reaches the player when no window can: a message box without a display, and the
// report of a resource file the program cannot read.
#include "pal/PAL_MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Sets or unsets an environment variable for one scope.
class ScopedEnvironment
{
public:
    // Only the name pointer is kept, so the name must outlive the object; the callers pass a
    // string literal or a constant.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        // The old value is copied into a std::string before setenv or unsetenv runs, since those
        // may invalidate the pointer getenv returned.
        if (m_had)
            m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores the state found at construction: the old value if there was one, otherwise no
    // variable at all.
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping occurrences all count.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
}

TEST(MessageBoxTest, WithoutADisplayTheMessageGoesToStderrWithWhatToDo)
{
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    // Both variables are unset, so the message box has no display and no headless mode and must
    // fall back to standard error.
    ScopedEnvironment notHeadless(PAL::kHeadlessMessageBoxesVariable, nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PAL::ShowMessageBox("Error", "The level file is damaged.", PAL::kMessageBoxIconError, 32),
              PAL::kAnswerOk);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Position 0: the title and message open the output, ahead of the advice.
    EXPECT_EQ(0u, printed.find("Error: The level file is damaged.\n")) << printed;
    EXPECT_NE(std::string::npos, printed.find("DISPLAY is not set")) << printed;
    EXPECT_NE(std::string::npos, printed.find("xvfb-run")) << printed;
}

TEST(ResourceReportTest, EachUnreadableFileIsNamedOnceWithWhatIsWrong)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora_report_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Folder.png");
    std::ofstream(dir / "Damaged.png") << "not a picture";
    struct Case
    {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"Missing.png", "(no such file)"},
        {"Damaged.png", "(damaged or not in a form the program reads)"},
        {"Folder.png", "(a folder, not a file)"},
    };
    ::testing::internal::CaptureStderr();
    // Three rounds of the same three reports: each unreadable file must be named once, not once
    // per request.
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
        {
            // Asked for the engine's way, with backslashes; named the system's way.
            const std::string path = dir.string() + "\\" + c.name;
            // The path joins the directory to the name with a backslash, yet the expected line
            // names it joined the system's way.
            PAL::ReportUnreadableResource("image", path.c_str(), "a grey test pattern stands in for it");
        }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    for (const Case& c : cases)
    {
        const std::string line = "cannot read the image \"" + (dir / c.name).string() + "\" " + c.why +
                                 "; a grey test pattern stands in for it\n";
        EXPECT_EQ(1u, Count(printed, line)) << printed;
    }
    // Exactly three lines in all, one per file, so the repeated reports print nothing.
    EXPECT_EQ(3u, Count(printed, "\n")) << printed;
    std::filesystem::remove_all(dir);
}
