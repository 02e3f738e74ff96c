// What the campaign map shows, apart from drawing it: which missions have a
// dot and which one lies under a point, where the map's window may scroll and
// where it is centred, the texts of the mission panel (wrapped to its width)
// and what the hero page lists (abilities, owned rewards and cards).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/rect.h"
#include "game/screens/campaign/campaign_file.h"
#include "game/screens/campaign/player_file.h"

namespace orv {

// A dot is drawn for available, completed and revealed missions.
bool MissionShown(uint8_t state);
bool MissionPlayable(uint8_t state);  // state 1: it may be selected and played

// The mission whose dot (32 x 32, centred on its place) holds the map point;
// an available one wins over the others; 0 for none.
int MissionAt(const TCampaign& campaign, const TPlayerRecord& record, int mapX, int mapY);
// The available missions in order.
std::vector<int> AvailableMissions(const TCampaign& campaign, const TPlayerRecord& record);

// The scroll (the map point at the window's top-left corner) kept inside the
// map: 0..map size - window size on each axis (0 when the window is larger).
TPoint ClampMapScroll(TPoint scroll, int viewWidth, int viewHeight);
// The scroll that puts the map point in the middle of the window, clamped.
TPoint CentreMapScroll(TPoint centre, int viewWidth, int viewHeight);
// The average place of the available missions; the middle of the map when
// there is none.
TPoint AvailableCentre(const TCampaign& campaign, const TPlayerRecord& record);

// The text in lines no wider than width by measure: "~", CR LF and LF break
// lines; words longer than a line are cut. Empty lines are kept.
using TTextMeasure = std::function<int(const std::string&)>;
std::vector<std::string> WrapText(const std::string& text, int width, const TTextMeasure& measure);

// "Reward: " and what the mission gives when won ("Firebolt (card)", a
// reward's name, "+4 HP"), joined by ", "; empty when it gives nothing.
std::string MissionRewardText(const TMission& mission);

// The hero page.
// What the owned rewards give in a duel, one line each ("Tower life: 14", ...).
std::vector<std::string> HeroAbilityLines(const TPlayerRecord& record);
// The owned cards of a book (1..5) in the order the duel's books sort them
// (towers, basic, ordinary, advanced), then by id.
std::vector<int> OwnedBookCards(const TPlayerRecord& record, int book);
// Completed missions of the campaign's.
int CompletedMissions(const TCampaign& campaign, const TPlayerRecord& record);

// Where the n cards of a spell-book row go: the pitch between their left
// edges, 47 while they fit in width, less when they must overlap.
int BookRowPitch(int cards, int width);

}  // namespace orv
