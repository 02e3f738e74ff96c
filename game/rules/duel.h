// TDuel: the whole state of one duel between two mages and its rules: the
// deal, legal moves and costs, a move with the rest of its turn (attacks, the
// hand-over, start-of-turn effects), combat, spells, towers and the end of the
// duel. Used by the duel screen, the campaign, the computer opponent (which
// copies duels with plain memory copies and plays moves on them without
// reporting), the lobby protocol and the orvandel-duel tool.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "game/rules/card_catalogue.h"
#include "game/rules/duel_output.h"
#include "game/rules/random.h"

namespace orv {

constexpr int BookCount = 5;   // spell books 1..5
constexpr int BookSize = 9;    // positions 0..8
constexpr int SlotCount = 12;  // slots 1..12
constexpr int MaxEnchantments = 4;
constexpr int EnchantmentRoom = 6;
constexpr int MaxTriggers = 20;

enum TSlotState : uint8_t { ssEmpty = 0, ssPlaced = 1, ssReady = 2 };

// Controller values of a player.
constexpr int32_t RemoteController = -1;  // its books are not held at this computer
constexpr int32_t HumanController = 0;    // 1..3: computer opponent of that level
constexpr int32_t MaxComputerLevel = 4;   // 4: the opt-in Master level above the three

// Hero ability bits in each player's half of HeroFlags.
constexpr uint32_t HeroRegeneration = 0x1;
constexpr uint32_t HeroFireMastery = 0x2;
constexpr uint32_t HeroWarBanner = 0x4;
constexpr uint32_t HeroHealingAura = 0x8;
constexpr uint32_t HeroKnowledgeOfDeath = 0x10;

struct TSlot {
    uint8_t State = ssEmpty;
    uint8_t Owner = 0;
    uint8_t Card = 0;
    int8_t Attack = 0;
    int8_t BaseAttack = 0;
    int8_t HP = 0;
    int8_t MaxHP = 0;
    uint8_t Control = 0;  // bit 1: taken by Mind Control this turn; bit 0: the taker

    bool Occupied() const { return State != ssEmpty; }
    bool operator==(const TSlot&) const = default;
};

// Books, costs, visibility and playability are indexed by book 1..5 (row 0 unused).
struct TDuelPlayer {
    uint8_t Books[BookCount + 1][BookSize] = {};
    uint8_t Costs[BookCount + 1][BookSize] = {};
    int8_t TopIndex[BookCount + 1] = {};  // highest visible position, -1 none
    uint8_t Playable[BookCount + 1][BookSize] = {};
    uint8_t UsedCards[24] = {};  // set of ids 0..191
    int32_t Powers[BookCount + 1] = {};
    uint8_t Growth[BookCount + 1] = {};
    uint8_t EnchantCount = 0;
    uint8_t Enchantments[EnchantmentRoom + 1] = {};  // 1..EnchantCount, in order of casting
    int32_t Controller = HumanController;
    int32_t Avatar = 0;
    TShortString<23> PlayerName;

    bool Used(int card) const {
        return card >= 0 && card < 192 && (UsedCards[card >> 3] >> (card & 7)) & 1;
    }
    void MarkUsed(int card) {
        if (card >= 0 && card < 192) UsedCards[card >> 3] |= static_cast<uint8_t>(1 << (card & 7));
    }
    bool HasEnchantment(int card) const;
    int CountEnchantment(int card) const;
    bool operator==(const TDuelPlayer&) const = default;
};

// Pending triggered effects, run first in, first out (a ring of 20).
struct TTriggerQueue {
    uint8_t Count = 0;
    uint8_t Head = 0;
    uint32_t Codes[MaxTriggers] = {};
    bool operator==(const TTriggerQueue&) const = default;
};

// Links for the computer opponent's search tree (pool indices, -1 none);
// the rules never read them.
struct TSearchLinks {
    uint8_t Pruned = 0;
    uint16_t Move = 0;  // low byte card id + 1, high byte slot
    int32_t Parent = -1;
    int32_t NextSibling = -1;
    int32_t FirstChild = -1;
    int32_t LastChild = -1;
    int32_t BestChild = -1;
    int32_t Score = 0;
};

struct TMove {
    int Card = SkipCard;  // -1 pass
    int Slot = 0;         // 0 for cards that take none
    bool operator==(const TMove&) const = default;
};

class TDuel {
public:
    TDuelPlayer Players[2];
    TSlot Slots[SlotCount + 1];  // 1..12
    uint8_t CurPlayer = 0;
    uint16_t TurnCount = 0;
    uint32_t Seed = 0;
    int32_t Winner = -1;
    uint32_t VitalSlots = 0x2020;
    uint32_t HeroFlags = 0;  // low 16 bits player 0, high 16 bits player 1
    TTriggerQueue Triggers;
    TSearchLinks Node;

    // Deal a new duel from the given generator, or from the process-wide one.
    void Create(TRandomGenerator& random);
    void Create();

    // Plays card (-1 passes) for CurPlayer with slot as the target of a creature
    // or building, then runs the rest of the turn. Effects go to output when it
    // is given; a null output reports nothing. An illegal move raises EError and
    // leaves the duel unchanged.
    void MakeMove(int card, int slot, TDuelOutput* output = nullptr);
    // Empty when the move is legal now, else the reason MakeMove would give.
    std::string MoveError(int card, int slot) const;
    bool IsLegalMove(int card, int slot) const { return MoveError(card, slot).empty(); }
    // Every legal move of CurPlayer: the pass first, then the cards in book
    // order, creatures and buildings once per free slot. Empty once the duel is over.
    std::vector<TMove> LegalMoves() const;

    // The playability rule for one card (cost, kind, free slots, enchantment
    // and tower rules); does not look at the books.
    bool CanPlay(int player, int card) const;
    // Marks each id of a list (ended early by a 0) with CanPlay.
    void CheckMoves(int player, const int* cards, int count, bool* playable) const;
    // The slot is empty and on CurPlayer's side.
    bool CanPlace(int card, int slot) const;
    // The cost of a card for a player now, modifiers applied, never below 0.
    int CardCost(int player, int card) const;

    // The duel's own generator, shared by both sides of an online duel.
    uint32_t Random(uint32_t n);

    // Recomputations (report to the output of the move in progress, if any).
    void UpdateCosts();
    void UpdatePlayable();
    void UpdateMaxHP();
    void UpdateAttacks();

    // Combat and abilities.
    void PlaceCard(int card, int slot, int player);
    void UnitAttack(int slot);
    int Damage(int target, int amount, int attackerSlot, int source);
    int Heal(int slot, int amount);
    void KillSlot(int slot);
    void RemoveDead();
    void PushTrigger(uint32_t code);
    bool RunTriggers();
    void StartOfTurn();
    void EndTurn(bool passed);

    // Spells and towers.
    void CastSpell(int card);
    void BuildTower(int card);
    void UpgradeSlot(int slot);
    void RemoveBookCard(int book, int pos);
    void AddEnchantment(int player, int card);
    void RemoveEnchantment(int player, int pos);  // pos 0: the last one

    // End-of-duel check; sets Winner when it is decided.
    void CheckEndOfDuel();
    bool IsAlive(int player) const;

    // The catalogue the rules read: the one in use, or the compiled one
    // (online duels, so both sides agree whatever cardinfo.dat says).
    void UseCompiledCatalogue(bool compiled);
    bool UsesCompiledCatalogue() const { return cards_ == CompiledCatalogue(); }
    // Any other table that outlives the duel and its copies (HeroCatalogue).
    void UseCatalogue(const TCardInfo* table) { cards_ = table; }
    const TCardInfo* Catalogue() const { return cards_; }
    const TCardInfo& Info(int card) const;

    // Effects of the calls made in its lifetime go to output.
    class TReporting {
    public:
        TReporting(TDuel& duel, TDuelOutput* output) : duel_(duel), saved_(duel.out_) {
            duel.out_ = output;
        }
        ~TReporting() { duel_.out_ = saved_; }
        TReporting(const TReporting&) = delete;
        TReporting& operator=(const TReporting&) = delete;

    private:
        TDuel& duel_;
        TDuelOutput* saved_;
    };

    static int TowerSlot(int player) { return player * 6 + 6; }
    static int SideOf(int slot) { return slot <= 6 ? 0 : 1; }
    uint32_t HeroAbilities(int player) const {
        return player == 0 ? (HeroFlags & 0xFFFF) : (HeroFlags >> 16);
    }
    // The state blocks that records and copies carry (everything but the
    // trigger queue, the search links and the transient pointers).
    bool SameState(const TDuel& other) const;

private:
    void Post(int kind, int duration, int param, const TEffectBytes& text = {}, int value = 0,
              int target = 0);
    void PostPower(int source, int player, int book, int amount, int duration);
    void ChangePower(int player, int book, int amount);
    TEffectBytes SlotNumbers(int slot) const;
    bool IsBuildingOrTower(int slot) const;
    int Kind(int slot) const { return Info(Slots[slot].Card).Kind; }
    int TowerCard(int player) const;  // card in the tower slot, -1 when empty
    void Settle();
    void RunTrigger(uint32_t code);
    int DamageHit(int target, int amount, int attackerSlot, int source, bool retaliation);
    void Retaliate(int attacker, int defender);
    void DealBooks(TRandomGenerator& random);
    bool DealPassesChecks() const;
    bool PairConflict(int player, int card) const;
    void DealFill(int player, int book, int card, uint8_t* counters);
    void UnitStartOfTurn(int slot);
    void EnchantmentStartOfTurn(int card);
    void RefreshAfterControlChange();
    void ApplyMove(int card, int slot);

    const TCardInfo* cards_ = ActiveCatalogue();
    TDuelOutput* out_ = nullptr;
};

static_assert(std::is_trivially_copyable_v<TDuel>, "duels are copied with plain memory copies");

}  // namespace orv
