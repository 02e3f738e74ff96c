# Sounds and music of Orvandel, read by the sound thread at start-up.
# Made by scripts/build-audio (files under audio\) and checked by scripts/check-audio.
#
# SoundEvents: one string per event raised as "Sound\Play\" + name: the sample file under
# audio\, then optional VOL=0..255 (default 75) and PAN= items, separated by commas. Events that
# name the same file share one sample. The files carry their own levels, so no event sets VOL.
$Section SoundEvents
  # Interface: windows, buttons, cards in the books, the campaign map
  WndShow                       "ui_open.ogg"
  WndClose                      "ui_close.ogg"
  BtnClick                      "ui_click.ogg"
  BtnOver                       "ui_hover.ogg"
  BtnSwitch                     "ui_switch.ogg"
  CardOver                      "card_over.ogg"
  CardSel                       "card_select.ogg"
  CardDenied                    "card_denied.ogg"
  ScenarioSelect                "map_select.ogg"
  ScenarioChoose                "map_choose.ogg"
  NewCards                      "new_cards.ogg"
  ExitGame                      "exit_game.ogg"
  # Cards played
  SummonCreature                "summon_creature.ogg"
  SummonBuilding                "summon_building.ogg"
  SummonEnchant                 "summon_enchant.ogg"
  TowerUpgrade                  "tower_upgrade.ogg"
  # Hits and deaths
  AttackMelee                   "hit_melee.ogg"
  AttackRanged                  "hit_ranged.ogg"
  AttackAll                     "hit_all.ogg"
  CreatureDie                   "die_creature.ogg"
  BuildingDie                   "die_building.ogg"
  # Units with an attack sound of their own
  AttackOfWatchTower            "atk_watchtower.ogg"
  AttackOfCultist               "atk_cultist.ogg"
  AttackOfGoblinSpell-caster    "atk_goblin_caster.ogg"
  AttackOfGoblinCatapult        "atk_catapult.ogg"
  AttackOfGrimReaper            "atk_reaper.ogg"
  AttackOfAncientKeeper         "atk_keeper.ogg"
  AttackOfLich                  "atk_lich.ogg"
  AttackOfNecromancer           "atk_necro.ogg"
  AttackOfAssassin              "atk_assassin.ogg"
  AttackOfDwarvenTrebuchet      "atk_trebuchet.ogg"
  # Fire spells
  SpellFirebolt                 "spell_firebolt.ogg"
  SpellFireball                 "spell_fireball.ogg"
  SpellFireRain                 "spell_firerain.ogg"
  SpellFireStorm                "spell_firestorm.ogg"
  SpellLesserFireStorm          "spell_lesserfirestorm.ogg"
  SpellBurnout                  "spell_burnout.ogg"
  SpellMeteor                   "spell_meteor.ogg"
  SpellInferno                  "spell_inferno.ogg"
  # Ice spells
  SpellIceArrow                 "spell_icearrow.ogg"
  SpellConsumeLife              "spell_consumelife.ogg"
  SpellFrozenBarrier            "spell_frozenbarrier.ogg"
  SpellArcticSpikes             "spell_arcticspikes.ogg"
  SpellMindControl              "spell_mindcontrol.ogg"
  SpellSabotage                 "spell_sabotage.ogg"
  SpellAvalanche                "spell_avalanche.ogg"
  SpellIceAge                   "spell_iceage.ogg"
  # Nature spells
  SpellCure                     "spell_cure.ogg"
  SpellLesserCure               "spell_lessercure.ogg"
  SpellRejuvenation             "spell_rejuvenation.ogg"
  SpellReconstruction           "spell_reconstruction.ogg"
  SpellEarthquake               "spell_earthquake.ogg"
  # Death spells
  SpellSacrifice                "spell_sacrifice.ogg"
  SpellSkeletonArmy             "spell_skeletonarmy.ogg"
  SpellCurse                    "spell_curse.ogg"
  SpellGreaterCurse             "spell_greatercurse.ogg"
  SpellAssassination            "spell_assassination.ogg"
  SpellPlague                   "spell_plague.ogg"
  SpellRust                     "spell_rust.ogg"
  SpellAcidFog                  "spell_acidfog.ogg"
  # End of a duel
  DuelWon                       "duel_won.ogg"
  DuelLost                      "duel_lost.ogg"
$EndOfSection
# PreloadSamples: "ALL", "NONE" or a comma list of sample files loaded at start-up.
$Section Settings
  PreloadSamples                "ALL"
$EndOfSection
# Music: one section per track, raised as "Sound\PlayMusic\" + name. Each file is one seamless
# loop from its first sample to its last, so every track loops whole (LoopPos 0).
$Section Music
  $Section Menu
    file                        "music_menu.ogg"
    loop                        ON
    LoopPos                     0
    volume                      75
  $EndOfSection
  $Section Combat1
    file                        "music_combat1.ogg"
    loop                        ON
    LoopPos                     0
    volume                      75
  $EndOfSection
  $Section Combat2
    file                        "music_combat2.ogg"
    loop                        ON
    LoopPos                     0
    volume                      75
  $EndOfSection
  $Section Fight
    file                        "music_fight.ogg"
    loop                        ON
    LoopPos                     0
    volume                      75
  $EndOfSection
$EndOfSection
