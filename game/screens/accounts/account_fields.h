// Reading and filling the account windows' edit boxes by name. Call with the
// UI lock held.
#pragma once

#include <string>

#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"

namespace orv {

// The text of the edit box of that name ("" when there is none).
inline std::string EditBoxText(const std::string& name) {
    auto* box = dynamic_cast<TUIEditBox*>(FindControl(name));
    return box ? box->text : std::string();
}

inline void SetEditBoxText(const std::string& name, const std::string& text) {
    if (auto* box = dynamic_cast<TUIEditBox*>(FindControl(name))) box->SetText(text);
}

}  // namespace orv
