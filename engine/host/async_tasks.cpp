/*
 * Runs plain functions on threads of their own and keeps their outcomes in a slot table that the
 * owner and the workers share. Run fills a slot and starts the thread; the worker records its
 * result under the table lock and then signals it. Watchdog may get there first and mark an
 * overdue task failed, and timedOut makes sure that only one of the two reports. A thread is
 * joined only once its exited flag is set, by Watchdog or StopAll.
 */
#include "engine/host/async_tasks.h"

#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/core/timing.h"
#include "engine/events/event_manager.h"

namespace orv {

// Owned by the table and by the worker's lambda together. The fields above `running` are filled in
// before the thread starts and only read afterwards, so they need no lock.
struct TAsyncTasks::TTask {
    TAsyncFunction function = nullptr;
    intptr_t parameter = 0;
    std::string name;
    std::string address;
    int32_t id = 0;
    bool hasDeadline = false;
    int64_t deadline = 0;
    // The rest is guarded by the table's lock.
    bool running = true;
    bool timedOut = false;
    int64_t endTime = 0;
    int32_t result = 0;
    TAsyncStop stop;
    std::atomic<bool> exited{false};  // the thread touches nothing of ours any more
    std::thread thread;
};

struct TAsyncTasks::TTable {
    TMyCriticalSection lock{"Game_RA"};
    std::shared_ptr<TTask> slots[AsyncSlots];     // guarded by lock
    // Run can reuse the slot of a timed-out task while its thread is still working. Such tasks
    // wait here, because destroying a std::thread that is still joinable ends the program.
    std::vector<std::shared_ptr<TTask>> retired;  // threads to join once exited; lock
    int32_t nextId = 1;                           // lock
};

namespace {

void SendDone(const std::string& address, int32_t result) {
    Signal("engine\\thread\\done\\" + address, result);
}

}  // namespace

// Only the low 32 bits are kept: 0x7F0012345678 gives "12345678".
std::string FunctionAddressText(TAsyncFunction function) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(function) & 0xFFFFFFFFu));
    return text;
}

TAsyncTasks::TAsyncTasks() : table_(std::make_shared<TTable>()) {}

// The workers hold the table too, so merely dropping table_ would neither stop nor join them.
TAsyncTasks::~TAsyncTasks() {
    StopAll();
}

int32_t TAsyncTasks::Run(TAsyncFunction function, intptr_t parameter, const std::string& name,
                         double timeoutSeconds) {
    auto task = std::make_shared<TTask>();
    task->function = function;
    task->parameter = parameter;
    task->address = FunctionAddressText(function);
    task->name = "RA_" + (name.empty() ? task->address : name);
    {
        TLockGuard guard(table_->lock);
        auto& slots = table_->slots;
        int slot = -1;
        for (int i = 0; i < AsyncSlots && slot < 0; ++i) {
            if (!slots[i]) slot = i;
        }
        // With no empty slot, the finished task with the smallest endTime makes room: of two that
        // ended at 300 and 500, the one at 300 goes, and Result answers AsyncUnknown for its id
        // from then on.
        if (slot < 0) {
            for (int i = 0; i < AsyncSlots; ++i) {
                if (!slots[i]->running && (slot < 0 || slots[i]->endTime < slots[slot]->endTime))
                    slot = i;
            }
        }
        if (slot < 0) throw EError("Can't start new thread - no free handles!");
        if (slots[slot]) table_->retired.push_back(std::move(slots[slot]));
        if (timeoutSeconds > 0) {
            task->hasDeadline = true;
            task->deadline = TickCount() + static_cast<int64_t>(timeoutSeconds * 1000 + 0.5);
        }
        task->id = table_->nextId++;
        slots[slot] = task;
        LogLine("New thread, pos=" + std::to_string(slot) + ", id=" + std::to_string(task->id) +
                    ", func=" + task->address + ", time: " +
                    (task->hasDeadline ? std::to_string(task->deadline) : std::string("none")),
                LogFrames);
        // Captures the shared pointers and not `this`, so a detached worker can outlast the
        // TAsyncTasks object.
        task->thread = std::thread([table = table_, task] {
            int32_t result = AsyncFailed;
            try {
                LogLineAlways("CustomThread!");
                TThreadRegistration registration(task->name);
                try {
                    result = task->function(task->parameter, task->stop);
                    LogLineAlways("CustomThread done");
                } catch (const std::exception& e) {
                    // A failed task reports failure, never a 0 that reads as "still running".
                    LogLineAlways("RunAsync: failure - " + ExceptionMessage(e));
                    result = AsyncFailed;
                }
                bool late;
                {
                    // Reading timedOut and storing the result in one locked step keeps Watchdog
                    // from timing the task out in between and sending a second event.
                    TLockGuard guard(table->lock);
                    late = task->timedOut;
                    if (!late) {
                        task->result = result;
                        task->endTime = TickCount();
                        task->running = false;
                    }
                }
                if (late)
                    LogLineAlways("RunAsync: late result of " + task->name + " ignored");
                else
                    SendDone(task->address, result);
            } catch (const std::exception& e) {
                LogLineAlways("RunAsync: " + task->name + " - " + ExceptionMessage(e));
            }
            task->exited = true;
        });
        return task->id;
    }
}

int32_t TAsyncTasks::Result(int32_t id) {
    TLockGuard guard(table_->lock);
    for (const auto& t : table_->slots) {
        if (t && t->id == id) return t->running ? 0 : t->result;
    }
    return AsyncUnknown;
}

void TAsyncTasks::Watchdog() {
    std::vector<std::string> timedOut;
    std::vector<std::shared_ptr<TTask>> finished;
    {
        // Only the collecting happens under the lock. Signal runs immediate handlers on the spot,
        // and sending later keeps their code out from under it.
        TLockGuard guard(table_->lock);
        const int64_t now = TickCount();
        for (const auto& t : table_->slots) {
            if (!t || !t->running || !t->hasDeadline || now < t->deadline) continue;
            LogLineAlways(ElapsedText() + " ALERT: thread terminated by timeout, " + t->address +
                          ", curtime: " + std::to_string(now));
            t->stop.Request();
            t->timedOut = true;
            t->result = AsyncFailed;
            t->endTime = now;
            t->running = false;
            timedOut.push_back(t->address);
        }
        auto& retired = table_->retired;
        for (auto it = retired.begin(); it != retired.end();) {
            // Ended tasks still in a slot are left alone, so Result can go on answering for them
            // until Run displaces them.
            if ((*it)->exited) {
                finished.push_back(std::move(*it));
                it = retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock: an exited thread takes no lock of ours any more.
    for (auto& t : finished) {
        if (t->thread.joinable()) t->thread.join();
    }
    for (const std::string& address : timedOut) {
        SendDone(address, AsyncFailed);
        Signal("Error\\Thread TimeOut");
    }
}

void TAsyncTasks::StopAll(int64_t waitMs) {
    std::vector<std::shared_ptr<TTask>> all;
    {
        // Emptying the table first hides the tasks from Result and Watchdog. exited is checked
        // again after the wait, so a thread that ends at the last moment is still joined.
        TLockGuard guard(table_->lock);
        for (auto& t : table_->slots) {
            if (t) all.push_back(std::move(t));
        }
        for (auto& t : table_->retired)
            all.push_back(std::move(t));
        table_->retired.clear();
    }
    for (auto& t : all)
        t->stop.Request();
    for (int64_t waited = 0; waited < waitMs; waited += 10) {
        bool busy = false;
        for (auto& t : all)
            busy = busy || !t->exited;
        if (!busy) break;
        SleepMs(10);
    }
    for (auto& t : all) {
        if (!t->thread.joinable()) continue;
        if (t->exited) {
            t->thread.join();
        } else {
            LogLineAlways("RunAsync: " + t->name + " did not stop; it is left to end by itself");
            t->thread.detach();
        }
    }
}

// A timed-out task no longer counts, though its thread may still be working.
int TAsyncTasks::RunningCount() {
    TLockGuard guard(table_->lock);
    int n = 0;
    for (const auto& t : table_->slots)
        n += t && t->running ? 1 : 0;
    return n;
}

}  // namespace orv
