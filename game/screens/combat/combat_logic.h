// TCombatLogic: what the combat screen does with a duel, apart from drawing
// and the window: it turns the player's choices into moves, asks the
// computer opponent for its moves on a worker thread, takes the remote
// player's moves, saves the duel before each move, plays every move back
// effect by effect (the display copy, animations, combat-log lines and
// sounds), chooses the music and ends the duel with a message box. The
// program around it is reached through TCombatOutput, so tests drive it
// without a window on the manual clock.
//
// Threads: one thread at a time (the scene holds its lock around every call);
// the computer's search runs on its own worker and is only polled.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/event_manager.h"
#include "game/ai/think_task.h"
#include "game/rules/duel.h"
#include "game/rules/duel_output.h"
#include "game/rules/duel_records.h"
#include "game/screens/campaign/tutorial.h"
#include "game/screens/combat/combat_display.h"

namespace orv {

class TBrain;

enum TMoveState : int {
    msWaiting = 0,    // waiting for a move
    msMoving = 1,     // a move is being made
    msPlaying = 2,    // the effects of a move are playing
    msThinking = 3,   // the computer is thinking
    msThought = 4,    // the computer's move is ready
    msUndoPause = 5,  // a short pause after taking a move back
};

enum TDuelMode : uint8_t { dmComputer, dmHotSeat, dmOnline, dmCampaign };

// What the logic asks of the program. Calls are made while the screen's lock
// is held: an implementation that reaches other screens queues them.
class TCombatOutput {
public:
    virtual ~TCombatOutput() = default;
    virtual void Signal(const std::string& name, TEventTag tag) = 0;
    // The box at the end of the duel: newDuelEvent empty gives one button.
    virtual void AskNewDuel(const std::string& text, const std::string& newDuelEvent,
                            const std::string& exitEvent) = 0;
    // Online duels.
    virtual void SendTurn(int card, int slot, int power) = 0;
    virtual void SendSurrender() = 0;
    virtual void SendChat(const std::string& text) = 0;
    virtual std::optional<TTurnData> TakeOpponentMove() = 0;
    // After every computer move in a campaign duel, and after a move was
    // taken back there: the duel as it is now.
    virtual void AfterComputerMove(const TDuel& duel) = 0;
    // The tutorial's hint box: shown (or put in place of the one shown),
    // pointing at target; closed when it no longer fits.
    virtual void ShowHint(const std::string& text, const TTutorialTarget& target) = 0;
    virtual void CloseHint() = 0;
};

// How a duel is played.
struct TDuelSetup {
    TDuelMode mode = dmComputer;
    int localPlayer = 0;       // online: the player at this computer
    int mission = 0;           // campaign mission, 0 outside the campaign
    std::string autosavePath;  // empty: no autosave
    bool tutorial = false;     // the hints of the first mission are shown
    bool undo = false;         // the player may take moves back (needs the autosave)
};

// A line of the chat of an online duel.
struct TChatString {
    std::string text;
    int kind = 0;  // 1 own, 2 the opponent's, 3 a private message
    int64_t time = 0;
};

constexpr int MaxChatStrings = 30;
constexpr int CombatLogLineHeight = 19;
constexpr int32_t UndoPauseMs = 500;
constexpr int32_t MusicReturnMs = 6000;
constexpr int32_t NoticeMs = 3000;  // a refused click's line stays this long in the info panel

class TCombatLogic {
public:
    // brain may be null (no computer moves, no music evaluation).
    TCombatLogic(TCombatOutput& output, TDuelOutput& duelOutput);
    ~TCombatLogic();
    TCombatLogic(const TCombatLogic&) = delete;
    TCombatLogic& operator=(const TCombatLogic&) = delete;

    // A new duel (stops a search that runs), then the duel's presentation.
    void StartDuel(const TDuel& duel, const TDuelSetup& setup, TBrain* brain);
    // The presentation of the current duel: music, display, log, shown player.
    void StartPresentation();
    // A rematch: a new deal keeping both players' controllers, portraits and names.
    void NewDuel();
    // Stops a search that runs (leaving the screen).
    void StopThinking();
    // Another computer opponent (a search that runs is stopped first).
    void SetBrain(TBrain* brain);

    // Every frame: effect playback, the computer's and the remote player's
    // moves, the music.
    void Frame();

    // ---- the player ----
    // A card of the shown player's book (index into the panel's order): a
    // spell, enchantment or magic tower is played, a creature or building
    // selected ("Sound\Play\CardSel"), the selected one dropped again. A card
    // that cannot be played answers with "Sound\Play\CardDenied" and a notice
    // saying why (the power that is short). False when no move or choice came of it.
    bool ClickBookCard(int book, int index);
    // Drops the card chosen for placing (Escape, a right click, a click beside
    // the board and the books). False when none was chosen.
    bool CancelSelection();
    // A slot while a card is selected: places it when it may go there.
    bool ClickSlot(int slot);
    // Hovering ("Sound\Play\CardOver" when a new card is under the mouse);
    // book 0 / slot 0: none.
    void HoverBookCard(int book, int index);
    void HoverSlot(int slot);
    // The pass (Skip), when the player may move and the tutorial allows it.
    bool Skip();
    // The combat log by wheel units (0.7 pixel each), back to its first line.
    void ScrollLog(int wheel);
    // How far back the log may go, in pixels (the screen knows its wrapped
    // lines); until it is set, 19 pixels a line of the log.
    void SetLogScrollLimit(int pixels);
    // Debug keys.
    void SetAllPowers(int value);
    void Surrender();  // this side wins (Ctrl+Alt+W): "COMBAT\SURRENDERED"
    // The debug key's take-back: the duel before the last move, whoever made it.
    bool Undo();
    // The player's Undo: takes back moves up to and with the last one made
    // by a person at this computer (against the computer: its reply and the
    // player's move before it), so that person is to move again.
    bool UndoMove();
    // UndoMove would do something now: the duel allows it, it runs, a person
    // here is to move with the display caught up, and such a move was made.
    bool CanUndo() const;

    // ---- events ----
    void OpponentSurrendered();
    void ChatMessage(const std::string& text, int kind);
    void Timeout(int value);
    // Chat typed here (sent to the opponent).
    void SendChatLine(const std::string& text);
    // "Menu": surrender a running online duel before leaving.
    void Leaving();
    // What the player is asked before leaving a running duel ("Leave the
    // duel?"; online "Surrender and leave?"); empty once the duel is over.
    std::string LeaveQuestion() const;
    // The hint box was closed with its button; tipsOff: its check box was ticked.
    void AfterHint(bool tipsOff);
    // The hint could not be shown (the box holds another message).
    void HintNotShown();
    // No new hint while another screen is over this one.
    void SetHintsPaused(bool paused) { hintsPaused_ = paused; }

    // ---- state ----
    // Tutorial steps may forbid the pass.
    std::function<bool()> skipAllowed;

    const TDuel& Duel() const { return duel_; }
    TDuel& MutableDuel() { return duel_; }
    const TDuelSetup& Setup() const { return setup_; }
    const TDuelDisplay& Display() const { return display_; }
    int MoveState() const { return moveState_; }
    int ShownPlayer() const { return shownPlayer_; }
    int ScreenPlayer() const { return screenPlayer_; }
    // The player drawn on the left (the local player of an online duel, else 0).
    int LeftPlayer() const;
    int SelectedCard() const { return selected_; }
    // The line a refused click left for the info panel, empty when there is
    // none (it goes after NoticeMs, or when the mouse moves to another card),
    // and the card it is about.
    std::string Notice() const;
    int NoticeCard() const { return noticeCard_; }
    // The turn the display shows, counted the same way in every mode: each
    // player's first move is turn 1.
    int TurnNumber() const { return shownTurns_ / 2 + 1; }
    // The playback has reached the end of the duel: from then on the board stays as it is.
    bool DuelOverShown() const { return duelOverShown_; }
    int HoveredBook() const { return hoverBook_; }
    int HoveredIndex() const { return hoverIndex_; }
    int HoveredSlot() const { return hoverSlot_; }
    // The player may click now.
    bool CanAct() const;
    // The pass would be taken now (the tutorial and the skipAllowed hook agree).
    bool CanSkip() const;
    // The tutorial: the hint shown (-1 none), where it points, the card its step asks for.
    int HintShown() const { return tutorial_.Shown(); }
    TTutorialTarget HintTarget() const { return tutorial_.Target(duel_); }
    int StepCard() const { return tutorial_.StepCard(duel_); }
    bool TutorialOn() const { return tutorial_.Enabled(); }
    // The selected card may go to the slot now.
    bool CanPlaceSelected(int slot) const;
    int AutosaveIndex() const { return autosaveIndex_; }
    int RootScore() const { return rootScore_; }
    bool EvaluationDone() const { return evaluationDone_; }
    const std::vector<TAnimation>& Animations() const { return animations_; }
    const std::deque<TChatString>& Chat() const { return chat_; }
    int LogScroll() const { return logScroll_; }
    int64_t PlaybackStart() const { return playStart_; }
    int NextEffect() const { return nextEffect_; }
    // The width the chat lines are wrapped for.
    void SetScreenWidth(int width) { screenWidth_ = width; }

    // The music selector shared by every duel: -1 none, 1 or 2 the combat
    // track, + 10 while the "Fight" track plays.
    static int& MusicTrack();

    // The pure parts of the playback, for the screen's tests.
    static std::string DamagePhrase(int style, int amount, const std::string& target);
    static std::string HealPhrase(int style, const std::string& source, const std::string& target);
    static std::string PowerName(int book);
    // The chat line cut to the width (one entry per part).
    static std::vector<std::string> WrapChat(const std::string& text, int screenWidth);
    // A combat-log line in rows no wider than width pixels (measure gives a
    // text's width) at its blanks; the rows after the first begin with a tab,
    // which the log draws as indent pixels. Turn lines ("---") stay whole.
    static std::vector<std::string> WrapLogLine(
        const std::string& line, int width, int indent,
        const std::function<int(const std::string&)>& measure);

private:
    void PlayMove(int card, int slot);
    void SyncDisplay();
    void ApplyEffect(const TEffect& e);
    void PlaybackStep();
    void ComputerStep();
    void OnlineStep();
    void MusicStep();
    void DuelOver(int winner);
    void Log(const std::string& line);
    void AddChat(const std::string& text, int kind);
    void Animate(uint8_t kind, int32_t duration, int from, int slot, int value, int card = 0,
                 int owner = 0, int book = 0, int32_t delay = 0);
    std::string SlotName(int slot) const;
    std::string PlayerName(int player) const;
    bool LocalHuman(int player) const;
    void AddToDisplayBook(int player, int card);
    void PruneAnimations();
    void TutorialStep();
    void AfterUndo(int index);
    void Refuse(int card, int cost, int power);
    // The words of the end box: "You won!" / "You lost!", the winner's name in hot seat.
    std::string EndBoxText(int winner) const;

    TCombatOutput& output_;
    TDuelOutput& out_;
    TDuel duel_;
    TDuelSetup setup_;
    TBrain* brain_ = nullptr;
    std::unique_ptr<TThinkTask> task_;
    bool evaluating_ = false;       // the task runs the music evaluation
    bool evaluationStale_ = false;  // a move was made while it ran
    std::unique_ptr<TAutosave> autosave_;
    int autosaveIndex_ = 0;
    std::vector<uint8_t> movers_;  // the player of each autosaved move, in order

    TTutorial tutorial_;
    int tutorialTurn_ = -1;  // the turn the tutorial last saw start
    bool hintsPaused_ = false;

    TDuelDisplay display_;
    int moveState_ = msWaiting;
    int shownPlayer_ = 0;
    int screenPlayer_ = 0;
    int selected_ = 0;
    int hoverBook_ = 0, hoverIndex_ = -1, hoverSlot_ = 0;
    int hoverCard_ = 0;
    std::string notice_;
    int noticeCard_ = 0;
    int64_t noticeEnd_ = 0;
    int shownTurns_ = 0;  // the duel's turn count as far as the display has caught up
    bool duelOverShown_ = false;
    std::optional<TTurnData> received_;
    TThinkResult thought_;
    int rootScore_ = 0;
    bool evaluationDone_ = false;

    std::vector<TEffect> effects_;
    int nextEffect_ = 0;
    int64_t playStart_ = 0;
    int64_t undoEnd_ = 0;
    std::vector<TAnimation> animations_;
    int logScroll_ = 0;        // pixels
    int logScrollLimit_ = -1;  // pixels, -1: 19 a line
    double logScrollExact_ = 0;
    std::deque<TChatString> chat_;  // newest first
    int screenWidth_ = 1024;
};

}  // namespace orv
