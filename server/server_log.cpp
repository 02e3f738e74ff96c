#include "server/server_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "engine/core/log.h"

namespace orv {
namespace {

std::atomic<bool> toStderr{false};
std::mutex stderrMutex;

}  // namespace

void SetServerLogToStderr(bool on) {
    toStderr = on;
}

void ServerLog(const std::string& text) {
    LogLineAlways(text);
    if (!toStderr.load()) return;
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    std::lock_guard guard(stderrMutex);
    std::fprintf(stderr, "%s%s\n", LogTimeStamp(ms).c_str(), text.c_str());
}

}  // namespace orv
