// Two peers of an online duel, each knowing only its own books, fed each
// other's turn data through whole duels: equal after every move, and equal to
// the duel the server dealt played with full knowledge.
#include <gtest/gtest.h>

#include <cstring>

#include "game/rules/card_info_file.h"
#include "game/rules/duel_records.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

// What both peers must agree on: the board, powers, enchantments, visibility,
// used cards, the generator and the end.
std::string Disagreement(const TDuel& a, const TDuel& b) {
    for (int s = 1; s <= SlotCount; ++s)
        if (!(a.Slots[s] == b.Slots[s])) return "slot " + std::to_string(s);
    if (a.CurPlayer != b.CurPlayer || a.Seed != b.Seed || a.Winner != b.Winner ||
        a.TurnCount != b.TurnCount)
        return "turn state";
    for (int pl = 0; pl < 2; ++pl) {
        const TDuelPlayer &p = a.Players[pl], &q = b.Players[pl];
        for (int bk = 1; bk <= BookCount; ++bk)
            if (p.Powers[bk] != q.Powers[bk] || p.Growth[bk] != q.Growth[bk] ||
                p.TopIndex[bk] != q.TopIndex[bk])
                return "powers or books of player " + std::to_string(pl);
        if (std::memcmp(p.Enchantments, q.Enchantments, sizeof p.Enchantments) ||
            p.EnchantCount != q.EnchantCount)
            return "enchantments of player " + std::to_string(pl);
        if (std::memcmp(p.UsedCards, q.UsedCards, sizeof p.UsedCards)) return "used cards";
    }
    return "";
}

TEST(OnlineDuel, TwoPeersAgreeThroughWholeDuels) {
    // A local card data file must not split the peers: both play the compiled catalogue.
    LoadCardInfoText("ID: 25\nATTACK: 30\n");
    for (int game = 0; game < 12; ++game) {
        SCOPED_TRACE(game);
        TRandomGenerator random(500 + game);
        TDuel server;
        server.Create(random);
        server.UseCompiledCatalogue(true);
        server.Players[0].PlayerName.Set("Ann");
        server.Players[1].PlayerName.Set("Bob");
        auto recordA = BuildStartRecord(server, 0);
        auto recordB = BuildStartRecord(server, 1);
        TDuel peers[2];
        int local[2] = {-1, -1};
        ASSERT_TRUE(LoadStartRecord(peers[0], recordA.data(), recordA.size(), local[0]));
        ASSERT_TRUE(LoadStartRecord(peers[1], recordB.data(), recordB.size(), local[1]));
        ASSERT_EQ(local[0], 0);
        ASSERT_EQ(local[1], 1);
        ASSERT_EQ(Disagreement(peers[0], peers[1]), "");
        int moves = 0;
        while (server.Winner < 0 && server.TurnCount < 600) {
            int mover = server.CurPlayer;  // peer `mover` holds that player's books
            TDuel& own = peers[mover];
            TDuel& other = peers[1 - mover];
            ASSERT_EQ(own.Players[mover].Controller, HumanController);
            TMove m = RandomMove(own, random);
            TTurnData sent = TurnDataForMove(own, m.Card, m.Slot);
            own.MakeMove(m.Card, m.Slot);
            auto bytes = EncodeTurnData(sent);
            TTurnData received;
            ASSERT_TRUE(DecodeTurnData(bytes.data(), bytes.size(), received));
            ASSERT_EQ(other.Players[mover].Controller, RemoteController);
            other.MakeMove(received.Card, received.Slot);
            server.MakeMove(m.Card, m.Slot);
            ++moves;
            std::string between = Disagreement(peers[0], peers[1]);
            ASSERT_EQ(between, "") << "after move " << moves << ": " << m.Card << " to " << m.Slot;
            ASSERT_EQ(Disagreement(peers[0], server), "") << "after move " << moves;
            ASSERT_EQ(std::memcmp(peers[0].Players[0].Books, server.Players[0].Books,
                                  sizeof server.Players[0].Books),
                      0);
            ASSERT_EQ(std::memcmp(peers[1].Players[1].Books, server.Players[1].Books,
                                  sizeof server.Players[1].Books),
                      0);
        }
        EXPECT_GT(moves, 10);
    }
    ResetCardCatalogue();
}

TEST(OnlineDuel, RemoteCardsCostWhatTheRulesSay) {
    TDuel d = EmptyBoard();
    d.Players[1].Controller = RemoteController;
    d.CurPlayer = 1;
    Put(d, 12, 80);  // Tower of Darkness: Death cards cost 1 less
    d.Players[1].Powers[4] = 9;
    EXPECT_EQ(d.MoveError(84, 7), "");  // Dark knight, 10 - 1
    d.MakeMove(84, 7);
    EXPECT_EQ(d.Players[1].Powers[4], 0);
    EXPECT_EQ(d.Slots[7].Card, 84);
    // Nothing was written into the remote player's books.
    for (int i = 0; i < BookSize; ++i)
        EXPECT_EQ(d.Players[1].Books[4][i], 0);
    TDuel e = EmptyBoard();
    e.Players[1].Controller = RemoteController;
    e.CurPlayer = 1;
    e.Players[1].Powers[4] = 9;
    EXPECT_EQ(e.MoveError(84, 7), "Can't use card: 84 mana=9");
}

}  // namespace
}  // namespace orv::test
