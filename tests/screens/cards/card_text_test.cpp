// The texts of card drawing: picture names, the plain look's words, and the
// lines of the information panel (kind, attack label, life difference, the
// description cut into lines).
#include <gtest/gtest.h>

#include <string>

#include "game/rules/card_catalogue.h"
#include "game/screens/cards/card_drawing.h"

namespace orv {
namespace {

int IdOf(const std::string& name) {
    for (int id = 0; id <= LastCardId; ++id)
        if (CardInfo(id).Name == name) return id;
    ADD_FAILURE() << "no card " << name;
    return 0;
}

TEST(CardText, PictureNamesKeepOnlyLetters) {
    EXPECT_EQ(CardLetters("Mage Tower"), "MageTower");
    EXPECT_EQ(CardLetters("Goblin Spell-caster"), "GoblinSpellcaster");
    EXPECT_EQ(CardLetters("Demon-Trapper"), "DemonTrapper");
    EXPECT_EQ(CardNameWords("Tower of  Eternal Ice"),
              (std::vector<std::string>{"Tower", "of", "Eternal", "Ice"}));
}

TEST(CardText, PanelLinesByKindAttackAndLife) {
    struct Case {
        int id, cost, attack, life;
        std::string name, kind, stats;
    };
    const int warrior = IdOf("Goblin Warrior"), catapult = IdOf("Goblin Catapult");
    const int skeleton = IdOf("Skeleton"), rain = IdOf("Fire Rain"), stakes = IdOf("Stakes");
    const int tower = IdOf("Tower of Fire"), dragon = IdOf("Dragon");
    const int storms = IdOf("Tower of Storms"), circle = IdOf("Stone Circle");
    const std::string Halved = " (halved against buildings and towers)";
    const Case cases[] = {
        // Catalogue values, and given ones that differ.
        {warrior, CatalogueValue, CatalogueValue, CatalogueValue, "Goblin Warrior",
         "Fire creature, cost 2", "Melee attack: 4" + Halved + ", life: 12"},
        {warrior, 0, 6, 14, "Goblin Warrior", "Fire creature, cost 0",
         "Melee attack: 6" + Halved + ", life: 12+2"},
        {warrior, 1, 4, 9, "Goblin Warrior", "Fire creature, cost 1",
         "Melee attack: 4" + Halved + ", life: 12-3"},
        {warrior, 2, 4, 12, "Goblin Warrior", "Fire creature, cost 2",
         "Melee attack: 4" + Halved + ", life: 12"},
        // Ranged and siege together; the catapult doubles its damage to buildings.
        {catapult, CatalogueValue, CatalogueValue, CatalogueValue, "Goblin Catapult",
         "Fire creature, cost 8",
         "Ranged siege attack: 6 (doubled against buildings and towers), life: 18"},
        {dragon, CatalogueValue, CatalogueValue, CatalogueValue, "Dragon", "Fire creature, cost 12",
         "Melee siege attack: 8, life: 40"},
        // Undead in the name; a spell has no attack line.
        {skeleton, CatalogueValue, CatalogueValue, CatalogueValue, "Skeleton (undead)",
         "Death creature, cost 1", "Melee attack: 3" + Halved + ", life: 8"},
        // A building that attacks is halved too; one without attack says nothing of it.
        {storms, CatalogueValue, CatalogueValue, CatalogueValue, "Tower of Storms",
         "Ice building, cost 12", "Ranged attack: 3" + Halved + ", life: 20"},
        {circle, CatalogueValue, CatalogueValue, CatalogueValue, "Stone Circle",
         "Nature building, cost 6", "Melee attack: 0, life: 16"},
        {rain, CatalogueValue, CatalogueValue, CatalogueValue, "Fire Rain", "Fire spell, cost 2",
         ""},
        {stakes, CatalogueValue, CatalogueValue, CatalogueValue, "Stakes",
         "Tower enchantment, cost 7", ""},
        {tower, CatalogueValue, CatalogueValue, CatalogueValue, "Tower of Fire",
         "Magic tower, cost 1", ""},
    };
    for (const Case& c : cases) {
        const TCardInfoText t = CardInfoText(c.id, c.cost, c.attack, c.life);
        EXPECT_EQ(t.name, c.name) << c.id;
        EXPECT_EQ(t.kind, c.kind) << c.id;
        EXPECT_EQ(t.stats, c.stats) << c.id << " life " << c.life;
    }
    // Under a Tower of Eternal Ice every creature hits buildings in full.
    EXPECT_EQ(CardInfoText(warrior, CatalogueValue, CatalogueValue, CatalogueValue, true).stats,
              "Melee siege attack: 4, life: 12");
}

TEST(CardText, ATowerTellsItsAbilitiesAndWhatTheNextOneGives) {
    const TTowerInfoText fire = TowerInfoText(IdOf("Tower of Fire"));
    EXPECT_EQ(fire.abilities,
              "Player receives + 2 Fire cards in spell book. Any damage dealt by player's spells "
              "is increased by 1.");
    EXPECT_EQ(fire.next.rfind("Next: Flaming Tower (Fire, cost 3): Player receives + 4 Fire", 0),
              0u);
    EXPECT_EQ(fire.next.find("Unlocks"), std::string::npos);
    const TTowerInfoText mage = TowerInfoText(MageTowerCard);
    EXPECT_EQ(mage.abilities, "");
    EXPECT_NE(mage.next.find("Tower of Fire, Tower of Ice, Tower of Nature"), std::string::npos);
    EXPECT_EQ(TowerInfoText(IdOf("Infernal Tower")).next, "The last tower of its line.");
}

TEST(CardText, DescriptionsAreCutAtStopsCommasAndBlanks) {
    // 83 characters with a full stop at position 75 (counting from 1).
    const std::string stop = std::string(74, 'a') + ". rest ok";
    ASSERT_EQ(stop.size(), 83u);
    EXPECT_EQ(CutCardDescription(stop),
              (std::vector<std::string>{std::string(74, 'a') + ".", "rest ok"}));
    // No stop: a comma from 72 on; failing that a blank from 82 on.
    const std::string comma = std::string(75, 'b') + ",tail and more";
    EXPECT_EQ(CutCardDescription(comma),
              (std::vector<std::string>{std::string(75, 'b') + ",", "tail and more"}));
    const std::string blank = std::string(83, 'c') + " end";
    EXPECT_EQ(CutCardDescription(blank), (std::vector<std::string>{std::string(83, 'c'), "end"}));
    // A line mark from 65 on ends a line; a short text is one trimmed line.
    const std::string mark = std::string(66, 'd') + "~" + std::string(20, 'e');
    EXPECT_EQ(CutCardDescription(mark),
              (std::vector<std::string>{std::string(66, 'd'), std::string(20, 'e')}));
    EXPECT_EQ(CutCardDescription("  Attacks all "), (std::vector<std::string>{"Attacks all"}));
    // A long text without any place to cut stays whole.
    EXPECT_EQ(CutCardDescription(std::string(100, 'f')).size(), 1u);
}

TEST(CardText, TheLineStepNarrowsForLongDescriptions) {
    EXPECT_EQ(CardInfoText(IdOf("Goblin Warrior"), CatalogueValue, CatalogueValue, CatalogueValue)
                  .lineStep,
              19);
    int longest = 0;
    for (int id = 1; id <= LastCardId; ++id) {
        if (CardInfo(id).Description.size() > CardInfo(longest).Description.size()) longest = id;
    }
    ASSERT_GT(CardInfo(longest).Description.size(), 190u);
    EXPECT_EQ(CardInfoText(longest, CatalogueValue, CatalogueValue, CatalogueValue).lineStep, 18);
}

TEST(CardText, GreyCopiesKeepAlphaAndWeighTheChannels) {
    // L = (35 b + 110 g + 70 r) div 256; alpha and bits 0x0C10 stay.
    EXPECT_EQ(GreyPixel(0xFF000000u), 0xFF000000u);
    EXPECT_EQ(GreyPixel(0x80FFFFFFu), 0x80000C10u + 214u * 0x010101u);
    EXPECT_EQ(GreyPixel(0xFF2040A0u),
              0xFF000000u + ((35 * 0xA0 + 110 * 0x40 + 70 * 0x20) / 256) * 0x010101u);
}

}  // namespace
}  // namespace orv
