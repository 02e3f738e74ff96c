// The lobby server's log. Every line of the program's log (the server's own
// and the network layer's) goes to lobbyd.log, which is readable by its owner
// only and rotates by size, and to standard error; or, under systemd, to
// standard error alone, for the journal. Lines that outsiders can cause over
// and over are kept within a budget (TLogLimiter) and summed up when they
// pass it. Any control byte or byte above 127 in a line is written as \xHH,
// and names and texts from outside go in through LogText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "server/log_limiter.h"

namespace orv {

struct TServerLogSettings {
    std::string path;             // empty: no file
    size_t maxBytes = 10u << 20;  // a file this large is rotated
    int keep = 3;                 // rotated files kept: path.1 (newest) .. path.keep
    bool toStderr = true;
    bool stamps = true;  // time stamps on standard error (the journal keeps its own)
    TLogLimits limits;
};

// Takes over the program's log (SetLogSink). The previous file, if any, is
// rotated first. EError when the file cannot be made.
void StartServerLog(const TServerLogSettings& settings);
// The summaries still due, then the program's log as it was.
void StopServerLog();
// The summaries of what was suppressed so far (the server's loop, every minute).
void FlushLogSummaries();

// A forced line of the program's log.
void ServerLog(const std::string& text);

// A name or text from outside as it may stand in the log: in double quotes,
// with quotes, backslashes, control bytes and bytes above 127 escaped.
std::string LogText(const std::string& outside);

// The line as it is written: control bytes and bytes above 127 as \xHH.
std::string EscapeLogLine(const std::string& text);

}  // namespace orv
