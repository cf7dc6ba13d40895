#include "pal/PAL_MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PAL
{
const char* const kHeadlessMessageBoxesVariable = "VELMORA_HEADLESS_MESSAGE_BOXES";

namespace
{
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

bool IsHeadless()
{
    const char* value = std::getenv(kHeadlessMessageBoxesVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

const char* ButtonText(int answer)
{
    switch (answer)
    {
    case kAnswerAbort: return "Abort";
    case kAnswerCancel: return "Cancel";
    case kAnswerContinue: return "Continue";
    case kAnswerIgnore: return "Ignore";
    case kAnswerNo: return "No";
    case kAnswerRetry: return "Retry";
    case kAnswerTryAgain: return "Try Again";
    case kAnswerYes: return "Yes";
    default: return "OK";
    }
}

Uint32 IconFlags(int iconKind)
{
    switch (iconKind)
    {
    case kMessageBoxIconInformation: return SDL_MESSAGEBOX_INFORMATION;
    case kMessageBoxIconWarning: return SDL_MESSAGEBOX_WARNING;
    case kMessageBoxIconError: return SDL_MESSAGEBOX_ERROR;
    default: return 0; // SDL has no question icon; it shows none, like "no icon".
    }
}
}

MessageBoxButtons GetMessageBoxButtons(int answerSet)
{
    switch (answerSet)
    {
    case kAnswerOk + kAnswerCancel: return {2, {kAnswerOk, kAnswerCancel, 0}};
    case kAnswerRetry + kAnswerCancel: return {2, {kAnswerRetry, kAnswerCancel, 0}};
    case kAnswerAbort + kAnswerRetry + kAnswerIgnore: return {3, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}};
    case kAnswerYes + kAnswerNo: return {2, {kAnswerYes, kAnswerNo, 0}};
    case kAnswerYes + kAnswerNo + kAnswerCancel: return {3, {kAnswerYes, kAnswerNo, kAnswerCancel}};
    case kAnswerCancel + kAnswerTryAgain + kAnswerContinue:
        return {3, {kAnswerCancel, kAnswerTryAgain, kAnswerContinue}};
    default: return {1, {kAnswerOk, 0, 0}};
    }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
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
    if (Hook())
        return Hook()(caption, text, iconKind, answerSet);

    const MessageBoxButtons buttons = GetMessageBoxButtons(answerSet);
    if (IsHeadless())
    {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        std::fflush(stderr);
        return buttons.answers[0];
    }

    SDL_MessageBoxButtonData data[3];
    for (int i = 0; i < buttons.count; ++i)
    {
        data[i].flags = 0;
        if (i == 0)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons.answers[i] == kAnswerCancel || buttons.count == 1)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button id is the answer's index so that Abort (flag 0) stays distinct.
        data[i].buttonid = i;
        data[i].text = ButtonText(buttons.answers[i]);
    }
    SDL_MessageBoxData box{};
    box.flags = IconFlags(iconKind);
    box.window = nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons.count;
    box.buttons = data;
    box.colorScheme = nullptr;

    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0 || pressed >= buttons.count)
        return kAnswerOk;
    return buttons.answers[pressed];
}
}
