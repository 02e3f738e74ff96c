/*
 * Runs the help book as a scene with one window that shows a spread at a time: laid-out text on
 * some spreads, the cards of one book on the others. MakeHelpScene calls Setup and then publishes
 * the scene in theScene, through which the free ShowHelp reaches it. Input comes in as "UI\Help\"
 * events through OnEvent, which changes spread_ and the selected card; the next Render draws from
 * them by way of DrawSpread. Drawing writes state too, since it settles the hovered card, the
 * shown card and the hand cursor. TUILock guards what events and drawing share.
 */
#include "game/screens/help/help_scene.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/host/basic_game.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/image_loader.h"
#include "engine/render/pixel_format.h"
#include "engine/render/region.h"
#include "engine/render/text_align.h"
#include "engine/script/command_processor.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/hint.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_drawing.h"

namespace orv {

const char* const RulesFile = "help\\index.help";
const char* const CreditsFile = "help\\credits.help";

namespace {

constexpr const char* EventPrefix = "UI\\Help\\";
constexpr int CursorHand = 2;
constexpr int ShowMs = 450, HideMs = 400;
constexpr TColor Unchanged = 0xFF808080;
constexpr TColor DimmedArrow = 0x80607090;
constexpr TColor TitleColor = 0xF0301000;
constexpr TColor InfoColor = 0xE0201000;
constexpr TColor AttackColor = 0xE0501000;
constexpr TColor LifeColor = 0xE0004000;

// The pages of spreads 1, 2 and 8 and where they stand.
struct TSpreadPages {
    int spread;
    bool credits;
    // Page numbers within the text, not the book: spread 2 shows pages 3 and 4 of the rules, while
    // the credits count from 1 again.
    int leftPage, rightPage;
    THelpPage left, right;
};
constexpr TSpreadPages TextSpreads[] = {
    {1, false, 1, 2, {140, 76}, {550, 82}},
    {2, false, 3, 4, {140, 82}, {550, 82}},
    {CreditsSpread, true, 1, 2, {140, 76}, {550, 76}},
};

// The cards of a book: rows of six small cards.
constexpr int CardsLeft = 144, CardsTop = 160, CardPitchX = 50, CardPitchY = 66;
constexpr int CardsPerRow = 6;
// One pixel less than the pitch both ways, so a one-pixel gap between neighbouring cards belongs
// to neither.
constexpr int CardHitWidth = 49, CardHitHeight = 65;

// The chosen card on the right page.
constexpr THelpPage CardBorder{716, 92}, LargeCard{720, 96};
constexpr int CardNameX = 620, CardNameY = 92, CardTitleX = 295, CardTitleY = 110;
constexpr int InfoX = 550, InfoTop = 130, InfoStep = 20, DescriptionGap = 15;
// A narrow line ends at 550 + 155 = 705, left of the card border at 716. Lines whose top lies
// below 329 may use the wide measure.
constexpr int NarrowWidth = 155, WideWidth = 360, NarrowUntil = 329;

struct TTab {
    const char* control;  // under the window
    int spread;
};
// The name serves twice: UpdateTabs looks up the control "Help\Fire", and OnEvent matches its
// click as "FIRE\CLICK".
constexpr TTab Tabs[] = {{"Fire", 3}, {"Ice", 4}, {"Nature", 5}, {"Death", 6}, {"Craft", 7}};

struct TLinkTarget {
    const char* name;
    int spread;
};
// Written in capitals because HelpLinkSpread puts the target in capitals before comparing.
constexpr TLinkTarget LinkTargets[] = {{"FIRE", 3},  {"ICE", 4},   {"NATURE", 5},
                                       {"DEATH", 6}, {"CRAFT", 7}, {"CREDITS", CreditsSpread}};

std::atomic<THelpScene*> theScene{nullptr};

// The book's window sends its mouse events but no key events of its own, so
// that "UI\Help\KeyDown" always carries the host's virtual key (Escape is 27
// there, while 27 is the scan code of "]").
class THelpWindow : public TUISkinnedWindow {
public:
    explicit THelpWindow(int font) : TUISkinnedWindow("Help", "", font, nullptr, false) {}
    const char* ClassName() const override { return "THelpWindow"; }
    bool onKey(uint8_t, bool, uint8_t) override { return true; }

protected:
    ~THelpWindow() override = default;
};

constexpr TEventTag VkEscape = 27;

uint8_t PictureFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    return chosen ? chosen : FmtA8R8G8B8;
}

TDxManagedTexture* LoadPicture(const std::string& name, int reserve) {
    return LoadImageFromFile(name, reserve, reserve, false, PictureFormat());
}

// The page size, font and colour must be in place before Layout, which builds them into the items.
// Create throws when the file can't be opened, and the half-made text is then released.
std::unique_ptr<TFormattedText> ReadText(const char* file, int width, int height) {
    auto t = std::make_unique<TFormattedText>();
    t->Create(file);
    t->pageWidth = width;
    t->pageHeight = height;
    t->font = MainFont.font;
    t->color = HelpTextColor;
    t->Layout();
    return t;
}

const char* KindWord(uint8_t kind) {
    switch (kind) {
        case ckCreature:
            return " creature";
        case ckSpell:
            return " spell";
        case ckBuilding:
            return " building";
        case ckEnchantment:
            return " enchantment";
        case ckTower:
            return " tower";
        default:
            return "";
    }
}

const char* AttackLabel(uint32_t flags) {
    const bool ranged = flags & FRANGEATTACK, siege = flags & FSIEGEATTACK;
    if (ranged && siege) return "Ranged siege attack: ";
    if (ranged) return "Ranged attack: ";
    if (siege) return "Siege attack: ";
    return "Attack: ";
}

// The words of a text in lines no wider than the width for each line's place.
std::vector<std::string> WrapWords(TDXPainter8& p, const std::string& text, int firstTop,
                                   int font) {
    std::vector<std::string> words(1);
    for (char ch : text) {
        // A new word starts only after a non-empty one, so several spaces in a row count as one. A
        // trailing space leaves an empty last word, which the loop below skips.
        if (ch != ' ')
            words.back() += ch;
        else if (!words.back().empty())
            words.emplace_back();
    }
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& w : words) {
        if (w.empty()) continue;
        // The finished lines stand above the one being filled, so this is that line's own top.
        // Starting at 225, six lines (225 to 325) are narrow and the seventh, at 345, is wide.
        const int top = firstTop + static_cast<int>(lines.size()) * InfoStep;
        const int width = top <= NarrowUntil ? NarrowWidth : WideWidth;
        const std::string longer = line.empty() ? w : line + " " + w;
        // An empty line takes its first word whatever the width, so an overlong word stands alone
        // instead of looping or being cut.
        if (!line.empty() && p.TextWidth(longer, font) > width) {
            lines.push_back(line);
            line = w;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

THelpPage HelpPagePlace(bool credits, int page) {
    for (const TSpreadPages& s : TextSpreads) {
        // The rules and the credits both have pages 1 and 2, so the page number alone would not
        // tell them apart. A page that no spread shows ends at {-1, -1}.
        if (s.credits != credits) continue;
        if (s.leftPage == page) return s.left;
        if (s.rightPage == page) return s.right;
    }
    return {-1, -1};
}

int HelpLinkSpread(const std::string& target) {
    const std::string t = UpperCase(target);
    for (const TLinkTarget& l : LinkTargets) {
        if (t == l.name) return l.spread;
    }
    // 0 is no spread, so callers can tell an unknown target from a real one.
    return 0;
}

std::vector<int> HelpBookCards(int book) {
    std::vector<int> ids;
    // Ids rise, so the order is the same at each call; drawing and hit testing rely on that when
    // they turn an index into a place. Cards flagged FCAMPAIGN are left out.
    for (int id = 1; id <= LastCardId; ++id) {
        const TCardInfo& c = CardInfo(id);
        if (c.Book == book && c.Kind != ckNone && !(c.Flags & FCAMPAIGN)) ids.push_back(id);
    }
    return ids;
}

THelpScene::THelpScene() : TUIScene("Help", "") {}

THelpScene::~THelpScene() {
    // The handler captured this scene's pointer, so it has to go before the object does.
    RemoveEventHandlers(this);
    THelpScene* self = this;
    // Clears the pointer only while it still names this scene; if another scene has been published
    // since, that one stays.
    theScene.compare_exchange_strong(self, nullptr);
    if (handCursor_) SetHandCursor(false);
}

void THelpScene::Setup() {
    LogLine("Loading Help");
    {
        TUILock lock;
        window_ = NewControl<THelpWindow>(MainFont.font);
        window_->Resize(HelpWidth, HelpHeight);
        window_->transpMode = TranspByRegion;
        window_->region = std::make_unique<TBitmapRegion>("images\\help\\mask.bmp", 1);
        window_->sendSignals = SignalsAll;
        window_->style = 1;
        SetRoot(window_);
    }
    SetStatus(SceneFrozen);
    zOrder = HelpZOrder;
    // Registered with this scene as owner, the key by which the destructor removes it.
    AddEventHandler(
        "UI\\Help", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    // The pictures load without the lock held; it is taken again just to give the book picture to
    // the window.
    book_ = LoadPicture("images\\help\\book", -1);
    border_ = LoadPicture("images\\help\\border", 512);
    arrowLeft_ = LoadPicture("images\\help\\arrowLeft", 512);
    arrowRight_ = LoadPicture("images\\help\\arrowRight", 512);
    {
        TUILock lock;
        window_->backImage.texture = book_;
    }
    RunScriptFile("scripts\\InitHelp.txt", false);
}

void THelpScene::ShowHelp(int spread) {
    // Both texts are read and laid out before the lock and before any state changes. If a file is
    // missing, the error leaves the old texts, spread and selection as they were.
    std::unique_ptr<TFormattedText> rules = ReadText(RulesFile, RulesPageWidth, RulesPageHeight);
    std::unique_ptr<TFormattedText> credits =
        ReadText(CreditsFile, CreditsPageWidth, CreditsPageHeight);
    {
        TUILock lock;
        rules_ = std::move(rules);
        credits_ = std::move(credits);
        // Numbers outside the book go to its nearest end, so 0 opens spread 1.
        spread_ = std::clamp(spread, 1, HelpSpreads);
        selectedCard_ = hoveredCard_ = 0;
        // The tooltip of the button that opened the book goes with it.
        if (TUIHint* hint = UI().currentHint; hint && hint->Showing()) hint->Hide();
        UIInput().hintShowTime = 0;
        if (window_) {
            const TUIState& ui = UI();
            window_->x = (ui.screenWidth - window_->width) / 2;
            window_->y = (ui.screenHeight - window_->height) / 2;
            window_->globalRect = GetRect(window_);
        }
    }
    StartShowWindowEffect(*this, EffectFade, ShowWindow, ShowMs);
    Signal("Sound\\Play\\WndShow");
}

void THelpScene::onResize() {
    TUILock lock;
    if (!window_) return;
    const TUIState& ui = UI();
    window_->x = (ui.screenWidth - window_->width) / 2;
    window_->y = (ui.screenHeight - window_->height) / 2;
    window_->globalRect = GetRect(window_);
}

void THelpScene::CloseHelp() {
    StartShowWindowEffect(*this, EffectFade, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose");
    TUILock lock;
    hoveredCard_ = 0;
    if (rules_) rules_->hoveredLink = -1;
    // While an effect captures the window, DrawSpread leaves the cursor alone, so the hand is put
    // back here.
    SetHandCursor(false);
}

void THelpScene::OpenSpread(int spread) {
    TUILock lock;
    spread_ = std::clamp(spread, 1, HelpSpreads);
}

void THelpScene::OnEvent(const std::string& name, TEventTag tag) {
    if (!StartsWithText(name, EventPrefix)) return;
    // "UI\Help\Index\Click" becomes "INDEX\CLICK", so the comparisons below need capitals.
    const std::string what = UpperCase(name.substr(std::char_traits<char>::length(EventPrefix)));
    if (what == "MSBTNDOWN") return OnMouseDown();
    if (what == "KEYDOWN") {
        // Ignored while a show or hide effect is running, so a repeated Escape doesn't start the
        // closing effect again.
        if (tag == VkEscape && activated && !Effect()) CloseHelp();
        return;
    }
    // A tag outside the book opens spread 1, unlike a direct call to ShowHelp, which would take 99
    // to the last spread.
    if (what == "SHOW") return ShowHelp(tag >= 1 && tag <= HelpSpreads ? static_cast<int>(tag) : 1);
    if (what == "INDEX\\CLICK") return OpenSpread(1);
    if (what == "CLOSE\\CLICK") return CloseHelp();
    for (const TTab& t : Tabs) {
        if (what == UpperCase(t.control) + "\\CLICK") return OpenSpread(t.spread);
    }
}

// The frame's hover may be older than the click (a move and a press between
// two frames), so the click looks at the mouse itself.
void THelpScene::OnMouseDown() {
    TUILock lock;
    if (!window_) return;
    const TRect r = GetRect(window_);
    const int mouseX = UI().curMouseX, mouseY = UI().curMouseY;
    // Cards are tried first, then links, and what is left of the book turns the page. Without the
    // early returns, choosing a card would also turn the page.
    if (const int card = CardAt(r.left, r.top, mouseX, mouseY)) {
        selectedCard_ = hoveredCard_ = card;
        return;
    }
    // A result of 0 or more also means that rules_ is set, since LinkAt gives -1 without it.
    if (const int32_t link = LinkAt(r.left, r.top, mouseX, mouseY); link >= 0) {
        const int target = HelpLinkSpread(rules_->items[link].link);
        // A link with an unknown target still uses up the click: the spread stays and no page
        // turns.
        if (target != 0) spread_ = target;
        return;
    }
    // The left half goes back and the right half forward, stopping at the first and last spread.
    if (mouseX < r.left + window_->width / 2)
        spread_ = std::max(spread_ - 1, 1);
    else
        spread_ = std::min(spread_ + 1, HelpSpreads);
}

namespace {

// Where the i-th card of a book's spread stands, for the book at (x, y).
TPoint CardPlace(int x, int y, size_t i) {
    // Fills rows from the left: card index 8 is in column 2 of row 1, at x + 144 + 100 and y + 160
    // + 66.
    return {x + CardsLeft + static_cast<int>(i % CardsPerRow) * CardPitchX,
            y + CardsTop + static_cast<int>(i / CardsPerRow) * CardPitchY};
}

bool OnCard(TPoint card, int mouseX, int mouseY) {
    return mouseX >= card.x && mouseX < card.x + CardHitWidth && mouseY >= card.y &&
           mouseY < card.y + CardHitHeight;
}

}  // namespace

int THelpScene::CardAt(int x, int y, int mouseX, int mouseY) const {
    if (spread_ < FirstCardSpread || spread_ >= CreditsSpread) return 0;
    // The first card spread is book 1, the next book 2, and so on; DrawCardSpread uses the same
    // sum, so clicks and pictures agree.
    const std::vector<int> cards = HelpBookCards(spread_ - FirstCardSpread + 1);
    for (size_t i = 0; i < cards.size(); ++i) {
        if (OnCard(CardPlace(x, y, i), mouseX, mouseY)) return cards[i];
    }
    return 0;
}

int32_t THelpScene::LinkAt(int x, int y, int mouseX, int mouseY) const {
    if (spread_ != 1 || !rules_) return -1;
    int32_t link = -1;
    for (int page = 1; page <= 2; ++page) {
        const THelpPage place = HelpPagePlace(false, page);
        const int32_t found = rules_->LinkAt(x + place.x, y + place.y, page, mouseX, mouseY);
        // The right page overrides the left when both answer, as in DrawSpread, which draws the
        // right page last.
        if (found >= 0) link = found;
    }
    return link;
}

void THelpScene::UpdateTabs() {
    for (const TTab& t : Tabs) {
        // A control that isn't found or isn't a button gives null from the cast and is passed
        // over.
        if (auto* tab = dynamic_cast<TUIButton*>(FindControl(std::string("Help\\") + t.control)))
            tab->pressed = spread_ == t.spread;
    }
}

void THelpScene::SetHandCursor(bool on) {
    // The host is told only about changes, so calling this every frame with the same value does
    // nothing.
    if (on == handCursor_) return;
    handCursor_ = on;
    if (TBasicGame* host = GameHost()) host->ToggleCursor(CursorHand, on);
}

void THelpScene::Render() {
    {
        // The tabs are set before the base scene renders, so the buttons show the current spread
        // in this same frame. The lock ends with this block and is taken again for the book's own
        // drawing.
        TUILock lock;
        UpdateTabs();
    }
    TUIScene::Render();
    TDXPainter8* painter = UIPainter();
    if (!painter) return;
    TUILock lock;
    if (!window_) return;
    const TRect r = GetRect(window_);
    // While a show effect draws the window into its picture the window stands
    // at the origin, away from the mouse; the picture keeps the book's alpha.
    const bool capture = EffectCapture();
    // So far off that no card or link can be hit, which keeps hover colours out of the captured
    // picture.
    const int mouseX = capture ? -100000 : UI().curMouseX;
    const int mouseY = capture ? -100000 : UI().curMouseY;
    TDXPainter8& p = *painter;
    if (capture) p.SetMask(true, false);
    // The mask must be reset even when drawing throws, or it would stay in force for whatever the
    // painter draws next.
    try {
        DrawSpread(p, r.left, r.top, mouseX, mouseY);
    } catch (...) {
        if (capture) p.ResetMask();
        throw;
    }
    if (capture) p.ResetMask();
}

void THelpScene::DrawSpread(TDXPainter8& p, int x, int y, int mouseX, int mouseY) {
    // TFormattedText::Draw sets this on a hit and never clears it, so without the reset an old
    // link would keep the hand cursor.
    if (rules_) rules_->hoveredLink = -1;
    for (const TSpreadPages& s : TextSpreads) {
        if (s.spread != spread_) continue;
        TFormattedText* t = s.credits ? credits_.get() : rules_.get();
        if (!t) break;
        t->Draw(p, x + s.left.x, y + s.left.y, s.leftPage, mouseX, mouseY);
        t->Draw(p, x + s.right.x, y + s.right.y, s.rightPage, mouseX, mouseY);
    }
    // Off the card spreads both card numbers go to 0; a hover left from a card spread would
    // otherwise hold the hand cursor below.
    if (spread_ >= FirstCardSpread && spread_ < CreditsSpread)
        DrawCardSpread(p, x, y, mouseX, mouseY);
    else
        hoveredCard_ = shownCard_ = 0;
    if (arrowLeft_)
        p.DrawImage(x + LeftArrowPlace.x, y + LeftArrowPlace.y, arrowLeft_,
                    spread_ == 1 ? DimmedArrow : Unchanged);
    if (arrowRight_)
        p.DrawImage(x + RightArrowPlace.x, y + RightArrowPlace.y, arrowRight_,
                    spread_ == CreditsSpread ? DimmedArrow : Unchanged);
    if (!EffectCapture()) SetHandCursor((rules_ && rules_->hoveredLink >= 0) || hoveredCard_ != 0);
}

void THelpScene::DrawCardSpread(TDXPainter8& p, int x, int y, int mouseX, int mouseY) {
    const int book = spread_ - FirstCardSpread + 1;
    // After a change of book the old choice belongs elsewhere, so it is dropped and the first card
    // of the new book takes its place. A book without cards leaves 0, and then no card text is
    // drawn.
    if (selectedCard_ != 0 && CardInfo(selectedCard_).Book != book) selectedCard_ = 0;
    const std::vector<int> cards = HelpBookCards(book);
    if (selectedCard_ == 0 && !cards.empty()) selectedCard_ = cards.front();
    // The card under the mouse is found while drawing and shows highlighted
    // from the next frame on.
    int hovered = 0;
    for (size_t i = 0; i < cards.size(); ++i) {
        const int id = cards[i];
        const TPoint at = CardPlace(x, y, i);
        const bool lit = id == hoveredCard_;
        DrawSmallCard(id, at.x, at.y, false, lit, lit, false, 0xFF, CardInfo(id).Cost);
        if (OnCard(at, mouseX, mouseY)) hovered = id;
    }
    hoveredCard_ = hovered;
    p.SetFont(LargeFont.font);
    p.TextOut(x + CardTitleX, y + CardTitleY, TitleColor, BookName(book) + " cards", AlignCenter,
              0);
    // The card under the mouse shows on the right page while it is there; the chosen one else.
    shownCard_ = hovered != 0 ? hovered : selectedCard_;
    if (shownCard_ != 0) DrawCardText(p, x, y, shownCard_);
}

void THelpScene::DrawCardText(TDXPainter8& p, int x, int y, int card) {
    const TCardInfo& c = CardInfo(card);
    if (border_) p.DrawImage(x + CardBorder.x, y + CardBorder.y, border_, Unchanged);
    DrawLargeCard(card, x + LargeCard.x, y + LargeCard.y, 0xFF);
    p.SetFont(LargeFont.font);
    p.TextOut(x + CardNameX, y + CardNameY, TitleColor, c.Name, AlignCenter, 0);
    p.SetFont(MainFont.font);
    // Rows run down from 130. A creature has kind 130, cost 150, attack 170, life 190 and its
    // description from 225; a building has no attack row and starts its description at 205, a
    // spell at 185.
    int line = InfoTop;
    p.TextOut(x + InfoX, y + line, InfoColor, BookName(c.Book) + KindWord(c.Kind), AlignLeft, 0);
    line += InfoStep;
    p.TextOut(x + InfoX, y + line, InfoColor, "Cost: " + std::to_string(c.Cost), AlignLeft, 0);
    if (c.Kind == ckCreature) {
        line += InfoStep;
        p.TextOut(x + InfoX, y + line, AttackColor, AttackLabel(c.Flags) + std::to_string(c.Attack),
                  AlignLeft, 0);
    }
    if (c.Kind == ckCreature || c.Kind == ckBuilding) {
        line += InfoStep;
        p.TextOut(x + InfoX, y + line, LifeColor, "Life: " + std::to_string(c.Life), AlignLeft, 0);
    }
    line += InfoStep + DescriptionGap;
    // WrapWords gets the same first row and font as the drawing here, and the width test is the
    // same too. If one changes without the other, lines are broken for one width and justified to
    // another.
    for (const std::string& l : WrapWords(p, c.Description, line, MainFont.font)) {
        const int width = line <= NarrowUntil ? NarrowWidth : WideWidth;
        p.TextOut(x + InfoX, y + line, HelpTextColor, l, AlignJustify, width);
        line += InfoStep;
    }
}

std::unique_ptr<TGameScene> MakeHelpScene() {
    auto scene = std::make_unique<THelpScene>();
    scene->Setup();
    // Published after Setup has finished, so HelpScene never returns a scene that is still being
    // built; if Setup throws, the pointer is not touched.
    theScene = scene.get();
    return scene;
}

THelpScene* HelpScene() {
    return theScene.load();
}

void ShowHelp(int spread) {
    // Does nothing before the scene has been made or after it is gone.
    if (THelpScene* s = theScene.load()) s->ShowHelp(spread);
}

}  // namespace orv
