/*
 * Turns the hero's campaign record into a starting duel, and the end of that duel back into
 * progress. SetupMissionDuel derives the hero's strength from the rewards owned, deals both sides'
 * books, lays the mission's conditions over the board and stores the result in the record with the
 * mission's number. FinishMission later marks missions, hands out rewards through ApplyReward and
 * clears that number. The record is the state the two share; the mask of unlocked ways to play is
 * passed in and handed back for the caller to keep.
 */
#include "game/screens/campaign/mission_rules.h"

#include <algorithm>

#include "engine/core/exceptions.h"
#include "game/rules/duel_records.h"

namespace orv {
namespace {

constexpr int HeroBaseLife = 10;
constexpr int HeroStartPower = 3;
constexpr int HeroBookDraws = 200000;
constexpr int OpponentTopIndex = 4;
constexpr int OpponentController = 3;

// The class a card is sorted by in the hero's books.
int BookClass(int card) {
    const TCardInfo& info = CardInfo(card);
    if (info.Kind == ckTower) return 0;
    // FBASIC is tested before FADVANCED, so a card with both flags sorts as basic; one with
    // neither goes between the two.
    if (info.Flags & FBASIC) return 1;
    if (info.Flags & FADVANCED) return 3;
    return 2;
}

void ClearBooks(TDuelPlayer& p) {
    for (int b = 1; b <= BookCount; ++b) {
        for (int i = 0; i < BookSize; ++i) {
            p.Books[b][i] = 0;
            p.Costs[b][i] = 0;
            p.Playable[b][i] = 0;
        }
        // -1 marks an empty book, so the first AddToBook writes position 0.
        p.TopIndex[b] = -1;
    }
}

// Adds a card at the next position of its book; false when the book is full.
bool AddToBook(TDuelPlayer& p, int card) {
    const int book = CardInfo(card).Book;
    const int next = p.TopIndex[book] + 1;
    // Callers here ignore the result, so cards beyond a full book are left out.
    if (next >= BookSize) return false;
    p.Books[book][next] = static_cast<uint8_t>(card);
    p.TopIndex[book] = static_cast<int8_t>(next);
    return true;
}

bool IsHeroBookCard(int card) {
    if (card < 1 || card > LastCardId) return false;
    const TCardInfo& info = CardInfo(card);
    return info.Kind != ckNone && info.Book >= 1 && info.Book <= BookCount;
}

}  // namespace

// Sums the bonuses afresh on each call, so repeated setups do not pile them up. With 5 earned HP
// and rewards 1 and 3, HPBonus is 5 + 4 + 10 = 19.
THeroStats HeroStatsOf(const TPlayerRecord& record) {
    THeroStats s;
    s.HPBonus = record.EarnedHP();
    for (int r = 1; r <= CampaignRewardCount; ++r) {
        if (!record.OwnsReward(r)) continue;
        switch (r) {
            case 1:
                s.HPBonus += 4;
                break;
            case 2:
                s.HPBonus += 6;
                break;
            case 3:
                s.HPBonus += 10;
                break;
            case 17:
                s.HPBonus += 15;
                break;
            case 4:
                s.HeroFlags |= HeroRegeneration;
                break;
            case 12:
                s.HeroFlags |= HeroFireMastery;
                break;
            case 13:
                s.HeroFlags |= HeroWarBanner;
                break;
            case 14:
                s.HeroFlags |= HeroHealingAura;
                break;
            case 16:
                s.HeroFlags |= HeroKnowledgeOfDeath;
                break;
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
                // Rewards 5 to 9 raise books 1 to 5.
                s.PowerBonus[r - 4] += 1;
                break;
            case 18:
                for (int b = 1; b <= BookCount; ++b)
                    s.PowerBonus[b] += 1;
                break;
            case 10:
                s.Attack = 3;
                s.ExtraFlags |= FRANGEATTACK;
                break;
            case 11:
                s.ExtraFlags |= FHARDENED;
                break;
            case 15:
                // Rewards are visited in rising order, so this replaces the 3 of reward 10 while
                // its FRANGEATTACK flag stays.
                s.Attack = 5;
                break;
            default:
                break;
        }
    }
    return s;
}

TCardInfo HeroCardFor(const THeroStats& stats) {
    TCardInfo hero = CompiledCardInfo(HeroTemplateCard);
    // Slots keep life in a signed byte; this range is what lets SetupMissionDuel cast it without
    // loss.
    hero.Life = static_cast<int16_t>(std::clamp(stats.Life(), 1, 127));
    hero.Attack = static_cast<int16_t>(stats.Attack);
    hero.Flags |= stats.ExtraFlags;
    return hero;
}

void UseHeroCatalogue(TDuel& duel, const TPlayerRecord& record) {
    duel.UseCatalogue(HeroCatalogue(HeroCardFor(HeroStatsOf(record))));
}

void DealHeroBooks(TDuelPlayer& hero, const TPlayerRecord& record, TRandomGenerator& random) {
    ClearBooks(hero);
    // Towers are dealt before the draws, so other cards cannot fill a book ahead of them.
    for (int tower : {6, 28, 51, 75, 102})
        if (record.OwnsCard(tower)) AddToBook(hero, tower);
    bool added[LastCardId + 1] = {};
    // Shuffles by drawing card numbers and skipping repeats and cards not owned. When the hero
    // owns more than a book holds, the cards drawn first get the places. The loop does not stop
    // early, so the generator advances by the same number of draws whatever the record holds.
    // Tower cards drawn here are marked but not added.
    for (int draw = 0; draw < HeroBookDraws; ++draw) {
        const int card = 1 + random.Next(LastCardId);
        if (added[card] || !record.OwnsCard(card) || !IsHeroBookCard(card)) continue;
        added[card] = true;
        if (CardInfo(card).Kind != ckTower) AddToBook(hero, card);
    }
    for (int b = 1; b <= BookCount; ++b) {
        uint8_t* book = hero.Books[b];
        // Stable, so cards of one class keep their drawn order. Only Books is reordered, so costs
        // have to be filled in after this.
        std::stable_sort(book, book + hero.TopIndex[b] + 1,
                         [](uint8_t x, uint8_t y) { return BookClass(x) < BookClass(y); });
    }
}

void SetupMissionDuel(TDuel& duel, const TMission& mission, TPlayerRecord& record,
                      TRandomGenerator& random) {
    // The deck first, so a mission that cannot be dealt changes nothing.
    const std::vector<int> deck = ParseDeck(mission.Deck);

    duel.Create(random);
    for (int s = 1; s <= SlotCount; ++s)
        duel.Slots[s] = TSlot{};
    duel.HeroFlags = 0;

    const THeroStats stats = HeroStatsOf(record);
    record.SetHPBonus(stats.HPBonus);
    for (int b = 1; b <= BookCount; ++b)
        record.SetPowerBonus(b, stats.PowerBonus[b]);
    duel.HeroFlags = stats.HeroFlags;
    // The hero lives in the duel's own catalogue: duels of other modes, and
    // searches on other threads, keep seeing the shared one.
    duel.UseCatalogue(HeroCatalogue(HeroCardFor(stats)));

    // Read through the duel and after UseCatalogue, because this hero's life and attack are in the
    // duel's own catalogue.
    const TCardInfo& hero = duel.Info(HeroCard);
    TSlot& heroSlot = duel.Slots[TDuel::TowerSlot(0)];
    heroSlot.State = ssReady;
    heroSlot.Owner = 0;
    heroSlot.Card = HeroCard;
    heroSlot.BaseAttack = heroSlot.Attack = static_cast<int8_t>(hero.Attack);
    heroSlot.HP = heroSlot.MaxHP = static_cast<int8_t>(hero.Life);
    TDuelPlayer& me = duel.Players[0];
    TDuelPlayer& enemy = duel.Players[1];
    enemy.Avatar = mission.Face;
    // With rewards 5 and 18, book 1 starts at 3 + 1 + 1 = 5 and the others at 4.
    for (int b = 1; b <= BookCount; ++b)
        me.Powers[b] = HeroStartPower + stats.PowerBonus[b];

    duel.VitalSlots = mission.ParsedGoal.VitalSlots();

    ClearBooks(enemy);
    for (int card : deck)
        AddToBook(enemy, card);
    // At most positions 0 to 4 count as filled: seven cards in a book bring TopIndex from 6 down
    // to 4, while a shorter or empty book keeps its own.
    for (int b = 1; b <= BookCount; ++b)
        enemy.TopIndex[b] = std::min<int8_t>(enemy.TopIndex[b], OpponentTopIndex);

    DealHeroBooks(me, record, random);
    // Runs once both sides' books are in final order, since a cost belongs to a position. Card 0
    // is an empty place and keeps cost 0.
    for (int p = 0; p < 2; ++p)
        for (int b = 1; b <= BookCount; ++b)
            for (int i = 0; i < BookSize; ++i)
                if (int card = duel.Players[p].Books[b][i])
                    duel.Players[p].Costs[b][i] = static_cast<uint8_t>(duel.CardCost(p, card));
    duel.UpdateCosts();
    duel.UpdatePlayable();

    const TMissionConditions& c = mission.ParsedConditions;
    // Conditions come after the hero is placed and reset the whole slot, so one that names an
    // occupied slot replaces its unit. Slots 1 to 6 are the hero's side, higher ones the
    // opponent's.
    for (const TSlotCondition& sc : c.Slots) {
        const TCardInfo& info = duel.Info(sc.Card);
        TSlot& slot = duel.Slots[sc.Slot];
        slot = TSlot{};
        slot.State = ssReady;
        slot.Owner = sc.Slot > 6 ? 1 : 0;
        slot.Card = static_cast<uint8_t>(sc.Card);
        slot.BaseAttack = slot.Attack = static_cast<int8_t>(sc.Attack.value_or(info.Attack));
        // Maximum HP follows the catalogue whenever the rules recompute it, so a
        // condition can leave a unit wounded but never above its life.
        const int life = std::clamp<int>(info.Life, 1, 127);
        slot.MaxHP = static_cast<int8_t>(life);
        // With a life of 20, a condition of 12 HP gives 12 of 20, and one of 30 gives 20.
        slot.HP = static_cast<int8_t>(std::min(sc.HP.value_or(life), life));
    }
    // The condition's values count from 0 and the books from 1. Without a condition the enemy's
    // powers stay as they are.
    if (c.Mana)
        for (int b = 1; b <= BookCount; ++b)
            enemy.Powers[b] = (*c.Mana)[b - 1];
    if (c.Growth)
        for (int b = 1; b <= BookCount; ++b)
            enemy.Growth[b] = static_cast<uint8_t>((*c.Growth)[b - 1]);
    // The conditions changed the board and the enemy's powers after the earlier update, so the
    // derived values are worked out again.
    duel.UpdateMaxHP();
    duel.UpdateAttacks();
    duel.UpdateCosts();
    duel.UpdatePlayable();

    me.Avatar = 1;
    me.Controller = HumanController;
    me.PlayerName.Set(record.Name());
    enemy.Controller = OpponentController;
    enemy.PlayerName.Set(mission.Opponent);

    // Stored after the names and controllers are set, so the saved duel is the finished start
    // position.
    record.SetDuelRecord(StoreCompact(duel).data());
    record.SetDuelMission(mission.Number);
}

// Mission m owns bit m - 1, so mission 9 sets 0x100; numbers outside 1 to 16 leave the mask
// unchanged.
uint32_t UnlockedAfterWin(uint32_t unlocked, int mission) {
    if (mission >= 1 && mission <= 16) unlocked |= 1u << (mission - 1);
    return unlocked;
}

std::string ApplyReward(TPlayerRecord& record, const TRewardItem& item) {
    switch (item.Kind) {
        case TRewardKind::Reward: {
            record.SetOwnsReward(item.Value, true);
            // Reward numbers start at 1, the reward table at 0.
            const TReward& r = Reward(item.Value - 1);
            return r.Name + "\r\n" + r.Description;
        }
        case TRewardKind::Card:
            record.SetOwnsCard(item.Value, true);
            return CardInfo(item.Value).Name + " (card) ";
        case TRewardKind::RemoveCard:
            if (item.Value >= 1) record.SetOwnsCard(item.Value, false);
            return "";
        case TRewardKind::HP:
            record.SetHPBonus(record.HPBonus() + item.Value);
            // HeroStatsOf starts from EarnedHP and the next setup overwrites HPBonus with its sum,
            // so HP added to HPBonus alone would be lost.
            record.SetEarnedHP(record.EarnedHP() + item.Value);
            return "+" + std::to_string(item.Value) + " HP for your tower.~";
    }
    return "";
}

TMissionOutcome FinishMission(TPlayerRecord& record, const TMission& mission, bool won,
                              uint32_t unlocked) {
    TMissionOutcome out;
    // A mission whose goal has no duel counts as won whatever the caller passes.
    out.Won = won || !mission.ParsedGoal.HasDuel();
    const int m = mission.Number;
    // The ways to play open with the mission's end, won or lost, as its
    // "Unlocked" bit is set either way.
    if (m == 9 && !(unlocked & 0x100)) out.Notices.push_back(AINotice);
    if (m == 15 && !(unlocked & 0x4000)) out.Notices.push_back(HotseatNotice);
    // 0x44 holds the bits of missions 3 and 7, so whichever ends first gives the notice and the
    // other stays silent. The mask tested is the one from before this mission's bit is added.
    if ((m == 3 || m == 7) && !(unlocked & 0x44)) out.Notices.push_back(InternetNotice);
    out.Unlocked = UnlockedAfterWin(unlocked, m);
    if (out.Won) {
        record.SetMissionState(m, MissionCompleted);
        // Unlocking looks at the low four bits only, revealing at the whole state. It also runs
        // first, so a hidden mission in both lists ends up available.
        for (int u : mission.UnlockList)
            if ((record.MissionState(u) & 0x0F) == MissionHidden)
                record.SetMissionState(u, MissionAvailable);
        for (int r : mission.RevealList)
            if (record.MissionState(r) == MissionHidden) record.SetMissionState(r, MissionRevealed);
        bool afterReward = false;  // a reward's description ends its line
        for (const TRewardItem& item : mission.Rewards) {
            const std::string text = ApplyReward(record, item);
            if (text.empty()) continue;
            // A reward followed by a card reads as name, line break, description, "~", card. Items
            // without text are skipped and do not use up the pending separator.
            if (afterReward) out.RewardText += "~";
            out.RewardText += text;
            afterReward = item.Kind == TRewardKind::Reward;
        }
        out.MsgAfter = mission.MsgAfter;
    }
    // Cleared after a loss too, so the record no longer names a mission in play.
    record.SetDuelMission(0);
    return out;
}

}  // namespace orv
