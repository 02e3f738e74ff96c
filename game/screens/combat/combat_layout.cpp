/*
 * Reads one screen mode's positions from the control file into a TCombatLayout. TReader remembers
 * the first error and turns later reads into zeros, so ReadCombatLayout can ask for key after key
 * without checks and look at the result once, at the end. LoadCombatLayout opens "layout.ctl" and
 * falls back to mode 1 when the wanted mode cannot be read in full. Slots, books, powers and
 * enchantments count from 1, so index 0 of their arrays is not filled.
 */
#include "game/screens/combat/combat_layout.h"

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

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The result has count entries even after an error, so Rect and Point may index it unchecked.
    // A list of the wrong length fails as a whole; a bad item keeps the numbers before it and
    // leaves zeros from there on.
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
                // The whole item has to be a decimal number: "12" passes, while "12px" stops at
                // the p and an empty item has no digits at all.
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
    TRect Rect(const std::string& key) {
        const std::vector<int> v = Numbers(key, 4);
        return {v[0], v[1], v[2], v[3]};
    }
    TPoint Point(const std::string& key) {
        const std::vector<int> v = Numbers(key, 2);
        return {v[0], v[1]};
    }
    int Number(const std::string& key) {
        if (!Ok()) return 0;
        const std::string path = section_ + "\\" + key;
        try {
            return file_.ReadInt(path);
        } catch (const std::exception& e) {
            error_ = path + ": " + ExceptionMessage(e);
            return 0;
        }
    }

private:
    const TControlFile& file_;
    std::string section_;
    std::string error_;
};

// Keys are relative to the reader's section: in mode 2, name "OwnStatus" reads
// "Combat\Mode2\OwnStatus\Panel" and so on.
void ReadStatus(TReader& r, const std::string& name, TStatusLayout& s) {
    s.panel = r.Rect(name + "\\Panel");
    s.portrait = r.Rect(name + "\\Portrait");
    s.name = r.Point(name + "\\Name");
    s.towerHP = r.Point(name + "\\TowerHP");
    for (int b = 1; b <= BookCount; ++b)
        s.powers[b] = r.Rect(name + "\\Power" + std::to_string(b));
    for (int k = 1; k <= MaxEnchantments; ++k)
        s.enchantments[k] = r.Rect(name + "\\Enchantment" + std::to_string(k));
}

}  // namespace

bool ReadCombatLayout(const TControlFile& file, int mode, TCombatLayout& l, std::string& error) {
    TReader r(file, "Combat\\Mode" + std::to_string(mode));
    const TPoint size = r.Point("Size");
    l.width = size.x;
    l.height = size.y;
    l.background = r.Point("Background");
    l.battlefieldImage = r.Point("BattlefieldImage");
    l.battlefield = r.Rect("Battlefield");
    for (int s = 1; s <= SlotCount; ++s) {
        l.slots[s] = r.Rect("Slots\\Slot" + std::to_string(s));
        l.frames[s] = r.Point("Frames\\Slot" + std::to_string(s));
    }
    l.own1st = r.Point("Lines\\Own1st");
    l.own2nd = r.Point("Lines\\Own2nd");
    l.enemy1st = r.Point("Lines\\Enemy1st");
    l.enemy2nd = r.Point("Lines\\Enemy2nd");
    ReadStatus(r, "OwnStatus", l.own);
    ReadStatus(r, "EnemyStatus", l.enemy);
    for (int b = 1; b <= BookCount; ++b) {
        const std::string n = std::to_string(b);
        l.books[b] = r.Rect("Books\\Book" + n);
        l.bookPowers[b] = r.Point("Books\\Power" + n);
        l.bookCards[b] = r.Point("Books\\Cards" + n);
    }
    l.cardPitch = r.Number("Books\\CardPitch");
    l.log = r.Rect("Log");
    l.logOnline = r.Rect("LogOnline");
    l.logLineHeight = r.Number("LogLineHeight");
    l.chatList = r.Rect("ChatList");
    l.chatBox = r.Rect("ChatBox");
    l.statusBar = r.Point("StatusBar");
    l.infoPlate = r.Rect("InfoPlate");
    l.cardInfo = r.Point("CardInfo");
    l.buttons = r.Rect("Buttons");
    l.turnBanner = r.Rect("TurnBanner");
    // The reader kept the first failure only, so error names the key that broke the reading and is
    // empty on success.
    error = r.Error();
    return r.Ok();
}

TCombatLayout LoadCombatLayout(int mode) {
    TCombatLayout layout;
    std::string error;
    try {
        TControlFile file("layout.ctl");
        if (ReadCombatLayout(file, mode, layout, error)) return layout;
        // The second reading sets the same members again, so no position of the failed mode is
        // mixed into mode 1. If mode 1 itself was asked for, a retry would fail alike and is left
        // out.
        if (mode != 1) {
            LogLineAlways("Combat layout of mode " + std::to_string(mode) + ": " + error);
            if (ReadCombatLayout(file, 1, layout, error)) return layout;
        }
    } catch (const std::exception& e) {
        error = ExceptionMessage(e);
    }
    LogLineAlways("Combat layout: " + error);
    return layout;
}

}  // namespace orv
