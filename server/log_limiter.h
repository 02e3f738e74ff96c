// TLogLimiter: keeps lines that an outsider can cause again and again from
// filling the lobby server's log. Lines are sorted into kinds by their shape
// (the text before any quoted part, numbers as "#"); each kind has a token
// bucket, and so has the log as a whole. A line past either budget is counted
// instead of written, and the count comes out as one line, "N similar lines
// suppressed: " + the shape, when Summaries is asked for (every minute, and
// at the end), so a flood adds a line a minute. Used by the server's log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace orv {

struct TLogLimits {
    double kindBurst = 100;  // lines of one kind at once
    double kindPerSecond = 10;
    double totalBurst = 1000;  // lines of all kinds at once
    double totalPerSecond = 50;
    size_t kinds = 1024;  // kinds kept; past that the counts are summed up and begin again
};

class TLogLimiter {
public:
    explicit TLogLimiter(TLogLimits limits = {});

    // Whether the line is written now. Summaries due before it (of kinds
    // given up to make room for new ones) are appended to summaries; they
    // are written whatever the budget.
    bool Admit(const std::string& text, int64_t nowMs, std::vector<std::string>& summaries);
    // The summaries of every kind with lines suppressed, their counts reset.
    std::vector<std::string> Summaries();
    uint64_t Suppressed() const { return suppressed_; }

    // The kind of a line: the text up to its first quote, digits as "#",
    // at most 40 characters.
    static std::string Shape(const std::string& text);

private:
    struct TBucket {
        double tokens = 0;
        int64_t time = 0;
        uint64_t suppressed = 0;
    };
    static bool Take(TBucket& b, double burst, double perSecond, int64_t now);
    static std::string SummaryText(uint64_t n, const std::string& shape);

    TLogLimits limits_;
    TBucket total_;
    std::unordered_map<std::string, TBucket> kinds_;
    uint64_t suppressed_ = 0;
};

}  // namespace orv
