/*
 * Runs a duel as the player sees it, frame by frame. duel_ holds the state of the rules and jumps
 * ahead as soon as PlayMove calls MakeMove; display_ follows while the posted effects are played
 * back, and SyncDisplay makes the two equal again. Clicks, a finished search and a received move
 * lead to PlayMove, which goes through msMoving to msPlaying; PlaybackStep then returns to
 * msWaiting, where the next move may start. StartDuel sets this up, and Frame drives it
 * afterwards. One task_ serves both the computer's moves and the evaluation for the music.
 */
#include "game/screens/combat/combat_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "game/ai/brain.h"
#include "game/rules/card_catalogue.h"
#include "game/rules/random.h"

namespace orv {
namespace {

// The gap between the two scores keeps the music from switching to and fro: at 3400 the track that
// is playing goes on, whichever it is.
constexpr int FightStartScore = 3601;  // |root score| from which the "Fight" track plays
constexpr int FightEndScore = 3200;    // and below which the combat track comes back
constexpr int EvaluationLevel = 2;
constexpr double LogPixelsPerWheelUnit = 0.7;

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string CardName(int card) {
    if (card < FirstCardId || card > LastCardId) return "?";
    return CardInfo(card).Name;
}

}  // namespace

// One value for the whole program, not one per object, so the next duel can change tracks even on
// a new screen. -1 means that none was chosen yet; 10 more than a track means that Fight plays in
// its place.
int& TCombatLogic::MusicTrack() {
    static int track = -1;
    return track;
}

TCombatLogic::TCombatLogic(TCombatOutput& output, TDuelOutput& duelOutput)
    : output_(output), out_(duelOutput), task_(std::make_unique<TThinkTask>()) {}

TCombatLogic::~TCombatLogic() {
    StopThinking();
}

// Has to run before duel_ or brain_ is replaced, or an old search could deliver its move into the
// new duel. A computer's turn that was being thought out goes back to msWaiting, from where
// ComputerStep can start a new search.
void TCombatLogic::StopThinking() {
    if (task_->Running()) task_->Stop();
    // Waits for the worker; its result is not wanted any more.
    if (task_->Running() || task_->Done()) {
        try {
            task_->Result();
        } catch (const std::exception& e) {
            LogLine("AI: " + ExceptionMessage(e));
        }
    }
    evaluating_ = false;
    if (moveState_ == msThinking || moveState_ == msThought) moveState_ = msWaiting;
}

void TCombatLogic::SetBrain(TBrain* brain) {
    StopThinking();
    brain_ = brain;
}

void TCombatLogic::StartDuel(const TDuel& duel, const TDuelSetup& setup, TBrain* brain) {
    StopThinking();
    duel_ = duel;
    setup_ = setup;
    brain_ = brain;
    autosave_ =
        setup.autosavePath.empty() ? nullptr : std::make_unique<TAutosave>(setup.autosavePath);
    chat_.clear();
    StartPresentation();
}

// Starts over with the same setup, brain, autosave and chat. The fresh duel takes over only who
// plays, and autosaveIndex_ returns to 0, so the records are counted from the start again.
void TCombatLogic::NewDuel() {
    StopThinking();
    TDuel fresh;
    fresh.Create();
    for (int p = 0; p < 2; ++p) {
        fresh.Players[p].Controller = duel_.Players[p].Controller;
        fresh.Players[p].Avatar = duel_.Players[p].Avatar;
        fresh.Players[p].PlayerName = duel_.Players[p].PlayerName;
    }
    duel_ = fresh;
    StartPresentation();
}

void TCombatLogic::StartPresentation() {
    output_.Signal("Sound\\Change\\DuelWon,vol=0,slide=100", 0);
    output_.Signal("Sound\\Change\\DuelLost,vol=0,slide=100", 0);
    rootScore_ = 0;
    evaluationDone_ = false;
    int& track = MusicTrack();
    // The remainder drops the 10 that marks Fight: 12 gives 2, so track 1 comes next. On the first
    // duel -1 % 10 is -1, and chance decides.
    const int previous = track % 10;
    if (previous == 1 || previous == 2)
        track = previous == 1 ? 2 : 1;
    else
        track = 1 + ProcessRandom(2);
    output_.Signal("Sound\\PlayMusic\\Combat" + std::to_string(track), 1);
    out_.Clear();
    SyncDisplay();
    // The shown books are those of a person at this computer: the player to
    // move when both are (hot seat), else player 0 unless player 0 is not one
    // (an online duel where this side moves second).
    if (LocalHuman(0) && LocalHuman(1))
        shownPlayer_ = duel_.CurPlayer & 1;
    else
        shownPlayer_ = LocalHuman(0) || !LocalHuman(1) ? 0 : 1;
    received_.reset();
    selected_ = 0;
    hoverBook_ = 0, hoverIndex_ = -1, hoverSlot_ = 0, hoverCard_ = 0;
    notice_.clear();
    noticeCard_ = 0;
    duelOverShown_ = duel_.Winner >= 0;
    logScroll_ = 0;
    logScrollExact_ = 0;
    logScrollLimit_ = -1;
    autosaveIndex_ = 0;
    movers_.clear();
    animations_.clear();
    moveState_ = msWaiting;
    tutorial_ = TTutorial(setup_.tutorial);
    tutorialTurn_ = -1;
    tutorial_.Begin(TickCount());
}

bool TCombatLogic::LocalHuman(int player) const {
    return duel_.Players[player].Controller == HumanController;
}

int TCombatLogic::LeftPlayer() const {
    return setup_.mode == dmOnline ? setup_.localPlayer : 0;
}

std::string TCombatLogic::PlayerName(int player) const {
    return duel_.Players[player & 1].PlayerName.Str();
}

std::string TCombatLogic::SlotName(int slot) const {
    if (slot < 1 || slot > SlotCount || !display_.slots[slot].occupied) return "?";
    return CardName(display_.slots[slot].card);
}

void TCombatLogic::Log(const std::string& line) {
    out_.CombatLog(line);
}

// With a start of 1000 and a duration of 1400, PruneAnimations drops the entry at 2400; a delay
// moves both ends.
void TCombatLogic::Animate(uint8_t kind, int32_t duration, int from, int slot, int value, int card,
                           int owner, int book, int32_t delay) {
    TAnimation a;
    a.kind = kind;
    a.start = TickCount() + delay;
    a.duration = duration;
    a.from = from;
    a.slot = slot;
    a.value = value;
    a.card = card;
    a.owner = owner;
    a.book = book;
    animations_.push_back(a);
}

void TCombatLogic::PruneAnimations() {
    const int64_t now = TickCount();
    std::erase_if(animations_, [now](const TAnimation& a) { return now >= a.start + a.duration; });
}

// ---------------------------------------------------------------- the player

bool TCombatLogic::CanAct() const {
    // duel_ may already stand at the next turn while the board still plays the last move. So the
    // player to move, the one on the screen and the one whose books are shown have to be the same.
    return moveState_ == msWaiting && shownPlayer_ == screenPlayer_ && duel_.Winner < 0 &&
           duel_.CurPlayer == screenPlayer_ && LocalHuman(shownPlayer_);
}

bool TCombatLogic::CanSkip() const {
    return CanAct() && tutorial_.SkipAllowed(duel_) && (!skipAllowed || skipAllowed());
}

// Looks in the displayed books, since index counts what the player sees. Creatures and buildings
// need a slot, so the click only selects them and ClickSlot plays them later; other kinds are
// played at once with slot 0.
bool TCombatLogic::ClickBookCard(int book, int index) {
    if (!CanAct() || book < 1 || book > BookCount) return false;
    const auto& cards = display_.players[shownPlayer_].books[book];
    if (index < 0 || index >= static_cast<int>(cards.size())) return false;
    const int card = cards[index].card;
    if (!cards[index].playable) {
        Refuse(card, cards[index].cost, display_.players[shownPlayer_].powers[book]);
        return false;
    }
    const int kind = CardInfo(card).Kind;
    if (kind == ckCreature || kind == ckBuilding) {
        // A second click on the chosen card puts it back.
        if (selected_ == card) return CancelSelection();
        selected_ = card;
        output_.Signal("Sound\\Play\\CardSel", 0);
        tutorial_.CardSelected(card, TickCount());
        return true;
    }
    if (!duel_.IsLegalMove(card, 0)) return false;
    selected_ = 0;
    PlayMove(card, 0);
    return true;
}

bool TCombatLogic::CancelSelection() {
    if (selected_ == 0) return false;
    selected_ = 0;
    tutorial_.CardSelected(0, TickCount());
    return true;
}

// Gives the first reason that fits: too little power, then no slot that CanPlace accepts, then the
// general text. A card costing 5 with power 3 is refused for its cost even if the slots are full
// too.
void TCombatLogic::Refuse(int card, int cost, int power) {
    const TCardInfo& info = CardInfo(card);
    const std::string name = info.Name;
    if (cost > power) {
        notice_ = "Not enough " + PowerName(info.Book) + ": " + name + " costs " +
                  std::to_string(cost) + ", you have " + std::to_string(power);
    } else if ((info.Kind == ckCreature || info.Kind == ckBuilding) && [&] {
                   for (int s = 1; s <= SlotCount; ++s)
                       if (duel_.CanPlace(card, s)) return false;
                   return true;
               }()) {
        notice_ = "No free slot for " + name;
    } else {
        notice_ = name + " cannot be played now";
    }
    noticeCard_ = card;
    noticeEnd_ = TickCount() + NoticeMs;
    output_.Signal("Sound\\Play\\CardDenied", 0);
}

std::string TCombatLogic::Notice() const {
    return TickCount() < noticeEnd_ ? notice_ : std::string();
}

bool TCombatLogic::CanPlaceSelected(int slot) const {
    return selected_ > 0 && CanAct() && duel_.CanPlace(selected_, slot) &&
           duel_.IsLegalMove(selected_, slot);
}

bool TCombatLogic::ClickSlot(int slot) {
    if (!CanPlaceSelected(slot)) return false;
    const int card = selected_;
    selected_ = 0;
    PlayMove(card, slot);
    return true;
}

// A position out of range counts as no card. Moving to another card ends the notice at once, while
// leaving the books lets it run out. The sound comes only when the card changes, not on each call
// over the same one.
void TCombatLogic::HoverBookCard(int book, int index) {
    int card = 0;
    if (book >= 1 && book <= BookCount) {
        const auto& cards = display_.players[shownPlayer_].books[book];
        if (index >= 0 && index < static_cast<int>(cards.size())) card = cards[index].card;
    }
    if (card == 0) book = 0, index = -1;
    if (card != noticeCard_ && card != 0) noticeEnd_ = 0;
    hoverBook_ = book;
    hoverIndex_ = index;
    if (card != 0 && card != hoverCard_) output_.Signal("Sound\\Play\\CardOver", 0);
    hoverCard_ = card;
}

void TCombatLogic::HoverSlot(int slot) {
    hoverSlot_ = slot >= 1 && slot <= SlotCount ? slot : 0;
}

bool TCombatLogic::Skip() {
    if (!CanSkip()) return false;
    selected_ = 0;
    PlayMove(SkipCard, 0);
    return true;
}

// The exact position keeps the fractions: three calls with wheel 1 give 0.7, 1.4 and 2.1, shown as
// 0, 1 and 2, where whole pixels alone would stay at 0. Until SetLogScrollLimit is called the
// limit assumes one row per log line.
void TCombatLogic::ScrollLog(int wheel) {
    const int limit =
        logScrollLimit_ >= 0 ? logScrollLimit_ : CombatLogLineHeight * out_.CombatLogCount();
    logScrollExact_ = std::clamp(logScrollExact_ + wheel * LogPixelsPerWheelUnit, 0.0,
                                 static_cast<double>(limit));
    logScroll_ = static_cast<int>(logScrollExact_);
}

void TCombatLogic::SetLogScrollLimit(int pixels) {
    logScrollLimit_ = std::max(0, pixels);
    if (logScrollExact_ > logScrollLimit_) {
        logScrollExact_ = logScrollLimit_;
        logScroll_ = logScrollLimit_;
    }
}

void TCombatLogic::SetAllPowers(int value) {
    if (moveState_ != msWaiting) return;
    for (int b = 1; b <= BookCount; ++b)
        duel_.Players[duel_.CurPlayer].Powers[b] = value;
    duel_.UpdateCosts();
    duel_.UpdatePlayable();
    SyncDisplay();
}

void TCombatLogic::Surrender() {
    if (moveState_ != msWaiting || duel_.Winner >= 0) return;
    duel_.Winner = 0;
    output_.Signal("COMBAT\\SURRENDERED", 0);
}

// Takes back one record, whoever made that move, while UndoMove goes back to a move of a person
// here. The turn count is read first because TakeBack writes into duel_.
bool TCombatLogic::Undo() {
    if ((moveState_ != msWaiting && moveState_ != msUndoPause) || !autosave_) return false;
    if (!FileExists(autosave_->Path())) return false;
    const uint16_t turn = duel_.TurnCount;
    const int index = autosave_->TakeBack(duel_);
    if (index < 0) return false;
    // The record does not hold the turn count: each move counted one.
    duel_.TurnCount = turn > 0 ? turn - 1 : 0;
    AfterUndo(index);
    return true;
}

bool TCombatLogic::CanUndo() const {
    if (!setup_.undo || !autosave_ || setup_.mode == dmOnline || duel_.Winner >= 0) return false;
    if (moveState_ != msWaiting && moveState_ != msUndoPause) return false;
    if (shownPlayer_ != screenPlayer_ || duel_.CurPlayer != screenPlayer_ ||
        !LocalHuman(duel_.CurPlayer)) {
        return false;
    }
    // After nothing but a computer's opening move the answer is no: UndoMove would find no move of
    // a person here to stop at.
    return std::any_of(movers_.begin(), movers_.end(), [this](uint8_t p) { return LocalHuman(p); });
}

// Walks back on copies, so a failure leaves duel_ and movers_ as they were. With movers 0 (a
// person) and 1 (the computer), the first step undoes the computer's move and the second the
// person's, who is then to move again. With two people here the walk ends after one step.
bool TCombatLogic::UndoMove() {
    if (!CanUndo()) return false;
    // The records before the moves since the last one of a person here, newest first.
    TDuel restored = duel_;
    int index = -1;
    std::vector<uint8_t> movers = movers_;
    while (!movers.empty()) {
        TDuel record = restored;
        const int got = autosave_->TakeBack(record);
        if (got < 0) break;
        restored = record;
        // The record does not hold the turn count: each move counted one.
        if (restored.TurnCount > 0) --restored.TurnCount;
        index = got;
        const uint8_t mover = movers.back();
        movers.pop_back();
        if (LocalHuman(mover)) break;
    }
    // A record that cannot be read stops the walk where it is.
    if (index < 0) {
        LogLineAlways("Combat: the autosave holds no move to take back");
        return false;
    }
    duel_ = restored;
    movers_ = movers;
    AfterUndo(index);
    Log("--- " + PlayerName(duel_.CurPlayer) + " takes the move back ---");
    if (setup_.mode == dmCampaign) output_.AfterComputerMove(duel_);
    return true;
}

// The pause holds back ComputerStep, which needs msWaiting, so the player can undo again before
// the computer replies. autosaveIndex_ goes back as well: the next move uses that record number
// again, and movers_ is cut to match.
void TCombatLogic::AfterUndo(int index) {
    SyncDisplay();
    shownPlayer_ = screenPlayer_ = duel_.CurPlayer;
    moveState_ = msUndoPause;
    undoEnd_ = TickCount() + UndoPauseMs;
    autosaveIndex_ = index;
    if (static_cast<int>(movers_.size()) > index) movers_.resize(index);
    selected_ = 0;
    animations_.clear();
    duelOverShown_ = duel_.Winner >= 0;
    // A running evaluation looked at the duel before.
    evaluationDone_ = false;
    if (evaluating_) evaluationStale_ = true;
    tutorialTurn_ = -1;
}

// ---------------------------------------------------------------- events

void TCombatLogic::OpponentSurrendered() {
    Log("Your opponent has surrendered. You won the game!");
    // This side wins: online it may be player 1.
    const int winner = setup_.mode == dmOnline ? setup_.localPlayer : 0;
    duel_.Winner = winner;
    out_.PostEffect(efDuelOver, 500, 0, {}, 0, winner);
    // During a playback the posted effect joins the running list in PlaybackStep. While waiting
    // nothing would apply it, so a playback is started just for it.
    if (moveState_ == msWaiting) {
        effects_.clear();
        nextEffect_ = 0;
        moveState_ = msPlaying;
        playStart_ = TickCount();
    }
}

void TCombatLogic::Timeout(int value) {
    int winner = -1;
    if (value == 0) {
        Log("Your time is over! You lost the game!");
        winner = 1;
    } else if (value == 15) {
        Log("You have 15 seconds left to make your turn!");
    } else if (value == 255) {
        Log("Your opponent's time is over! You won the game!");
        winner = 0;
    }
    if (winner < 0) return;
    // This side is the local player: "you" lost or won from its view.
    const int local = setup_.mode == dmOnline ? setup_.localPlayer : 0;
    // Up to here 0 stands for this side and 1 for the other. With localPlayer 1 and value 0,
    // winner 1 becomes 1 - 1 = 0, the opponent.
    winner = winner == 0 ? local : 1 - local;
    duel_.Winner = winner;
    out_.PostEffect(efDuelOver, 500, 0, {}, 0, winner);
    if (moveState_ == msWaiting) {
        effects_.clear();
        nextEffect_ = 0;
        moveState_ = msPlaying;
        playStart_ = TickCount();
    }
}

std::vector<std::string> TCombatLogic::WrapChat(const std::string& text, int screenWidth) {
    // Counted in characters: a width of 1024 gives (256 + 30) / 8 = 35.
    const size_t limit = static_cast<size_t>(std::max(8, (screenWidth / 4 + 30) / 8));
    std::vector<std::string> parts;
    std::string rest = text;
    while (rest.size() > limit) {
        size_t cut = rest.rfind(' ', limit);
        // A blank in the first half would leave a very short row, so the text is then cut inside a
        // word. The cut is at least 4, half the smallest limit, so the rest shrinks with each
        // round and the loop ends.
        if (cut == std::string::npos || cut < limit / 2) cut = limit;
        parts.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    }
    parts.push_back(rest);
    return parts;
}

// Fills rows word by word. The first may use the full width, later ones width - indent; these
// start with a tab, which is not measured. A word too wide for a row gets one to itself uncut, and
// lines starting with "---" stay whole.
std::vector<std::string> TCombatLogic::WrapLogLine(
    const std::string& line, int width, int indent,
    const std::function<int(const std::string&)>& measure) {
    if (line.rfind("---", 0) == 0) return {line};
    std::vector<std::string> rows;
    std::string row;
    int rowWidth = width;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string word = line.substr(start, end - start);
        start = end + 1;
        const std::string longer = row.empty() ? word : row + " " + word;
        if (!row.empty() && measure(longer) > rowWidth) {
            rows.push_back(rows.empty() ? row : "\t" + row);
            row = word;
            rowWidth = width - indent;
        } else {
            row = longer;
        }
    }
    rows.push_back(rows.empty() ? row : "\t" + row);
    return rows;
}

// The newest part goes to the front, so a long text stands with its last part first, and the
// oldest lines drop off the back.
void TCombatLogic::AddChat(const std::string& text, int kind) {
    for (const std::string& part : WrapChat(text, screenWidth_)) {
        chat_.push_front({part, kind, TickCount()});
        if (chat_.size() > MaxChatStrings) chat_.pop_back();
    }
}

// Kind 2 gets the other player's name in front. In kind 3 the first zero byte, if there is one,
// becomes ": ", so "A", zero, "hi" reads "A: hi".
void TCombatLogic::ChatMessage(const std::string& text, int kind) {
    std::string shown = text;
    if (kind == 2) {
        shown = PlayerName(1 - LeftPlayer()) + ": " + text;
    } else if (kind == 3) {
        const size_t zero = shown.find('\0');
        if (zero != std::string::npos) shown.replace(zero, 1, ": ");
    }
    AddChat(shown, kind);
}

void TCombatLogic::SendChatLine(const std::string& text) {
    if (text.empty()) return;
    output_.SendChat(text);
    AddChat(PlayerName(LeftPlayer()) + ": " + text, 1);
}

void TCombatLogic::Leaving() {
    StopThinking();
    if (setup_.mode == dmOnline && duel_.Winner < 0) output_.SendSurrender();
}

std::string TCombatLogic::LeaveQuestion() const {
    if (duel_.Winner >= 0) return "";
    return setup_.mode == dmOnline ? "Surrender and leave?" : "Leave the duel?";
}

void TCombatLogic::AfterHint(bool tipsOff) {
    tutorial_.HintClosed(tipsOff, TickCount());
}

void TCombatLogic::HintNotShown() {
    tutorial_.HintClosed(false, TickCount());
}

void TCombatLogic::TutorialStep() {
    // Once the duel is decided the box at its end takes the hint's place.
    if (!tutorial_.Enabled() || duel_.Winner >= 0) return;
    const int64_t now = TickCount();
    const bool heroToMove = CanAct() && duel_.CurPlayer == 0;
    // Each turn is reported once, by its count. -1 matches no count, so after a new start or an
    // undo the turn is reported again. This happens even while hints are paused.
    if (heroToMove && tutorialTurn_ != duel_.TurnCount) {
        tutorialTurn_ = duel_.TurnCount;
        tutorial_.TurnStarted(duel_, now);
    }
    if (hintsPaused_) return;
    const TTutorialAction action = tutorial_.Step(duel_, now, heroToMove, selected_);
    if (action.kind == TTutorialAction::Show)
        output_.ShowHint(TutorialHints[action.hint], tutorial_.Target(duel_));
    else if (action.kind == TTutorialAction::Close)
        output_.CloseHint();
}

// ---------------------------------------------------------------- moves

void TCombatLogic::PlayMove(int card, int slot) {
    // MakeMove changes duel_ at once, the board follows later. What belongs to the position before
    // the move (the record, the turn data, the shown cost) therefore has to be taken before that
    // call.
    moveState_ = msMoving;
    const int mover = duel_.CurPlayer;
    if (setup_.mode != dmOnline && autosave_) {
        autosave_->SaveBeforeMove(duel_, autosaveIndex_);
        // Entry i of movers_ tells who moved after record i was written, so entries left beyond
        // the index go before the new one is added.
        if (static_cast<int>(movers_.size()) > autosaveIndex_) movers_.resize(autosaveIndex_);
        movers_.push_back(static_cast<uint8_t>(mover));
        ++autosaveIndex_;
    }
    LogLine("Player " + std::to_string(mover) + " casts " + CardName(card) + " to " +
            std::to_string(slot));
    const TTurnData turn = TurnDataForMove(duel_, card, slot);
    // Takes the cost from the shown book, because the shown power drops by it below; CardCost
    // serves only when the card is not found there.
    const int displayedCost = [&] {
        if (card < 1) return 0;
        for (const TBookCard& c : display_.players[mover].books[CardInfo(card).Book]) {
            if (c.card == card) return c.cost;
        }
        return duel_.CardCost(mover, card);
    }();
    if (card >= 0) {
        const TCardInfo& info = CardInfo(card);
        switch (info.Kind) {
            case ckCreature:
                output_.Signal("Sound\\Play\\SummonCreature", 0);
                break;
            case ckSpell:
                Log(PlayerName(mover) + " casts " + info.Name);
                output_.Signal("Sound\\Play\\Spell" + WithoutBlanks(info.Name), 0);
                break;
            case ckBuilding:
                output_.Signal("Sound\\Play\\SummonBuilding", 0);
                break;
            case ckEnchantment:
                output_.Signal("Sound\\Play\\SummonEnchant", 0);
                break;
            case ckTower:
                output_.Signal("Sound\\Play\\TowerUpgrade", 0);
                break;
            default:
                break;
        }
        if (info.Kind == ckSpell || info.Kind == ckEnchantment || info.Kind == ckTower)
            Animate(anCast, 1400, 0, 0, 0, card, mover);
    }
    out_.ClearEffects();
    try {
        duel_.MakeMove(card, slot, &out_);
    } catch (...) {
        // Frees the state before passing the error on: ComputerStep answers a refused move with a
        // pass, OnlineStep with a message, and in msMoving no further move could start.
        moveState_ = msWaiting;
        throw;
    }
    // The price leaves the shown power now, not after the playback: 7 with a cost of 3 shows 4
    // while the effects run.
    if (card >= 1) {
        int& power = display_.players[mover].powers[CardInfo(card).Book];
        power = std::max(0, power - displayedCost);
    }
    // Sent only after the rules have accepted the move, and only if it was made here, so the
    // opponent's own move is not sent back.
    if (setup_.mode == dmOnline && mover == setup_.localPlayer)
        output_.SendTurn(turn.Card, turn.Slot, turn.Power);
    tutorial_.MovePlayed(mover, card, TickCount());
    // The score belongs to the position before the move. A search still running on it may finish,
    // but ComputerStep drops its result.
    evaluationDone_ = false;
    if (evaluating_) evaluationStale_ = true;
    effects_ = out_.Effects();
    nextEffect_ = 0;
    moveState_ = msPlaying;
    playStart_ = TickCount();
}

void TCombatLogic::SyncDisplay() {
    display_ = DisplayOf(duel_);
    screenPlayer_ = duel_.CurPlayer;
    shownTurns_ = duel_.TurnCount;
    out_.ClearEffects();
    effects_.clear();
    nextEffect_ = 0;
}

// Playback goes first, so a move that ends in this frame frees the turn for the computer or the
// opponent at once. The music comes after ComputerStep, which may bring a new score.
void TCombatLogic::Frame() {
    PruneAnimations();
    if (moveState_ == msPlaying) PlaybackStep();
    if (moveState_ == msUndoPause && TickCount() >= undoEnd_) moveState_ = msWaiting;
    ComputerStep();
    OnlineStep();
    MusicStep();
    TutorialStep();
}

void TCombatLogic::PlaybackStep() {
    // Effects posted after the move (a surrender, a time-out) join the list.
    if (static_cast<int>(effects_.size()) < out_.EffectCount()) effects_ = out_.Effects();
    const int64_t elapsed = TickCount() - playStart_;
    // nextEffect_ remembers how far the list has been played: a slow frame catches up on several
    // effects, and none is applied twice.
    while (nextEffect_ < static_cast<int>(effects_.size()) &&
           elapsed >= effects_[nextEffect_].Start) {
        ApplyEffect(effects_[nextEffect_]);
        ++nextEffect_;
    }
    if (nextEffect_ < static_cast<int>(effects_.size())) return;
    // The turn is held until the last effect has run out: with Start 900 and Duration 600 it ends
    // at 1500.
    const int64_t end = effects_.empty() ? 0 : effects_.back().Start + effects_.back().Duration;
    if (elapsed < end) return;
    if (duelOverShown_) {
        // The board stays as the end of the duel left it: the loser's turn
        // that the rules began (its powers grown) is not shown.
        for (TDisplayPlayer& player : display_.players)
            for (auto& book : player.books)
                for (TBookCard& c : book)
                    c.playable = false;
        out_.ClearEffects();
        effects_.clear();
        nextEffect_ = 0;
    } else {
        SyncDisplay();
    }
    moveState_ = msWaiting;
}

void TCombatLogic::ComputerStep() {
    // A search that ended: the computer's move, or the music's evaluation.
    if (task_->Done()) {
        TThinkResult result;
        bool ok = true;
        try {
            result = task_->Result();
        } catch (const std::exception& e) {
            LogLineAlways("AI: " + ExceptionMessage(e));
            ok = false;
        }
        // evaluating_ tells whether the finished search was a score for the music or a move to
        // play.
        if (evaluating_) {
            evaluating_ = false;
            if (ok && !evaluationStale_) {
                rootScore_ = result.RootScore;
                evaluationDone_ = true;
            }
            evaluationStale_ = false;
        } else if (moveState_ == msThinking) {
            // Without a move the computer passes, so the duel goes on.
            thought_ = ok ? result : TThinkResult{};
            rootScore_ = thought_.RootScore;
            evaluationDone_ = true;
            moveState_ = msThought;
            return;  // the move next frame: the music sees the score first
        }
    }
    if (moveState_ == msThought) {
        const int card = thought_.Card, slot = thought_.Slot;
        LogLine("\tAI turn: " + CardName(card) + "\t to slot " + std::to_string(slot));
        try {
            PlayMove(card, slot);
        } catch (const std::exception& e) {
            LogLineAlways("AI move refused: " + ExceptionMessage(e));
            PlayMove(SkipCard, 0);
        }
        if (setup_.mode == dmCampaign) output_.AfterComputerMove(duel_);
        return;
    }
    // A running evaluation also holds back the computer's own search, as both use task_.
    if (duel_.Winner >= 0 || moveState_ != msWaiting || screenPlayer_ != duel_.CurPlayer ||
        !brain_ || task_->Running()) {
        return;
    }
    const int controller = duel_.Players[duel_.CurPlayer].Controller;
    // From 1 up the controller is the computer's level. Otherwise a search in player 1's turn
    // rates the duel for the music; once the score is there, evaluationDone_ prevents another
    // until a move or an undo clears it.
    if (controller >= 1) {
        moveState_ = msThinking;
        brain_->Level = controller;
        brain_->KnowsCards = setup_.mode == dmCampaign ? setup_.mission : 0;
        brain_->W9 = setup_.mode == dmCampaign ? 20 : 60;
        task_->Start(*brain_, duel_);
    } else if (duel_.CurPlayer == 1 && !evaluationDone_) {
        brain_->Level = EvaluationLevel;
        brain_->KnowsCards = setup_.mode == dmCampaign ? setup_.mission : 0;
        brain_->W9 = setup_.mode == dmCampaign ? 20 : 60;
        evaluating_ = true;
        evaluationStale_ = false;
        task_->Start(*brain_, duel_);
    }
}

void TCombatLogic::OnlineStep() {
    if (setup_.mode != dmOnline || duel_.Winner >= 0) return;
    // The move may arrive while the last one is still playing. It waits in received_, and no other
    // is fetched, until the board has caught up.
    if (!received_) received_ = output_.TakeOpponentMove();
    if (!received_ || moveState_ != msWaiting || screenPlayer_ != duel_.CurPlayer ||
        duel_.Players[duel_.CurPlayer].Controller != RemoteController) {
        return;
    }
    const TTurnData move = *received_;
    // Emptied before the attempt, so a refused move is not tried again in the next frame.
    received_.reset();
    const int mover = duel_.CurPlayer;
    LogLine("\nNET turn: " + CardName(move.Card) + "\t to slot " + std::to_string(move.Slot));
    try {
        PlayMove(move.Card, move.Slot);
    } catch (const std::exception& e) {
        // A move the rules refuse cannot be the opponent's real one: the
        // two sides no longer agree. Nothing is played; the server's clock ends the duel.
        LogLineAlways("Opponent's move refused: " + ExceptionMessage(e));
        Log("Your opponent's move could not be played");
        return;
    }
    // Shows the power sent with the move in place of the one PlayMove worked out.
    if (move.Card >= 1) display_.players[mover].powers[CardInfo(move.Card).Book] = move.Power;
}

// The added 10 remembers where to return: 2 becomes 12 under Fight, and 12 - 10 brings back track
// 2. Fight starts only with evaluationDone_ set, so a score from before the last move cannot start
// it.
void TCombatLogic::MusicStep() {
    if (duel_.Winner >= 0) return;
    int& track = MusicTrack();
    if (track > 10 && std::abs(rootScore_) < FightEndScore) {
        output_.Signal("Sound\\PlayMusic\\combat" + std::to_string(track - 10), 3);
        track -= 10;
    } else if (track >= 1 && track <= 3 && evaluationDone_ &&
               std::abs(rootScore_) >= FightStartScore) {
        output_.Signal("Sound\\PlayMusic\\Fight", 3);
        track += 10;
    }
}

}  // namespace orv
