// TCombatScene and its full-size control, shared by the scene's units
// (combat_scene.cpp: set-up, input, events, starting duels; combat_draw.cpp:
// drawing). Not for other screens: they use combat_scene.h and duel_start.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lock.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_scene.h"
#include "game/screens/combat/combat_layout.h"
#include "game/screens/combat/combat_logic.h"
#include "game/screens/combat/duel_start.h"

namespace orv {

class TCombatScene;
class TDxManagedTexture;
class TPainter;
class TUIEditBox;

// The control under everything else of the screen: it takes the mouse and,
// while it has the focus, the keys ("UI\Combat\KeyDown").
class TCombatUIControl : public TUIControl {
public:
    TCombatUIControl(TCombatScene& scene);
    const char* ClassName() const override { return "TCombatUIControl"; }
    void onMouseMove() override;
    void onMouseButtons(uint8_t button, bool pressed) override;
    void onMouseScroll(int32_t delta) override;
    bool onKey(uint8_t scanCode, bool pressed, uint8_t shift) override;

protected:
    ~TCombatUIControl() override = default;

private:
    TCombatScene& scene_;
};

// What a started duel does besides the logic's setup.
struct TDuelContext {
    TUIScene* from = nullptr;  // where leaving goes back to by default
    TLeaveDuel leave;
    std::function<void(const TDuel&)> afterComputerMove;
    int battlefield = 1;
};

class TCombatScene : public TUIScene, private TCombatOutput {
public:
    TCombatScene();
    ~TCombatScene() override;

    int32_t Process() override;
    void Render() override;
    // The screen mode changed: the duel is laid out for the new one.
    void onResize() override;
    const char* ClassName() const override { return "TCombatScene"; }

    // From the control thread: replaces the duel and shows the screen.
    void Begin(const TDuel& duel, const TDuelSetup& setup, TBrain* brain, TDuelContext context);
    // The duel shown (a copy, under the lock).
    TDuel DuelCopy();
    // The layout in use and the card chosen for placing (under the lock).
    TCombatLayout LayoutCopy();
    int SelectedCard();
    // The duel itself, for the control thread while no move plays.
    TDuel& CurrentDuelRef() { return logic_.MutableDuel(); }
    int Mission();
    // Stops a search and hands the logic the opponent make() returns, under the lock.
    void ReplaceBrain(const std::function<TBrain*()>& make);

    // From the control (frame thread, UI lock held).
    void MouseAt(int x, int y);
    void MouseDown(int x, int y);
    void RightClick();
    void Wheel(int x, int y, int delta);

private:
    // TCombatOutput: queued while the lock is held, done by Flush.
    void Signal(const std::string& name, TEventTag tag) override;
    void AskNewDuel(const std::string& text, const std::string& newDuelEvent,
                    const std::string& exitEvent) override;
    void SendTurn(int card, int slot, int power) override;
    void SendSurrender() override;
    void SendChat(const std::string& text) override;
    std::optional<TTurnData> TakeOpponentMove() override;
    void AfterComputerMove(const TDuel& duel) override;
    void ShowHint(const std::string& text, const TTutorialTarget& target) override;
    void CloseHint() override;

    void Later(std::function<void()> action);
    void Flush();
    void OnEvent(const std::string& name, TEventTag tag);
    void OnKey(TEventTag tag);
    void OnAfterHint();
    // Menu and Escape: a running duel asks first ("COMBAT\LEAVE" answers yes).
    void AskLeave();
    void Leave();
    void OpenChat();
    void CloseChat(bool send);
    void PlaceChatBox();
    void LoadBattlefield(int n);
    void LoadPictures();
    // Into video memory ahead of the first duel (the uploads go with the next frame).
    void PutPicturesOnline();
    // The card pictures and portraits a duel's first frame draws, ahead of it.
    void PrepareFirstFrame(const TDuel& duel);
    TDxManagedTexture* Picture(TDxManagedTexture*& slot, const std::string& name, int reserve);
    void FreePictures();
    void UpdateLayout(bool force = false);
    // Where the box at the end of the duel stands: over the log, clear of the
    // status panels with the names and the towers' life.
    TPoint EndBoxPlace(int height) const;

    // Hit tests in screen pixels; -1 / 0 when nothing is there.
    bool BookCardAt(int x, int y, int& book, int& index) const;
    int SlotAt(int x, int y) const;
    int ViewSlot(int slot) const;  // the layout slot a duel slot is drawn in
    // Where a hint's target is on the screen (empty for none).
    TRect TargetRect(const TTutorialTarget& target) const;
    // The top-left of a hint box of the given height: beside what it points at.
    TPoint HintPlace(const TRect& target, int height) const;

    // combat_draw.cpp.
    void DrawDuel(TPainter& p);
    void DrawBattlefield(TPainter& p, int64_t now);
    void DrawStatus(TPainter& p, const TStatusLayout& l, int player, int64_t now);
    void DrawBooks(TPainter& p);
    void DrawLog(TPainter& p);
    void DrawAnimations(TPainter& p, int64_t now);
    void DrawBottom(TPainter& p, int64_t now);
    void DrawHintPointer(TPainter& p, int64_t now);
    void DrawLineMarkers(TPainter& p);
    // A tower under the mouse: its life, its abilities and what the next tower of its line gives.
    void DrawTowerInfo(TPainter& p, const TDisplaySlot& tower, int x, int y, int width, int bottom);
    // The player the display shows to move is a person at this computer.
    bool LocalHumanMover() const;
    void DrawSelection(TPainter& p, int64_t now);
    // The combat log's lines cut to the panel's width (kept between frames).
    const std::vector<std::string>& LogRows(TPainter& p, int width);

    mutable TMyCriticalSection lock_{"Combat"};
    // Guarded by lock_:
    TCombatLogic logic_;
    std::vector<std::function<void()>> pending_;
    TDuelContext context_;
    TCombatLayout layout_;
    int layoutMode_ = 0;
    bool chatOpen_ = false;
    TRect skipButton_;  // the Skip button on the screen, for the hints that point at it

    // Pictures, loaded by the control thread at set-up and by the frame
    // thread on first use; freed with the scene.
    struct TPictures {
        TDxManagedTexture* background = nullptr;
        TDxManagedTexture* statusBack = nullptr;
        TDxManagedTexture* statusFront = nullptr;
        TDxManagedTexture* spellbook = nullptr;
        TDxManagedTexture* spellbookOver = nullptr;
        TDxManagedTexture* enemyStat = nullptr;
        TDxManagedTexture* books[BookCount + 1] = {};
        TDxManagedTexture* mana1 = nullptr;
        TDxManagedTexture* mana2 = nullptr;
        TDxManagedTexture* line1 = nullptr;
        TDxManagedTexture* line2 = nullptr;
        TDxManagedTexture* battlefield = nullptr;
        TDxManagedTexture* attackLife = nullptr;
        TDxManagedTexture* cardGreen = nullptr;
        TDxManagedTexture* cardRed = nullptr;
        TDxManagedTexture* arrow = nullptr;
        TDxManagedTexture* highlight = nullptr;
        TDxManagedTexture* arrow2 = nullptr;
    } pictures_;
    int battlefield_ = 0;                  // the battlefield set loaded
    std::vector<std::string> missing_;     // pictures not found, logged once
    TCombatUIControl* control_ = nullptr;  // the UI lock guards it
    int freedHook_ = 0;
    // The log as drawn: every line of the duel's log wrapped to the panel.
    std::vector<std::string> logRows_;
    size_t logRowsFrom_ = 0;  // log lines wrapped so far
    int logRowsWidth_ = 0;
    int logRowsFont_ = 0;
};

// The game's combat scene, or nullptr.
TCombatScene* CombatScene();

}  // namespace orv
