// The lobby server's log: every line goes to the log file (forced lines of
// the program's log) and, when asked, to standard error as well.
#pragma once

#include <string>

namespace orv {

void ServerLog(const std::string& text);
void SetServerLogToStderr(bool on);

}  // namespace orv
