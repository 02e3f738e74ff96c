// Short background tasks on worker threads ("RA_" + name), 16 slots, guarded
// by the "Game_RA" lock: the computer opponent's search, the lobby's login.
// A task past its time limit is told to stop and reported as failed (result
// -1, "Error\Thread TimeOut"); its thread is never killed, and whatever it
// returns later is ignored. Each finished task sends "engine\thread\done\" +
// the function's address in 8 hex digits with its result.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lock.h"

namespace orv {

// Long tasks poll it and return early once it is set.
class TAsyncStop {
public:
    bool Requested() const { return flag_.load(); }
    void Request() { flag_ = true; }

private:
    std::atomic<bool> flag_{false};
};

using TAsyncFunction = int32_t (*)(intptr_t parameter, const TAsyncStop& stop);

constexpr int AsyncSlots = 16;
constexpr int32_t AsyncUnknown = -2;
constexpr int32_t AsyncFailed = -1;

// The address text of a task function in events and log lines.
std::string FunctionAddressText(TAsyncFunction function);

class TAsyncTasks {
public:
    TAsyncTasks();
    // StopAll.
    ~TAsyncTasks();
    TAsyncTasks(const TAsyncTasks&) = delete;
    TAsyncTasks& operator=(const TAsyncTasks&) = delete;

    // Starts a task in the first empty slot, or else in the finished task's
    // slot that ended first; timeout <= 0 means none. Returns its id (1, 2, ...).
    // EError "Can't start new thread - no free handles!" with 16 tasks running.
    int32_t Run(TAsyncFunction function, intptr_t parameter, const std::string& name,
                double timeoutSeconds);
    // 0 while the task runs, its result once it has ended (-1 after a failure
    // or a time-out), -2 when no slot holds the id.
    int32_t Result(int32_t id);
    // Tells every running task past its deadline to stop and reports it failed
    // (once per frame pass); joins the threads of tasks that have ended.
    void Watchdog();
    // Tells every task to stop, waits up to waitMs for them, and leaves those
    // still running to end by themselves (logged).
    void StopAll(int64_t waitMs = 500);
    int RunningCount();

private:
    struct TTask;
    struct TTable;
    // Shared with the task threads, so a thread left running never outlives it.
    std::shared_ptr<TTable> table_;
};

}  // namespace orv
