// The compiled card catalogue, the book names and the campaign rewards.
// Columns: name, description, kind, book, cost, attack, life, upgrade, flags, AI value.
#include "game/rules/card_table.h"

namespace orv {

// Builds the table on the first call and hands out the same one afterwards. Being local to the
// function, it can be used while other files' static objects are still being set up, and the
// language makes its first construction happen once even with several threads calling. Card id
// sits at index id + 1, because the first row is id -1; CompiledCardInfo does that sum and checks
// the range, while code holding the pointer from CompiledCatalogue must do both itself.
const std::array<TCardInfo, CardCount>& CompiledCardTable() {
    // A row's position is its id: Skip is -1, Mage Tower 0, Goblin Warrior 1. The empty rows hold
    // unused ids with kind ckNone; dropping the one for 23 would make Snow Wolf 24 instead of 25
    // and shift every later card, breaking ids written elsewhere, such as HeroCard 118. Upgrade
    // holds such an id: Goblin Warrior names 2, card 2 names 3, and card 3 ends with 0. Flags are
    // sums of bits: Cultist's 0x100402 is FOWNSOUND, FBASIC and FRANGEATTACK. Too many rows do not
    // compile, but too few leave blank cards at the end.
    static const std::array<TCardInfo, CardCount> cards = {{
        {"Skip", "", ckNone, 0, 0, 0, 0, 0, 0, 0},
        {"Mage Tower", "", ckTower, 0, 0, 0, 40, 0, 0, 0},
        {"Goblin Warrior", "", ckCreature, 1, 2, 4, 12, 2, 0, 0},
        {"Goblin Marauder", "", ckCreature, 0, 1, 3, 12, 3, 0x1, 0},
        {"Goblin King", "", ckCreature, 0, 1, 4, 15, 0, 0x1, 0},
        {"Fire Rain", "Deals 3 damage to all enemy creatures.", ckSpell, 1, 2, 3, 0, 0, 0, 0},
        {"Watch Tower",
         "Each time an enemy creature or building attacks Watch tower it receives 3 damage before "
         "its own attack.",
         ckBuilding, 1, 5, 0, 14, 0, 0x100000, 10},
        {"Tower of Fire",
         "Player receives + 2 Fire cards in spell book. Any damage dealt by player's spells is "
         "increased by 1. Unlocks \"Flaming Tower\".",
         ckTower, 1, 1, 0, 40, 15, 0, 3},
        {"Fireball", "Deals 10 damage to enemy's 1st defense line (buildings receive half damage).",
         ckSpell, 1, 5, 10, 0, 0, 0x800, 0},
        {"Cultist",
         "Each turn increases player's Fire Power by 1. All demons cost 2 fewer mana to summon "
         "(non-stacking).",
         ckCreature, 1, 3, 2, 12, 0, 0x100402, 20},
        {"Goblin Spell-caster", "Attacks all. Increases all spells damage by 1.", ckCreature, 1, 7,
         3, 13, 0, 0x100806, 10},
        {"Stakes",
         "All owner's buildings deal 2 damage to a melee creature after being attacked by that "
         "creature.",
         ckEnchantment, 1, 7, 0, 0, 0, 0, 10},
        {"Fire Storm",
         "Deals 7 damage to all enemies except mage's tower (buildings receive half damage).",
         ckSpell, 1, 6, 7, 0, 0, 0x400, 0},
        {"Burnout",
         "Removes all enemy enchantments. If there are not any, deals 12 damage to enemy's 2nd "
         "defense line.",
         ckSpell, 1, 10, 0, 0, 0, 0x400, 0},
        {"Meteor", "Deals damage to enemy tower equal to player's Fire Power.", ckSpell, 1, 9, 0, 0,
         0, 0x8, 0},
        {"Demon-Trapper",
         "Each time an enemy creature attacks Demon-Trapper it takes 5 damage before its own "
         "attack.",
         ckCreature, 1, 8, 3, 16, 0, 0, 15},
        {"Flaming Tower",
         "Player receives + 4 Fire cards in spell book. Any damage dealt by player's spells is "
         "increased by 1. Increases tower's max HP to 55. All owner's creatures receive +1 to "
         "attack. Unlocks \"Infernal Tower\"",
         ckTower, 1, 3, 0, 55, 21, 0, 6},
        {"Goblin Catapult", "Deals doubled damage to buildings.", ckCreature, 1, 8, 6, 18, 0,
         0x10040a, 0},
        {"Demon Tech-Priest",
         "Each turn heals 3 HP to player's tower and summons an \"Underworld Golem\" into the "
         "first defense line (if possible). There can be only one Underworld Golem per Tech-Priest "
         "in play.",
         ckCreature, 1, 10, 5, 17, 0, 0x2, 10},
        {"Demon Lord", "Immune to damage from fire spells.", ckCreature, 1, 11, 9, 32, 0, 0x4808,
         5},
        {"Inferno",
         "Deals (Fire Power +4) damage to all except player's tower (buildings receive halved "
         "damage).",
         ckSpell, 1, 13, 4, 0, 0, 0x800, 0},
        {"Dragon", "Increases all owner's spells damage by 50%", ckCreature, 1, 12, 8, 40, 0, 0x8,
         10},
        {"Infernal Tower",
         "Player receives +4 cards in Fire spell book and +1 card in Ice, Nature, Death and Craft "
         "books. Any damage dealt by player's spells is increased by 1. Increases tower's max HP "
         "to 75. All owner's creatures receive +1 to attack, and all creatures attack as soon as "
         "summoned.",
         ckTower, 1, 13, 0, 75, 0, 0, 12},
        {"Underworld golem", "", ckCreature, 1, 1, 4, 10, 0, 0x1, 0},
        {},  // 23
        {},  // 24
        {"Snow Wolf", "Attacks as soon as summoned.", ckCreature, 2, 3, 5, 9, 0, 0, 0},
        {"Ice Elemental",
         "If player's Ice power is lower than 5 - deals 3 siege damage to player's tower.",
         ckCreature, 2, 2, 5, 14, 0, 0x400, -5},
        {"Consume Life",
         "Sacrifice the player's weakest creature to heal all player's creatures and buildings by "
         "4.",
         ckSpell, 2, 1, 0, 0, 0, 0x400, 0},
        {"Tower of Ice",
         "Player receives + 2 Ice cards in spell book. Each turn deals 2 damage to the strongest "
         "enemy creature or building. Unlocks \"Frozen Tower\".",
         ckTower, 2, 1, 0, 40, 35, 0, 4},
        {"Frozen Barrier", "Summons 3 Walls of Ice into the first defense line (if possible).",
         ckSpell, 2, 6, 0, 0, 0, 0, 0},
        {"Ice Drake", "Attacks only buildings, ignoring creatures.", ckCreature, 2, 6, 6, 16, 0, 0x1a,
         0},
        {"Arctic Spikes",
         "Deals 5 siege damage to all enemy creatures and buildings (except towers).", ckSpell, 2,
         6, 5, 0, 0, 0x8, 0},
        {"Mind Control",
         "The two most powerful enemy creatures will be your allies during this turn.", ckSpell, 2,
         11, 0, 0, 0, 0x800, 0},
        {"Sabotage",
         "Destroys the weakest enemy building and places ally \"Saboteur\" (creature) in its place.",
         ckSpell, 2, 9, 0, 0, 0, 0x800, 0},
        {"North Troll",
         "After North Troll dies, it consumes 3 Ice Power to revive itself. If there is not enough "
         "mana, North Troll does not revive.",
         ckCreature, 2, 8, 7, 16, 0, 0, 15},
        {"Frozen Tower",
         "Player receives + 3 Ice cards in spell book. Tower's max HP increases to 55. Each turn "
         "deals 3 damage to the strongest enemy creature or building. Unlocks \"Tower of Eternal "
         "Ice\".",
         ckTower, 2, 3, 0, 55, 43, 0, 6},
        {"Mammoth", "All damage Mammoth takes is reduced by 2.", ckCreature, 2, 9, 4, 45, 0, 0x808,
         10},
        {"Avalanche", "Deals 13 siege damage to all creatures and buildings, except mage's towers.",
         ckSpell, 2, 10, 13, 0, 0, 0x8, 0},
        {"Tower of Storms",
         "Attacks all. Each turn increases player's Ice power by 1 and decreases enemy's Fire power "
         "by 1.",
         ckBuilding, 2, 12, 3, 20, 0, 0x406, 30},
        {"Master Thief",
         "Each time Master Thief deals damage to an enemy building - enemy player's tower loses 1 "
         "enchantment and the enemy loses 2 Craft Power.",
         ckCreature, 2, 7, 4, 16, 0, 0x800, 10},
        {"Blizzard Totem",
         "Each enemy creature or building receives 3 damage when it comes into play.", ckEnchantment,
         2, 7, 0, 0, 0, 0x8, 15},
        {"Ice Dragon",
         "When this comes into play, it deals 8 damage to all creatures and buildings, except "
         "mage's towers.",
         ckCreature, 2, 12, 8, 32, 0, 0x8, 0},
        {"Ice Age",
         "Heals all Ice creatures and buildings by 7. All other creatures and buildings receive 15 "
         "damage.",
         ckSpell, 2, 13, 0, 0, 0, 0x8, 0},
        {"Tower of Eternal Ice",
         "Player receives + 4 Ice cards in spell book and 1 card in Fire, Nature, Death and Craft "
         "books. Tower max HP increases to 70. Each turn deals 4 damage to the strongest enemy "
         "creature or building. All creatures gain siege attack (they deal actual damage to "
         "buildings).",
         ckTower, 2, 13, 0, 70, 0, 0, 12},
        {"Saboteur", "Saboteur is the priority target for enemy's creatures.", ckCreature, 0, 0, 3,
         10, 0, 0x29, 0},
        {"Wall of Ice", "", ckBuilding, 0, 0, 0, 11, 0, 0x1, 0},
        {},  // 46
        {},  // 47
        {"Cure",
         "Gives player 3 Nature Power. Heals all ally creatures by 2. Gives 1 additional Nature "
         "Power if player has built any Nature magic tower",
         ckSpell, 3, 2, 2, 5, 0, 0x400, 0},
        {"Dryad", "Attacks all", ckCreature, 3, 4, 2, 10, 0, 0x6, 0},
        {"Elven Archer", "", ckCreature, 3, 3, 5, 10, 0, 0x402, 0},
        {"Tower of Nature",
         "Player receives + 2 Nature cards in spell book. Tower of Nature regenerates 2 HP each "
         "turn. Unlocks \"Forest Tower\"",
         ckTower, 3, 1, 0, 40, 58, 0, 2},
        {"Dwarf",
         "All damage dealt to Dwarf is reduced by 1. When this comes into play, it increases your "
         "Craft power by 1.",
         ckCreature, 3, 2, 2, 12, 0, 0x400, 0},
        {"Rejuvenation", "Heals 5 HP to all allies.", ckSpell, 3, 5, 5, 0, 0, 0x400, 0},
        {"Clay Golem", "When Clay Golem dies, it deals 9 damage to all nearby creatures.",
         ckCreature, 3, 7, 4, 13, 0, 0, -5},
        {"Reconstruction", "Restores (Nature power + 5) HP to player's tower.", ckSpell, 3, 8, 15,
         0, 0, 0, 0},
        {"Priest", "Each turn heals 8 HP to the ally creature with the lowest HP.", ckCreature, 3,
         6, 0, 16, 0, 0, 15},
        {"Stone Circle", "Adds 2 Nature Power each turn.", ckBuilding, 3, 6, 0, 16, 0, 0x400, 35},
        {"Forest Tower",
         "Player receives + 4 Nature cards in spell book. Tower max HP increases to 60. Each turn "
         "Forest Tower heals 2 HP to itself, and 1 to all allies. Unlocks \"Ancient Tree Tower\".",
         ckTower, 3, 3, 0, 60, 66, 0, 6},
        {"Treant", "Regenerates 2 HP each turn.", ckCreature, 3, 9, 8, 22, 0, 0x8, 10},
        {"Earth Elemental", "Any damage received by Earth Elemental is reduced by 1.", ckCreature,
         3, 11, 6, 50, 0, 0x8, 5},
        {"Forest Protection", "Increases max HP of all the ally creatures by 3.", ckEnchantment, 3,
         5, 0, 0, 0, 0, 5},
        {"Elf Spiritualist",
         "Each turn heals 2 HP to all ally creatures. Whenever a living creature dies, reduce "
         "enemy Death Power by 1.",
         ckCreature, 3, 10, 4, 18, 0, 0x802, 25},
        {"Earthquake",
         "Deals 10 damage to all enemy creatures and 20 damage to all buildings. Does not affect "
         "magic towers.",
         ckSpell, 3, 11, 10, 0, 0, 0x808, 0},
        {"Hydra", "Attacks all. Regenerates 2 HP each turn.", ckCreature, 3, 13, 5, 30, 0, 0x806,
         10},
        {"Ancient Tree",
         "Reduces all damage to ally creatures by 1. Each turn heals 3 HP to all the allies.",
         ckBuilding, 3, 12, 0, 30, 0, 0x800, 35},
        {"Ancient Tree Tower",
         "Player receives + 4 Nature cards in spell book and 1 additional card in Fire, Ice, Death "
         "and Craft books. Tower max HP increases to 90. Each turn Ancient Tree Tower regenerates "
         "4 HP and heals 2 HP to all allies.",
         ckTower, 3, 13, 0, 90, 0, 0, 14},
        {},  // 67
        {},  // 68
        {},  // 69
        {"Skeleton", "", ckCreature, 4, 1, 3, 8, 71, 0x2000, 0},
        {"Skeleton Warrior", "All damage dealt to the Skeleton Warrior is reduced by 1.",
         ckCreature, 4, 1, 5, 10, 0, 0x2001, 0},
        {"Zombie", "Regenerates 2 HP each turn.", ckCreature, 4, 2, 2, 11, 73, 0x2000, 0},
        {"Zombie Champion", "Regenerates 3 HP each turn.", ckCreature, 4, 2, 4, 15, 0, 0x2001, 0},
        {"Sacrifice", "Sacrifice the player's weakest living creature: player gains 6 Death Power.",
         ckSpell, 4, 3, 0, 0, 0, 0x400, 0},
        {"Black Tower",
         "Player receives + 2 Death cards in spell book. All skeletons and zombies gain their "
         "second level. Unlocks \"Tower of Darkness\".",
         ckTower, 4, 1, 0, 40, 80, 0, 4},
        {"Cemetery",
         "Revives any fallen ally living creature as a Zombie. Increases HP of all ally undead "
         "creatures by 3.",
         ckBuilding, 4, 7, 0, 18, 0, 0, 30},
        {"Skeleton Army", "Summons 3 skeletons into the first defense line (if possible).", ckSpell,
         4, 6, 0, 0, 0, 0, 0},
        {"Grim Reaper",
         "Each turn drains 1 Nature Power and gives 1 Death Power. Gives 1 Death Power to player "
         "whenever a living creature dies.",
         ckCreature, 4, 6, 4, 16, 0, 0x102402, 10},
        {"Ancient Keeper", "Adds 1 Ice Power each turn.", ckCreature, 4, 4, 3, 14, 0, 0x102402, 20},
        {"Tower of Darkness",
         "Player receives + 4 Death cards in spell book. All skeletons and zombies gain their "
         "second level. Reduces the cost for all Death cards by 1. Tower max HP increases to 55. "
         "Unlocks \"Tower of Death\".",
         ckTower, 4, 3, 0, 55, 90, 0, 7},
        {"Altar of Adish",
         "Deals 2 damage to all enemy living creatures. Heals all the ally undead creatures by 2.",
         ckEnchantment, 4, 13, 0, 0, 0, 0x800, 15},
        {"Curse", "Reduces all enemy powers by 1. Deals 3 damage to all living creatures.", ckSpell,
         4, 5, 0, 0, 0, 0, 0},
        {"Lich", "Attacks all.", ckCreature, 4, 12, 6, 20, 0, 0x102806, 0},
        {"Dark knight", "Deals double damage to creatures having more than 15 HP.", ckCreature, 4,
         10, 9, 30, 0, 0, 10},
        {"Necromancer",
         "Each turn summons a skeleton into the first line. Increases attack of all the ally "
         "undead creatures by 1.",
         ckCreature, 4, 8, 4, 17, 0, 0x100802, 20},
        {"Assassination",
         "Destroys the most powerful enemy creature replacing it with an ally \"Assassin\".", ckSpell,
         4, 11, 0, 0, 0, 0, 0},
        {"Ancient Dragon", "When this comes into play it reduces all enemy powers by 2.",
         ckCreature, 4, 12, 9, 28, 0, 0x2008, 0},
        {"Plague", "Destroys all creatures and summons 2 ally skeletons.", ckSpell, 4, 14, 0, 0, 0,
         0x800, 0},
        {"Rust",
         "Removes all enchantments from the enemy tower. If there aren't any, reduces all enemy "
         "powers by 2 instead.",
         ckSpell, 4, 10, 0, 0, 0, 0x400, 0},
        {"Tower of Death",
         "Player receives + 4 Death cards in spell book, and 1 card in Fire, Ice, Nature and "
         "Craft books. All skeletons and zombies gain their second level. Reduces cost for all "
         "Death cards by 2. Tower max HP increases to 70. Each turn reduces a random enemy power "
         "by 2.",
         ckTower, 4, 13, 0, 70, 0, 0, 15},
        {"Assassin", "", ckCreature, 4, 0, 5, 11, 0, 0x100023, 0},
        {},  // 92
        {},  // 93
        {},  // 94
        {},  // 95
        {"Gremlin", "Repairs 2 damage to a random ally building.", ckCreature, 5, 2, 3, 8, 0, 0x2,
         5},
        {"Extension", "Increases max HP of ally buildings by 3.", ckEnchantment, 5, 4, 0, 0, 0, 0,
         2},
        {"Forge", "Each turn decreases player's Nature power by 1 and increases Fire power by 2.",
         ckBuilding, 5, 7, 0, 18, 0, 0x400, 20},
        {"Dwarven Alchemist",
         "When this comes into play it deals 5 damage to a random enemy building.", ckCreature, 5,
         5, 5, 12, 0, 0x8, 0},
        {"Gremlin Workers", "Heals 2 HP to the player's tower each turn.", ckEnchantment, 5, 3, 0,
         0, 0, 0, 5},
        {"Gremlin Workshop",
         "Each turn repairs 2 damage to all player's buildings and increases Craft power by 1.",
         ckBuilding, 5, 8, 0, 17, 0, 0x400, 25},
        {"Elemental tower",
         "Player receives 1 additional card in Fire, Ice, Nature and Death books. Tower max HP "
         "increases to 50. Unlocks \"Arcane Tower\".",
         ckTower, 5, 5, 0, 50, 107, 0, 1},
        {"Mechanical tower",
         "deals 4 damage to the strongest enemy creature or building each turn, heal 2 HP to "
         "itself each turn and summons Mechanical Golem (3/9) in first line of defense (if not "
         "summoned already). max health increase to 50, add 2 spell to \"art of construction\" book",
         ckNone, 0, 8, 0, 50, 0, 0x8, 0},
        {"Stone Golem", "Immune to spell damage.", ckCreature, 5, 8, 6, 20, 0, 0x400, 5},
        {"Dwarven Trebuchet", "Deals doubled damage to buildings.", ckCreature, 5, 9, 6, 22,
         0, 0x10040a, 10},
        {"Cannoneers", "Each turn deals 2 siege damage to the first line of defense.",
         ckEnchantment, 5, 10, 2, 0, 0, 0x8, 12},
        {"Arcane Tower",
         "Player receives 2 additional cards in Fire, Ice, Nature and Death books. Tower max HP "
         "increases to 60. Tower becomes immune to Burnout and Rust spells.",
         ckTower, 5, 13, 0, 60, 0, 0, 4},
        {"Fortified Tower", "All damage done to the Fortified Tower is reduced by 1.", ckBuilding,
         5, 12, 5, 40, 0, 0x100, 8},
        {"Stone Gargoyles",
         "Whenever player's tower takes a hit - deals 3 damage to the opponent's first defense "
         "line.",
         ckEnchantment, 5, 11, 3, 0, 0, 0, 10},
        {"Colossus", "Immune to Assassination and Plague spell.", ckCreature, 5, 13, 10, 40, 0, 0x8,
         3},
        {"Mechanical Golem", "", ckCreature, 0, 0, 3, 9, 0, 0x1, 0},
        {},  // 112
        {},  // 113
        {},  // 114
        {},  // 115
        {},  // 116
        {},  // 117
        {"Allister", "", ckNone, 0, 0, 0, 0, 0, 0, 0},
        {"Allister", "Young wizard", ckCreature, 0, 0, 0, 10, 0, 0x1000, 0},
        {"Skeleton Archer", "", ckCreature, 4, 2, 4, 6, 0, 0x3002, 0},
        {"Goblin Shaman", "Attacks all.", ckCreature, 1, 4, 2, 13, 0, 0x1006, 0},
        {"Eternal Keeper", "", ckCreature, 2, 6, 5, 15, 0, 0x1002, 0},
        {"Evil Altar", "", ckBuilding, 4, 10, 0, 20, 0, 0x1000, 0},
        {"Acid Fog", "Deals 3 damage to all enemy creatures.", ckSpell, 4, 5, 0, 0, 0, 0x1000, 0},
        {"Wall of Ice", "", ckBuilding, 2, 4, 0, 11, 0, 0x1000, 0},
        {"Ice Arrow", "Deals 5 damage to the nearest creature or building.", ckSpell, 2, 5, 0, 0, 0,
         0x1000, 0},
        {"Firebolt", "Deals 6 damage to the nearest creature or building.", ckSpell, 1, 3, 0, 0, 0,
         0x1000, 0},
        {"Junior Dryad", "Attacks all.", ckCreature, 3, 2, 1, 6, 0, 0x1000, 0},
        {"Lesser Ice Elemental", "Loses 2 HP each turn.", ckCreature, 2, 2, 5, 14, 0, 0x1000, -4},
        {"Thief",
         "When Thief damages a building, reduce all of that building's owner's powers by 1.",
         ckCreature, 2, 4, 3, 13, 0, 0x1000, 10},
        {"Fire Drake", "Attack only enemy Hero.", ckCreature, 1, 5, 2, 9, 0, 0x1002, 0},
        {"Lesser Fire Storm", "Deals 5 damage to all enemies (buildings receive half damage).",
         ckSpell, 1, 6, 5, 0, 0, 0x1000, 0},
        {"Lesser Cure", "Gives player 3 Nature Power. Heals all ally creatures by 2.", ckSpell, 3,
         2, 0, 0, 0, 0x1000, 0},
        {"Master Gremlin",
         "Each turn repairs 2 damage to a random ally building and increases Craft Power by 1.",
         ckCreature, 5, 4, 4, 10, 0, 0x1002, 25},
        {"Flaming Totem",
         "Each turn decreases player's Nature power by 1 and increases Fire power by 2.",
         ckBuilding, 1, 5, 0, 14, 0, 0x1000, 20},
        {"Frozen Totem",
         "Whenever an enemy creature or building comes into play, it receives 3 damage.",
         ckBuilding, 2, 6, 0, 40, 0, 0x1008, 15},
        {"Peasant", "", ckCreature, 5, 1, 2, 6, 0, 0x1000, 0},
        {"Greater Curse", "Reduces all enemy powers by 2.", ckSpell, 4, 8, 0, 0, 0, 0x1000, 0},
        {},  // 139
        {},  // 140
        {},  // 141
        {},  // 142
        {},  // 143
        {},  // 144
        {"Healing Aura", "", ckNone, 0, 0, 0, 0, 0, 0, 0},
        {},  // 146
    }};
    // Returned by reference, so no strings are copied for a lookup, and pointers to entries stay
    // valid until static objects are destroyed at program end. The table is const, so code that
    // needs other values copies it first, as ActiveCards does; the copy then has its own strings.
    // Duels on the compiled table therefore see the same numbers whatever the data file changed.
    return cards;
}

// The index is a card's Book value: Snow Wolf has Book 2 and so belongs to "Ice". The order must
// match the numbers in the table above and the 0..5 that the data file accepts for ELEMENT.
// BookName checks the range; indexing the array directly does not. Unlike the card table, this is
// a namespace-scope object holding strings, built during static initialisation, so static
// constructors in other files must not rely on it being ready.
const std::array<std::string, 6> BookNames = {"Special", "Fire", "Ice", "Nature", "Death", "Craft"};

// The index is the reward number passed to Reward, so a new entry belongs at the end, with
// RewardCount raised; one put in the middle would renumber those after it. Entries 4 to 8 follow
// the order of the books, number = book + 3: Fire, book 1, is 4 and Craft, book 5, is 8. A record
// holds only a name and a description, so figures such as the 4 HP of entry 0 are words for the
// player, and editing them here changes no number a rule could read. Too few rows would leave
// blank rewards at the end without a compile error.
const std::array<TReward, RewardCount> Rewards = {{
    {"Lesser Toughness", "Hero max HP is increased by 4."},
    {"Toughness", "Hero max HP is increased by 6."},
    {"Greater toughness", "Hero max HP increased by 10."},
    {"Regeneration", "Hero regenerates 1 HP each turn."},
    {"Fire storage", "You gain additional 1 fire Power at the start of battle."},
    {"Ice storage", "You gain additional 1 Ice Power at the start of battle."},
    {"Nature storage", "You gain additional 1 Nature Power at the start of battle."},
    {"Death storage", "You gain additional 1 Death Power at the start of battle."},
    {"Craft storage", "You gain additional 1 Craft Power at the start of battle."},
    {"Magic missile", "Hero gains ranged attack 3."},
    {"Forcefield", "All damage hero takes is reduced by 1."},
    {"Fire Mastery", "All fire spell damage is increased by 2."},
    {"War Banner", "Damage of all ally creatures increased by 1."},
    {"Healing Aura", "Heals all ally creatures 1 HP each turn."},
    {"Arcane Missile", "Increase hero attack up to 5."},
    {"Knowledge of Death", "All Death spells and creatures cost 1 less Power to cast."},
    {"Heroic Toughness", "Hero max HP increased by 15."},
    {"Arcane Storage", "You gain additional 1 Power of each element at the start of battle."},
}};

}  // namespace orv
