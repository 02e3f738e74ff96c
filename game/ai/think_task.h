// Runs a brain's Think on a worker thread while the caller (the duel screen,
// a server) goes on and polls. The task copies the duel when it starts, so the
// caller's duel is free again at once; the brain belongs to the task until
// the result is taken.
#pragma once

#include <atomic>
#include <exception>
#include <thread>

#include "game/ai/brain.h"

namespace orv {

struct TThinkResult {
    int Card = SkipCard;  // -1: the pass
    int Slot = 0;         // 0 for cards that take none
    int RootScore = 0;
    int TreeSize = 0;  // NodeCount of the search
    double Ms = 0;
};

class TThinkTask {
public:
    TThinkTask() = default;
    ~TThinkTask();  // asks a running search to stop and waits for it
    TThinkTask(const TThinkTask&) = delete;
    TThinkTask& operator=(const TThinkTask&) = delete;

    // Starts brain.Think on a copy of the duel in a thread named "RA_AI" at
    // below-normal priority. EError when a search of this task still runs.
    void Start(TBrain& brain, const TDuel& duel);
    // True from Start until Think has ended (with a result or an error).
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // True once a started search has ended and its result was not yet taken.
    bool Done() const;
    // Waits for the search and returns its result, or raises the error Think
    // raised. EError when nothing was started.
    TThinkResult Result();
    // Asks the search to stop early; it then chooses from the tree it has.
    void Stop();

private:
    void Join();

    TBrain* brain_ = nullptr;
    TDuel duel_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    TThinkResult result_;       // written by the worker before running_ clears
    std::exception_ptr error_;  // likewise
};

}  // namespace orv
