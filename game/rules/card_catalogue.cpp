/*
 * Serves card records by id from two tables: the constant compiled one, and a working copy seeded
 * from it that the data file and the hero entry may change. Lookups pass a range check and then
 * index by id - FirstCardId, because ids start at -1. Campaign duels get a third kind of table, a
 * pooled snapshot of the working copy with its own hero, whose address stays fixed. The mutex
 * guards only that pool, so changes to the working copy must not overlap with reads of it. The
 * tower functions at the end use fixed ids and read no table.
 */
#include "game/rules/card_catalogue.h"

#include <deque>
#include <mutex>

#include "engine/core/exceptions.h"
#include "game/rules/card_table.h"

namespace orv {
namespace {

// The catalogue in use; starts as a copy of the compiled one.
std::array<TCardInfo, CardCount>& ActiveCards() {
    // Built on the first call, so the compiled table is ready whatever the order of static
    // initialisation. Storing the returned reference by value makes the copy that later writes
    // change.
    static std::array<TCardInfo, CardCount> cards = CompiledCardTable();
    return cards;
}

// Both ends are valid ids: -1 maps to index 0 and 146 to index 147, the last of the 148 entries.
void CheckCardId(int id) {
    if (id < FirstCardId || id > LastCardId)
        throw ERangeError("Card id out of range: " + std::to_string(id));
}

}  // namespace

const TCardInfo& CardInfo(int id) {
    CheckCardId(id);
    return ActiveCards()[id - FirstCardId];
}

// The reference points into the shared table, so a write shows at once through CardInfo and
// ActiveCatalogue, but not in tables HeroCatalogue handed out earlier.
TCardInfo& MutableCardInfo(int id) {
    CheckCardId(id);
    return ActiveCards()[id - FirstCardId];
}

const TCardInfo& CompiledCardInfo(int id) {
    CheckCardId(id);
    return CompiledCardTable()[id - FirstCardId];
}

// Callers index from the entry of id -1, so card id sits at offset id + 1, and no range check
// protects them.
const TCardInfo* ActiveCatalogue() {
    return ActiveCards().data();
}
const TCardInfo* CompiledCatalogue() {
    return CompiledCardTable().data();
}

void ResetCardCatalogue() {
    // Assigns entry by entry into the same storage: pointers and references to entries stay valid
    // but show compiled values afterwards, and the hero entry and file overrides are gone.
    ActiveCards() = CompiledCardTable();
}

namespace {

// Compares every field of TCardInfo. A field added to the struct must be added here too, or
// HeroCatalogue would share one table between heroes that differ only in that field.
bool SameCard(const TCardInfo& a, const TCardInfo& b) {
    return a.Name == b.Name && a.Description == b.Description && a.Kind == b.Kind &&
           a.Book == b.Book && a.Cost == b.Cost && a.Attack == b.Attack && a.Life == b.Life &&
           a.Upgrade == b.Upgrade && a.Flags == b.Flags && a.AIValue == b.AIValue;
}

}  // namespace

const TCardInfo* HeroCatalogue(const TCardInfo& hero) {
    using TTable = std::array<TCardInfo, CardCount>;
    static std::mutex lock;            // guards tables
    static std::deque<TTable> tables;  // a deque never moves what it holds
    // A full snapshot, so later edits to the table in use do not reach duels already holding a
    // result. It is taken before the lock, which covers only the pool.
    TTable wanted = ActiveCards();
    wanted[HeroCard - FirstCardId] = hero;
    // Held over both the search and the insertion, so two threads asking for the same table cannot
    // each add one.
    std::lock_guard guard(lock);
    for (const TTable& t : tables) {
        bool same = true;
        // Stops at the first differing card; only a table equal in all 148 entries is reused.
        for (int i = 0; same && i < CardCount; ++i)
            same = SameCard(t[i], wanted[i]);
        if (same) return t.data();
    }
    // Each distinct combination of catalogue and hero adds one table that is not removed, which is
    // what keeps the returned pointers valid.
    tables.push_back(std::move(wanted));
    return tables.back().data();
}

const std::string& BookName(int book) {
    if (book < 0 || book > 5) throw ERangeError("Book out of range: " + std::to_string(book));
    return BookNames[book];
}

const TReward& Reward(int r) {
    if (r < 0 || r >= RewardCount) throw ERangeError("Reward out of range: " + std::to_string(r));
    return Rewards[r];
}

// Follows one step of a line, for example 6 to 15 to 21 and then 0. The line from 102 has a single
// step, to 107. The same links stand in the Upgrade column of the compiled table, so a change to a
// line belongs in both places.
int NextTowerOf(int tower) {
    switch (tower) {
        case 6:
            return 15;
        case 15:
            return 21;
        case 28:
            return 35;
        case 35:
            return 43;
        case 51:
            return 58;
        case 58:
            return 66;
        case 75:
            return 80;
        case 80:
            return 90;
        case 102:
            return 107;
        default:
            return 0;
    }
}

bool IsNextTower(int tower, int card) {
    // The Mage Tower starts several lines, so it has a set of successors where the other towers
    // have at most one.
    if (tower == MageTowerCard) {
        for (int t : FirstTowers)
            if (t == card) return true;
        return false;
    }
    int next = NextTowerOf(tower);
    // The test for 0 matters because 0 is also the Mage Tower's id: without it, IsNextTower(21, 0)
    // would be true.
    return next != 0 && next == card;
}

}  // namespace orv
