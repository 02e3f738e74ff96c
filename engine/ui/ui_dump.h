// Diagnostic dumps of the interface: the UI state as one forced log message
// (Ctrl+Windows+S), and the whole control tree into "UIdata.log" (Alt+F1).
#pragma once

#include <string>

namespace orv {

// "UI state", the mouse clipping and the modal control, as one forced log message.
void DumpUIState();
// The text of that message.
std::string UIStateText();

// Rewrites the file (in the working folder by default) with the modal,
// focused and hooked controls and every root's tree, four lines per control.
void DumpUI(const std::string& fileName = "UIdata.log");
// The text DumpUI writes.
std::string UIDumpText();

}  // namespace orv
