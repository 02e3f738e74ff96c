// The table of named threads (100 entries) with the heartbeat watchdog: every
// looping thread registers a name and calls ReportAlive once per pass; silent
// threads are reported in the log.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

using TThreadId = uint64_t;

// The operating system's id of the calling thread.
TThreadId CurrentThreadId();

// Registers the calling thread. EError "Threads array overflow" past 100.
// The entry is tied to the thread's life: one still held when the thread ends
// is freed then (and logged), so a thread that dies by an exception leaves none.
void RegisterThread(const std::string& name);
// Frees the calling thread's entry. EError "No threads to unreg" when none is registered.
void UnregisterThread();

// Heartbeat of the calling thread, and the watchdog over the others.
void ReportAlive();
// The heartbeat alone, for a thread that waits while others shut down (and
// may then be busy for long): it does not watch them.
void ReportAliveQuietly();

// The registered name, or "unknown(" + id + ")".
std::string ThreadName(TThreadId id);
std::string CurrentThreadName();
int RegisteredThreadCount();

// Registers the calling thread for the life of the object, so a thread that
// ends by an exception still unregisters.
class TThreadRegistration {
public:
    explicit TThreadRegistration(const std::string& name);
    ~TThreadRegistration();
    TThreadRegistration(const TThreadRegistration&) = delete;
    TThreadRegistration& operator=(const TThreadRegistration&) = delete;
};

}  // namespace orv
