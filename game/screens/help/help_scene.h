// The help book: a window of eight double pages over the current screen. Spreads
// 1 and 2 hold the rules (help\index.help), 3 to 7 the cards of the Fire, Ice,
// Nature, Death and Craft books with a large view of the chosen card, 8 the
// credits (help\credits.help). Its ribbons and buttons come from
// scripts\InitHelp.txt. Other screens open it with ShowHelp or the event
// "UI\Help\Show" (tag: the spread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/event_manager.h"
#include "engine/ui/ui_scene.h"
#include "game/screens/help/formatted_text.h"

namespace orv {

class TDxManagedTexture;
class TDXPainter8;
class TUISkinnedWindow;

constexpr int HelpSpreads = 8;
constexpr int FirstCardSpread = 3;  // the Fire book; the Craft book is spread 7
constexpr int CreditsSpread = 8;
constexpr int HelpWidth = 1024, HelpHeight = 728;
constexpr int HelpZOrder = 33;
constexpr TColor HelpTextColor = 0xE0201010;
constexpr int RulesPageWidth = 350, RulesPageHeight = 410;
constexpr int CreditsPageWidth = 350, CreditsPageHeight = 440;
extern const char* const RulesFile;    // "help\index.help"
extern const char* const CreditsFile;  // "help\credits.help"

// A place in the window.
struct THelpPage {
    int x, y;
};
// Where page n of the rules (1..4) or of the credits (1..2) stands in the
// window; {-1, -1} for a page the book does not show.
THelpPage HelpPagePlace(bool credits, int page);
// The page-turning arrows' pictures (dimmed on the first and the last spread).
constexpr THelpPage LeftArrowPlace{118, 500}, RightArrowPlace{874, 500};
// The spread a link target opens (FIRE, ICE, NATURE, DEATH, CRAFT, CREDITS,
// any case), 0 for a target the book does not know.
int HelpLinkSpread(const std::string& target);
// The cards a book's spread shows (book 1 Fire .. 5 Craft), in id order: the
// book's cards but the campaign's own.
std::vector<int> HelpBookCards(int book);

class THelpScene : public TUIScene {
public:
    THelpScene();
    ~THelpScene() override;

    // The window (region of images\help\mask.bmp, all its events sent), its
    // pictures, the handler of "UI\Help" events and the script. Frozen.
    void Setup();

    // Reads and lays out both texts, opens the spread (1..8) with no card
    // chosen, centres the window and fades it in. A book file that cannot be
    // read raises EError and leaves the book closed.
    void ShowHelp(int spread);
    // Fades the window out (also Escape).
    void CloseHelp();
    // The screen mode changed: the book is centred on the new screen.
    void onResize() override;

    // The book, the controls (tabs pressed for the open card book), then the
    // spread's pages, the cards and the arrows.
    void Render() override;
    const char* ClassName() const override { return "THelpScene"; }

    // The "UI\Help" events (queued to the thread that ran Setup).
    void OnEvent(const std::string& name, TEventTag tag);

    // Read under the UI lock.
    int Spread() const { return spread_; }
    int SelectedCard() const { return selectedCard_; }
    int HoveredCard() const { return hoveredCard_; }
    // The card the right page shows: the one under the mouse, else the chosen one.
    int ShownCard() const { return shownCard_; }
    const TFormattedText* Rules() const { return rules_.get(); }
    const TFormattedText* Credits() const { return credits_.get(); }
    TUISkinnedWindow* Window() const { return window_; }

private:
    void DrawSpread(TDXPainter8& p, int x, int y, int mouseX, int mouseY);
    void DrawCardSpread(TDXPainter8& p, int x, int y, int mouseX, int mouseY);
    void DrawCardText(TDXPainter8& p, int x, int y, int card);
    void UpdateTabs();
    void SetHandCursor(bool on);
    void OnMouseDown();
    // What lies under the mouse now, for the book at (x, y): a card of the open
    // card book, a link of the first spread (0 and -1 for none).
    int CardAt(int x, int y, int mouseX, int mouseY) const;
    int32_t LinkAt(int x, int y, int mouseX, int mouseY) const;
    void OpenSpread(int spread);

    // Guarded by the UI lock.
    TUISkinnedWindow* window_ = nullptr;
    std::unique_ptr<TFormattedText> rules_, credits_;
    int spread_ = 1;
    int selectedCard_ = 0;
    int hoveredCard_ = 0;
    int shownCard_ = 0;
    bool handCursor_ = false;

    // Loaded by Setup, owned by the texture manager.
    TDxManagedTexture* book_ = nullptr;
    TDxManagedTexture* border_ = nullptr;
    TDxManagedTexture* arrowLeft_ = nullptr;
    TDxManagedTexture* arrowRight_ = nullptr;
};

// Builds the help scene and runs its set-up; it is the one ShowHelp opens.
std::unique_ptr<TGameScene> MakeHelpScene();
// The scene MakeHelpScene built while it exists, else none.
THelpScene* HelpScene();
// Opens the help book at a spread (the main menu opens spread 1); nothing
// without a help scene.
void ShowHelp(int spread = 1);

}  // namespace orv
