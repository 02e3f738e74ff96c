// The program's log, "Game.log": UTC-stamped lines, forced lines and lines of
// groups 1..15 that show only when enabled. Used by every module.
// Groups: 0 general, 2 texture management, 6 networking, 8 frame statistics.
#pragma once

#include <functional>
#include <string>

namespace orv {

enum : int { LogGeneral = 0, LogTextures = 2, LogNetwork = 6, LogFrames = 8 };

// Sets the log file, truncates it and writes the executable's date as the first
// line. A file that cannot be created leaves logging off.
void StartLog(const std::string& fileName);

// Mode 0 off, 1 forced lines only, 2 all lines; "1".."9", "A".."F" in groups
// enable groups 1..15, "*" all. Logs "LogMode: " + mode + " " + groups.
void SetLogMode(int mode, const std::string& groups);

// Written in mode 2 only, and for group > 0 only when the group is enabled.
// Never throws.
void LogLine(const std::string& text, int group = LogGeneral);

// Forced line: written in modes 1 and 2. Never throws: a line that cannot be
// written goes to standard error.
void LogLineAlways(const std::string& text);

// Caches normal lines (and forced lines too, when cacheNormal is set) in 64 KB
// and optionally starts a thread that flushes about every half second.
// Turning normal caching off flushes the cache and stops caching forced lines.
void SetLogCaching(bool cacheNormal, bool cacheForced, bool startThread);
void FlushLog();

bool LogGroupEnabled(int group);
int LogMode();
std::string LogFileName();

// Stops the log thread, flushes and turns logging off (module finalisation).
void StopLog();

// Hands every line that would be written (its UTC time in milliseconds and
// its text, group mark included) to sink instead of the log file, outside
// the service lock; the mode and groups still decide which lines there are.
// An empty sink writes to the file again. For programs with a log of their
// own (the lobby server's, which rotates and limits it).
using TLogSink = std::function<void(long long unixMs, const std::string& text)>;
void SetLogSink(TLogSink sink);

// The line layout: "hh:mm:ss.zzz  " in UTC for the given milliseconds since the epoch.
std::string LogTimeStamp(long long unixMs);

}  // namespace orv
