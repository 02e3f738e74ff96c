// The window system for the whole program, over SDL2: SDL's video, the
// desktop size the program body reads, modal message boxes (with a text-only
// fallback where the window system shows none) and the text clipboard in the
// game's single-byte code page.
#pragma once

#include <optional>
#include <string>

namespace orv {

// Starts SDL's video (EError "SDL: " + reason) and installs the desktop-size
// provider and the message-box handler. Calling it again does nothing.
void InitWindowLayer();
// Frees the window-system cursors, removes the handlers and ends SDL's video.
void DoneWindowLayer();

// Windows-1252 text; none when the clipboard holds no text.
std::optional<std::string> GetClipboardText();
void SetClipboardText(const std::string& text);

}  // namespace orv
