/*
 * Decides whether a log line is written now or only counted. Admit reduces the line to its shape,
 * finds or makes that shape's bucket, and asks Take for a token there and then from the total
 * bucket. A refused line is counted on its shape until Summaries turns the counts into text and
 * zeroes them. Nothing here locks, so calls on one limiter must not overlap.
 */
#include "server/log_limiter.h"

#include <algorithm>
#include <cctype>

namespace orv {
namespace {

constexpr size_t ShapeLength = 40;

}  // namespace

TLogLimiter::TLogLimiter(TLogLimits limits) : limits_(limits) {
    total_.tokens = limits_.totalBurst;
}

std::string TLogLimiter::Shape(const std::string& text) {
    std::string shape;
    for (char c : text) {
        if (c == '"' || shape.size() >= ShapeLength) break;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // A whole run of digits becomes one "#", so "port 80" and "port 4996" share the shape
            // "port #".
            if (shape.empty() || shape.back() != '#') shape.push_back('#');
        } else {
            shape.push_back(c);
        }
    }
    return shape;
}

std::string TLogLimiter::SummaryText(uint64_t n, const std::string& shape) {
    return std::to_string(n) +
           (n == 1 ? " similar line suppressed: " : " similar lines suppressed: ") + shape;
}

bool TLogLimiter::Take(TBucket& b, double burst, double perSecond, int64_t now) {
    // At 10 tokens a second, 250 ms add 2.5, never beyond burst. A clock that steps back adds
    // nothing, and b.time keeps the later value so no span is credited twice.
    if (now > b.time) b.tokens = std::min(burst, b.tokens + (now - b.time) / 1000.0 * perSecond);
    b.time = std::max(b.time, now);
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

bool TLogLimiter::Admit(const std::string& text, int64_t nowMs,
                        std::vector<std::string>& summaries) {
    const std::string shape = Shape(text);
    auto it = kinds_.find(shape);
    if (it == kinds_.end()) {
        if (kinds_.size() >= limits_.kinds) {
            // Too many kinds to follow: what they hold is summed up, and they begin again.
            std::vector<std::string> all = Summaries();
            summaries.insert(summaries.end(), all.begin(), all.end());
            kinds_.clear();
        }
        TBucket fresh;
        fresh.tokens = limits_.kindBurst;
        fresh.time = nowMs;
        it = kinds_.emplace(shape, fresh).first;
    }
    TBucket& kind = it->second;
    const bool kindOk = Take(kind, limits_.kindBurst, limits_.kindPerSecond, nowMs);
    // The total is asked only after the kind agrees, so one flooding shape cannot drain the budget
    // of the others.
    const bool totalOk = kindOk && Take(total_, limits_.totalBurst, limits_.totalPerSecond, nowMs);
    if (!kindOk || !totalOk) {
        if (kindOk) kind.tokens += 1;  // the kind's token is not spent on a line not written
        ++kind.suppressed;
        ++suppressed_;
        return false;
    }
    return true;
}

std::vector<std::string> TLogLimiter::Summaries() {
    std::vector<std::string> out;
    for (auto& [shape, kind] : kinds_) {
        if (kind.suppressed == 0) continue;
        out.push_back(SummaryText(kind.suppressed, shape));
        kind.suppressed = 0;
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace orv
