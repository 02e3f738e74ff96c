/*
 * Works out what the campaign map and the hero page show, without drawing and without keeping
 * state. Mission states come from the player's record, places and texts from the campaign, and the
 * functions here combine the two for hit tests, scrolling and lists. Text wrapping relies on a
 * measuring function passed in, so it needs no font of its own.
 */
#include "game/screens/campaign/campaign_map.h"

#include <algorithm>

#include "game/rules/card_catalogue.h"
#include "game/screens/campaign/campaign_layout.h"
#include "game/screens/campaign/mission_rules.h"

namespace orv {
namespace {

// The sort class of a card in the hero's books.
int BookClass(int card) {
    // The result serves only for ordering. The tower test comes first, so a tower sorts in front
    // whatever its flags say.
    const TCardInfo& info = CardInfo(card);
    if (info.Kind == ckTower) return 0;
    if (info.Flags & FBASIC) return 1;
    if (info.Flags & FADVANCED) return 3;
    return 2;
}

uint8_t StateOf(const TPlayerRecord& record, int mission) {
    // A number outside 1..MaxMissions gives state 0 and never reaches the record.
    return mission >= 1 && mission <= MaxMissions ? record.MissionState(mission) : 0;
}

// Cuts a word that is wider than a line into pieces that fit.
void CutWord(const std::string& word, int width, const TTextMeasure& measure,
             std::vector<std::string>& lines) {
    std::string piece;
    for (char c : word) {
        // The test for an empty piece guarantees progress: a single character wider than the line
        // still gets a line of its own.
        if (!piece.empty() && measure(piece + c) > width) {
            lines.push_back(piece);
            piece.clear();
        }
        piece += c;
    }
    if (!piece.empty()) lines.push_back(piece);
}

void WrapParagraph(const std::string& text, int width, const TTextMeasure& measure,
                   std::vector<std::string>& lines) {
    std::string line;
    size_t i = 0;
    bool any = false;
    while (i < text.size()) {
        // Skipping runs of spaces here means that several spaces between words shrink to one and
        // leading ones vanish.
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        if (end == i) break;
        const std::string word = text.substr(i, end - i);
        i = end;
        any = true;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        if (measure(word) <= width) {
            line = word;
        } else {
            CutWord(word, width, measure, lines);
            // The last piece goes back into the open line, so the next word can follow it on the
            // same line. A word is never empty here, so CutWord has added at least one piece.
            line = lines.back();
            lines.pop_back();
        }
    }
    // A paragraph without words still yields one empty line, which is how blank lines survive.
    if (!line.empty() || !any) lines.push_back(line);
}

}  // namespace

bool MissionShown(uint8_t state) {
    return state == MissionAvailable || state == MissionCompleted || state == MissionRevealed;
}

bool MissionPlayable(uint8_t state) {
    return state == MissionAvailable;
}

int MissionAt(const TCampaign& campaign, const TPlayerRecord& record, int mapX, int mapY) {
    constexpr int half = MissionDotSize / 2;
    int found = 0;
    for (const TMission& m : campaign.Missions) {
        const uint8_t state = StateOf(record, m.Number);
        if (!MissionShown(state)) continue;
        // The box is half open: with half = 16, a place at x = 100 covers 84..115, exactly 32
        // pixels.
        if (mapX < m.Place.X - half || mapX >= m.Place.X + half || mapY < m.Place.Y - half ||
            mapY >= m.Place.Y + half)
            continue;
        // A playable mission ends the search at once; otherwise the first shown dot in campaign
        // order is kept while later ones are still checked for a playable one.
        if (MissionPlayable(state)) return m.Number;
        if (!found) found = m.Number;
    }
    return found;
}

std::vector<int> AvailableMissions(const TCampaign& campaign, const TPlayerRecord& record) {
    std::vector<int> out;
    for (const TMission& m : campaign.Missions)
        if (MissionPlayable(StateOf(record, m.Number))) out.push_back(m.Number);
    return out;
}

TPoint ClampMapScroll(TPoint scroll, int viewWidth, int viewHeight) {
    // The lower bound of 0 keeps the range valid for std::clamp when the window is larger than the
    // map. A window 692 wide scrolls over 0..1356.
    const int maxX = std::max(0, CampaignMapWidth - viewWidth);
    const int maxY = std::max(0, CampaignMapHeight - viewHeight);
    return {std::clamp(scroll.x, 0, maxX), std::clamp(scroll.y, 0, maxY)};
}

TPoint CentreMapScroll(TPoint centre, int viewWidth, int viewHeight) {
    return ClampMapScroll({centre.x - viewWidth / 2, centre.y - viewHeight / 2}, viewWidth,
                          viewHeight);
}

TPoint AvailableCentre(const TCampaign& campaign, const TPlayerRecord& record) {
    long sumX = 0, sumY = 0, n = 0;
    for (int m : AvailableMissions(campaign, record)) {
        // No null test is needed: the numbers were just taken from this same campaign.
        const TMapPoint& p = campaign.Mission(m)->Place;
        sumX += p.X;
        sumY += p.Y;
        ++n;
    }
    if (n == 0) return {CampaignMapWidth / 2, CampaignMapHeight / 2};
    return {static_cast<int>(sumX / n), static_cast<int>(sumY / n)};
}

std::vector<std::string> WrapText(const std::string& text, int width, const TTextMeasure& measure) {
    std::vector<std::string> lines;
    std::string paragraph;
    auto flush = [&] {
        WrapParagraph(paragraph, width, measure, lines);
        paragraph.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '~' || c == '\n') {
            flush();
        } else {
            // A tab becomes a space and so a place where the line may break.
            paragraph += c == '\t' ? ' ' : c;
        }
    }
    // Closes the last paragraph, which has no break after it. Empty text therefore gives one empty
    // line, and a final "~" adds one.
    flush();
    return lines;
}

std::string MissionRewardText(const TMission& mission) {
    std::string text;
    for (const TRewardItem& item : mission.Rewards) {
        std::string part;
        switch (item.Kind) {
            case TRewardKind::Reward:
                // Rewards count from 1 in the campaign file, but Reward() is asked with an index
                // from 0.
                part = Reward(item.Value - 1).Name;
                break;
            case TRewardKind::Card:
                part = CardInfo(item.Value).Name + " (card)";
                break;
            case TRewardKind::HP:
                part = "+" + std::to_string(item.Value) + " HP";
                break;
            // Losing a card adds no text: the empty part is skipped below, so a mission that only
            // takes cards yields an empty string.
            case TRewardKind::RemoveCard:
                break;
        }
        if (part.empty()) continue;
        text += text.empty() ? "Reward: " + part : ", " + part;
    }
    return text;
}

std::vector<std::string> HeroAbilityLines(const TPlayerRecord& record) {
    const THeroStats s = HeroStatsOf(record);
    std::vector<std::string> lines;
    lines.push_back("Tower life: " + std::to_string(s.Life()));
    if (s.Attack > 0)
        lines.push_back("Attack: " + std::to_string(s.Attack) +
                        ((s.ExtraFlags & FRANGEATTACK) ? " (ranged)" : ""));
    if (s.ExtraFlags & FHARDENED) lines.push_back("Takes 1 less damage");
    for (int b = 1; b <= BookCount; ++b)
        if (s.PowerBonus[b] > 0)
            lines.push_back(BookName(b) + " power: +" + std::to_string(s.PowerBonus[b]));
    return lines;
}

std::vector<int> OwnedBookCards(const TPlayerRecord& record, int book) {
    std::vector<int> cards;
    for (int c = 1; c <= LastCardId; ++c) {
        if (!record.OwnsCard(c)) continue;
        const TCardInfo& info = CardInfo(c);
        if (info.Kind == ckNone || info.Book != book) continue;
        cards.push_back(c);
    }
    // The cards were gathered by rising id, and the stable sort keeps that order within each
    // class.
    std::stable_sort(cards.begin(), cards.end(),
                     [](int a, int b) { return BookClass(a) < BookClass(b); });
    return cards;
}

int CompletedMissions(const TCampaign& campaign, const TPlayerRecord& record) {
    int n = 0;
    for (const TMission& m : campaign.Missions)
        if (StateOf(record, m.Number) == MissionCompleted) ++n;
    return n;
}

int BookRowPitch(int cards, int width) {
    constexpr int cell = 47, card = 45;
    // n cards need (n - 1) * 47 + 45 pixels. In a width of 414, 8 cards need 374 and keep the
    // pitch of 47; 9 would need 421, so they get (414 - 45) / 8 = 46.
    if (cards <= 1 || (cards - 1) * cell + card <= width) return cell;
    // Below a pitch of 8 the cards are not squeezed further, and a very full row then runs past
    // width.
    return std::max(8, (width - card) / (cards - 1));
}

}  // namespace orv
