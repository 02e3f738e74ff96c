"""The cards that have pictures: id, name, kind (1 creature, 2 spell, 3 building,
4 enchantment, 5 magic tower) and book (0 Special, 1 Fire .. 5 Craft), as in the game's
catalogue. A picture file is named by the letters of the name."""

CARDS = [
    (0, "Mage Tower", 5, 0), (1, "Goblin Warrior", 1, 1), (2, "Goblin Marauder", 1, 0),
    (3, "Goblin King", 1, 0), (4, "Fire Rain", 2, 1), (5, "Watch Tower", 3, 1), (6, "Tower of Fire", 5, 1),
    (7, "Fireball", 2, 1), (8, "Cultist", 1, 1), (9, "Goblin Spell-caster", 1, 1), (10, "Stakes", 4, 1),
    (11, "Fire Storm", 2, 1), (12, "Burnout", 2, 1), (13, "Meteor", 2, 1), (14, "Demon-Trapper", 1, 1),
    (15, "Flaming Tower", 5, 1), (16, "Goblin Catapult", 1, 1), (17, "Demon Tech-Priest", 1, 1),
    (18, "Demon Lord", 1, 1), (19, "Inferno", 2, 1), (20, "Dragon", 1, 1), (21, "Infernal Tower", 5, 1),
    (22, "Underworld golem", 1, 1), (25, "Snow Wolf", 1, 2), (26, "Ice Elemental", 1, 2),
    (27, "Consume Life", 2, 2), (28, "Tower of Ice", 5, 2), (29, "Frozen Barrier", 2, 2), (30, "Ice Drake", 1, 2),
    (31, "Arctic Spikes", 2, 2), (32, "Mind Control", 2, 2), (33, "Sabotage", 2, 2), (34, "North Troll", 1, 2),
    (35, "Frozen Tower", 5, 2), (36, "Mammoth", 1, 2), (37, "Avalanche", 2, 2), (38, "Tower of Storms", 3, 2),
    (39, "Master Thief", 1, 2), (40, "Blizzard Totem", 4, 2), (41, "Ice Dragon", 1, 2), (42, "Ice Age", 2, 2),
    (43, "Tower of Eternal Ice", 5, 2), (44, "Saboteur", 1, 0), (45, "Wall of Ice", 3, 0), (48, "Cure", 2, 3),
    (49, "Dryad", 1, 3), (50, "Elven Archer", 1, 3), (51, "Tower of Nature", 5, 3), (52, "Dwarf", 1, 3),
    (53, "Rejuvenation", 2, 3), (54, "Clay Golem", 1, 3), (55, "Reconstruction", 2, 3), (56, "Priest", 1, 3),
    (57, "Stone Circle", 3, 3), (58, "Forest Tower", 5, 3), (59, "Treant", 1, 3), (60, "Earth Elemental", 1, 3),
    (61, "Forest Protection", 4, 3), (62, "Elf Spiritualist", 1, 3), (63, "Earthquake", 2, 3), (64, "Hydra", 1, 3),
    (65, "Ancient Tree", 3, 3), (66, "Ancient Tree Tower", 5, 3), (70, "Skeleton", 1, 4),
    (71, "Skeleton Warrior", 1, 4), (72, "Zombie", 1, 4), (73, "Zombie Champion", 1, 4), (74, "Sacrifice", 2, 4),
    (75, "Black Tower", 5, 4), (76, "Cemetery", 3, 4), (77, "Skeleton Army", 2, 4), (78, "Grim Reaper", 1, 4),
    (79, "Ancient Keeper", 1, 4), (80, "Tower of Darkness", 5, 4), (81, "Altar of Adish", 4, 4), (82, "Curse", 2, 4),
    (83, "Lich", 1, 4), (84, "Dark knight", 1, 4), (85, "Necromancer", 1, 4), (86, "Assassination", 2, 4),
    (87, "Ancient Dragon", 1, 4), (88, "Plague", 2, 4), (89, "Rust", 2, 4), (90, "Tower of Death", 5, 4),
    (91, "Assassin", 1, 4), (96, "Gremlin", 1, 5), (97, "Extension", 4, 5), (98, "Forge", 3, 5),
    (99, "Dwarven Alchemist", 1, 5), (100, "Gremlin Workers", 4, 5), (101, "Gremlin Workshop", 3, 5),
    (102, "Elemental tower", 5, 5), (104, "Stone Golem", 1, 5), (105, "Dwarven Trebuchet", 1, 5),
    (106, "Cannoneers", 4, 5), (107, "Arcane Tower", 5, 5), (108, "Fortified Tower", 3, 5),
    (109, "Stone Gargoyles", 4, 5), (110, "Colossus", 1, 5), (111, "Mechanical Golem", 1, 0),
    (119, "Allister", 1, 0), (120, "Skeleton Archer", 1, 4), (121, "Goblin Shaman", 1, 1),
    (122, "Eternal Keeper", 1, 2), (123, "Evil Altar", 3, 4), (124, "Acid Fog", 2, 4), (125, "Wall of Ice", 3, 2),
    (126, "Ice Arrow", 2, 2), (127, "Firebolt", 2, 1), (128, "Junior Dryad", 1, 3),
    (129, "Lesser Ice Elemental", 1, 2), (130, "Thief", 1, 2), (131, "Fire Drake", 1, 1),
    (132, "Lesser Fire Storm", 2, 1), (133, "Lesser Cure", 2, 3), (134, "Master Gremlin", 1, 5),
    (135, "Flaming Totem", 3, 1), (136, "Frozen Totem", 3, 2), (137, "Peasant", 1, 5), (138, "Greater Curse", 2, 4),
]
# Cards shown in the help book (books 1..5, not campaign-only) get a large picture.
CAMPAIGN_ONLY = {119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136,
                 137, 138}


def letters(name):
    return "".join(ch for ch in name if ("A" <= ch <= "Z") or ("a" <= ch <= "z"))
