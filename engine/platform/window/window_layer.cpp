/*
 * Starts SDL's video for the program and plugs SDL into two hooks of the core, the desktop size
 * and the message box. InitWindowLayer and DoneWindowLayer share one flag under a lock and do not
 * count calls, so a single Done undoes any number of Inits. Box and clipboard text is converted
 * between Windows-1252 and SDL's UTF-8.
 */
#include "engine/platform/window/window_layer.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "engine/core/desktop_size.h"
#include "engine/core/exceptions.h"
#include "engine/core/message_box.h"
#include "engine/platform/window/cursors.h"
#include "engine/platform/window/key_tables.h"

namespace orv {
namespace {

std::mutex layerLock;  // guards up
bool up = false;
// One box at a time: a second caller (another thread, or a box raised while
// one is open) gets the text-only answer instead of a second modal box.
std::atomic<bool> boxOpen{false};

// Nobody can answer here, so the first button is assumed: Yes for a yes/no box, OK for the others,
// OK/Cancel included.
int TextOnlyBox(const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return (flags & 0xF) == MbYesNo ? IdYes : IdOk;
}

int ShowSdlBox(const std::string& text, const std::string& caption, unsigned flags) {
    bool expected = false;
    // Claims the box in one atomic step. A caller that loses returns before TClose exists, so it
    // cannot release the winner's claim.
    if (!boxOpen.compare_exchange_strong(expected, true)) return TextOnlyBox(text, caption, flags);
    struct TClose {
        ~TClose() { boxOpen = false; }
    } close;
    // These must outlive the SDL call, as data holds only pointers into them.
    const std::string utf8Text = Windows1252ToUtf8(text), utf8Caption = Windows1252ToUtf8(caption);
    SDL_MessageBoxButtonData buttons[2];
    int count = 1;
    switch (flags & 0xF) {
        case MbOkCancel:
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IdOk, "OK"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IdCancel, "Cancel"};
            count = 2;
            break;
        case MbYesNo:
            buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IdYes, "Yes"};
            buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IdNo, "No"};
            count = 2;
            break;
        default:
            buttons[0] = {
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                IdOk, "OK"};
            break;
    }
    const unsigned icon = flags & 0xF0;
    SDL_MessageBoxData data{};
    data.flags = icon == MbIconError     ? SDL_MESSAGEBOX_ERROR
                 : icon == MbIconWarning ? SDL_MESSAGEBOX_WARNING
                                         : SDL_MESSAGEBOX_INFORMATION;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    // SDL leaves -1 when the box is closed without a button, which gets the text-only answer too.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0)
        return TextOnlyBox(text, caption, flags);
    return pressed;
}

}  // namespace

void InitWindowLayer() {
    std::lock_guard guard(layerLock);
    if (up) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw EError(std::string("SDL: ") + SDL_GetError());
    // Set only after SDL has started, so a call that threw can be repeated.
    up = true;
    SetDesktopSizeProvider([] {
        TDesktopSize size;
        SDL_DisplayMode mode;
        // On failure the default TDesktopSize is returned.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            size.width = mode.w;
            size.height = mode.h;
        }
        return size;
    });
    SetMessageBoxHandler(ShowSdlBox);
}

void DoneWindowLayer() {
    std::lock_guard guard(layerLock);
    if (!up) return;
    // Cursors are released while SDL's video still runs, and the hooks go before it ends so that
    // they no longer lead into it.
    ReleaseWindowCursors();
    SetMessageBoxHandler({});
    SetDesktopSizeProvider({});
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    up = false;
}

std::optional<std::string> GetClipboardText() {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string result = Utf8ToWindows1252(text);
    // SDL allocated this copy, so SDL must free it.
    SDL_free(text);
    return result;
}

void SetClipboardText(const std::string& text) {
    SDL_SetClipboardText(Windows1252ToUtf8(text).c_str());
}

}  // namespace orv
