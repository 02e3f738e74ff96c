/*
 * Reads the places of the campaign map screen from a control file, one section per screen mode. A
 * small reader remembers the first error it meets, and from then on hands back the fallback it is
 * given, so the whole list of keys can be read without checks and judged once at the end. The
 * loader tries the wanted mode, then mode 1, then the built-in defaults, and logs each step down.
 */
#include "game/screens/campaign/campaign_layout.h"

#include <cstdlib>
#include <vector>

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"

namespace orv {
namespace {

class TReader {
public:
    TReader(const TControlFile& file, const std::string& section)
        : file_(file), section_(section) {}

    // The message doubles as the state: while it is empty, everything read so far was good.
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    TRect Rect(const std::string& key, const TRect& fallback) {
        const std::vector<int> v = Numbers(key, 4);
        return Ok() ? TRect{v[0], v[1], v[2], v[3]} : fallback;
    }
    TPoint Point(const std::string& key, const TPoint& fallback) {
        const std::vector<int> v = Numbers(key, 2);
        return Ok() ? TPoint{v[0], v[1]} : fallback;
    }

private:
    // The result has count elements on failure too, so the callers could index it at any time;
    // they test Ok() first and then use the fallback instead.
    std::vector<int> Numbers(const std::string& key, size_t count) {
        std::vector<int> values(count, 0);
        if (!Ok()) return values;
        const std::string path = section_ + "\\" + key;
        try {
            const std::vector<std::string> items = file_.ReadList(path);
            if (items.size() != count) {
                error_ = path + ": " + std::to_string(count) + " numbers expected";
                return values;
            }
            for (size_t i = 0; i < count; ++i) {
                char* end = nullptr;
                const long v = std::strtol(items[i].c_str(), &end, 10);
                // Refuses an item without digits as well as one with a tail: "12px" stops at "p",
                // so end is not at the terminator.
                if (end == items[i].c_str() || *end != '\0') {
                    error_ = path + ": not a number: " + items[i];
                    return values;
                }
                values[i] = static_cast<int>(v);
            }
        } catch (const std::exception& e) {
            error_ = path + ": " + ExceptionMessage(e);
        }
        return values;
    }

    const TControlFile& file_;
    std::string section_;
    std::string error_;
};

}  // namespace

bool ReadCampaignLayout(const TControlFile& file, int mode, TCampaignLayout& l,
                        std::string& error) {
    TReader r(file, "Campaign\\Mode" + std::to_string(mode));
    // Each field is its own fallback, so a key that fails leaves the field as it came in.
    l.mapView = r.Rect("MapView", l.mapView);
    l.paper = r.Point("Paper", l.paper);
    l.title = r.Point("Title", l.title);
    l.description = r.Rect("Description", l.description);
    l.rewards = r.Rect("Rewards", l.rewards);
    l.leftButton = r.Rect("LeftBtn", l.leftButton);
    l.play = r.Rect("Play", l.play);
    l.exit = r.Rect("Exit", l.exit);
    l.heroPaper = r.Point("HeroPaper", l.heroPaper);
    l.heroName = r.Point("HeroName", l.heroName);
    l.hero = r.Rect("Hero", l.hero);
    l.heroStats = r.Rect("HeroStats", l.heroStats);
    l.skills = r.Point("Skills", l.skills);
    l.skillsText = r.Rect("SkillsText", l.skillsText);
    l.spells = r.Point("Spells", l.spells);
    error = r.Error();
    return r.Ok();
}

TCampaignLayout LoadCampaignLayout(int mode) {
    std::string error;
    try {
        TControlFile file("layout.ctl");
        TCampaignLayout layout;
        if (ReadCampaignLayout(file, mode, layout, error)) return layout;
        if (mode != 1) {
            LogLineAlways("Campaign layout of mode " + std::to_string(mode) + ": " + error);
            // The failed read may have filled some fields from the other mode; starting afresh
            // keeps the two modes from mixing.
            layout = {};
            if (ReadCampaignLayout(file, 1, layout, error)) return layout;
        }
    } catch (const std::exception& e) {
        error = ExceptionMessage(e);
    }
    LogLineAlways("Campaign layout: " + error);
    return {};
}

}  // namespace orv
