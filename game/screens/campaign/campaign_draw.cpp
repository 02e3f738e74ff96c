// Drawing the campaign map screen: the framed map with its decorations and
// mission dots, the mission panel, and the hero page over the map's window.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/large_image.h"
#include "engine/render/text_align.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/campaign/campaign_map.h"
#include "game/screens/campaign/campaign_scenes.h"
#include "game/screens/cards/card_drawing.h"

namespace orv {
namespace {

// Pictures that need no tint or fade are drawn with this. FadedColor keeps its three lower bytes
// and lowers the top one, and the pulse of the available missions swings around its 0x80.
constexpr TColor Plain = 0xFF808080;
constexpr TColor InkColor = 0xF0281408;  // text on the paper
constexpr TColor TitleColor = 0xFF401C08;
constexpr TColor RewardColor = 0xF0601808;
constexpr TColor PlaqueColor = 0xFFF8E8B8;  // the hero's name on the dark plaque
constexpr TColor LabelColor = 0xFFFFF4D8;   // a mission's name over the map
constexpr TColor LabelBack = 0xB0201008;
constexpr TColor FadedColor = 0x60808080;   // rewards not owned yet
constexpr TColor RevealedDot = 0xC0585858;  // shown, not playable yet
constexpr TColor MapBack = 0xFF2A1A0C;
constexpr int LineGap = 3;

// Leaves the font selected in the painter, because FontHeight measures whichever font was set
// last. The step includes the gap below the line, so callers that want the height of a block take
// one LineGap off the end.
int LineStep(TDXPainter8& p, int font) {
    p.SetFont(font);
    return p.FontHeight() + LineGap;
}

// The returned function keeps a reference to the painter, so it must not outlive the drawing call.
// It passes the font along explicitly and does not depend on the font that is selected when
// WrapText calls it.
TTextMeasure Measure(TDXPainter8& p, int font) {
    return [&p, font](const std::string& s) { return p.TextWidth(s, font); };
}

// Writes the wrapped text into the box with the first of the fonts whose
// lines all fit; with none, the smallest font's lines that fit, the last one
// ending in "...".
void WriteBox(TDXPainter8& p, const std::string& text, const TRect& box, TColor color,
              std::initializer_list<int> fonts, uint8_t align = AlignLeft) {
    // After the loop, font, step and lines belong together: they come from the first font that
    // fitted, or else from the last usable one tried. Fonts numbered 0 or below are skipped, and
    // if none is left nothing is drawn. The caller must therefore list the fonts from largest to
    // smallest.
    int font = 0;
    std::vector<std::string> lines;
    int step = 0;
    for (int f : fonts) {
        if (f <= 0) continue;
        font = f;
        step = LineStep(p, f);
        lines = WrapText(text, box.Width(), Measure(p, f));
        // The last line needs no gap below it. With a step of 20, five lines take 5 * 20 - 3 = 97
        // pixels and just fit a box 97 high.
        if (static_cast<int>(lines.size()) * step - LineGap <= box.Height()) break;
    }
    if (font <= 0 || step <= 0) return;
    // Adding the gap back makes this agree with the test above: (97 + 3) / 20 gives 5 lines again.
    // At least one line is kept, even in a box lower than a single line, so lines.back() below has
    // something to work on.
    const size_t fit = static_cast<size_t>(std::max(1, (box.Height() + LineGap) / step));
    if (lines.size() > fit) {
        lines.resize(fit);
        std::string& last = lines.back();
        // Shortens the line until it fits together with the dots. The check for an empty line ends
        // the loop in a box narrower than the dots alone, and then just the dots are written.
        while (!last.empty() && p.TextWidth(last + "...", font) > box.Width())
            last.pop_back();
        last += "...";
    }
    p.SetFont(font);
    // With AlignCenter the x given to TextOut is the middle of the text, otherwise it is the left
    // edge.
    const int x = align == AlignCenter ? (box.left + box.right) / 2 : box.left;
    int y = box.top;
    for (const std::string& line : lines) {
        p.TextOut(x, y, color, line, align, 0);
        y += step;
    }
}

// The hero page's paper in a window narrower than the picture: its left part
// with the name plaque and the part with the heading "Rewards and spells of
// the hero" (x 558..842 of the picture) side by side, so neither is cut.
void DrawHeroPaper(TDXPainter8& p, TDxManagedTexture* paper, TPoint at, int width) {
    // The two pieces together always fill the given width, and the strip of the picture between
    // them is left out. With a picture 900 wide and a window of 700, left is 700 - 350 = 350, so
    // columns 0..350 and 550..900 are shown. Column numbers are those of the picture, so
    // HeadingLeft, HeadingRight and PlaqueRight must change along with the artwork.
    const int w = paper->width, h = paper->height;
    constexpr int HeadingLeft = 550, HeadingRight = 850, PlaqueRight = 320;
    if (width >= w) {
        p.DrawImage(at.x, at.y, paper, Plain);
        return;
    }
    int left = width - (w - HeadingLeft);  // the right part runs to the picture's edge
    int from = HeadingLeft, to = w;
    if (left < PlaqueRight) {
        // Too narrow for that: the right part ends after the heading.
        left = std::max(PlaqueRight, width - (HeadingRight - HeadingLeft));
        // In a window of 640 with the same picture, left becomes 340 and the right part is columns
        // 550..850. Below 620 the plaque keeps its 320 columns and the right part gives way. The
        // limit w keeps the source rectangle inside the picture.
        to = std::min(w, HeadingLeft + (width - left));
    }
    p.DrawImagePart(at.x, at.y, paper, Plain, {0, 0, left, h});
    p.DrawImagePart(at.x + left, at.y, paper, Plain, {from, 0, to, h});
}

}  // namespace

// The mouse and screen values are copied under the UI lock, which is released before lock_ is
// taken, so this method never holds both at once. lock_ then covers the drawing of the scene's own
// data and is released before the base class draws. Without a painter only the base class runs.
void TCampaignScene::Render() {
    TDXPainter8* p = UIPainter();
    if (p) {
        int mx, my, w, h;
        {
            TUILock ui;
            mx = UI().curMouseX;
            my = UI().curMouseY;
            w = UI().screenWidth;
            h = UI().screenHeight;
        }
        std::lock_guard guard(lock_);
        const TCampaignLayout& l = layout_;
        DrawFrame(*p, l, w, h);
        // Until loaded_ is set, the background and the frame are all that this scene draws itself.
        if (loaded_) {
            if (heroPage_)
                DrawHeroPage(*p, l, mx, my);
            else
                DrawMap(*p, l, mx, my);
            DrawPanel(*p, l);
        }
    }
    TUIScene::Render();
}

// The background fills the whole screen first, then the edges are tiled and the corners laid over
// their ends. A picture that is null leaves its part of the frame out, and the rest is still
// drawn.
void TCampaignScene::DrawFrame(TDXPainter8& p, const TCampaignLayout& l, int w, int h) {
    const TRect& v = l.mapView;
    p.FillRect(0, 0, w, h, MapBack);
    const TRect outer{v.left - MapFrame, v.top - MapFrame, v.right + MapFrame, v.bottom + MapFrame};
    if (borderTop_) {
        const int tw = borderTop_->width, th = borderTop_->height;
        // The last tile may run past the end of the strip, so each strip is clipped to its own
        // rectangle. This also keeps a picture thicker than MapFrame off the map.
        p.SetClipping({outer.left, outer.top, outer.right, v.top});
        for (int x = outer.left; x < outer.right; x += tw)
            p.DrawImage(x, outer.top, borderTop_, Plain);
        p.RestoreClipping();
        // The bottom edge is the top one upside down, its gold line towards the map.
        p.SetClipping({outer.left, v.bottom, outer.right, outer.bottom});
        // Passing the lower y first and the upper y second turns the picture over. Its former
        // bottom row then lies at v.bottom, against the map, and whatever reaches beyond the frame
        // is clipped away.
        for (int x = outer.left; x < outer.right; x += tw)
            p.DrawScaled(static_cast<float>(x), static_cast<float>(v.bottom + th),
                         static_cast<float>(x + tw), static_cast<float>(v.bottom), borderTop_,
                         Plain);
        p.RestoreClipping();
    }
    if (border_) {
        const int bw = border_->width, bh = border_->height;
        p.SetClipping({outer.left, v.top, v.left, v.bottom});
        for (int y = v.top; y < v.bottom; y += bh)
            p.DrawImage(outer.left, y, border_, Plain);
        p.RestoreClipping();
        p.SetClipping({v.right, v.top, outer.right, v.bottom});
        // The left and right x are swapped here, which mirrors the picture, so both sides turn the
        // same edge to the map.
        for (int y = v.top; y < v.bottom; y += bh)
            p.DrawScaled(static_cast<float>(v.right + bw), static_cast<float>(y),
                         static_cast<float>(v.right), static_cast<float>(y + bh), border_, Plain);
        p.RestoreClipping();
    }
    if (corner_) {
        // The width serves for both directions, so the corner picture has to be square. All four
        // corners use it unturned.
        const int c = corner_->width;
        p.DrawImage(outer.left, outer.top, corner_, Plain);
        p.DrawImage(outer.right - c, outer.top, corner_, Plain);
        p.DrawImage(outer.left, outer.bottom - c, corner_, Plain);
        p.DrawImage(outer.right - c, outer.bottom - c, corner_, Plain);
    }
}

void TCampaignScene::DrawMap(TDXPainter8& p, const TCampaignLayout& l, int mx, int my) {
    const TRect& v = l.mapView;
    // These offsets turn map positions into screen positions, and subtracting them turns the mouse
    // position back. With v.left 100 and a scroll of 250, ox is -150: map x 300 appears at screen
    // x 150, and a mouse at 150 points to map x 300.
    const int ox = v.left - scroll_.x, oy = v.top - scroll_.y;
    p.SetClipping(v);
    if (map_) {
        // Only the tiles the window shows.
        const int t = map_->TileSize();
        for (int c = 0; c < map_->Columns(); ++c) {
            for (int r = 0; r < map_->Rows(); ++r) {
                TDxManagedTexture* tile = map_->Tile(c, r);
                const int x = ox + c * t, y = oy + r * t;
                // A tile that only touches the window's edge shows no pixel, hence the comparisons
                // that include equality. Null tiles are passed over.
                if (!tile || x >= v.right || y >= v.bottom || x + t <= v.left || y + t <= v.top)
                    continue;
                p.DrawImage(x, y, tile, Plain);
            }
        }
    }
    // The picture is centred sideways on the point, and its bottom edge lies 6 pixels below it.
    if (item_) {
        // A standing stone with its foot on the point.
        for (const TMapPoint& at : campaign_.MapItems)
            p.DrawImage(ox + at.X - item_->width / 2, oy + at.Y - item_->height + 6, item_, Plain);
    }
    // Dots: revealed, then completed, then available, the selection on top.
    const int64_t now = TickCount();
    // One full sine wave every 1600 ticks, moved into the range 0..1. The remainder is taken while
    // the count is still an integer, so precision does not suffer as the clock grows.
    const double pulse = 0.5 + 0.5 * std::sin(static_cast<double>(now % 1600) / 1600.0 * 6.2832);
    const auto bright = static_cast<TColor>(0x70 + static_cast<int>(pulse * 0x20));
    // The multiplication copies the brightness into all three colour bytes, so 0x80 becomes
    // 0x808080. Brightness runs from 0x70 to 0x90 and fits one byte, so nothing carries over into
    // the next.
    const TColor availableColor = 0xFF000000u | bright * 0x010101u;
    constexpr int half = MissionDotSize / 2;
    // Each pass draws one kind of dot, so where dots overlap the later kind covers the earlier.
    // The selected mission is left out of the first three passes and drawn in the last whatever
    // its state. An unselected mission in another state gets no dot.
    for (int pass = 0; pass < 4; ++pass) {
        for (const TMission& m : campaign_.Missions) {
            const uint8_t state = record_.MissionState(m.Number);
            const bool selected = m.Number == selected_;
            TDxManagedTexture* picture = nullptr;
            TColor color = Plain;
            if (pass == 3) {
                if (!selected) continue;
                picture = dotSelected_;
            } else if (selected) {
                continue;
            } else if (pass == 0 && state == MissionRevealed) {
                picture = dot_;
                color = RevealedDot;
            } else if (pass == 1 && state == MissionCompleted) {
                picture = dotCompleted_;
            } else if (pass == 2 && state == MissionAvailable) {
                picture = dot_;
                color = availableColor;
            } else {
                continue;
            }
            if (picture) p.DrawImage(ox + m.Place.X - half, oy + m.Place.Y - half, picture, color);
        }
    }
    // The name of the mission under the mouse, above its dot.
    const int hovered = v.Contains(mx, my) ? MissionAt(campaign_, record_, mx - ox, my - oy) : 0;
    const TMission* m = hovered ? campaign_.Mission(hovered) : nullptr;
    if (m && !m->Title.empty() && MainFont.font > 0) {
        std::string label = m->Title;
        const uint8_t state = record_.MissionState(hovered);
        if (state == MissionCompleted) label += " (completed)";
        if (state == MissionRevealed) label += " (not yet open)";
        const int tw = p.TextWidth(label, MainFont.font);
        p.SetFont(MainFont.font);
        const int th = p.FontHeight();
        int x = ox + m->Place.X - tw / 2, y = oy + m->Place.Y - half - th - 10;
        // std::clamp needs a lower bound that is not above the upper one, which the max ensures
        // for a label wider than the window. In a window from 100 to 300 with a label 250 wide,
        // the upper bound would be 46. It is raised to 104, so the label starts at the left
        // margin.
        x = std::clamp(x, v.left + 4, std::max(v.left + 4, v.right - tw - 4));
        // Without room above the dot, the label moves below it.
        if (y < v.top + 4) y = oy + m->Place.Y + half + 6;
        p.FillRect(x - 6, y - 3, x + tw + 6, y + th + 3, LabelBack);
        p.TextOut(x, y, LabelColor, label, AlignLeft, 0);
    }
    p.RestoreClipping();
}

// Nothing is clipped here; the texts keep to the boxes of the layout. A selected number that the
// campaign has no mission for is treated like no selection.
void TCampaignScene::DrawPanel(TDXPainter8& p, const TCampaignLayout& l) {
    if (paper_) p.DrawImage(l.paper.x, l.paper.y, paper_, Plain);
    const TMission* m = selected_ ? campaign_.Mission(selected_) : nullptr;
    const TRect& d = l.description;
    if (!m) {
        WriteBox(p, SelectMissionText, {d.left, d.top + 8, d.right, d.bottom}, InkColor,
                 {MediumFont.font, MainFont.font}, AlignCenter);
        return;
    }
    // The title centred on its point, in at most two lines.
    const int titleFont = LargeFont.font > 0 ? LargeFont.font : MainFont.font;
    if (titleFont > 0 && !m->Title.empty()) {
        const int step = LineStep(p, titleFont);
        // Unlike in WriteBox, lines beyond the second are dropped without dots.
        std::vector<std::string> lines = WrapText(m->Title, d.Width(), Measure(p, titleFont));
        if (lines.size() > 2) lines.resize(2);
        // Half the block's height lies above the point. Two lines with a step of 20 are 37 high
        // and start 18 pixels above it.
        int y = l.title.y - (static_cast<int>(lines.size()) * step - LineGap) / 2;
        p.SetFont(titleFont);
        for (const std::string& line : lines) {
            p.TextOut(l.title.x, y, TitleColor, line, AlignCenter, 0);
            y += step;
        }
    }
    WriteBox(p, m->Description, d, InkColor, {MediumFont.font, MainFont.font, SmallFont.font});
    const std::string reward = MissionRewardText(*m);
    if (!reward.empty())
        WriteBox(p, reward, l.rewards, RewardColor, {MainFont.font, SmallFont.font});
}

// All of the page is clipped to the map's window. Rewards and cards note what the mouse is over
// while they are drawn, and the text or plate for it follows afterwards.
void TCampaignScene::DrawHeroPage(TDXPainter8& p, const TCampaignLayout& l, int mx, int my) {
    const TRect& v = l.mapView;
    p.SetClipping(v);
    if (heroPaper_) DrawHeroPaper(p, heroPaper_, l.heroPaper, v.Width());
    if (LargeFont.font > 0) {
        // The font is set first because both FontHeight and TextOut below work with the selected
        // font.
        p.SetFont(LargeFont.font);
        p.TextOut(l.heroName.x, l.heroName.y - p.FontHeight() / 2, PlaqueColor, record_.Name(),
                  AlignCenter, 0);
    }
    if (hero_)
        p.DrawScaled(static_cast<float>(l.hero.left), static_cast<float>(l.hero.top),
                     static_cast<float>(l.hero.right), static_cast<float>(l.hero.bottom), hero_,
                     Plain);

    // What the rewards give, and how far the campaign has gone.
    std::vector<std::string> lines = HeroAbilityLines(record_);
    lines.push_back("Missions won: " + std::to_string(CompletedMissions(campaign_, record_)) +
                    " of " + std::to_string(campaign_.Missions.size()));
    // WriteBox takes a single text, so the lines are joined with "~" between them and none in
    // front of the first.
    std::string stats;
    for (const std::string& line : lines)
        stats += (stats.empty() ? "" : "~") + line;
    WriteBox(p, stats, l.heroStats, InkColor, {MediumFont.font, MainFont.font, SmallFont.font});

    // The rewards: owned ones bright, the others faded.
    int hoveredReward = 0;
    if (skills_) {
        for (int r = 1; r <= CampaignRewardCount; ++r) {
            // Rewards count from 1 and cells from 0. If SkillColumns were 5, reward 7 would be in
            // column 1 of row 1. The same column and row choose the place on the page and the
            // piece of the picture, so both must have the same arrangement.
            const int col = (r - 1) % SkillColumns, row = (r - 1) / SkillColumns;
            const int x = l.skills.x + col * SkillCell, y = l.skills.y + row * SkillCell;
            const bool owned = record_.OwnsReward(r);
            p.DrawImagePart(
                x, y, skills_, owned ? Plain : FadedColor,
                {col * SkillCell, row * SkillCell, (col + 1) * SkillCell, (row + 1) * SkillCell});
            // The right and lower edges are excluded, so a point on a shared border belongs to one
            // cell only.
            if (mx >= x && mx < x + SkillCell && my >= y && my < y + SkillCell) hoveredReward = r;
        }
    }
    std::string about = "Point at a reward or a card to read about it.";
    if (hoveredReward) {
        // Reward counts from 0, while OwnsReward and hoveredReward count from 1.
        const TReward& r = Reward(hoveredReward - 1);
        about = r.Name + (record_.OwnsReward(hoveredReward) ? "" : " (not yet earned)") + ": " +
                r.Description;
    }
    WriteBox(p, about, l.skillsText, InkColor, {MediumFont.font, MainFont.font, SmallFont.font});

    // The five books of owned cards.
    int hoveredCard = 0, hoveredX = 0, hoveredY = 0;
    if (spells_) p.DrawImage(l.spells.x, l.spells.y, spells_, Plain);
    for (int b = 1; b <= BookCount; ++b) {
        const std::vector<int> cards = OwnedBookCards(record_, b);
        const int y = l.spells.y + SpellRowTop + (b - 1) * SpellRowPitch + 1;
        const int x0 = l.spells.x + SpellCardsLeft + 4;
        // The cards of one book share a single row, so the distance between them depends on how
        // many are owned.
        const int pitch = BookRowPitch(static_cast<int>(cards.size()), SpellRowWidth - 8);
        int over = -1;
        for (size_t i = 0; i < cards.size(); ++i) {
            const int x = x0 + static_cast<int>(i) * pitch;
            // A card partly covered by the next one answers to the mouse only on its visible
            // strip; the last card answers on its full width. With a pitch of 30 and cards 50
            // wide, the strips are 30, 30 and finally 50. They never overlap, so at most one card
            // in a row is hit.
            const int w = i + 1 < cards.size() ? std::min(pitch, SmallCardWidth) : SmallCardWidth;
            if (mx >= x && mx < x + w && my >= y && my < y + SmallCardHeight)
                over = static_cast<int>(i);
        }
        for (size_t i = 0; i < cards.size(); ++i) {
            const int x = x0 + static_cast<int>(i) * pitch;
            const bool isOver = static_cast<int>(i) == over;
            DrawSmallCard(cards[i], x, y, false, false, isOver, false, 255,
                          CardInfo(cards[i]).Cost);
            if (isOver) {
                // The card is only remembered here. Its plate is drawn after the last row, or the
                // following cards would be painted over it.
                hoveredCard = cards[i];
                hoveredX = x;
                hoveredY = y;
            }
        }
    }
    if (hoveredCard) {
        // The card's information on a plate above (or below) it, inside the window.
        const TCardInfoText t =
            CardInfoText(hoveredCard, CatalogueValue, CatalogueValue, CatalogueValue);
        const int s = t.lineStep;
        // The stats line counts only when there is one. With a line step of 16, stats and three
        // description lines, the height is 24 + 32 + 5 + 48 + 6 = 115.
        const int height =
            24 + (t.stats.empty() ? 1 : 2) * s + 5 + static_cast<int>(t.description.size()) * s + 6;
        const int width = 400;
        int x = std::clamp(hoveredX - 40, v.left + 6, std::max(v.left + 6, v.right - width - 6));
        int y = hoveredY - height - 8;
        if (y < v.top + 6) y = hoveredY + SmallCardHeight + 8;
        // The darker rectangle reaches 2 pixels further on each side and remains visible as the
        // plate's border.
        p.FillRect(x - 2, y - 2, x + width + 2, y + height + 2, 0xFF4A3018);
        p.FillRect(x, y, x + width, y + height, 0xFFEEDDB4);
        DrawCardInfoAt(hoveredCard, CatalogueValue, CatalogueValue, CatalogueValue, x + 10, y + 6);
    }
    p.RestoreClipping();
}

}  // namespace orv
