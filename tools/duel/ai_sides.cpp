/*
 * Turns a side's name into a player for a match: ai1 to ai4 get a TBrain, and other names go to
 * MakeSide. Both wrappers answer the same Reseed and ChooseMove, so a caller deals only with
 * TMatchSide. A name that neither accepts ends as EBadInput with the known names listed.
 */
#include "tools/duel/ai_sides.h"

#include "game/ai/brain.h"
#include "tools/duel/cli.h"

namespace orv::duel_tool {
namespace {

class TBrainSide : public TMatchSide {
public:
    TBrainSide(int level, int brain)
        : name_("ai" + std::to_string(level)), brain_(MakeBrain(brain == 1)) {
        brain_->Level = level;
        brain_->KnowsCards = 0;
        brain_->W9 = 60;  // an ordinary duel, not a campaign one
    }
    std::string Name() const override { return name_; }
    void Reseed(uint64_t seed) override { brain_->SeedChoice(seed); }
    TMove ChooseMove(const TDuel& d) override {
        brain_->Think(d);
        return {brain_->ResultCard, brain_->ResultSlot};
    }

private:
    std::string name_;
    std::unique_ptr<TBrain> brain_;
};

// A side of sides.h, made again for each seed.
class TPlainSide : public TMatchSide {
public:
    // name_ is declared before side_, so it is already set when MakeSide reads it; swapping the
    // two members would break this.
    explicit TPlainSide(std::string name) : name_(std::move(name)), side_(MakeSide(name_, 0)) {}
    std::string Name() const override { return name_; }
    void Reseed(uint64_t seed) override { side_ = MakeSide(name_, seed); }
    TMove ChooseMove(const TDuel& d) override { return side_->ChooseMove(d); }

private:
    std::string name_;
    std::unique_ptr<TSide> side_;
};

}  // namespace

int AILevelOf(const std::string& name) {
    // "ai3" gives 3; "ai5" and "ai10" give 0, which MakeMatchSide takes as not a brain.
    if (name.size() == 3 && name.compare(0, 2, "ai") == 0 && name[2] >= '1' && name[2] <= '4')
        return name[2] - '0';
    return 0;
}

std::unique_ptr<TMatchSide> MakeMatchSide(const std::string& name, int brain) {
    if (int level = AILevelOf(name)) return std::make_unique<TBrainSide>(level, brain);
    try {
        return std::make_unique<TPlainSide>(name);
    } catch (const EBadInput&) {
        throw EBadInput("unknown side: " + name + " (known: " + MatchSideNames() + ")");
    }
}

std::string MatchSideNames() {
    return SideNames() + ", ai1, ai2, ai3, ai4";
}

}  // namespace orv::duel_tool
