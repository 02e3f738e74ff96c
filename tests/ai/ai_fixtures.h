// Helpers shared by the computer opponent's tests: small boards built by
// hand, positions from seeded duels, and a brain that opens its pool for
// hand-built trees.
#pragma once

#include <initializer_list>

#include "game/ai/brain.h"
#include "tests/support/duel_fixtures.h"

namespace orv::test {

// Both Mage Towers, empty books with TopIndex 4, powers 0 and growth 1,
// player 0 to move; the compiled catalogue.
inline TDuel Board() {
    return TowerBoard(0);
}
// Cards into a player's books at positions 1.. of their own books.
void GiveCards(TDuel& d, int player, std::initializer_list<int> cards);
// A duel dealt from seed after turns random moves.
TDuel SeededPosition(uint64_t seed, int turns);

// Gives tests the pool and the protected steps of a brain of either variant.
template <typename Base>
class TOpenBrain : public Base {
public:
    using Base::BackupNode;
    using Base::ExpandNode;
    using Base::RankChildren;
    using Base::ReservePool;

    // Node 0 as a copy of the duel, as Think makes it; AIPlayer is its player to move.
    void SetRoot(const TDuel& d) {
        this->AIPlayer = d.CurPlayer;
        this->ReservePool(InitialSearchNodes);
        TDuel& root = this->Nodes(0);
        root = d;
        root.Node = TSearchLinks{};
        root.Triggers = TTriggerQueue{};
        root.HeroFlags = 0;
        for (TDuelPlayer& p : root.Players)
            p.Controller = RemoteController;
        root.Node.Score = this->Evaluate(root);
        this->NodeCount = 0;
    }
    // A hand-built node: player to move, move word and score, as the last child of parent.
    int AddChild(int parent, int curPlayer, uint16_t move, int score) {
        int n = ++this->NodeCount;
        this->ReservePool(n + 1);
        TDuel& child = this->Nodes(n);
        child = this->Nodes(parent);
        child.CurPlayer = static_cast<uint8_t>(curPlayer);
        child.Node = TSearchLinks{};
        child.Node.Parent = parent;
        child.Node.Move = move;
        child.Node.Score = score;
        TSearchLinks& p = this->Nodes(parent).Node;
        if (p.FirstChild < 0)
            p.FirstChild = n;
        else
            this->Nodes(p.LastChild).Node.NextSibling = n;
        p.LastChild = n;
        return n;
    }
    std::vector<int> Children(int parent) const {
        std::vector<int> out;
        for (int c = this->Nodes(parent).Node.FirstChild; c >= 0;
             c = this->Nodes(c).Node.NextSibling)
            out.push_back(c);
        return out;
    }
    bool Pruned(int n) const { return this->Nodes(n).Node.Pruned != 0; }
};

}  // namespace orv::test
