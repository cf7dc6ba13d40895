#pragma once

#include <functional>

// The engine's general message box. Answers and answer sets are flags (the values are
// shared with code that predates this platform): a set is the sum of its buttons' flags.
//
// A box that cannot be shown (no display to open it on) prints "<caption>: <text>" to
// stderr instead, with a line that says how to give the program a display (and answers
// OK, as any failure of the box does): a failure is never lost because its box could not
// open.
//
// A box under a virtual X server would wait forever for a click, so two ways exist to
// keep it from blocking:
//  - the environment variable VELMORA_HEADLESS_MESSAGE_BOXES=1 prints "<caption>: <text>"
//    to stderr and answers the box's default button (the first button);
//  - a hook installed with SetMessageBoxHook replaces the box entirely (tests use it to
//    see what would have been shown).

namespace PAL {
enum MessageBoxIcon {
    kMessageBoxIconNone = 0,
    kMessageBoxIconInformation = 1,
    kMessageBoxIconWarning = 2,
    kMessageBoxIconError = 3,
    kMessageBoxIconQuestion = 4,
};

enum MessageBoxAnswer {
    kAnswerAbort = 0,
    kAnswerCancel = 2,
    kAnswerContinue = 4,
    kAnswerIgnore = 8,
    kAnswerNo = 16,
    kAnswerOk = 32,
    kAnswerRetry = 64,
    kAnswerTryAgain = 128,
    kAnswerYes = 256,
};

// Shows the box (no owner window) and returns the flag of the pressed button; any failure
// of the box itself answers kAnswerOk.
int ShowMessageBox(const char* caption, const char* text, int iconKind, int answerSet);

// The buttons an answer set shows, in order; the first is the default. Sets other than the
// six known ones show OK alone.
struct MessageBoxButtons {
    int count;
    int answers[3];
};
MessageBoxButtons GetMessageBoxButtons(int answerSet);

using MessageBoxHook = std::function<int(const char* caption, const char* text, int iconKind, int answerSet)>;

// Installs a replacement for the box (an empty hook restores the real one); returns the
// previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The name of the environment switch described above.
extern const char* const kHeadlessMessageBoxesVariable;

// Tells the player on stderr that a resource file (an image, a font, a skin, a sound)
// cannot be read, naming the file as the system sees it, whether it is missing or
// unreadable, and what the program does instead:
//   velmora: cannot read the image "/opt/velmora/Resources/Logo.png" (no such file); a grey test pattern stands in for it
// Each path is reported once per run, however often it is asked for, so a texture
// looked up every frame does not flood the terminal. Safe from any thread.
void ReportUnreadableResource(const char* kind, const char* path, const char* instead);
} // namespace PAL
