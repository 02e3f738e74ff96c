/*
 * Filters lines by mode and group, stamps them and writes them to a file, a memory cache or an
 * installed sink. LogLine and LogLineAlways check the settings under ServiceLock, call a sink
 * after releasing it, and otherwise take the lock again and go through WriteLine, which caches the
 * line or appends it. FlushLog, on request or from the optional thread, empties the cache to the
 * file. Without a file name or a sink lines are dropped, so StartLog or SetLogSink must come
 * first.
 */
#include "engine/core/log.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/core/message_box.h"
#include "engine/core/service_lock.h"

namespace orv {
namespace {

constexpr size_t CacheSize = 65536;
constexpr size_t CacheLimit = 65000;
constexpr size_t OverflowLimit = 65500;
const std::string OverflowMarker = "Cache overflow!\r\n";

// All fields guarded by ServiceLock().
struct TLogState {
    std::string fileName;
    int mode = 1;
    bool groupEnabled[16] = {};
    std::string cache;
    bool cacheNormal = false;
    bool cacheForced = false;
    std::thread logThread;
    std::atomic<bool> stopThread{false};
    TLogSink sink;
};

TLogState& State() {
    static TLogState* state = new TLogState;  // lives to the end of the process
    return *state;
}

long long NowUnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Appends text to the log file; false when the file cannot be written.
bool AppendToFile(const std::string& fileName, const std::string& text) {
    FILE* f = std::fopen(fileName.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the test so the file is closed even after a short write; it also
    // reports a failure to write the buffered data.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// Under the service lock.
bool FlushCacheLocked(TLogState& s) {
    // With nowhere to write, this counts as success and the cache is kept.
    if (s.cache.empty() || s.fileName.empty() || s.mode == 0) return true;
    bool ok = AppendToFile(s.fileName, s.cache);
    // Emptied even when the write failed, so the same text is not written twice and the cache
    // cannot stay full.
    s.cache.clear();
    return ok;
}

std::string ExecutableDate() {
    struct stat st {};
    if (stat("/proc/self/exe", &st) != 0) return "";
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
    return buf;
}

// Under the service lock. Never throws: lines are often written from error handlers.
void WriteLine(TLogState& s, const std::string& line, bool forced) {
    if (forced ? s.cacheForced : s.cacheNormal) {
        if (line.size() + 2 + s.cache.size() < CacheLimit) {
            s.cache += line;
            s.cache += "\r\n";
            return;
        }
        // A full cache takes only the marker while forced lines are cached too;
        // otherwise a normal line is written through.
        if (s.cacheForced) {
            // With 64990 bytes cached, each refused line adds the 17-byte marker; after 30 of them
            // the size reaches 65500 and nothing more is added until a flush.
            if (s.cache.size() < OverflowLimit) s.cache += OverflowMarker;
            return;
        }
    }
    // Cached lines go out first, so the file keeps the order in which lines were logged.
    bool ok = FlushCacheLocked(s);
    // The append stands left of ok so that it runs even when the flush failed.
    ok = AppendToFile(s.fileName, line + "\r\n") && ok;
    if (ok) return;
    if (forced) {
        std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    try {
        ShowErrorBox("Cannot write to log file " + s.fileName);
    } catch (...) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void LogThreadLoop() {
    TLogState& s = State();
    for (int pass = 1; !s.stopThread.load(); ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Fifty passes of 10 ms make about half a second; the short sleep also lets StopLog join
        // quickly.
        bool due = pass % 50 == 0;
        {
            std::lock_guard guard(ServiceLock());
            // A quickly filling cache is flushed early, well below CacheLimit.
            due = due || s.cache.size() > 20000;
        }
        if (due) FlushLog();
    }
}

}  // namespace

std::string LogTimeStamp(long long unixMs) {
    std::time_t secs = static_cast<std::time_t>(unixMs / 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[32];
    // For example, 3723004 ms gives "01:02:03.004" and two spaces.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d  ", utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(unixMs % 1000));
    return buf;
}

void StartLog(const std::string& fileName) {
    TLogState& s = State();
    std::lock_guard guard(ServiceLock());
    s.fileName = fileName;
    s.cache.clear();
    FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f) {
        // An empty name is what the other functions take as no log file.
        s.fileName.clear();
        return;
    }
    std::string first = ExecutableDate() + "\r\n";
    std::fwrite(first.data(), 1, first.size(), f);
    std::fclose(f);
}

void SetLogMode(int mode, const std::string& groups) {
    TLogState& s = State();
    {
        std::lock_guard guard(ServiceLock());
        s.mode = mode < 0 ? 0 : mode > 2 ? 2 : mode;
        for (bool& g : s.groupEnabled)
            g = false;
        // Letters count only in upper case: "1A" enables groups 1 and 10, and unknown characters
        // are ignored.
        for (char c : groups) {
            if (c == '*') {
                for (bool& g : s.groupEnabled)
                    g = true;
            } else if (c >= '1' && c <= '9') {
                s.groupEnabled[c - '0'] = true;
            } else if (c >= 'A' && c <= 'F') {
                s.groupEnabled[c - 'A' + 10] = true;
            }
        }
    }
    LogLineAlways("LogMode: " + std::to_string(mode) + " " + groups);
}

void LogLine(const std::string& text, int group) {
    TLogState& s = State();
    // An unknown group becomes 0, which is not filtered by group.
    if (group < 0 || group > 15) group = 0;
    try {
        TLogSink sink;
        {
            std::lock_guard guard(ServiceLock());
            if (s.mode != 2 || (s.fileName.empty() && !s.sink) ||
                (group > 0 && !s.groupEnabled[group]))
                return;
            // Copied so that it runs without the lock and can itself call the log.
            sink = s.sink;
        }
        std::string mark;
        if (group > 0) {
            mark += '[';
            mark += std::to_string(group);
            mark += "] ";
        }
        if (sink) {
            sink(NowUnixMs(), mark + text);
            return;
        }
        std::string line = LogTimeStamp(NowUnixMs()) + mark + text;
        std::lock_guard guard(ServiceLock());
        // StopLog may have cleared the name between the two locks.
        if (s.fileName.empty()) return;
        WriteLine(s, line, false);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void LogLineAlways(const std::string& text) {
    TLogState& s = State();
    try {
        TLogSink sink;
        {
            std::lock_guard guard(ServiceLock());
            // In mode 0 the sink stays empty, and the second mode test below then drops the line.
            if (s.mode != 0) sink = s.sink;
        }
        if (sink) {
            sink(NowUnixMs(), text);
            return;
        }
        std::string line = LogTimeStamp(NowUnixMs()) + text;
        std::lock_guard guard(ServiceLock());
        if (s.mode == 0 || s.fileName.empty()) return;
        WriteLine(s, line, true);
    } catch (...) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void SetLogCaching(bool cacheNormal, bool cacheForced, bool startThread) {
    TLogState& s = State();
    {
        std::lock_guard guard(ServiceLock());
        s.cacheNormal = cacheNormal;
        if (cacheNormal) s.cacheForced = cacheForced;
        if (!cacheNormal) {
            s.cacheForced = false;
            FlushCacheLocked(s);
        }
        // Passing false does not stop a running thread; StopLog does that.
        if (!startThread || s.logThread.joinable()) return;
        s.stopThread = false;
        s.logThread = std::thread(LogThreadLoop);
    }
}

void FlushLog() {
    TLogState& s = State();
    std::lock_guard guard(ServiceLock());
    if (!FlushCacheLocked(s)) {
        bool forced = s.cacheForced;
        // Forced caching is off for this line, so the error skips the cache; if the file still
        // fails, it goes to standard error.
        s.cacheForced = false;
        WriteLine(s, LogTimeStamp(NowUnixMs()) + "Error flushing Log: cannot write " + s.fileName,
                  true);
        s.cacheForced = forced;
    }
}

bool LogGroupEnabled(int group) {
    if (group < 0 || group > 15) return false;
    std::lock_guard guard(ServiceLock());
    return group == 0 || State().groupEnabled[group];
}

int LogMode() {
    std::lock_guard guard(ServiceLock());
    return State().mode;
}

std::string LogFileName() {
    std::lock_guard guard(ServiceLock());
    return State().fileName;
}

void SetLogSink(TLogSink sink) {
    TLogState& s = State();
    std::lock_guard guard(ServiceLock());
    s.sink = std::move(sink);
}

void StopLog() {
    TLogState& s = State();
    std::thread t;
    {
        std::lock_guard guard(ServiceLock());
        s.stopThread = true;
        t = std::move(s.logThread);
    }
    // Joined without the lock, because the thread takes it on each pass and could otherwise never
    // finish.
    if (t.joinable()) t.join();
    std::lock_guard guard(ServiceLock());
    // The flush needs the file name, so it comes before the name is cleared.
    FlushCacheLocked(s);
    s.fileName.clear();
    s.cacheNormal = s.cacheForced = false;
}

}  // namespace orv
