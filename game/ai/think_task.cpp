/*
 * Runs one search at a time on a worker thread and hands its outcome to the caller. Start fills
 * duel_ and brain_ and raises running_; the worker writes result_ or error_ and then clears
 * running_, which is what Done polls. Result joins the thread, gives up the brain and returns the
 * answer or rethrows the error.
 */
#include "game/ai/think_task.h"

#include <sys/resource.h>
#include <unistd.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"

namespace orv {

TThinkTask::~TThinkTask() {
    Stop();
    Join();
}

void TThinkTask::Join() {
    if (thread_.joinable()) thread_.join();
}

void TThinkTask::Start(TBrain& brain, const TDuel& duel) {
    if (Running()) throw EError("The computer is still thinking");
    // The last worker may have ended and still be joinable, and assigning to a joinable
    // std::thread terminates the program.
    Join();
    brain_ = &brain;
    duel_ = duel;
    error_ = nullptr;
    result_ = TThinkResult{};
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this]() {
        TThreadRegistration registration("RA_AI");
        // Below normal, so the screen's frames come first; failing that is harmless.
        if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5) != 0)
            LogLine("AI: thread priority not lowered");
        try {
            brain_->Think(duel_);
            result_.Card = brain_->ResultCard;
            result_.Slot = brain_->ResultSlot;
            result_.RootScore = brain_->RootScore();
            result_.TreeSize = brain_->NodeCount + 1;
            result_.Ms = brain_->ThinkMs();
        } catch (...) {
            error_ = std::current_exception();
        }
        // Last step, so a caller who sees false through Running's acquire load also sees result_
        // and error_.
        running_.store(false, std::memory_order_release);
    });
}

bool TThinkTask::Done() const {
    return brain_ != nullptr && !Running();
}

TThinkResult TThinkTask::Result() {
    if (!brain_) throw EError("The computer was not asked for a move");
    Join();
    brain_ = nullptr;
    if (error_) std::rethrow_exception(error_);
    return result_;
}

void TThinkTask::Stop() {
    if (brain_ && Running()) brain_->RequestStop();
}

}  // namespace orv
