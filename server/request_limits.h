// What one logged-in player may ask of the lobby server: a token bucket for
// each kind of request, so that no player can make the server send or look up
// without end. A request past its kind's budget is dropped. Used by the
// server's loop thread.
#pragma once

#include <array>
#include <cstdint>

namespace orv {

enum TRequestKind : int {
    rkChat,        // lobby, private and duel chat: 5 at once, then one a second
    rkPlayerList,  // the whole list: 3 at once, then one every 2 seconds
    rkPlayerInfo,  // a profile from the database: 5 at once, then one a second
    rkEnterLobby,  // 3 at once, then one every 2 seconds
    rkProposal,    // proposals and their cancels: 5 at once, then one every 2 seconds
    rkProfile,     // saving the own profile: 3 at once, then one every 5 seconds
    rkSearch,      // automatic search on and off: 5 at once, then one a second
    RequestKinds
};

struct TRequestRate {
    double burst;
    double perSecond;
};

constexpr std::array<TRequestRate, RequestKinds> RequestRates = {{
    {5, 1},
    {3, 0.5},
    {5, 1},
    {3, 0.5},
    {5, 0.5},
    {3, 0.2},
    {5, 1},
}};

class TRequestBudget {
public:
    // Full buckets from now on (a new login).
    void Reset(int64_t nowMs) {
        for (int k = 0; k < RequestKinds; ++k) {
            tokens_[k] = RequestRates[k].burst;
            time_[k] = nowMs;
        }
    }
    // Whether a request of the kind may go on now; it spends a token.
    bool Take(TRequestKind kind, int64_t nowMs) {
        const TRequestRate& r = RequestRates[kind];
        if (nowMs > time_[kind]) {
            tokens_[kind] += (nowMs - time_[kind]) / 1000.0 * r.perSecond;
            if (tokens_[kind] > r.burst) tokens_[kind] = r.burst;
            time_[kind] = nowMs;
        }
        if (tokens_[kind] < 1) return false;
        tokens_[kind] -= 1;
        return true;
    }

private:
    std::array<double, RequestKinds> tokens_{};
    std::array<int64_t, RequestKinds> time_{};
};

}  // namespace orv
