/*
 * Sends the program's log lines to a file and to standard error. StartServerLog opens the file and
 * installs Sink, which asks the limiter about each line and hands what may pass, with any
 * summaries due, to WriteOut for escaping, stamping and rotation. Settings, descriptor, size and
 * limiter form one process-wide state under one mutex. StopServerLog has to write the last
 * summaries while the file is open and take the sink away before closing it.
 */
#include "server/server_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"

namespace orv {
namespace {

// Everything of the log, guarded by the mutex (lines come from every thread).
struct TServerLogState {
    std::mutex mutex;
    TServerLogSettings settings;
    int fd = -1;
    // Bytes written to the current file, counted here rather than asked of the file system. It can
    // restart at 0 with each open because a file with content is rotated away first.
    size_t size = 0;
    TLogLimiter limiter;
    bool running = false;
};

TServerLogState& State() {
    // Never deleted, so a thread that logs while static objects are being destroyed still finds a
    // live mutex.
    static auto* state = new TServerLogState;  // lives to the end of the process
    return *state;
}

char Hex(int v) {
    return "0123456789ABCDEF"[v & 15];
}

// A line feed, 0x0A, becomes \x0A: the shift gives the digit 0, and Hex masks the low four bits to
// A.
void Escape(std::string& out, unsigned char c) {
    out += "\\x";
    out += Hex(c >> 4);
    out += Hex(c);
}

int OpenOwnerOnly(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // A file made by an older server may be readable by others.
    if (fd >= 0) ::fchmod(fd, 0600);
    return fd;
}

// Moves path to path.1, path.1 to path.2 and so on; the oldest goes.
void Rotate(const TServerLogSettings& s) {
    if (s.keep <= 0) {
        ::unlink(s.path.c_str());
        return;
    }
    // Goes from the oldest down so that no file lands on one still to be moved. With keep at 3, .2
    // replaces .3, .1 becomes .2, and then the log becomes .1. A number that does not exist yet
    // just makes its rename fail, which is ignored.
    for (int i = s.keep - 1; i >= 1; --i) {
        std::string from = s.path + "." + std::to_string(i);
        std::string to = s.path + "." + std::to_string(i + 1);
        ::rename(from.c_str(), to.c_str());
    }
    ::rename(s.path.c_str(), (s.path + ".1").c_str());
}

// Under the mutex.
void WriteOut(TServerLogState& st, long long unixMs, const std::string& text) {
    const std::string line = EscapeLogLine(text);
    const std::string stamp = LogTimeStamp(unixMs);
    if (st.fd >= 0) {
        std::string record = stamp + line + "\n";
        // Tested before writing, with stamp and newline included, so the file does not grow past
        // maxBytes. A record larger than maxBytes still goes into an empty file; without the size
        // > 0 test it would rotate an empty one away.
        if (st.size + record.size() > st.settings.maxBytes && st.size > 0) {
            ::close(st.fd);
            Rotate(st.settings);
            st.fd = OpenOwnerOnly(st.settings.path);
            st.size = 0;
        }
        if (st.fd >= 0) {
            size_t done = 0;
            // write may take only part of the record, so the rest is offered again. Any error but
            // EINTR gives up on the record, and size grows by what was really written.
            while (done < record.size()) {
                ssize_t n = ::write(st.fd, record.data() + done, record.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            st.size += done;
        }
    }
    if (st.settings.toStderr) {
        std::string out = (st.settings.stamps ? stamp : std::string()) + line + "\n";
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
    }
}

// Nothing called while the lock is held may log: the mutex is not recursive, and a nested line
// would wait for itself.
void Sink(long long unixMs, const std::string& text) {
    TServerLogState& st = State();
    std::lock_guard guard(st.mutex);
    std::vector<std::string> summaries;
    bool admitted = st.limiter.Admit(text, unixMs, summaries);
    // Summaries go out before the line that brought them up, and also when that line itself is
    // held back.
    for (const std::string& s : summaries)
        WriteOut(st, unixMs, s);
    if (admitted) WriteOut(st, unixMs, text);
}

long long NowMs() {
    struct timespec t {};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

// Leaves backslashes alone, so the \xHH that LogText has put into a line is not escaped a second
// time on its way through WriteOut.
std::string EscapeLogLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F)
            Escape(out, c);
        else
            out += ch;
    }
    return out;
}

// Quotes inside the text are escaped so that a name cannot close its own quotation and pass the
// rest off as the server's words: a"b becomes "a\x22b".
std::string LogText(const std::string& outside) {
    std::string out = "\"";
    for (char ch : outside) {
        auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\' || c < 0x20 || c >= 0x7F)
            Escape(out, c);
        else
            out += ch;
    }
    return out + "\"";
}

void StartServerLog(const TServerLogSettings& settings) {
    TServerLogState& st = State();
    {
        std::lock_guard guard(st.mutex);
        if (st.fd >= 0) ::close(st.fd);
        st.fd = -1;
        st.settings = settings;
        st.limiter = TLogLimiter(settings.limits);
        st.size = 0;
        if (!settings.path.empty()) {
            struct stat info {};
            // An empty file is reused, so restarts that logged nothing do not push older logs out.
            if (::stat(settings.path.c_str(), &info) == 0 && info.st_size > 0) Rotate(settings);
            st.fd = OpenOwnerOnly(settings.path);
            if (st.fd < 0)
                throw EError("Cannot create the log " + settings.path + ": " +
                             std::strerror(errno));
        }
        st.running = true;
    }
    // Reached only when the file, if one is wanted, is open; an EError above leaves the earlier
    // sink in place.
    SetLogSink(Sink);
}

void FlushLogSummaries() {
    TServerLogState& st = State();
    std::lock_guard guard(st.mutex);
    if (!st.running) return;
    for (const std::string& s : st.limiter.Summaries())
        WriteOut(st, NowMs(), s);
}

void StopServerLog() {
    FlushLogSummaries();
    SetLogSink({});
    TServerLogState& st = State();
    std::lock_guard guard(st.mutex);
    if (st.fd >= 0) ::close(st.fd);
    st.fd = -1;
    st.running = false;
}

void ServerLog(const std::string& text) {
    LogLineAlways(text);
}

}  // namespace orv
