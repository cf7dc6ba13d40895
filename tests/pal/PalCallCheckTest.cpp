/*
 * Checks the call-check helpers and the message box layer. BeginWin32Call stores the call name,
 * the enclosing function, the file and the line and clears pending errors. CheckWin32Call, when
 * told the call failed, reports the pending errno or SDL error in a box and exits with that code.
 * With the headless variable set, boxes print their caption and text to stderr and return their
 * default button, while a hook replaces the box completely, which BoxRecorder uses to capture
 * boxes.
 */
#include "pal/PAL_CallCheck.h"
#include "pal/PAL_MessageBox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void Headless()
{
    // Called inside each death-test body, so the child process prints instead of opening a box.
    setenv(PAL::kHeadlessMessageBoxesVariable, "1", 1);
}

struct Shown
{
    std::string caption;
    std::string text;
    int icon;
    int answers;
};

// Replaces the box for one test and restores the previous hook afterwards.
class BoxRecorder
{
public:
    explicit BoxRecorder(int answer = PAL::kAnswerOk)
    {
        // Records each box and returns the fixed answer; the previous hook is kept so the
        // destructor can restore it.
        m_previous = PAL::SetMessageBoxHook([this, answer](const char* c, const char* t, int i, int a) {
            shown.push_back({c, t, i, a});
            return answer;
        });
    }
    ~BoxRecorder() { PAL::SetMessageBoxHook(m_previous); }
    std::vector<Shown> shown;

private:
    PAL::MessageBoxHook m_previous;
};
}

TEST(CallCheckDeathTest, FailedCallWithErrnoShowsTheErrorAndExitsWithIt)
{
    // The stored line is one past the given one (669 is reported as 670), and the exit code is the
    // errno value.
    EXPECT_EXIT(
        {
            Headless();
            PAL::BeginWin32Call("SDL_GL_MakeCurrent", "PAL::Window::Destory", 669, "PAL_Window");
            errno = EACCES;
            PAL::CheckWin32Call(true);
        },
        ::testing::ExitedWithCode(EACCES),
        "Error: The \"SDL_GL_MakeCurrent\" function failed with error 13: Permission denied\n"
        "Enclosing Function: PAL::Window::Destory\nFile: PAL_Window\nLine: 670");
}

TEST(CallCheckDeathTest, SdlOnlyFailuresAreErrorOneAndTruncatedCodesNeverReadAsSuccess)
{
    EXPECT_EXIT(
        {
            Headless();
            PAL::BeginWin32Call("SDL_CreateWindow", "PAL::Window::Window", 10, "PAL_Window");
            SDL_SetError("No available video device");
            PAL::CheckWin32Call(true);
        },
        ::testing::ExitedWithCode(1), "failed with error 1: No available video device\n");
    // A code whose low byte is zero exits with 1, so the exit status cannot read as success.
    EXPECT_EXIT(
        {
            Headless();
            PAL::BeginWin32Call("open", "Test", 1, "Test");
            errno = 256; // 256 & 0xFF would be 0
            PAL::CheckWin32Call(true);
        },
        ::testing::ExitedWithCode(1), "failed with error 256");
}

TEST(CallCheckTest, ReturnsWhenTheCallSucceededOrNoErrorIsPending)
{
    BoxRecorder boxes;
    PAL::BeginWin32Call("SDL_GL_MakeCurrent", "F", 41, "File");
    // 41 is given and 42 is stored.
    EXPECT_EQ(PAL::GetWin32CallContext().line, 42);
    EXPECT_STREQ(PAL::GetWin32CallContext().callName, "SDL_GL_MakeCurrent");
    PAL::CheckWin32Call(true); // failed, but the begin step cleared every error
    errno = EIO;
    PAL::CheckWin32Call(false); // an error is pending, but the call did not fail
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(CallCheckDeathTest, OverlongTextIsCutToTheBuffer)
{
    const std::string longName(2000, 'x');
    // The 2000-character name is cut to fit the buffer; the pattern only requires at least 400 x's
    // after the label.
    EXPECT_EXIT(
        {
            Headless();
            PAL::BeginWin32Call("open", longName.c_str(), 1, "File");
            errno = ENOENT;
            PAL::CheckWin32Call(true);
        },
        ::testing::ExitedWithCode(ENOENT), "Enclosing Function: x{400}");
}

TEST(MessageBoxTest, AnswerSetsShowTheirButtonsDefaultFirst)
{
    // Each answer set lists its buttons default first; sets with no known layout, such as 0 and 1,
    // fall back to OK alone.
    const struct
    {
        int set;
        std::vector<int> buttons;
    } cases[] = {
        {34, {PAL::kAnswerOk, PAL::kAnswerCancel}},
        {66, {PAL::kAnswerRetry, PAL::kAnswerCancel}},
        {72, {PAL::kAnswerAbort, PAL::kAnswerRetry, PAL::kAnswerIgnore}},
        {272, {PAL::kAnswerYes, PAL::kAnswerNo}},
        {274, {PAL::kAnswerYes, PAL::kAnswerNo, PAL::kAnswerCancel}},
        {134, {PAL::kAnswerCancel, PAL::kAnswerTryAgain, PAL::kAnswerContinue}},
        {32, {PAL::kAnswerOk}},
        {0, {PAL::kAnswerOk}},
        {1, {PAL::kAnswerOk}},
    };
    for (const auto& c : cases)
    {
        const PAL::MessageBoxButtons b = PAL::GetMessageBoxButtons(c.set);
        EXPECT_EQ(std::vector<int>(b.answers, b.answers + b.count), c.buttons) << "set " << c.set;
    }
}

TEST(MessageBoxTest, HeadlessSwitchPrintsAndAnswersTheDefaultButton)
{
    Headless();
    ::testing::internal::CaptureStderr();
    // When headless, each box returns its first listed button: set 72 gives Abort and set 32 gives
    // OK.
    EXPECT_EQ(PAL::ShowMessageBox("Question", "Abort the level?", PAL::kMessageBoxIconQuestion, 72), PAL::kAnswerAbort);
    EXPECT_EQ(PAL::ShowMessageBox("Note", "Saved.", PAL::kMessageBoxIconInformation, 32), PAL::kAnswerOk);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Question: Abort the level?\nNote: Saved.\n");
}

TEST(MessageBoxTest, HookSeesTheBoxAndItsAnswerIsReturned)
{
    // The hook receives the raw answer-set number, and ShowMessageBox returns whatever answer the
    // hook gives.
    BoxRecorder boxes(PAL::kAnswerRetry);
    EXPECT_EQ(PAL::ShowMessageBox("Script Error", "bad.lua:1: syntax", PAL::kMessageBoxIconError, 66),
              PAL::kAnswerRetry);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Script Error");
    EXPECT_EQ(boxes.shown[0].text, "bad.lua:1: syntax");
    EXPECT_EQ(boxes.shown[0].icon, PAL::kMessageBoxIconError);
    EXPECT_EQ(boxes.shown[0].answers, 66);
}
