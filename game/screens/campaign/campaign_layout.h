// Where the campaign map screen puts things in each screen mode, as the
// artist laid them out in "layout.ctl" (section "Campaign\Mode" + n;
// docs/layout.md): the map's window, the mission panel with its texts and
// buttons, and the hero page over the map's window.
#pragma once

#include <string>

#include "engine/core/rect.h"

namespace orv {

class TControlFile;

constexpr int CampaignMapWidth = 2048, CampaignMapHeight = 1536;
constexpr int PaperWidth = 300, PaperHeight = 800;
constexpr int HeroPaperWidth = 1028, HeroPaperHeight = 768;
constexpr int MissionDotSize = 32;               // drawn centred on the mission's place
constexpr int MapFrame = 16;                     // the wooden frame around the map's window
constexpr int SkillCell = 64, SkillColumns = 6;  // images\campaign\skills: reward r in cell r - 1
constexpr int SpellsWidth = 480, SpellsHeight = 340;
constexpr int SpellRowPitch = 66, SpellRowTop = 8, SpellCardsLeft = 60, SpellRowWidth = 414;

// Mode 1 by default.
struct TCampaignLayout {
    TRect mapView{16, 16, 708, 752};
    TPoint paper{724, 0};
    TPoint title{874, 96};  // the centre of the title's lines
    TRect description{754, 150, 996, 518};
    TRect rewards{754, 524, 996, 578};
    TRect leftButton{784, 590, 964, 630};
    TRect play{784, 642, 964, 682};
    TRect exit{784, 694, 964, 734};
    TPoint heroPaper{16, 16};
    TPoint heroName{194, 46};      // the centre of the name on the plaque
    TRect hero{28, 80, 208, 332};  // the hero's picture, scaled into it
    TRect heroStats{28, 344, 200, 736};
    TPoint skills{212, 86};
    TRect skillsText{212, 286, 692, 338};
    TPoint spells{212, 346};
};

// Reads mode 1..3 from the file. False with the first missing or damaged key
// in error (the layout then holds what was read).
bool ReadCampaignLayout(const TControlFile& file, int mode, TCampaignLayout& layout,
                        std::string& error);
// From "layout.ctl" in the working folder; a file or key that is missing is
// logged and leaves the defaults of mode 1.
TCampaignLayout LoadCampaignLayout(int mode);

}  // namespace orv
