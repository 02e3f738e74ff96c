/*
 * Collects what a duel reports, as a list of timed effects and a list of log lines guarded by one
 * lock. PostEffect chains each effect to the end of the one before through endTime_, and the
 * readers hand out copies, so a caller gets no reference into the lists. Clearing the effects
 * restarts the clock at 0.
 */
#include "game/rules/duel_output.h"

#include "engine/core/log.h"

namespace orv {

TDuelOutput::TDuelOutput(const std::string& lockName) : lock_(lockName) {
    effects_.reserve(MaxEffects);
}

// Durations of 500 and then 300 on an empty list give starts 0 and 500, and leave endTime_ at 800.
// An effect dropped at the limit does not move endTime_.
void TDuelOutput::PostEffect(int kind, int duration, int param, const TEffectBytes& text, int value,
                             int target) {
    TLockGuard guard(lock_);
    if (static_cast<int>(effects_.size()) >= MaxEffects) return;
    TEffect e;
    e.Kind = kind;
    e.Start = effects_.empty() ? 0 : endTime_;
    e.Duration = duration;
    e.Param = param;
    e.Target = target;
    e.Value = value;
    e.Text.Length = text.Length;
    for (int i = 0; i < 63; ++i)
        e.Text.Chars[i] = static_cast<char>(text.Bytes[i]);
    endTime_ = e.Start + e.Duration;
    effects_.push_back(e);
}

void TDuelOutput::CombatLog(const std::string& text) {
    {
        TLockGuard guard(lock_);
        combatLog_.push_back(text);
    }
    // Written after the guard's block closes, so lock_ is not held during the log call.
    LogLine("LogMsg: " + text);
}

std::vector<TEffect> TDuelOutput::Effects() const {
    TLockGuard guard(lock_);
    return effects_;
}

int TDuelOutput::EffectCount() const {
    TLockGuard guard(lock_);
    return static_cast<int>(effects_.size());
}

bool TDuelOutput::EffectAt(int index, TEffect& effect) const {
    TLockGuard guard(lock_);
    if (index < 0 || index >= static_cast<int>(effects_.size())) return false;
    effect = effects_[index];
    return true;
}

int TDuelOutput::EndTime() const {
    TLockGuard guard(lock_);
    return effects_.empty() ? 0 : endTime_;
}

void TDuelOutput::ClearEffects() {
    TLockGuard guard(lock_);
    effects_.clear();
    endTime_ = 0;
}

std::vector<std::string> TDuelOutput::CombatLogLines() const {
    TLockGuard guard(lock_);
    return combatLog_;
}

int TDuelOutput::CombatLogCount() const {
    TLockGuard guard(lock_);
    return static_cast<int>(combatLog_.size());
}

void TDuelOutput::ClearCombatLog() {
    TLockGuard guard(lock_);
    combatLog_.clear();
}

void TDuelOutput::Clear() {
    ClearEffects();
    ClearCombatLog();
}

TDuelOutput& DuelOutput() {
    static TDuelOutput* output = new TDuelOutput("DuelOutput");  // lives to the end of the process
    return *output;
}

}  // namespace orv
