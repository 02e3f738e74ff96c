// The texts of card drawing: letters of picture names, the words of the plain
// look and the lines of the information panel.
#include "engine/core/text_utils.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_drawing.h"

namespace orv {
namespace {

constexpr size_t PanelLineLength = 82;
constexpr size_t DescriptionStepLimit = 190;
constexpr int GoblinCatapultCard = 16, DwarvenTrebuchetCard = 105;

// 1-based position of the first c at position from or later, 0 for none.
size_t FindFrom(const std::string& s, char c, size_t from) {
    const size_t at = s.find(c, from - 1);
    return at == std::string::npos ? 0 : at + 1;
}

std::string KindWord(int kind) {
    switch (kind) {
        case ckCreature:
            return "creature";
        case ckSpell:
            return "spell";
        case ckBuilding:
            return "building";
        default:
            return "";
    }
}

// What a unit's hit does to a building or a tower: halved (rounded up) unless
// it is a siege attack; the Goblin Catapult and the Dwarven Trebuchet double it.
std::string StructureNote(int id, int attack, bool siege) {
    if (attack <= 0) return "";
    if (id == GoblinCatapultCard || id == DwarvenTrebuchetCard)
        return " (doubled against buildings and towers)";
    return siege ? "" : " (halved against buildings and towers)";
}

std::string AttackLabel(uint32_t flags) {
    const bool ranged = flags & FRANGEATTACK, siege = flags & FSIEGEATTACK;
    if (ranged && siege) return "Ranged siege attack: ";
    if (ranged) return "Ranged attack: ";
    if (siege) return "Melee siege attack: ";
    return "Melee attack: ";
}

}  // namespace

std::string CardLetters(const std::string& name) {
    std::string letters;
    for (char c : name) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
    }
    return letters;
}

std::vector<std::string> CardNameWords(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    for (char c : name + ' ') {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::vector<std::string> CutCardDescription(const std::string& text) {
    std::vector<std::string> lines;
    auto add = [&lines](std::string line) {
        if (!line.empty() && line.back() == '~') line.pop_back();
        lines.push_back(TrimText(line));
    };
    std::string rest = text;
    while (rest.size() > PanelLineLength) {
        // Positions count from 1: a line break mark from 65, else a full
        // stop from 72, else a comma from 72, else a blank from 82.
        size_t p = FindFrom(rest, '~', 65);
        if (p == 0 || p > 90) p = FindFrom(rest, '.', 72);
        if (p == 0 || p > 90) p = FindFrom(rest, ',', 72);
        if (p == 0 || p > 90) p = FindFrom(rest, ' ', 82);
        if (p == 0) break;
        add(rest.substr(0, p));
        rest = rest.substr(p);
    }
    if (!TrimText(rest).empty()) add(rest);
    return lines;
}

TCardInfoText CardInfoText(int id, int cost, int attack, int life, bool allSiege) {
    const TCardInfo& card = CardInfo(id);
    TCardInfoText t;
    t.name = card.Name;
    if (card.Flags & FUNDEAD) t.name += " (undead)";
    if (cost == CatalogueValue) cost = card.Cost & 0xFF;
    if (attack == CatalogueValue) attack = card.Attack;
    if (card.Kind == ckEnchantment) {
        t.kind = "Tower enchantment";
    } else if (card.Kind == ckTower) {
        t.kind = "Magic tower";
    } else {
        const std::string word = KindWord(card.Kind);
        t.kind = BookName(card.Book) + (word.empty() ? "" : " " + word);
    }
    t.kind += ", cost " + std::to_string(cost);
    t.lineStep = card.Description.size() <= DescriptionStepLimit ? 19 : 18;
    if (card.Kind == ckCreature || card.Kind == ckBuilding) {
        const uint32_t flags =
            card.Flags | (allSiege && card.Kind == ckCreature ? FSIEGEATTACK : 0);
        t.stats = AttackLabel(flags) + std::to_string(attack) +
                  StructureNote(id, attack, flags & FSIEGEATTACK) +
                  ", life: " + std::to_string(card.Life);
        if (life != CatalogueValue && life != card.Life) {
            const int difference = life - card.Life;
            t.stats += (difference > 0 ? "+" : "") + std::to_string(difference);
        }
    }
    if (!card.Description.empty()) t.description = CutCardDescription(card.Description);
    return t;
}

namespace {

// A tower's text without its last sentence, the one naming the tower it unlocks.
std::string WithoutUnlocks(const std::string& text) {
    const size_t at = text.find("Unlocks ");
    return TrimText(at == std::string::npos ? text : text.substr(0, at));
}

}  // namespace

TTowerInfoText TowerInfoText(int id) {
    const TCardInfo& card = CardInfo(id);
    TTowerInfoText t;
    t.abilities = WithoutUnlocks(card.Description);
    if (id == MageTowerCard) {
        t.next =
            "Build a first tower on it: Tower of Fire, Tower of Ice, Tower of Nature, Black "
            "Tower or Elemental tower.";
    } else if (const int upgrade = card.Upgrade & 0xFF; upgrade > 0) {
        const TCardInfo& u = CardInfo(upgrade);
        t.next = "Next: " + u.Name + " (" + BookName(u.Book) + ", cost " +
                 std::to_string(u.Cost & 0xFF) + "): " + WithoutUnlocks(u.Description);
    } else {
        t.next = "The last tower of its line.";
    }
    return t;
}

}  // namespace orv
