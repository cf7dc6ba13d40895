/*
 * Shows the engine's message boxes through SDL, with three ways around a real window, checked in
 * order: an installed hook answers in its place, the headless switch prints to stderr and answers
 * the first button, and a missing DISPLAY or a failed SDL box prints to stderr and answers OK.
 * GetMessageBoxButtons turns an answer-set sum into an ordered button list, and the pressed
 * button's index maps back to its answer flag. ReportUnreadableResource is a separate stderr
 * reporter that keeps a process-wide set of paths already reported, guarded by its own mutex.
 */
#include "pal/PAL_MessageBox.h"

#include "pal/PAL_FileSystem.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace PAL {
const char* const kHeadlessMessageBoxesVariable = "VELMORA_HEADLESS_MESSAGE_BOXES";

namespace {
// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; an empty std::function means no hook.
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

// Any non-empty value other than "0" turns it on, so "1" or "yes" do; "0" or an empty value leave
// the boxes real.
bool IsHeadless()
{
    const char* value = std::getenv(kHeadlessMessageBoxesVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

const char* ButtonText(int answer)
{
    switch (answer) {
    case kAnswerAbort:
        return "Abort";
    case kAnswerCancel:
        return "Cancel";
    case kAnswerContinue:
        return "Continue";
    case kAnswerIgnore:
        return "Ignore";
    case kAnswerNo:
        return "No";
    case kAnswerRetry:
        return "Retry";
    case kAnswerTryAgain:
        return "Try Again";
    case kAnswerYes:
        return "Yes";
    default:
        return "OK";
    }
}

Uint32 IconFlags(int iconKind)
{
    switch (iconKind) {
    case kMessageBoxIconInformation:
        return SDL_MESSAGEBOX_INFORMATION;
    case kMessageBoxIconWarning:
        return SDL_MESSAGEBOX_WARNING;
    case kMessageBoxIconError:
        return SDL_MESSAGEBOX_ERROR;
    default:
        return 0; // SDL has no question icon; it shows none, like "no icon".
    }
}
} // namespace

// The set is a sum of flags, and the sum picks the buttons: Abort+Retry+Ignore is 0+64+8 = 72.
// Because Abort is 0, a set naming Abort alone is 0 and shows OK.
MessageBoxButtons GetMessageBoxButtons(int answerSet)
{
    switch (answerSet) {
    case kAnswerOk + kAnswerCancel:
        return {2, {kAnswerOk, kAnswerCancel, 0}};
    case kAnswerRetry + kAnswerCancel:
        return {2, {kAnswerRetry, kAnswerCancel, 0}};
    case kAnswerAbort + kAnswerRetry + kAnswerIgnore:
        return {3, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}};
    case kAnswerYes + kAnswerNo:
        return {2, {kAnswerYes, kAnswerNo, 0}};
    case kAnswerYes + kAnswerNo + kAnswerCancel:
        return {3, {kAnswerYes, kAnswerNo, kAnswerCancel}};
    case kAnswerCancel + kAnswerTryAgain + kAnswerContinue:
        return {3, {kAnswerCancel, kAnswerTryAgain, kAnswerContinue}};
    default:
        return {1, {kAnswerOk, 0, 0}};
    }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    // The old hook is moved out before the new one goes in, so the caller gets it back and can
    // restore it later.
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int ShowMessageBox(const char* caption, const char* text, int iconKind, int answerSet)
{
    if (caption == nullptr)
        caption = "";
    if (text == nullptr)
        text = "";
    // The hook sees the caption and text already defaulted to "", and its answer is returned as
    // is, before the headless switch or the display are looked at.
    if (Hook())
        return Hook()(caption, text, iconKind, answerSet);

    const MessageBoxButtons buttons = GetMessageBoxButtons(answerSet);
    if (IsHeadless()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
        return buttons.answers[0];
    }

    SDL_MessageBoxButtonData data[3];
    // Return picks the first (default) button; Escape picks Cancel when it is shown, or the lone
    // button of an OK box.
    for (int i = 0; i < buttons.count; ++i) {
        data[i].flags = 0;
        if (i == 0)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons.answers[i] == kAnswerCancel || buttons.count == 1)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button id is the answer's index so that Abort (flag 0) stays distinct.
        data[i].buttonid = i;
        data[i].text = ButtonText(buttons.answers[i]);
    }
    SDL_MessageBoxData box {};
    box.flags = IconFlags(iconKind);
    box.window = nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons.count;
    box.buttons = data;
    box.colorScheme = nullptr;

    // Without DISPLAY no box can open (SDL would try, fail, and try an outside helper that
    // prints its own complaints); the message goes straight to stderr.
    const char* display = std::getenv("DISPLAY");
    const bool haveDisplay = display != nullptr && display[0] != '\0';
    int pressed = -1;
    // With no display SDL_ShowMessageBox is never called, so SDL_GetError is read only after SDL
    // itself failed.
    if (!haveDisplay || SDL_ShowMessageBox(&box, &pressed) != 0) {
        const std::string reason = haveDisplay ? std::string("DISPLAY \"") + display + "\": " + SDL_GetError()
                                               : std::string("DISPLAY is not set");
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fprintf(stderr,
                     "(No window could show this message: %s. Set DISPLAY to a running X server, or run the "
                     "program on a virtual screen: xvfb-run -a ./%s)\n",
                     reason.c_str(), GetExecutableName());
        std::fflush(stderr);
        return kAnswerOk;
    }
    // An id outside the buttons given answers OK, like any other failure of the box.
    if (pressed < 0 || pressed >= buttons.count)
        return kAnswerOk;
    return buttons.answers[pressed];
}

void ReportUnreadableResource(const char* kind, const char* path, const char* instead)
{
    // Both live for the whole run. The lock covers the look-up and the printing, so two threads
    // never report one path twice.
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::string native = NativePath(path != nullptr ? path : "");
    std::lock_guard<std::mutex> lock(mutex);
    // A false second from insert means the path was already reported. Paths are compared after
    // NativePath, so "a\b" and "a/b" count as one.
    if (!reported.insert(native).second)
        return;
    struct stat info;
    const char* why = "damaged or not in a form the program reads";
    // errno is read straight after stat. A missing file, or a missing folder on the way, reads as
    // "no such file"; any other failure gives the system's text. A readable file that is not a
    // folder keeps the default reason.
    if (stat(native.c_str(), &info) != 0)
        why = errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        why = "a folder, not a file";
    else if (access(native.c_str(), R_OK) != 0)
        why = std::strerror(errno);
    std::fprintf(stderr, "%s: cannot read the %s \"%s\" (%s)%s%s\n", GetExecutableName(),
                 kind != nullptr ? kind : "file", native.c_str(), why,
                 instead != nullptr && instead[0] != '\0' ? "; " : "", instead != nullptr ? instead : "");
    std::fflush(stderr);
}
} // namespace PAL
