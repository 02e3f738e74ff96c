// Modal message boxes. Until a window layer installs its own handler the text
// goes to standard error and the default button is returned.
#pragma once

#include <functional>
#include <string>

namespace orv {

// Flags and results, as the program's data and screens use them.
enum : unsigned {
    MbOk = 0x0,
    MbOkCancel = 0x1,
    MbYesNo = 0x4,
    MbIconError = 0x10,
    MbIconQuestion = 0x20,
    MbIconWarning = 0x30,
    MbIconInformation = 0x40,
};
enum : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

using TMessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);
void ShowErrorBox(const std::string& text);

// Replaces the handler (an empty function restores the standard-error one).
void SetMessageBoxHandler(TMessageBoxHandler handler);

}  // namespace orv
