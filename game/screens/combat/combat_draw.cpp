// Drawing the combat screen: the battlefield and its units, the two status
// panels, the shown player's spell books, the combat log and chat, the
// status bar with the card information and whose turn it is, and the
// animations of the effects being played back. Positions come from the
// layout of the screen mode.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/text_utils.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/painter.h"
#include "engine/render/text_align.h"
#include "engine/ui/ui_lock.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_drawing.h"
#include "game/screens/combat/combat_scene_impl.h"
#include "game/screens/common/portraits.h"

namespace orv {
namespace {

constexpr TColor Plain = 0xFF808080;  // pictures unchanged
constexpr TColor LogText = 0xFFE8DCC0;
constexpr TColor LogTurnText = 0xFFB09870;
constexpr TColor NameText = 0xFFF0E0C0;
constexpr TColor HPText = 0xFFB8F0A0;
constexpr TColor PowerText = 0xFFFFFFFF;
constexpr TColor HintText = 0xF0302020;
constexpr TColor NoticeText = 0xF0A01808;
// The top byte of a colour is its opacity, as Alpha builds it. DrawSelection takes only the colour
// from this one and supplies its own opacity.
constexpr TColor SelectedEdge = 0xFFFFD860;
constexpr TColor HoveredEdge = 0xB0FFF0C0;
constexpr int LogPadding = 8;
constexpr int LogIndent = 12;  // a wrapped line goes on this far in
// The numeral on top of a line's picture (106 pixels wide): a 9-pixel circle at (53, 10).
constexpr TRect LineMarkerPart{42, 0, 64, 21};
constexpr int TowerOfEternalIce = 43;

TColor Alpha(double a, TColor rgb) {
    const int v = std::clamp(static_cast<int>(a * 255 + 0.5), 0, 255);
    return static_cast<TColor>(v) << 24 | (rgb & 0xFFFFFF);
}

// Text with a dark outline, readable on any picture.
void OutlinedText(TPainter& p, int x, int y, TColor color, const std::string& text, uint8_t align) {
    // A black that fades with the text, at 200/256 of its opacity: 0xFF gives 0xC7. Dividing
    // before multiplying keeps the product within 32 bits, and the last mask clears the remainder
    // that falls into the colour bytes.
    const TColor shadow = (color & 0xFF000000) / 256 * 200 & 0xFF000000;
    // Four neighbours and the lower right diagonal, which makes the outline a little heavier on
    // that side. The text itself must come last or the copies would cover it. The font is whatever
    // the caller set before.
    for (const TPoint d : {TPoint{-1, 0}, TPoint{1, 0}, TPoint{0, -1}, TPoint{0, 1}, TPoint{1, 1}})
        p.TextOut(x + d.x, y + d.y, shadow, text, align, 0);
    p.TextOut(x, y, color, text, align, 0);
}

TPoint Centre(const TRect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A sine wave between 0 and 1, starting at 0.5. With a period of 900 it reaches 1 after 225 ms and
// 0 after 675 ms. The remainder is taken in whole numbers first, so a large clock value costs no
// precision, and effects with the same period move together. The period must not be zero.
double Pulse(int64_t now, int periodMs) {
    return 0.5 + 0.5 * std::sin(static_cast<double>(now % periodMs) / periodMs * 2 * M_PI);
}

}  // namespace

// Works in three layers: the duel, then the base class's part, then the hint pointer. The lock
// covers the two layers that read the logic; its guard ends with the block, so the base class
// draws without it. With no painter, both own layers are skipped.
void TCombatScene::Render() {
    if (TPainter* p = Painter()) {
        TLockGuard guard(lock_);
        try {
            DrawDuel(*p);
        } catch (const std::exception&) {
            // The card frame is a setting shared by the card drawing. An exception between setting
            // and resetting it would leave the green or red frame on for cards drawn elsewhere, so
            // it is reset before the exception goes on.
            SetCardFrame(nullptr);
            throw;
        }
    }
    TUIScene::Render();
    // The tutorial's pointer goes over the buttons it may point at.
    if (TPainter* p = Painter()) {
        TLockGuard guard(lock_);
        DrawHintPointer(*p, TickCount());
    }
}

// The order is the stacking order: what comes later covers what came before, so the animations
// must stay last to be seen over cards and panels. One clock value is passed to most steps, which
// keeps their pulses in step. Players are 0 and 1, so 1 - left is the opposite side.
void TCombatScene::DrawDuel(TPainter& p) {
    const int64_t now = TickCount();
    const TPictures& pic = pictures_;
    p.FillRect(0, 0, layout_.width - 1, layout_.height - 1, 0xFF100C14);
    if (pic.background)
        p.DrawImage(layout_.background.x, layout_.background.y, pic.background, Plain);
    DrawBattlefield(p, now);
    const int left = logic_.LeftPlayer();
    DrawStatus(p, layout_.own, left, now);
    DrawStatus(p, layout_.enemy, 1 - left, now);
    DrawBooks(p);
    DrawLog(p);
    DrawBottom(p, now);
    DrawAnimations(p, now);
}

// Two numberings meet here. The display copy and the logic count slots as the duel does, while the
// layout's rectangles and frames are indexed by the place on screen, which ViewSlot supplies.
// Using s for the layout would put units in the wrong places whenever the two differ.
void TCombatScene::DrawBattlefield(TPainter& p, int64_t now) {
    const TPictures& pic = pictures_;
    if (pic.battlefield)
        p.DrawImage(layout_.battlefieldImage.x, layout_.battlefieldImage.y, pic.battlefield, Plain);
    if (pic.line2) {
        p.DrawImage(layout_.own2nd.x, layout_.own2nd.y, pic.line2, Plain);
        p.DrawImage(layout_.enemy2nd.x, layout_.enemy2nd.y, pic.line2, Plain);
    }
    if (pic.line1) {
        p.DrawImage(layout_.own1st.x, layout_.own1st.y, pic.line1, Plain);
        p.DrawImage(layout_.enemy1st.x, layout_.enemy1st.y, pic.line1, Plain);
    }
    const TDuelDisplay& view = logic_.Display();
    const int left = logic_.LeftPlayer();
    for (int s = 1; s <= SlotCount; ++s) {
        const int v = ViewSlot(s);
        const TRect r = layout_.slots[v];
        const TPoint f = layout_.frames[v];
        const TDisplaySlot& slot = view.slots[s];
        // Marks a free slot that would take the selected card. The opacity swings between 0.55 and
        // 1, so the mark never vanishes, and 0x808080 is the grey of Plain, which leaves the
        // picture's colours alone.
        if (!slot.occupied && logic_.CanPlaceSelected(s) && pic.highlight) {
            p.DrawImage(f.x, f.y, pic.highlight, Alpha(0.55 + 0.45 * Pulse(now, 900), 0x808080));
        }
        if (!slot.occupied) continue;
        // The frame shows the side: green for the left player's units, red for the other's. It
        // follows the displayed owner, so a unit that changes sides changes colour. The setting
        // stays in force until the next call, hence the reset after the loop.
        SetCardFrame(slot.owner == left ? pic.cardGreen : pic.cardRed);
        DrawCard(slot.card, r.left, r.top, 255, std::to_string(slot.hp), std::to_string(slot.maxHP),
                 std::to_string(slot.attack));
        if (s == logic_.HoveredSlot()) p.Rect(f.x, f.y, f.x + 97, f.y + 126, 0x90FFF0C0);
    }
    SetCardFrame(nullptr);
    DrawLineMarkers(p);
}

void TCombatScene::DrawLineMarkers(TPainter& p) {
    // The numerals sit on the top edge of their line, over the cards of the top row.
    const TPictures& pic = pictures_;
    const std::pair<TPoint, TDxManagedTexture*> lines[] = {{layout_.own1st, pic.line1},
                                                           {layout_.own2nd, pic.line2},
                                                           {layout_.enemy1st, pic.line1},
                                                           {layout_.enemy2nd, pic.line2}};
    for (const auto& [at, picture] : lines) {
        if (!picture) continue;
        // The part is put back at the same offset it is cut from, so it falls exactly on the line
        // picture drawn earlier from the same point. Changing one offset without the other would
        // show a doubled numeral.
        p.DrawImagePart(at.x + LineMarkerPart.left, at.y + LineMarkerPart.top, picture, Plain,
                        LineMarkerPart);
    }
}

// The layout says which panel to fill and player says whose values go in. Name and portrait come
// from the duel, since playback does not change them, but powers, enchantments and tower life come
// from the display copy so that they move with the effects being shown.
void TCombatScene::DrawStatus(TPainter& p, const TStatusLayout& l, int player, int64_t now) {
    const TPictures& pic = pictures_;
    const TDuel& duel = logic_.Duel();
    const TDisplayPlayer& shown = logic_.Display().players[player];
    if (pic.enemyStat) p.DrawImage(l.panel.left, l.panel.top, pic.enemyStat, Plain);
    if (TDxManagedTexture* face = Portrait(duel.Players[player].Avatar)) {
        p.DrawScaled(static_cast<float>(l.portrait.left), static_cast<float>(l.portrait.top),
                     static_cast<float>(l.portrait.right), static_cast<float>(l.portrait.bottom),
                     face, Plain);
    }
    // The player to move: a glowing edge round the panel.
    if (logic_.ScreenPlayer() == player && !logic_.DuelOverShown()) {
        const TColor glow = Alpha(0.35 + 0.4 * Pulse(now, 1600), 0xFFD870);
        p.Rect(l.panel.left - 1, l.panel.top - 1, l.panel.right, l.panel.bottom, glow);
        p.Rect(l.panel.left - 2, l.panel.top - 2, l.panel.right + 1, l.panel.bottom + 1, glow);
    }
    const std::string name = duel.Players[player].PlayerName.Str();
    const int nameWidth = l.panel.right - l.name.x;
    int font = LargeFont.font;
    // The name is centred on name.x, so the room is twice the distance to the panel's right edge,
    // less a 16-pixel margin. With name.x at 100 and the edge at 220, a name wider than 224 gets
    // the main font. If that is still too wide, the clipping below cuts it.
    if (p.TextWidth(name, font) > 2 * nameWidth - 16) font = MainFont.font;
    p.SetFont(font);
    p.SetClipping({l.portrait.right + 4, l.panel.top, l.panel.right - 4, l.panel.bottom});
    OutlinedText(p, l.name.x, l.name.y - 9, NameText, name, AlignCenter);
    p.RestoreClipping();
    const TDisplaySlot& tower = logic_.Display().slots[TDuel::TowerSlot(player)];
    p.SetFont(NumericFont.font);
    OutlinedText(p, l.towerHP.x, l.towerHP.y - 10, HPText,
                 tower.occupied ? std::to_string(tower.hp) : "0", AlignCenter);
    for (int b = 1; b <= BookCount; ++b) {
        const TRect r = l.powers[b];
        bool changing = false;
        for (const TAnimation& a : logic_.Animations()) {
            // In a power animation the slot field holds a player, and book 0 stands for a change
            // to all books, which lights up all the orbs.
            if (a.kind == anPower && a.slot == player && (a.book == 0 || a.book == b) &&
                a.Running(now)) {
                changing = true;
            }
        }
        // The orb goes into the socket's dark centre, under the number; it
        // lights up while the power changes.
        const TPoint c = Centre(r);
        if (TDxManagedTexture* orb = changing ? pic.mana2 : pic.mana1) {
            p.DrawScaled(static_cast<float>(c.x - 12), static_cast<float>(c.y - 12),
                         static_cast<float>(c.x + 12), static_cast<float>(c.y + 12), orb, Plain);
        }
        OutlinedText(p, c.x, c.y - 10, PowerText, std::to_string(shown.powers[b]), AlignCenter);
    }
    for (size_t k = 0; k < shown.enchantments.size() && k < MaxEnchantments; ++k) {
        // The list counts from 0 and the layout's rectangles from 1, so the first enchantment goes
        // to rectangle 1. Enchantments beyond MaxEnchantments are not drawn.
        const TRect r = l.enchantments[k + 1];
        DrawCardIcon(shown.enchantments[k], r.left, r.top, 255);
    }
}

// Within a book the background comes first, then the cards, then the frame over them, then the
// power number. The selection waits until the loop is done, as the next book's pictures could
// otherwise cover its glow.
void TCombatScene::DrawBooks(TPainter& p) {
    const TPictures& pic = pictures_;
    const int shownPlayer = logic_.ShownPlayer();
    const TDisplayPlayer& shown = logic_.Display().players[shownPlayer];
    ClearCardMarks();
    for (int b = 1; b <= BookCount; ++b) {
        const TRect r = layout_.books[b];
        if (pic.books[b]) p.DrawImage(r.left, r.top, pic.books[b], Plain);
        const TPoint origin = layout_.bookCards[b];
        const auto& cards = shown.books[b];
        for (size_t i = 0; i < cards.size(); ++i) {
            const TBookCard& c = cards[i];
            // The mouse is matched by position in the row, the selection by card number. The index
            // therefore belongs to the displayed order made by ArrangeBook, not to the position in
            // the duel's book.
            const bool hovered =
                logic_.HoveredBook() == b && logic_.HoveredIndex() == static_cast<int>(i);
            const bool selected = logic_.SelectedCard() == c.card;
            const int x = origin.x + c.x, y = origin.y;
            DrawSmallCard(c.card, x, y, false, false, (hovered && c.playable) || selected,
                          !c.playable, 255, c.cost);
            // The pale edge also goes round a card that cannot be played, to show what the
            // information plate describes. A selected card goes without it because DrawSelection
            // frames it.
            if (hovered && !selected)
                p.Rect(x, y, x + SmallCardWidth - 1, y + SmallCardHeight - 1, HoveredEdge);
        }
        TDxManagedTexture* frame = logic_.HoveredBook() == b ? pic.spellbookOver : pic.spellbook;
        if (frame) p.DrawImage(r.left, r.top, frame, Plain);
        p.SetFont(NumericFont.font);
        const TPoint power = layout_.bookPowers[b];
        OutlinedText(p, power.x, power.y - 10, PowerText, std::to_string(shown.powers[b]),
                     AlignCenter);
    }
    DrawSelection(p, TickCount());
}

void TCombatScene::DrawSelection(TPainter& p, int64_t now) {
    // The card chosen for placing: a pulsing gold frame, three pixels wide,
    // that a hovered card (a thin pale edge) cannot be mistaken for.
    const int selected = logic_.SelectedCard();
    if (selected <= 0) return;
    const int book = CardInfo(selected).Book;
    // Only books 1 to BookCount have a row on screen; the check must come before the book number
    // is used as an index.
    if (book < 1 || book > BookCount) return;
    const auto& cards = logic_.Display().players[logic_.ShownPlayer()].books[book];
    for (const TBookCard& c : cards) {
        if (c.card != selected) continue;
        const int x = layout_.bookCards[book].x + c.x, y = layout_.bookCards[book].y;
        // A solid edge two pixels wide and a glow round it that breathes.
        const double glow = 0.35 + 0.45 * Pulse(now, 900);
        // Each round draws one rectangle a pixel further out. Rounds 0 and 1 are solid; round 2
        // has the full glow and round 3 half of it. At the peak of the pulse the glow is 0.8, so
        // the outer two get 0.8 and 0.4.
        for (int k = 0; k < 4; ++k) {
            const double a = k < 2 ? 1.0 : glow * (k == 2 ? 1.0 : 0.5);
            p.Rect(x - 1 - k, y - 1 - k, x + SmallCardWidth + k, y + SmallCardHeight + k,
                   Alpha(a, SelectedEdge));
        }
        return;
    }
}

// Wrapping measures text, so the finished rows are kept between frames and logRowsFrom_ counts the
// log lines already done. The returned reference is to that store and its contents change with a
// later call.
const std::vector<std::string>& TCombatScene::LogRows(TPainter& p, int width) {
    const std::vector<std::string> lines = DuelOutput().CombatLogLines();
    const int font = MainFont.font;
    // Rows wrapped for another width or font no longer fit, and a log shorter than the count
    // already wrapped must have been restarted. In these cases wrapping begins again from the
    // first line.
    if (width != logRowsWidth_ || font != logRowsFont_ || lines.size() < logRowsFrom_) {
        logRows_.clear();
        logRowsFrom_ = 0;
        logRowsWidth_ = width;
        logRowsFont_ = font;
    }
    // The log only grows: the lines added since the last frame are wrapped.
    for (; logRowsFrom_ < lines.size(); ++logRowsFrom_) {
        // Without a usable font nothing can be measured, so a line goes in whole. Once the font
        // arrives its number differs from the stored one, and the test above has these lines
        // wrapped again.
        const std::vector<std::string> rows =
            font > 0 ? TCombatLogic::WrapLogLine(
                           lines[logRowsFrom_], width, LogIndent,
                           [&p, font](const std::string& text) { return p.TextWidth(text, font); })
                     : std::vector<std::string>{lines[logRowsFrom_]};
        logRows_.insert(logRows_.end(), rows.begin(), rows.end());
    }
    return logRows_;
}

// Online, the panel still fills the whole log area, but the log's text keeps to logOnline and the
// chat gets chatList. Otherwise text and panel share one rectangle.
void TCombatScene::DrawLog(TPainter& p) {
    const bool online = logic_.Setup().mode == dmOnline;
    const TRect r = online ? layout_.logOnline : layout_.log;
    const TRect panel =
        online ? TRect{layout_.log.left, layout_.log.top, layout_.log.right, layout_.log.bottom}
               : r;
    // The row height divides the panel height below, so a layout that gives none falls back to the
    // fixed height.
    const int step = layout_.logLineHeight > 0 ? layout_.logLineHeight : CombatLogLineHeight;
    const TRect inner{r.left + LogPadding, r.top + 4, r.right - LogPadding, r.bottom - 4};
    p.SetFont(MainFont.font);
    const std::vector<std::string>& rows = LogRows(p, inner.Width());
    // Before the first line the panel is not drawn: its empty frame looked like
    // what was left of a hint's box that had stood there.
    if (rows.empty() && !online) return;
    p.FillRect(panel.left, panel.top, panel.right - 1, panel.bottom - 1, 0xB0140C1C);
    p.Rect(panel.left, panel.top, panel.right - 1, panel.bottom - 1, 0x90C0A070);
    p.SetFont(MainFont.font);
    // The newest line at the bottom; the wheel scrolls back to the first one.
    const int n = static_cast<int>(rows.size());
    // At least one row counts as shown, even in a panel lower than a row. With 100 pixels of
    // height and rows of 16, 6 fit; a log of 20 rows can then scroll by (20 - 6) * 16 = 224
    // pixels. The limit is set before LogScroll is read.
    const int shownLines = std::max(1, inner.Height() / step);
    logic_.SetLogScrollLimit(std::max(0, n - shownLines) * step);
    p.SetClipping(inner);
    // A log that fits starts at the top; a longer one is placed so that its last row ends at the
    // bottom. With the bottom at 200, 20 rows of 16 start at -120. Scrolling adds to y and so
    // brings older rows down into view.
    int y = n <= shownLines ? inner.top : inner.bottom - n * step;
    y += logic_.LogScroll();
    bool turn = false;
    for (const std::string& row : rows) {
        // A leading tab marks a row that continues the one before. It is drawn without the tab,
        // further in, and inherits turn from its first row, so a wrapped turn heading keeps its
        // colour. That is why the loop walks through rows out of view as well.
        const bool more = !row.empty() && row[0] == '\t';
        if (!more) turn = row.rfind("---", 0) == 0;
        // A row partly inside is still drawn and the clipping trims it, which keeps scrolling
        // smooth by the pixel.
        if (y + step > inner.top && y < inner.bottom) {
            p.TextOut(inner.left + (more ? LogIndent : 0), y, turn ? LogTurnText : LogText,
                      more ? row.substr(1) : row, AlignLeft, 0);
        }
        y += step;
    }
    p.RestoreClipping();
    if (!online) return;
    const TRect c = layout_.chatList;
    p.DrawLine(static_cast<float>(c.left + 4), static_cast<float>(c.top - 2),
               static_cast<float>(c.right - 4), static_cast<float>(c.top - 2), 0x80C0A070);
    const TRect chatInner{c.left + LogPadding, c.top, c.right - LogPadding, c.bottom};
    p.SetClipping(chatInner);
    // The chat is filled from the bottom up: the first entry of Chat() takes the lowest row and
    // the following ones go above it, until a row would lie wholly above the area.
    int cy = chatInner.bottom - step;
    for (const TChatString& line : logic_.Chat()) {
        if (cy + step <= chatInner.top) break;
        const TColor color = line.kind == 1 ? 0xFFB0F0B0 : line.kind == 2 ? 0xFFB0D8FF : 0xFFFFE090;
        p.TextOut(chatInner.left, cy, color, line.text, AlignLeft, 0);
        cy -= step;
    }
    p.RestoreClipping();
    if (!chatOpen_) {
        p.SetFont(SmallFont.font);
        p.TextOut(layout_.chatBox.left, layout_.chatBox.top + 4, 0xA0C0B090,
                  "Press any key to chat with your opponent", AlignLeft, 0);
    }
}

namespace {

// The words of a text in lines no wider than width in the font.
std::vector<std::string> WrapText(TPainter& p, const std::string& text, int font, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // The end of the text counts as a blank, so the last word needs no special case: start then
    // becomes size + 1 and ends the loop. Repeated blanks give empty words, which are skipped, and
    // an empty text gives no lines.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // The line is closed before the word that would make it too wide. The first word of a line
        // is taken without measuring, so a single word wider than the limit stands on a line of
        // its own, unbroken, instead of producing an empty line.
        if (!line.empty() && p.TextWidth(longer, font) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

void TCombatScene::DrawTowerInfo(TPainter& p, const TDisplaySlot& tower, int x, int y, int width,
                                 int bottom) {
    const TCardInfo& card = CardInfo(tower.card);
    p.SetFont(LargeFont.font);
    p.TextOut(x, y + 1, 0x40000000, card.Name, AlignLeft, 0);
    p.TextOut(x - 1, y, 0xFF401010, card.Name, AlignLeft, 0);
    p.SetFont(MainFont.font);
    p.TextOut(
        x + 10, y + 24, 0xF0302020,
        "Magic tower, life " + std::to_string(tower.hp) + " of " + std::to_string(tower.maxHP),
        AlignLeft, 0);
    // Its abilities, then what building the next tower of its line gives.
    const TTowerInfoText text = TowerInfoText(tower.card);
    const std::string& own = text.abilities;
    const std::string& next = text.next;
    // In the main font when it fits, else in the small one.
    const int top = y + 48;
    // The fonts are tried from large to small. With 90 pixels below top, 6 lines need 102 in the
    // main font, so the text is wrapped anew in the small one, where 6 lines take 78. The small
    // font must stay last, as it is accepted whether the text fits or not.
    for (const auto& [font, step] : {std::pair{MainFont.font, 17}, std::pair{SmallFont.font, 13}}) {
        std::vector<std::string> lines =
            own.empty() ? std::vector<std::string>{} : WrapText(p, own, font, width);
        // Remembers where the tower's own text ends, since both texts share one list and the next
        // tower's lines get another colour.
        const size_t ownLines = lines.size();
        for (std::string& l : WrapText(p, next, font, width))
            lines.push_back(std::move(l));
        const bool last = font == SmallFont.font;
        if (top + static_cast<int>(lines.size()) * step > bottom && !last) continue;
        p.SetFont(font);
        int line = top;
        // Stops at the first line that would pass the bottom by more than two pixels; in the small
        // font a very long text loses its end here.
        for (size_t i = 0; i < lines.size() && line + step <= bottom + 2; ++i, line += step) {
            p.TextOut(x, line, i < ownLines ? 0xF0202020 : 0xF0502010, lines[i], AlignLeft, 0);
        }
        break;
    }
}

// The plate shows one thing at a time, the first that applies: the tower under the mouse, another
// card under the mouse, a notice, or the status. The text goes between the bar's back and front
// pictures, and the turn banner is drawn over both.
void TCombatScene::DrawBottom(TPainter& p, int64_t now) {
    const TPictures& pic = pictures_;
    if (pic.statusBack)
        p.DrawImage(layout_.statusBar.x, layout_.statusBar.y, pic.statusBack, Plain);
    const TDuel& duel = logic_.Duel();
    const TDuelDisplay& view = logic_.Display();
    // The card under the mouse: in a book, or a unit on the board.
    int card = -1, cost = CatalogueValue, attack = CatalogueValue, life = CatalogueValue;
    int owner = logic_.ShownPlayer();
    const TDisplaySlot* tower = nullptr;
    if (logic_.HoveredBook() > 0) {
        const auto& cards = view.players[logic_.ShownPlayer()].books[logic_.HoveredBook()];
        // The mouse position may be older than the row, which shrinks when a card leaves it, so
        // the index is checked against the row as it is now.
        if (logic_.HoveredIndex() >= 0 && logic_.HoveredIndex() < static_cast<int>(cards.size())) {
            card = cards[logic_.HoveredIndex()].card;
            cost = cards[logic_.HoveredIndex()].cost;
        }
    } else if (logic_.HoveredSlot() > 0 && view.slots[logic_.HoveredSlot()].occupied) {
        const TDisplaySlot& s = view.slots[logic_.HoveredSlot()];
        card = s.card;
        attack = s.attack;
        life = s.hp;
        owner = s.owner;
        if (CardInfo(s.card).Kind == ckTower) tower = &s;
    }
    const TDisplaySlot& ownerTower = view.slots[TDuel::TowerSlot(owner & 1)];
    // With this tower standing, its owner's creatures are described as siege attackers, so
    // CardInfoText leaves out the note about halved damage. The test uses the owner of the card
    // under the mouse, which for a book card is the player whose books are shown.
    const bool allSiege = ownerTower.occupied && ownerTower.card == TowerOfEternalIce;
    std::string status;  // what the player is waiting for
    const int mover = logic_.ScreenPlayer();
    const std::string moverName = duel.Players[mover].PlayerName.Str();
    // The first state that holds wins. A selected card comes before StepCard, because once a card
    // is picked up the next thing needed is a slot.
    if (logic_.DuelOverShown() && logic_.MoveState() == msWaiting) {
        status = duel.Players[duel.Winner & 1].PlayerName.Str() + " won the duel";
    } else if (logic_.MoveState() == msThinking) {
        status = moverName + " is thinking...";
    } else if (logic_.CanAct() && logic_.SelectedCard() > 0) {
        status = "Choose a free slot for " + CardInfo(logic_.SelectedCard()).Name +
                 " (right click: put it back)";
    } else if (logic_.CanAct() && logic_.StepCard() > 0) {
        status = "Play " + CardInfo(logic_.StepCard()).Name + " from your spell book";
    } else if (logic_.CanAct()) {
        status = "Play a card from your spell books, or Skip";
    }
    const std::string notice = logic_.Notice();
    const TRect plate = layout_.infoPlate;
    const TPoint centre = Centre(plate);
    if (tower) {
        DrawTowerInfo(p, *tower, layout_.cardInfo.x, layout_.cardInfo.y,
                      plate.right - 24 - layout_.cardInfo.x, plate.bottom - 4);
    } else if (card >= 0) {
        DrawCardInfoAt(card, cost, attack, life, layout_.cardInfo.x, layout_.cardInfo.y, allSiege);
        // While a card is under the mouse, a notice appears only if it concerns that card; one
        // about another card is held back.
        if (!notice.empty() && card == logic_.NoticeCard()) {
            // Why the click on it did nothing, beside its name.
            p.SetFont(MediumFont.font);
            p.TextOut(plate.right - 24, layout_.cardInfo.y + 2, NoticeText, notice, AlignRight, 0);
        }
    } else if (!notice.empty()) {
        p.SetFont(MediumFont.font);
        p.TextOut(centre.x, centre.y - 12, NoticeText, notice, AlignCenter, 0);
    } else if (!status.empty()) {
        p.SetFont(MediumFont.font);
        p.TextOut(centre.x, centre.y - 12, HintText, status, AlignCenter, 0);
    }
    if (pic.statusFront)
        p.DrawImage(layout_.statusBar.x, layout_.statusBar.y, pic.statusFront, Plain);
    // Whose turn it is, over the wood at the left, above the star.
    const TRect banner = layout_.turnBanner;
    const TPoint c = Centre(banner);
    std::string turn;
    if (logic_.DuelOverShown()) {
        turn = "Duel over";
    } else if (logic_.CanAct()) {
        // In a hot seat duel both players share the screen, so "Your turn" would not say whose it
        // is and the name is used. If the mover is a local human who cannot act just now, turn
        // stays empty and no banner text is drawn.
        turn = logic_.Setup().mode == dmHotSeat ? moverName + "'s turn" : "Your turn";
    } else if (!LocalHumanMover()) {
        turn = moverName + "'s turn";
    }
    // A long name gives way to the smaller font rather than run onto the plate.
    int font = LargeFont.font;
    if (p.TextWidth(turn, font) > banner.Width()) font = MainFont.font;
    p.SetFont(font);
    if (!turn.empty()) {
        OutlinedText(p, c.x, banner.top + 6, Alpha(0.85 + 0.15 * Pulse(now, 2000), 0xFFF0D8), turn,
                     AlignCenter);
    }
    p.SetFont(MainFont.font);
    const std::string turnCount = "Turn " + std::to_string(logic_.TurnNumber());
    OutlinedText(p, c.x, banner.bottom - 22, 0xD0E0D0B0, turnCount, AlignCenter);
}

// Finds where a hint's target is on screen now. A target out of range, or a card no longer in the
// shown books, gives an empty rectangle, which DrawHintPointer and HintPlace recognise by its
// width of 0.
TRect TCombatScene::TargetRect(const TTutorialTarget& target) const {
    switch (target.kind) {
        case TTutorialTarget::Slot:
            if (target.slot >= 1 && target.slot <= SlotCount)
                return layout_.slots[ViewSlot(target.slot)];
            break;
        case TTutorialTarget::BookCard: {
            if (target.card < 1 || target.card > LastCardId) break;
            const int book = CardInfo(target.card).Book;
            if (book < 1 || book > BookCount) break;
            const auto& cards = logic_.Display().players[logic_.ShownPlayer()].books[book];
            for (const TBookCard& c : cards) {
                if (c.card != target.card) continue;
                const TPoint origin = layout_.bookCards[book];
                return {origin.x + c.x, origin.y, origin.x + c.x + SmallCardWidth,
                        origin.y + SmallCardHeight};
            }
            break;
        }
        case TTutorialTarget::Powers: {
            // The target is always player 0's powers, so the panel is chosen by the side that
            // player occupies. The rectangle runs from the first power's corner to the last one's.
            const TStatusLayout& own = logic_.LeftPlayer() == 0 ? layout_.own : layout_.enemy;
            return {own.powers[1].left, own.powers[1].top, own.powers[BookCount].right,
                    own.powers[BookCount].bottom};
        }
        case TTutorialTarget::SkipButton:
            return skipButton_;
        default:
            break;
    }
    return {};
}

TPoint TCombatScene::HintPlace(const TRect& target, int height) const {
    constexpr int BoxWidth = 550;  // the message box's width
    // Keeps the box on the screen. On a screen 1024 wide maxX is 474, so a box that would begin at
    // 625 is moved to 474. The lower bound of 0 matters on a screen smaller than the box, because
    // clamp needs a range that is not reversed.
    const int maxX = std::max(0, layout_.width - BoxWidth);
    const int maxY = std::max(0, layout_.height - height);
    // Over the combat log, unless what the hint points at is on that side:
    // then over the battlefield.
    const bool targetRight = target.Width() > 0 && Centre(target).x >= layout_.width / 2;
    if (!targetRight) {
        const TRect log = layout_.log;
        return {std::clamp(Centre(log).x - BoxWidth / 2, 0, maxX),
                std::clamp(log.bottom - height, 0, maxY)};
    }
    const TPoint field = Centre(layout_.battlefield);
    return {std::clamp(field.x - BoxWidth / 2, 0, maxX), std::clamp(field.y - height / 2, 0, maxY)};
}

void TCombatScene::DrawHintPointer(TPainter& p, int64_t now) {
    TDxManagedTexture* arrow = pictures_.arrow2;
    if (!arrow || logic_.HintShown() < 0) return;
    const TTutorialTarget target = logic_.HintTarget();
    const TRect r = TargetRect(target);
    if (r.Width() <= 0) return;
    // The tip (at the picture's bottom middle) bobs just off the target's
    // edge: above it, below it pointing up where there is no room above, or
    // left of a button so that the buttons above stay readable.
    const float bob = static_cast<float>(6 * Pulse(now, 900));
    const float half = arrow->height / 2.0f;
    if (target.kind == TTutorialTarget::SkipButton) {
        const float y = static_cast<float>(r.top + r.bottom) / 2;
        // A quarter turn makes the tip point right. The picture is placed by its middle, so half
        // its height is taken off to put the tip at the edge: it moves from 4 pixels inside the
        // button to 2 pixels outside.
        p.DrawRotScaled(r.left + 4 - half - bob, y, 1.0f, 1.0f, static_cast<float>(-M_PI / 2),
                        arrow, Plain);
        return;
    }
    const float x = static_cast<float>(r.left + r.right) / 2;
    // The arrow goes above only if its whole height fits there. For an arrow 40 high and a target
    // whose top is at 100, y runs from 86 to 80 and the tip from 106 to 100. Below the target the
    // same sum is mirrored and the picture turned half round.
    const bool above = r.top >= arrow->height;
    const float y = above ? r.top + 6 - half - bob : r.bottom - 6 + half + bob;
    p.DrawRotScaled(x, y, 1.0f, 1.0f, above ? 0.0f : static_cast<float>(M_PI), arrow, Plain);
}

bool TCombatScene::LocalHumanMover() const {
    return logic_.Duel().Players[logic_.ScreenPlayer()].Controller == HumanController;
}

// Draws the animations that are running at this moment and leaves the list as it is; those not yet
// begun or already over are passed by. Since t runs from 0 to 1 whatever the duration, the
// fractions below are shares of the animation's time.
void TCombatScene::DrawAnimations(TPainter& p, int64_t now) {
    const TPictures& pic = pictures_;
    const int left = logic_.LeftPlayer();
    auto slotRect = [this](int s) { return layout_.slots[ViewSlot(std::clamp(s, 1, SlotCount))]; };
    for (const TAnimation& a : logic_.Animations()) {
        if (!a.Running(now)) continue;
        const double t = a.Progress(now);
        switch (a.kind) {
            case anPlaced: {
                const TRect r = slotRect(a.slot);
                DrawCardSparkles(r.left, r.top, 2);
                break;
            }
            case anRemoved: {
                // If the slot is shown as occupied again, the new unit has priority and the fading
                // one is not drawn over it.
                if (logic_.Display().slots[a.slot].occupied) break;
                const TRect r = slotRect(a.slot);
                // The slot is empty by now, so card and owner come from the animation. The card
                // fades evenly, to an opacity of 127 at half time.
                SetCardFrame(a.owner == left ? pic.cardGreen : pic.cardRed);
                DrawCard(a.card, r.left, r.top, static_cast<uint8_t>(255 * (1 - t)), "0",
                         std::to_string(CardInfo(a.card).Life), "");
                SetCardFrame(nullptr);
                break;
            }
            case anHit: {
                // An effect without a slot it comes from has no starting point for the arrow.
                if (a.from < 1 || a.from > SlotCount || !pic.arrow) break;
                const TPoint from = Centre(slotRect(a.from)), to = Centre(slotRect(a.slot));
                const double dx = to.x - from.x, dy = to.y - from.y;
                // The arrow arrives after four fifths of the time and fades on the target in the
                // last fifth. At t = 0.4 it is halfway; from 0.8 on, k stays at 1.
                const double k = std::min(1.0, t * 1.25);
                const float x = static_cast<float>(from.x + dx * k);
                const float y = static_cast<float>(from.y + dy * k);
                const double fade = t < 0.8 ? 1.0 : (1 - t) / 0.2;
                // The angle follows the line between the two centres: 0 when the target is
                // straight to the right, and growing clockwise because y runs downwards.
                p.DrawRotScaled(x, y, 1.0f, 1.0f, static_cast<float>(std::atan2(dy, dx)), pic.arrow,
                                Alpha(fade, 0x808080));
                break;
            }
            case anNumber: {
                const TRect r = slotRect(a.slot);
                const TPoint c = Centre(r);
                // The number rises 40 pixels over its life and is fully opaque until 0.7; at 0.85
                // half of its opacity is left.
                const int y = c.y - 10 - static_cast<int>(40 * t);
                const double fade = t < 0.7 ? 1.0 : (1 - t) / 0.3;
                // A negative number brings its own sign, so only the plus has to be added.
                const std::string text =
                    a.value > 0 ? "+" + std::to_string(a.value) : std::to_string(a.value);
                p.SetFont(HugeFont.font);
                OutlinedText(p, c.x, y, Alpha(fade, a.value < 0 ? 0xFF5040 : 0x60FF70), text,
                             AlignCenter);
                break;
            }
            case anPower: {
                const TStatusLayout& l = a.slot == left ? layout_.own : layout_.enemy;
                // A change to all books has no single place, so its number floats over the middle
                // one of the five.
                const TRect r = l.powers[a.book >= 1 ? a.book : 3];
                const TPoint c = Centre(r);
                const double fade = t < 0.7 ? 1.0 : (1 - t) / 0.3;
                const std::string text =
                    a.value > 0 ? "+" + std::to_string(a.value) : std::to_string(a.value);
                p.SetFont(LargeFont.font);
                OutlinedText(p, c.x, r.top - 18 - static_cast<int>(16 * t),
                             Alpha(fade, a.value < 0 ? 0xFF7060 : 0x80FF90), text, AlignCenter);
                break;
            }
            case anCast: {
                const TRect field = layout_.battlefield;
                const TPoint c = Centre(field);
                // The card fades in over the first 12% of the time, stands until 70% and fades out
                // after that. The two factors are multiplied, so one formula serves all three
                // phases.
                const double in = std::min(1.0, t / 0.12), out = t < 0.7 ? 1.0 : (1 - t) / 0.3;
                const double grow = 0.85 + 0.15 * in;
                // The card grows while it fades in, from 0.75 * 0.85 = 0.6375 of its full size to
                // 0.75, and keeps that size while fading out.
                const int w = static_cast<int>(LargeCardWidth * 0.75 * grow);
                const int h = static_cast<int>(LargeCardHeight * 0.75 * grow);
                const TRect r{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
                p.FillRect(r.left - 3, r.top - 3, r.right + 2, r.bottom + 2,
                           Alpha(0.6 * in * out, 0x000000));
                DrawCardScaled(a.card, r, static_cast<uint8_t>(255 * in * out));
                p.SetFont(LargeFont.font);
                OutlinedText(p, c.x, r.bottom + 6, Alpha(in * out, 0xFFF0C0), CardInfo(a.card).Name,
                             AlignCenter);
                break;
            }
            case anControl: {
                const TRect r = slotRect(a.slot);
                // A fast pulse that goes from nothing to 0.9 and back in 300 ms, on two nested
                // rectangles just outside the card.
                const TColor edge = Alpha(0.9 * Pulse(now, 300), 0xC080FF);
                p.Rect(r.left - 3, r.top - 2, r.right + 2, r.bottom + 3, edge);
                p.Rect(r.left - 4, r.top - 3, r.right + 3, r.bottom + 4, edge);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace orv
