// Deal, costs, legal moves, the move and the turn sequence, the end of the duel.
#include "game/rules/duel.h"

#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "game/rules/board_tables.h"

namespace orv {

// Deals a duel, prices cards, decides which moves are legal and carries a move through to the
// opponent's turn. MakeMove validates with MoveError, then ApplyMove resolves the card, takes its
// price, settles triggers and calls EndTurn, where units strike, CurPlayer changes hands and the
// winner is looked for. Card data comes through Info from the table behind cards_. Costs and
// Playable are caches that UpdateCosts and UpdatePlayable refresh for CurPlayer, while the
// legality checks recompute through CardCost and CanPlay. The deal draws from the generator passed
// in; Random advances the duel's own Seed.
bool TDuelPlayer::HasEnchantment(int card) const {
    return CountEnchantment(card) > 0;
}

// Copies of one enchantment count separately, so callers can stack their effect. The
// EnchantmentRoom bound keeps the read inside the array whatever EnchantCount holds.
int TDuelPlayer::CountEnchantment(int card) const {
    int n = 0;
    for (int i = 1; i <= EnchantCount && i <= EnchantmentRoom; ++i)
        if (Enchantments[i] == card) ++n;
    return n;
}

const TCardInfo& TDuel::Info(int card) const {
    if (card < FirstCardId || card > LastCardId)
        throw ERangeError("Card id out of range: " + std::to_string(card));
    // Ids start at -1, so card 0 sits at index 1; the range check above keeps the index inside the
    // table.
    return cards_[card - FirstCardId];
}

// Only the pointer changes: Costs and Playable keep values from the previous table until they are
// recomputed.
void TDuel::UseCompiledCatalogue(bool compiled) {
    cards_ = compiled ? CompiledCatalogue() : ActiveCatalogue();
}

bool TDuel::SameState(const TDuel& o) const {
    // Player equality includes the cached Costs and Playable, so a duel with stale caches compares
    // as different.
    if (!(Players[0] == o.Players[0] && Players[1] == o.Players[1])) return false;
    for (int s = 1; s <= SlotCount; ++s)
        if (!(Slots[s] == o.Slots[s])) return false;
    return CurPlayer == o.CurPlayer && TurnCount == o.TurnCount && Seed == o.Seed &&
           Winner == o.Winner && VitalSlots == o.VitalSlots && HeroFlags == o.HeroFlags;
}

uint32_t TDuel::Random(uint32_t n) {
    // The multiplication wraps at 32 bits by design. The result scales Seed into 0..n-1: a new
    // Seed of 0x80000000 with n = 6 gives 3, and n = 0 gives 0. Each call moves Seed, so an extra
    // or skipped call changes later draws.
    Seed = Seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(Seed) * n) >> 32);
}

void TDuel::Post(int kind, int duration, int param, const TEffectBytes& text, int value,
                 int target) {
    if (out_) out_->PostEffect(kind, duration, param, text, value, target);
}

// ---------------------------------------------------------------------------
// Deal

void TDuel::Create() {
    WithProcessRandom([this](TRandomGenerator& g) { Create(g); });
}

// Resets controllers, avatars and names along with the board, so those must be set after the deal.
// The catalogue pointer and the output are kept.
void TDuel::Create(TRandomGenerator& random) {
    Winner = -1;
    TurnCount = 0;
    // Bits 13 and 5, which IsAlive maps to slots 6 and 12, the two tower slots.
    VitalSlots = 0x2020;
    HeroFlags = 0;
    Seed = 0;
    Triggers = TTriggerQueue{};
    Node = TSearchLinks{};
    Players[0] = TDuelPlayer{};
    Players[1] = TDuelPlayer{};
    for (TSlot& s : Slots)
        s = TSlot{};
    CurPlayer = 0;

    for (TDuelPlayer& p : Players) {
        for (int b = 1; b <= BookCount; ++b)
            p.Growth[b] = 1;
        for (int b = 1; b <= 4; ++b)
            p.Powers[b] = 2;
        // Eight points go one at a time to books 1..4, and a draw that hits a book already at 5 is
        // repeated. The four books have room for 4 * 3 = 12 points, so the loop can finish; each
        // ends between 2 and 5, 16 in total.
        int placed = 0;
        while (placed < 8) {
            int b = 1 + random.Next(4);
            if (p.Powers[b] < 5) {
                ++p.Powers[b];
                ++placed;
            }
        }
        p.Powers[5] = 4;
    }
    const TCardInfo& tower = Info(MageTowerCard);
    for (int player = 0; player < 2; ++player) {
        TSlot& s = Slots[TowerSlot(player)];
        s.State = ssReady;
        s.Owner = static_cast<uint8_t>(player);
        s.Card = MageTowerCard;
        s.Attack = s.BaseAttack = static_cast<int8_t>(tower.Attack);
        s.HP = s.MaxHP = static_cast<int8_t>(tower.Life);
    }

    int attempts = 0;
    for (;;) {
        ++attempts;
        DealBooks(random);
        // Gives up on the checks after 10000 failed deals and keeps deal 10001 as it is, so a
        // catalogue that cannot satisfy them does not hang the program.
        if (attempts > 10000) {
            LogLine("Bad duel");
            break;
        }
        if (DealPassesChecks()) break;
    }
    LogLine("COUNTER: " + std::to_string(attempts));

    // Shuffle: neighbours swap at random, basic cards stay where they were dealt.
    for (TDuelPlayer& p : Players)
        for (int b = 1; b <= BookCount; ++b)
            for (int j = 2; j <= 7; ++j)
                if (p.Books[b][j + 1] != 0 && !(Info(p.Books[b][j]).Flags & FBASIC) &&
                    random.Next(2) == 1)
                    std::swap(p.Books[b][j], p.Books[b][j + 1]);

    // These are plain catalogue prices; modifiers enter later through UpdateCosts.
    for (TDuelPlayer& p : Players)
        for (int b = 1; b <= BookCount; ++b)
            for (int i = 0; i < BookSize; ++i)
                p.Costs[b][i] = p.Books[b][i] ? static_cast<uint8_t>(Info(p.Books[b][i]).Cost) : 0;
    // CurPlayer is 0 here, so this fills player 0's flags; the other player's are computed at the
    // hand-over in EndTurn.
    UpdatePlayable();
}

// True when the player already holds the partner of card in one of the BalancePairs. Position 0 is
// skipped because it holds the tower.
bool TDuel::PairConflict(int player, int card) const {
    for (const auto& pair : BalancePairs) {
        int other = pair[0] == card ? pair[1] : pair[1] == card ? pair[0] : -1;
        if (other < 0) continue;
        for (int b = 1; b <= BookCount; ++b)
            for (int i = 1; i < BookSize; ++i)
                if (Players[player].Books[b][i] == other) return true;
    }
    return false;
}

// Gives card to player (or, when that book is full, to the other one).
void TDuel::DealFill(int player, int book, int card, uint8_t* counters) {
    // A counter is the next free position, 1..8, so 9 means the book is full.
    if (counters[player] >= BookSize) player = 1 - player;
    if (counters[player] >= BookSize) return;  // both books full: only with an edited catalogue
    Players[player].Books[book][counters[player]++] = static_cast<uint8_t>(card);
}

void TDuel::DealBooks(TRandomGenerator& random) {
    for (TDuelPlayer& p : Players) {
        // The deal may be retried, and PairConflict reads the books while they fill, so leftovers
        // from the last attempt would distort it.
        std::memset(p.Books, 0, sizeof p.Books);
        std::memset(p.Costs, 0, sizeof p.Costs);
    }
    auto dealable = [&](int c, int book) {
        const TCardInfo& info = Info(c);
        return info.Book == book && info.Kind != ckNone;
    };
    constexpr uint32_t notOrdinary = FDERIVED | FBASIC | FADVANCED | FCAMPAIGN;
    for (int book = 1; book <= 4; ++book) {
        int tower = 0;
        for (int c = 1; c <= LastCardId && !tower; ++c)
            if (Info(c).Kind == ckTower && Info(c).Book == book) tower = c;
        for (TDuelPlayer& p : Players)
            p.Books[book][0] = static_cast<uint8_t>(tower);
        uint8_t counters[2] = {1, 1};
        int n = 0;
        auto dealHalf = [&](uint32_t mask, bool ordinary) {
            std::vector<int> group;
            for (int c = 1; c <= LastCardId; ++c) {
                if (!dealable(c, book)) continue;
                const TCardInfo& info = Info(c);
                if (ordinary ? (info.Kind == ckTower || (info.Flags & notOrdinary))
                             : !(info.Flags & mask))
                    continue;
                group.push_back(c);
            }
            // n grows over both calls, so the second call balances basic and ordinary cards
            // together. Counters start at 1: with n = 8 a player whose counter passes 4 already
            // has four cards, and the next one goes across. This balance comes before
            // PairConflict, so a pair can still end up in one hand; DealPassesChecks then rejects
            // the deal.
            n += static_cast<int>(group.size());
            for (int c : group) {
                int p = random.Next(2);
                if (counters[p] > n / 2)
                    p = 1 - p;
                else if (PairConflict(p, c))
                    p = 1 - p;
                DealFill(p, book, c, counters);
            }
        };
        dealHalf(FBASIC, false);
        dealHalf(0, true);
        for (int c = 1; c <= LastCardId; ++c) {
            if (!dealable(c, book) || !(Info(c).Flags & FADVANCED)) continue;
            int p = random.Next(2);
            if (PairConflict(p, c)) p = 1 - p;
            // Capacity is tested last and overrides the pair rule: a counter of 9 means positions
            // 1..8 are taken.
            if (counters[p] > 8) p = 1 - p;
            DealFill(p, book, c, counters);
        }
        for (TDuelPlayer& p : Players)
            p.TopIndex[book] = 4;
    }
    // Craft: basic and ordinary cards only.
    for (TDuelPlayer& p : Players)
        p.Books[5][0] = 102;
    uint8_t counters[2] = {1, 1};
    for (int c = 1; c <= LastCardId; ++c) {
        if (!dealable(c, 5) || !(Info(c).Flags & FBASIC)) continue;
        int p = random.Next(2);
        // A counter of 4 means three basic cards are held, so the next goes to the other player.
        if (counters[p] > 3)
            p = 1 - p;
        else if (PairConflict(p, c))
            p = 1 - p;
        DealFill(p, 5, c, counters);
    }
    for (int c = 1; c <= LastCardId; ++c) {
        const TCardInfo& info = Info(c);
        if (!dealable(c, 5) || info.Kind == ckTower || (info.Flags & notOrdinary)) continue;
        int p = random.Next(2);
        // Here the limit is seven cards, reached when the counter is 8.
        if (counters[p] > 7)
            p = 1 - p;
        else if (PairConflict(p, c))
            p = 1 - p;
        DealFill(p, 5, c, counters);
    }
    for (TDuelPlayer& p : Players)
        p.TopIndex[5] = 4;
}

// Looks at player 0 alone: exactly four enchantments, and exactly one card from each balance pair.
// Holding both or neither fails.
bool TDuel::DealPassesChecks() const {
    const TDuelPlayer& p = Players[0];
    int enchantments = 0;
    bool held[256] = {};
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 1; i < BookSize; ++i) {
            int c = p.Books[b][i];
            if (!c) continue;
            held[c] = true;
            if (Info(c).Kind == ckEnchantment) ++enchantments;
        }
    if (enchantments != 4) return false;
    for (const auto& pair : BalancePairs)
        if (held[pair[0]] == held[pair[1]]) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Costs and legal moves

int TDuel::TowerCard(int player) const {
    const TSlot& s = Slots[TowerSlot(player)];
    return s.Occupied() ? s.Card : -1;
}

// Discounts add up before the floor at 0. With tower 90 and HeroKnowledgeOfDeath, a book 4
// creature priced 2 comes to 2 - 2 - 1 = -1 and so costs 0.
int TDuel::CardCost(int player, int card) const {
    const TCardInfo& info = Info(card);
    int cost = info.Cost & 0xFF;
    if (card == 14 || card == 17 || card == 18) {
        for (int s = 1; s <= SlotCount; ++s)
            if (Slots[s].Occupied() && Slots[s].Owner == player && Slots[s].Card == 8) {
                cost -= 2;
                // One card 8 is enough; further copies do not lower the price again.
                break;
            }
    }
    if (info.Book == 4) {
        int tower = TowerCard(player);
        if (tower == 80) cost -= 1;
        if (tower == 90) cost -= 2;
        if ((HeroAbilities(player) & HeroKnowledgeOfDeath) &&
            (info.Kind == ckCreature || info.Kind == ckSpell))
            cost -= 1;
    }
    return cost < 0 ? 0 : cost;
}

bool TDuel::CanPlay(int player, int card) const {
    // Must precede Info, which throws on an id outside the catalogue.
    if (card < 1 || card > LastCardId || player < 0 || player > 1) return false;
    const TCardInfo& info = Info(card);
    if (info.Kind == ckNone || info.Book < 1 || info.Book > BookCount) return false;
    const TDuelPlayer& p = Players[player];
    if (CardCost(player, card) > p.Powers[info.Book]) return false;
    switch (info.Kind) {
        case ckCreature:
        case ckBuilding:
            // Player 0 has slots 1..6 and player 1 has 7..12.
            for (int s = player * 6 + 1; s <= player * 6 + 6; ++s)
                if (!Slots[s].Occupied()) return true;
            return false;
        case ckSpell:
            return true;
        case ckEnchantment:
            return p.EnchantCount < MaxEnchantments && !p.HasEnchantment(card);
        case ckTower: {
            int tower = TowerCard(player);
            return tower >= 0 && Info(tower).Kind == ckTower && IsNextTower(tower, card);
        }
        default:
            return false;
    }
}

void TDuel::CheckMoves(int player, const int* cards, int count, bool* playable) const {
    for (int i = 0; i < count; ++i) {
        // Entries of playable from the 0 onwards are left untouched.
        if (cards[i] == 0) break;
        playable[i] = CanPlay(player, cards[i]);
    }
}

bool TDuel::CanPlace(int /*card*/, int slot) const {
    if (slot < 1 || slot > SlotCount) return false;
    return !Slots[slot].Occupied() && SideOf(slot) == CurPlayer;
}

void TDuel::UpdateCosts() {
    TDuelPlayer& p = Players[CurPlayer];
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i < BookSize; ++i) {
            int c = p.Books[b][i];
            if (!c) continue;
            int cost = CardCost(CurPlayer, c);
            // Posting only on a real change keeps repeated calls silent.
            if (cost != p.Costs[b][i]) {
                p.Costs[b][i] = static_cast<uint8_t>(cost);
                Post(efCostChanged, 0, c, {}, cost, 0);
            }
        }
}

void TDuel::UpdatePlayable() {
    TDuelPlayer& p = Players[CurPlayer];
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i < BookSize; ++i) {
            int c = p.Books[b][i];
            // Cards beyond TopIndex are marked unplayable even when they are affordable.
            p.Playable[b][i] = i <= p.TopIndex[b] && c != 0 && CanPlay(CurPlayer, c);
        }
}

std::string TDuel::MoveError(int card, int slot) const {
    if (Winner >= 0) return "Duel is over";
    if (card == SkipCard) return "";
    if (card < 1 || card > LastCardId) return "Unknown card: " + std::to_string(card);
    const TCardInfo& info = Info(card);
    if (info.Kind == ckNone || info.Book < 1 || info.Book > BookCount)
        return "Card is not playable: " + std::to_string(card);
    const TDuelPlayer& p = Players[CurPlayer];
    // A remote player's books are not held here, so membership cannot be tested; the other rules
    // still apply.
    if (p.Controller != RemoteController) {
        bool inBook = false;
        for (int i = 0; i <= p.TopIndex[info.Book] && i < BookSize; ++i)
            inBook = inBook || p.Books[info.Book][i] == card;
        if (!inBook) return "Card is not in the spell book: " + std::to_string(card);
    }
    // CanPlay tests the price too; doing it first gives a shortage of power its own message.
    int cost = CardCost(CurPlayer, card);
    if (p.Powers[info.Book] < cost)
        return "Can't use card: " + std::to_string(card) +
               " mana=" + std::to_string(p.Powers[info.Book]);
    if (!CanPlay(CurPlayer, card)) return "Card is not playable now: " + std::to_string(card);
    if (info.Kind == ckCreature || info.Kind == ckBuilding) {
        if (slot < 1 || slot > SlotCount) return "Wrong slot";
        if (SideOf(slot) != CurPlayer) return "Wrong slot";
        if (Slots[slot].Occupied()) return "Slot is taken: " + std::to_string(slot);
    }
    return "";
}

std::vector<TMove> TDuel::LegalMoves() const {
    std::vector<TMove> moves;
    if (Winner >= 0) return moves;
    moves.push_back({SkipCard, 0});
    const TDuelPlayer& p = Players[CurPlayer];
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i <= p.TopIndex[b] && i < BookSize; ++i) {
            int c = p.Books[b][i];
            if (!c || !CanPlay(CurPlayer, c)) continue;
            int kind = Info(c).Kind;
            if (kind == ckCreature || kind == ckBuilding) {
                for (int s = CurPlayer * 6 + 1; s <= CurPlayer * 6 + 6; ++s)
                    if (!Slots[s].Occupied()) moves.push_back({c, s});
            } else {
                moves.push_back({c, 0});
            }
        }
    return moves;
}

// ---------------------------------------------------------------------------
// The move and the turn

void TDuel::MakeMove(int card, int slot, TDuelOutput* output) {
    // Validation finishes before the duel is touched, which is what leaves it unchanged after an
    // illegal move.
    std::string error = MoveError(card, slot);
    if (!error.empty()) throw EError(error);
    TReporting reporting(*this, output);
    ApplyMove(card, slot);
}

void TDuel::ApplyMove(int card, int slot) {
    if (card < 0) {
        EndTurn(true);
        return;
    }
    const TCardInfo& info = Info(card);
    int book = info.Book;
    // Read before the card acts, because a new tower or a lost card 8 would change what CardCost
    // returns.
    int cost = CardCost(CurPlayer, card);
    Players[CurPlayer].MarkUsed(card);
    switch (info.Kind) {
        case ckCreature:
        case ckBuilding:
            PlaceCard(card, slot, CurPlayer);
            // PlaceCard may substitute another card, so the id is read back from the slot.
            Post(efPlaced, 600, Slots[slot].Card, SlotNumbers(slot), 0, slot);
            UpdateAttacks();
            break;
        case ckSpell:
            CastSpell(card);
            break;
        case ckEnchantment:
            AddEnchantment(CurPlayer, card);
            break;
        case ckTower:
            BuildTower(card);
            break;
        default:
            break;
    }
    UpdateCosts();
    // The card's own effects may have spent power of its book (a North Troll
    // reviving under Avalanche): the price is taken as far as there is power.
    int32_t& power = Players[CurPlayer].Powers[book];
    power = power > cost ? power - cost : 0;
    UpdatePlayable();
    // Pending triggers and deaths are resolved while CurPlayer is still the mover, before the
    // attacks.
    Settle();
    EndTurn(false);
}

void TDuel::EndTurn(bool passed) {
    UpdateCosts();
    if (passed) Post(efTurnMarker, 400, 0);
    // State is tested as the loop reaches each slot, so a unit that died earlier in the round does
    // not strike. Units still ssPlaced wait.
    for (int s = 1; s <= SlotCount; ++s)
        if (Slots[s].State == ssReady && Slots[s].Owner == CurPlayer) UnitAttack(s);
    int mover = CurPlayer;
    CurPlayer = static_cast<uint8_t>(1 - CurPlayer);
    ++TurnCount;
    Post(efTurnMarker, 400, 1);
    TDuelPlayer& p = Players[CurPlayer];
    for (int b = 1; b <= BookCount; ++b)
        p.Powers[b] += p.Growth[b];
    bool returned = false;
    for (int s = 1; s <= SlotCount; ++s) {
        TSlot& slot = Slots[s];
        // Control 3 means taken by player 1 and 2 means taken by player 0. When the taker's turn
        // ends, the unit returns to the incoming player and both bits are cleared.
        if (slot.Occupied() && (slot.Control & 2) && (slot.Control & 1) == mover) {
            slot.Owner = CurPlayer;
            slot.Control &= ~3u;
            Post(efControl, 400, 0, {}, 1, s);
            returned = true;
        }
    }
    if (returned) RefreshAfterControlChange();
    // Runs after the returns, so a unit handed back while ssPlaced is readied as well.
    for (int s = 1; s <= SlotCount; ++s)
        if (Slots[s].State == ssPlaced && Slots[s].Owner == CurPlayer) Slots[s].State = ssReady;
    StartOfTurn();
    Settle();
    if (p.Controller != RemoteController) {
        UpdateCosts();
        UpdatePlayable();
    }
    // Checked last, so a tower lost during the attacks does not cut the rest of the turn short.
    CheckEndOfDuel();
}

// Runs the trigger queue and removes the dead until nothing is pending, so a
// unit placed by a death effect still meets its come-into-play triggers.
void TDuel::Settle() {
    do {
        RunTriggers();
        RemoveDead();
    } while (Triggers.Count > 0);
}

// Bits 8..13 stand for player 0's slots 1..6 and bits 0..5 for player 1's slots 7..12. One vital
// slot still held by its player is enough.
bool TDuel::IsAlive(int player) const {
    for (int k = 1; k <= 6; ++k) {
        int bit = player == 0 ? k + 7 : k - 1;
        int s = player == 0 ? k : k + 6;
        if ((VitalSlots >> bit) & 1)
            if (Slots[s].Occupied() && Slots[s].Owner == player) return true;
    }
    return false;
}

void TDuel::CheckEndOfDuel() {
    bool alive0 = IsAlive(0), alive1 = IsAlive(1);
    if (alive0 && alive1) return;
    if (alive0)
        Winner = 0;
    else if (alive1)
        Winner = 1;
    else
        Winner = 1 - CurPlayer;  // the player who just moved
    Post(efDuelOver, 500, 0, {}, 0, Winner);
}

}  // namespace orv
