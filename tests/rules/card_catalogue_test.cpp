// The compiled catalogue, its range checks, the derived sets and cardinfo.dat.
#include "game/rules/card_catalogue.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "game/rules/card_info_file.h"
#include "game/rules/duel.h"

namespace orv {
namespace {

// Compares chosen rows field by field, from the first id, -1, to the last, 146. Entries are told
// apart by id and not by name: 118 and 119 are both "Allister", but only 119 is a creature.
TEST(CardCatalogue, Rows) {
    struct Case {
        int id;
        const char* name;
        int kind, book, cost, attack, life, upgrade;
        uint32_t flags;
        int ai;
    };
    const Case cases[] = {
        {-1, "Skip", ckNone, 0, 0, 0, 0, 0, 0, 0},
        {0, "Mage Tower", ckTower, 0, 0, 0, 40, 0, 0, 0},
        {1, "Goblin Warrior", ckCreature, 1, 2, 4, 12, 2, 0, 0},
        {8, "Cultist", ckCreature, 1, 3, 2, 12, 0, 0x100402, 20},
        {18, "Demon Lord", ckCreature, 1, 11, 9, 32, 0, 0x4808, 5},
        {26, "Ice Elemental", ckCreature, 2, 2, 5, 14, 0, 0x400, -5},
        {38, "Tower of Storms", ckBuilding, 2, 12, 3, 20, 0, 0x406, 30},
        {44, "Saboteur", ckCreature, 0, 0, 3, 10, 0, 0x29, 0},
        {48, "Cure", ckSpell, 3, 2, 2, 5, 0, 0x400, 0},
        {66, "Ancient Tree Tower", ckTower, 3, 13, 0, 90, 0, 0, 14},
        {70, "Skeleton", ckCreature, 4, 1, 3, 8, 71, 0x2000, 0},
        {91, "Assassin", ckCreature, 4, 0, 5, 11, 0, 0x100023, 0},
        {102, "Elemental tower", ckTower, 5, 5, 0, 50, 107, 0, 1},
        {103, "Mechanical tower", ckNone, 0, 8, 0, 50, 0, 0x8, 0},
        {108, "Fortified Tower", ckBuilding, 5, 12, 5, 40, 0, 0x100, 8},
        {118, "Allister", ckNone, 0, 0, 0, 0, 0, 0, 0},
        {119, "Allister", ckCreature, 0, 0, 0, 10, 0, 0x1000, 0},
        {129, "Lesser Ice Elemental", ckCreature, 2, 2, 5, 14, 0, 0x1000, -4},
        {138, "Greater Curse", ckSpell, 4, 8, 0, 0, 0, 0x1000, 0},
        {145, "Healing Aura", ckNone, 0, 0, 0, 0, 0, 0, 0},
        {146, "", ckNone, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TCardInfo& info = CardInfo(c.id);
        // Adds the id to any failure in the loop body, which would otherwise not show the row.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(info.Name, c.name);
        EXPECT_EQ(info.Kind, c.kind);
        EXPECT_EQ(info.Book, c.book);
        EXPECT_EQ(info.Cost, c.cost);
        EXPECT_EQ(info.Attack, c.attack);
        EXPECT_EQ(info.Life, c.life);
        // For a tower this is the id of the next one, as with 102 leading to 107, and 0 means
        // there is none.
        EXPECT_EQ(info.Upgrade, static_cast<uint32_t>(c.upgrade));
        EXPECT_EQ(info.Flags, c.flags);
        EXPECT_EQ(info.AIValue, c.ai);
    }
    EXPECT_EQ(CardInfo(4).Description, "Deals 3 damage to all enemy creatures.");
    EXPECT_EQ(CardInfo(33).Description,
              "Destroys the weakest enemy building and places ally \"Saboteur\" (creature) "
              "in its place.");
    EXPECT_EQ(CardInfo(119).Description, "Young wizard");
    EXPECT_EQ(Reward(15).Name, "Knowledge of Death");
    EXPECT_EQ(Reward(17).Description,
              "You gain additional 1 Power of each element at the start of battle.");
    EXPECT_EQ(BookName(0), "Special");
    EXPECT_EQ(BookName(5), "Craft");
}

// Holds each entry to the limits that the other code may rely on: a cost below 256, attack and
// life within a signed byte, a name of at most 23 characters and a book from 0 to 5.
TEST(CardCatalogue, EveryEntryFitsTheBoard) {
    int described = 0, blank = 0;
    for (int id = FirstCardId; id <= LastCardId; ++id) {
        const TCardInfo& c = CardInfo(id);
        SCOPED_TRACE(id);
        EXPECT_LT(c.Cost, 256);
        EXPECT_GE(c.Attack, -128);
        EXPECT_LE(c.Attack, 127);
        EXPECT_GE(c.Life, -128);
        EXPECT_LE(c.Life, 127);
        EXPECT_LE(c.Name.size(), 23u);
        EXPECT_LE(c.Book, 5);
        described += !c.Description.empty();
        // An unnamed entry is a gap in the numbering. It can be looked up, but must have no kind
        // and no book.
        if (c.Name.empty()) {
            ++blank;
            EXPECT_EQ(c.Kind, ckNone);
            EXPECT_EQ(c.Book, 0);
        }
    }
    // Exact totals, so giving a card its first description, or naming a blank entry, means
    // changing these numbers too.
    EXPECT_EQ(described, 106);
    EXPECT_EQ(blank, 24);
}

// Tries the first value past each end. Ids start at -1, so the lowest bad one is -2, and 146 is
// accepted although it is blank.
TEST(CardCatalogue, RangeChecks) {
    EXPECT_THROW(CardInfo(-2), ERangeError);
    EXPECT_THROW(CardInfo(147), ERangeError);
    EXPECT_THROW(BookName(6), ERangeError);
    EXPECT_THROW(Reward(18), ERangeError);
    EXPECT_NO_THROW(CardInfo(146));
}

TEST(CardCatalogue, TowerLinesFollowTheUpgrades) {
    // The next tower is recorded both in NextTowerOf and in the Upgrade field, and the two must
    // agree when a line is changed.
    for (int tower : {6, 15, 28, 35, 51, 58, 75, 80, 102})
        EXPECT_EQ(static_cast<uint32_t>(NextTowerOf(tower)), CardInfo(tower).Upgrade) << tower;
    // 0 stands for the end of a line. It is also the id of the Mage Tower, which therefore cannot
    // be anyone's next tower.
    for (int last : {21, 43, 66, 90, 107})
        EXPECT_EQ(NextTowerOf(last), 0);
    // The Mage Tower may become the first tower of any line, but cannot skip to a later one such
    // as 15, and one line does not lead into another.
    for (int first : FirstTowers)
        EXPECT_TRUE(IsNextTower(MageTowerCard, first));
    EXPECT_FALSE(IsNextTower(MageTowerCard, 15));
    EXPECT_FALSE(IsNextTower(6, 35));
    for (int demon : DemonCards)
        EXPECT_EQ(CardInfo(demon).Book, 1);
}

class CardInfoFile : public ::testing::Test {
protected:
    // Loading text changes the catalogue that CardInfo reads everywhere, so it is put back after
    // each test.
    void TearDown() override { ResetCardCatalogue(); }
};

TEST_F(CardInfoFile, StatementsChangeTheSelectedEntry) {
    int errors = LoadCardInfoText(
        "# a comment\r\n"
        "\n"
        "ID: 25\n"
        "name:  A wolf with a name that is far too long  \n"
        "COST: 4\n"
        "Attack: -7\n"
        "LIFE: 120\n"
        "ELEMENT: 3\n"
        "CARDTYPE: building\n"
        "FLAGS: FRANGEATTACK, fsiegeattack, FRANGEATTACK, UNKNOWN\n"
        "DESC: Howls.\n"
        "SOMEKEY: ignored\n"
        "a long key here: ignored, its colon stands too far right\n"
        "ID:26\n"
        "CARDTYPE: dragon\n");
    // Only bad lines count as errors. Comments, blank lines, unknown keys, unknown flags and an
    // unknown card type are passed over silently.
    EXPECT_EQ(errors, 0);
    const TCardInfo& wolf = CardInfo(25);
    // Spaces around the value are trimmed and the rest is cut to 23 characters, which ends right
    // after "that".
    EXPECT_EQ(wolf.Name, "A wolf with a name that");
    EXPECT_EQ(wolf.Cost, 4);
    EXPECT_EQ(wolf.Attack, -7);
    EXPECT_EQ(wolf.Life, 120);
    EXPECT_EQ(wolf.Book, 3);
    EXPECT_EQ(wolf.Kind, ckBuilding);
    // Flag values are added up, not combined bit by bit: FRANGEATTACK, worth 2, is named twice, so
    // the sum is 12 and not 10. The unknown flag adds nothing.
    EXPECT_EQ(wolf.Flags, 2u + 8u + 2u);
    EXPECT_EQ(wolf.Description, "Howls.");
    EXPECT_EQ(CardInfo(26).Kind, ckCreature);  // an unknown kind leaves it
    // The compiled entry stays readable beside the changed one.
    EXPECT_EQ(CompiledCardInfo(25).Name, "Snow Wolf");
}

TEST_F(CardInfoFile, BadLinesAreLoggedAndSkipped) {
    struct Case {
        const char* text;
        int errors;
    };
    // A bad ID line also drops the current selection, so the statement after it is a second error
    // and does not fall on the card chosen before. ID -1 is refused here although CardInfo accepts
    // it.
    const Case cases[] = {
        {"NAME: Nobody\n", 1},           // no ID yet
        {"ID: 147\nNAME: Nobody\n", 2},  // ID out of range, then nothing selected
        {"ID: -1\n", 1},
        {"ID: 5\nCOST: 256\n", 1},
        {"ID: 5\nCOST: cheap\n", 1},
        {"ID: 5\nATTACK: 40000\n", 1},
        {"ID: 5\nELEMENT: 6\n", 1},  // no such book
        {"ID: 5\nLIFE: 15\nID: x\nLIFE: 3\n", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadCardInfoText(c.text), c.errors) << c.text;
        // These are the compiled values of card 5; a rejected value is neither clamped nor partly
        // stored.
        EXPECT_EQ(CardInfo(5).Cost, 5) << c.text;
        EXPECT_EQ(CardInfo(5).Book, 1) << c.text;
        EXPECT_EQ(CardInfo(5).Attack, 0) << c.text;
        // The last case does change Life, so the catalogue is reset between cases to keep them
        // independent.
        ResetCardCatalogue();
    }
    LoadCardInfoText("ID: 5\nLIFE: 15\nID: x\nLIFE: 3\n");
    // The 15 was set while card 5 was selected, and the 3 after the bad ID did not reach it.
    EXPECT_EQ(CardInfo(5).Life, 15);
}

TEST_F(CardInfoFile, MissingFileChangesNothing) {
    // A missing file is reported by the return value and not by an exception.
    EXPECT_FALSE(LoadCardInfo("/nonexistent/cardinfo.dat"));
    EXPECT_EQ(CardInfo(25).Name, "Snow Wolf");
}

TEST_F(CardInfoFile, DuelsOnTheCompiledCatalogueIgnoreIt) {
    LoadCardInfoText("ID: 25\nATTACK: 50\n");
    TDuel local, online;
    // The choice belongs to each duel: with one loaded text, local sees the changed attack of 50
    // and online the compiled 5.
    online.UseCompiledCatalogue(true);
    EXPECT_EQ(local.Info(25).Attack, 50);
    EXPECT_EQ(online.Info(25).Attack, 5);
    EXPECT_TRUE(online.UsesCompiledCatalogue());
}

}  // namespace
}  // namespace orv
