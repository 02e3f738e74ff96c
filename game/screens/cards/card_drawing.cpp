/*
 * Draws single cards, from small icons up to large and stretched ones, and the text panel that
 * describes them. The draw functions take the current painter, return without drawing when there
 * is none, then ask the cards:: functions for a picture and fall back to a rectangle in the kind's
 * colour with the name on it. Small cards also collect marks: SetWantedCard says which cards
 * count, DrawSmallCard adds their points as it draws, and CardMarks returns them until
 * ClearCardMarks empties the list. The marks and the wanted card share marksLock, so one thread
 * may set or read them while another draws.
 */
#include "game/screens/cards/card_drawing.h"

#include <cmath>
#include <mutex>

#include "engine/core/clock.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/painter.h"
#include "engine/render/text_align.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_pictures.h"
#include "game/startup/globals.h"
#include "game/startup/video_mode.h"

namespace orv {
namespace {

constexpr TColor Unchanged = 0x808080;  // a picture tint that keeps the picture
constexpr TColor CardText = 0xFFFFC0;
// Carries its own full alpha and is used without WithAlpha, so the highlight stays opaque on a
// half-transparent card.
constexpr TColor Highlight = 0xFFFF8060;

// Any alpha already in rgb is masked off first: alpha 0x80 with 0xFFFFC0 gives 0x80FFFFC0.
TColor WithAlpha(uint8_t alpha, TColor rgb) {
    return static_cast<TColor>(alpha) << 24 | (rgb & 0xFFFFFF);
}

// Guarded by marksLock.
std::mutex marksLock;
std::vector<TPoint> marks;
int wantedKind = 0, wantedCard = 0;

// A card drawn at (100, 200) adds (135, 242). Points pile up over the frames, and once the list is
// full further ones are dropped until ClearCardMarks.
void AddMark(int kind, int id, int x, int y) {
    std::lock_guard guard(marksLock);
    const bool wanted =
        (wantedKind != 0 && kind == wantedKind) || (wantedKind == WantedCardId && id == wantedCard);
    if (wanted && marks.size() < MaxCardMarks) marks.push_back({x + 35, y + 42});
}

// The words of the name centred at x, word i at y0 + step i.
void NameWords(TPainter& p, int id, int x, int y0, int step, TColor color) {
    int i = 0;
    for (const std::string& w : CardNameWords(CardInfo(id).Name))
        p.TextOut(x, y0 + step * i++, color, w, AlignCenter, 0);
}

// Splits the name just as NameWords does, so callers can work out the height of the block and
// centre it.
int WordCount(int id) {
    return static_cast<int>(CardNameWords(CardInfo(id).Name).size());
}

}  // namespace

TColor SmallKindColor(int kind) {
    switch (kind) {
        case ckCreature:
            return 0x306030;
        case ckSpell:
            return 0x306070;
        case ckBuilding:
            return 0x706030;
        case ckEnchantment:
            return 0x603070;
        case ckTower:
            return 0x704040;
        default:
            return 0;
    }
}

TColor LargeKindColor(int kind) {
    switch (kind) {
        case ckCreature:
            return 0x306030;
        case ckSpell:
            return 0x306060;
        case ckBuilding:
            return 0x506030;
        case ckEnchantment:
            return 0x603060;
        case ckTower:
            return 0x704040;
        default:
            return 0;
    }
}

// Both values change under one lock, so AddMark cannot pair a new kind with the old card. Points
// collected earlier stay in the list.
void SetWantedCard(int kind, int card) {
    std::lock_guard guard(marksLock);
    wantedKind = kind;
    wantedCard = card;
}

// The copy is made under the lock, so the caller can walk it while small cards are still being
// drawn.
std::vector<TPoint> CardMarks() {
    std::lock_guard guard(marksLock);
    return marks;
}

void ClearCardMarks() {
    std::lock_guard guard(marksLock);
    marks.clear();
}

// An 800 x 600 area puts the panel at (208, 479).
void DrawCardInfo(int id, int cost, int attack, int life) {
    const TScreenSize area = VideoModeSize(VideoMode);
    DrawCardInfoAt(id, cost, attack, life, area.width / 2 - 192, area.height - 121);
}

void DrawCardInfoAt(int id, int cost, int attack, int life, int x, int y, bool allSiege) {
    TPainter* p = Painter();
    if (!p) return;
    const TCardInfoText t = CardInfoText(id, cost, attack, life, allSiege);
    p->SetFont(LargeFont.font);
    // The name is written twice: a faint shadow first, then the coloured text one pixel up and to
    // the left, which must come second to lie on top.
    p->TextOut(x, y + 1, 0x40000000, t.name, AlignLeft, 0);
    p->TextOut(x - 1, y, 0xFF401010, t.name, AlignLeft, 0);
    p->SetFont(MainFont.font);
    p->TextOut(x + 10, y + 24, 0xF0302020, t.kind, AlignLeft, 0);
    const int s = t.lineStep;
    // The description starts 5 pixels below the last line above it. With a step of 19 that is y +
    // 48, or y + 67 when there is a line of stats.
    int line = y + 24 + s + 5;
    if (!t.stats.empty()) {
        p->TextOut(x + 10, y + 24 + s, 0xF0302020, t.stats, AlignLeft, 0);
        line = y + 24 + s + s + 5;
    }
    for (const std::string& text : t.description) {
        p->TextOut(x, line, 0xF0202020, text, AlignLeft, 0);
        line += s;
    }
}

void DrawCardIcon(int id, int x, int y, uint8_t alpha) {
    TPainter* p = Painter();
    if (!p) return;
    if (TDxManagedTexture* icon = cards::Medium(id)) {
        p->DrawImage(x, y, icon, WithAlpha(alpha, Unchanged));
        return;
    }
    p->FillRect(x, y, x + 34, y + 34, WithAlpha(alpha, SmallKindColor(ckEnchantment)));
    // The clipping edge is one past the last pixel (x + 35), while FillRect and Rect are given the
    // last pixel itself (x + 34). The clipping cuts a name wider than the icon.
    p->SetClipping({x, y, x + 35, y + 35});
    p->SetFont(SmallFont.font);
    p->TextOut(x + 17, y + 10, WithAlpha(alpha, CardText), CardInfo(id).Name, AlignCenter, 0);
    p->RestoreClipping();
    p->Rect(x, y, x + 34, y + 34, WithAlpha(alpha, CardText));
}

void DrawSmallCard(int id, int x, int y, bool locked, bool highlighted, bool hovered, bool greyed,
                   uint8_t alpha, int number) {
    TPainter* p = Painter();
    if (!p) return;
    const int kind = CardInfo(id).Kind;
    TDxManagedTexture* picture = cards::Small(id, greyed);
    TColor tint = picture ? Unchanged : SmallKindColor(kind);
    // Added before the alpha is put in. No colour byte can carry into the next: the neutral 0x80
    // becomes 0xA0, and the highest byte of the plain colours, 0x70, becomes 0x90.
    if (hovered && !greyed) tint += 0x202020;
    tint = WithAlpha(alpha, tint);
    if (picture)
        p->DrawImage(x, y, picture, tint);
    else
        p->FillRect(x, y, x + 44, y + 59, tint);
    p->SetFont(SmallFont.font);
    TColor text = WithAlpha(alpha, CardText);
    if (greyed) text = Blend(text, 0xFF404040, 128);
    p->SetClipping({x, y, x + 48, y + 60});
    p->TextOut(x + 4, y + 3, 0x90000000, std::to_string(number), AlignLeft, 0);
    p->TextOut(x + 3, y + 2, text, std::to_string(number), AlignLeft, 0);
    if (!picture) {
        const int n = WordCount(id);
        // Centres the words on y + 32 at 12 pixels each: one word starts at y + 26, two start at y
        // + 20 and y + 32.
        NameWords(*p, id, x + 22, y - 6 * n + 32, 12, text);
        p->Rect(x, y, x + 44, y + 59, highlighted ? Highlight : text);
    } else if (highlighted) {
        // The pictured card shows its highlight too (the help book's pointer).
        p->Rect(x, y, x + 44, y + 59, Highlight);
    }
    if (locked) {
        if (TDxManagedTexture* mark = cards::LockMark())
            p->DrawImage(x + 2, y + 24, mark, 0xFF808080);
    }
    p->RestoreClipping();
    // Comes after the picture or the plain look alike, so a card without a picture can still be
    // pointed at.
    if (!greyed) AddMark(kind, id, x, y);
}

void DrawCard(int id, int x, int y, uint8_t alpha, const std::string& first,
              const std::string& second, const std::string& corner) {
    TPainter* p = Painter();
    if (!p) return;
    TDxManagedTexture* picture = cards::Medium(id);
    if (picture)
        p->DrawImage(x, y, picture, WithAlpha(alpha, Unchanged));
    else
        p->FillRect(x, y, x + 89, y + 119, WithAlpha(alpha, LargeKindColor(CardInfo(id).Kind)));
    // Drawn over the picture and before the clipping is set, which would cut off the part of the
    // frame that reaches left of and above the card.
    if (TDxManagedTexture* frame = cards::Frame())
        p->DrawImage(x - 4, y - 3, frame, WithAlpha(alpha, Unchanged));
    p->SetFont(MainFont.font);
    p->SetClipping({x, y, x + 98, y + 128});
    p->TextOut(x + 10, y + 107, WithAlpha(alpha, 0xF08080), corner, AlignCenter, 0);
    p->TextOut(x + 78, y + 107, WithAlpha(alpha, 0x80F080), first + "/" + second, AlignCenter, 0);
    if (!picture) {
        const int n = WordCount(id);
        // The same centring with a step of 18 around y + 50: two words start at y + 32 and y + 50.
        NameWords(*p, id, x + 45, y - 9 * n + 50, 18, WithAlpha(alpha, CardText));
    }
    p->RestoreClipping();
}

void DrawLargeCard(int id, int x, int y, uint8_t alpha) {
    TPainter* p = Painter();
    if (!p) return;
    if (TDxManagedTexture* picture = cards::Large(id)) {
        p->DrawImage(x, y, picture, WithAlpha(alpha, Unchanged));
        return;
    }
    p->FillRect(x, y, x + 179, y + 239, WithAlpha(alpha, LargeKindColor(CardInfo(id).Kind)));
    p->SetFont(MainFont.font);
    p->SetClipping({x, y, x + 180, y + 240});
    const int n = WordCount(id);
    // Centred on the middle of the card, y + 120: three words start at y + 90, y + 110 and y +
    // 130.
    NameWords(*p, id, x + 90, y - 10 * n + 120, 20, WithAlpha(alpha, CardText));
    p->Rect(x, y, x + 179, y + 239, WithAlpha(alpha, CardText));
    p->RestoreClipping();
}

void DrawCardScaled(int id, const TRect& r, uint8_t alpha) {
    TPainter* p = Painter();
    if (!p || r.Empty()) return;
    TDxManagedTexture* picture = cards::Large(id);
    if (!picture) picture = cards::Medium(id);
    if (picture) {
        p->DrawScaled(static_cast<float>(r.left), static_cast<float>(r.top),
                      static_cast<float>(r.right), static_cast<float>(r.bottom), picture,
                      WithAlpha(alpha, Unchanged));
        return;
    }
    p->FillRect(r.left, r.top, r.right - 1, r.bottom - 1,
                WithAlpha(alpha, LargeKindColor(CardInfo(id).Kind)));
    p->SetFont(MainFont.font);
    // The name keeps its font size however small the rectangle is, so what does not fit is cut
    // here.
    p->SetClipping(r);
    const int n = WordCount(id);
    NameWords(*p, id, (r.left + r.right) / 2, (r.top + r.bottom) / 2 - 10 * n, 20,
              WithAlpha(alpha, CardText));
    p->Rect(r.left, r.top, r.right - 1, r.bottom - 1, WithAlpha(alpha, CardText));
    p->RestoreClipping();
}

void DrawCardSparkles(int x, int y, int kind) {
    TPainter* p = Painter();
    if (!p) return;
    // Drawn before the sheet is looked up, so the glow shows even when the sparkle picture is
    // missing.
    if (kind == 2) p->FillRect(x - 4, y - 3, x + 93, y + 124, 0x20FFF0E0);
    TDxManagedTexture* sheet = cards::Sparkles();
    if (!sheet) return;
    const int64_t t = TickCount();
    TParticle sparkles[200];
    for (int i = 1; i <= 200; ++i) {
        // The place on the ring, from 0 up to but not including 8, two units to a side. Every 50
        // ms each sparkle moves to the place its successor had, and the remainder closes the ring
        // after 200 steps.
        const double s = static_cast<double>((i + t / 50) % 200) * 8 / 200;
        // A point on the edge of the square from -1 to 1, stretched below to the card's shape: s =
        // 3 gives u = 1, v = 0 and so the point (46.5, -0.5) from the centre.
        double u, v;
        if (s < 2) {
            u = s - 1, v = 1;
        } else if (s < 4) {
            u = 1, v = 1 - (s - 2);
        } else if (s < 6) {
            u = 1 - (s - 4), v = -1;
        } else {
            u = -1, v = s - 7;
        }
        // Runs 0, 2 .. 22 along the ring and repeats every 12 sparkles, giving alphas from 25 to
        // 61; kind 2 shifts that to 33 to 70. The size hardly changes with it.
        int m = 2 * (i % 12);
        if (kind == 2) m += 5;
        const uint32_t a = static_cast<uint32_t>((2 * m + 30) * 100 / 120);
        TParticle& sp = sparkles[i - 1];
        sp.x = static_cast<float>(47 * u - 0.5);
        sp.y = static_cast<float>(-61 * v - 0.5);
        sp.z = 0;
        sp.color = a << 24 | 130u << 16 | 123u << 8 | 108u;
        sp.size = static_cast<float>(m / 5000.0 + 0.35);
        // The square of i gives neighbours unlike angles, so they do not turn as one.
        sp.angle = static_cast<float>(static_cast<double>(i) * i - t / 150.0);
        sp.cell = 11 | 1 << 8;
    }
    p->DrawParticles(x + 45, y + 61, 1.0f, 32, sheet, 200, sparkles);
}

}  // namespace orv
