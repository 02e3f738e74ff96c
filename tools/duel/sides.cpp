#include "tools/duel/sides.h"

#include "tools/duel/cli.h"

namespace orv::duel_tool {
namespace {

class TRandomSide : public TSide {
public:
    explicit TRandomSide(uint64_t seed) : random_(seed) {}
    std::string Name() const override { return "random"; }
    TMove ChooseMove(const TDuel& d) override {
        std::vector<TMove> moves = d.LegalMoves();
        return moves[random_.Next(static_cast<int>(moves.size()))];
    }

private:
    TRandomGenerator random_;
};

}  // namespace

std::unique_ptr<TSide> MakeSide(const std::string& name, uint64_t seed) {
    if (name == "random") return std::make_unique<TRandomSide>(seed);
    throw EBadInput("unknown side: " + name + " (known: " + SideNames() + ")");
}

std::string SideNames() {
    return "random";
}

}  // namespace orv::duel_tool
