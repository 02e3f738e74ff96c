"""The game's sound effects, one design per sample. Each school of magic has its own material:
fire crackles and roars, ice rings like glass, nature rustles and plucks, death moans and
buzzes, craft clanks and thuds. `SOUNDS` lists every sample with its level group."""

from layers import Sound, decay, n, vibrato

SOUNDS = []


def design(name, category):
    def register(build):
        SOUNDS.append((name, category, build))
        return build
    return register


def make(name):
    """The designed Sound for a sample name."""
    for seed, (sample, category, build) in enumerate(SOUNDS):
        if sample == name:
            s = Sound(sample, category, 7001 + seed * 31)
            build(s)
            return s
    raise KeyError(name)


# ---------------------------------------------------------------------------------------------
# Interface

@design("ui_click", "ui")
def ui_click(s):
    s.tone(0.05, 1760, db=60)
    s.tone(0.04, 660, gain=-4, db=60)
    s.noise(0.006, "white", ["bandpass", "4200", "1q", "fade", "t", "0", "0.006", "0.005"], gain=-6)


@design("ui_hover", "ui_soft")
def ui_hover(s):
    s.tone(0.035, 2637, db=60)
    s.noise(0.004, "white", ["bandpass", "6000", "1q"], gain=-8)


@design("ui_switch", "ui")
def ui_switch(s):
    s.tone(0.04, 1318, db=60)
    s.noise(0.005, "white", ["bandpass", "3500", "1q"], gain=-6)
    s.tone(0.05, 1976, at=0.03, gain=-2, db=60)


@design("ui_open", "ui")
def ui_open(s):
    s.whoosh(0.36, 900, 1400, gain=0, q=1.0, peak=0.7)
    s.chime(1318.5, 0.5, at=0.14, gain=-10)
    s.chime(1975.5, 0.5, at=0.22, gain=-12)


@design("ui_close", "ui")
def ui_close(s):
    s.whoosh(0.30, 2200, -1500, gain=0, q=1.0, peak=0.35)
    s.thump(320, 160, 0.12, at=0.22, gain=-8)


@design("card_over", "ui_soft")
def card_over(s):
    s.noise(0.11, "pink", ["bandpass", "3000", "1.2q"] + ["fade", "q", "0.03", "0.11", "0.08"])
    s.tone(0.025, 3136, gain=-10, db=60)


@design("card_select", "ui")
def card_select(s):
    s.noise(0.018, "white", ["bandpass", "2500", "1.5q", "fade", "t", "0.001", "0.018", "0.015"])
    s.tone(0.05, 1396.9, gain=-4, db=60)
    s.chime(2093, 0.35, at=0.03, gain=-12)
    s.chime(2637, 0.35, at=0.075, gain=-14)


@design("map_select", "ui")
def map_select(s):
    s.pluck(659.3, 0.6, gain=0)
    s.bell(784, 0.7, at=0.02, gain=-12)


@design("map_choose", "ui")
def map_choose(s):
    s.pluck(587.3, 0.5, gain=0)
    s.pluck(880, 0.8, at=0.12, gain=0)
    s.bell(880, 1.0, at=0.12, gain=-10)
    s.noise(0.6, "white", ["highpass", "7000"] + ["fade", "q", "0.2", "0.6", "0.4"], at=0.15, gain=-26)


@design("new_cards", "ui")
def new_cards(s):
    for i, t in enumerate((0.0, 0.07, 0.14)):
        s.noise(0.02, "white", ["bandpass", n(2200 + 300 * i), "1.4q", "fade", "t", "0.001", "0.02", "0.017"], at=t)
    for t, f in ((0.12, 1568), (0.19, 1975.5), (0.26, 2349.3)):
        s.chime(f, 0.45, at=t, gain=-10)


@design("exit_game", "ui")
def exit_game(s):
    s.chime(1760, 0.22, gain=-2)
    s.chime(1318.5, 0.2, at=0.06, gain=-4)
    s.whoosh(0.2, 1500, -900, gain=-8, peak=0.3)


# ---------------------------------------------------------------------------------------------
# Summoning, enchanting, towers

@design("summon_creature", "summon")
def summon_creature(s):
    s.tone(0.6, "220/660", "triangle", gain=-2, db=12, attack=0.35,
           effects=["lowpass", "2200", "tremolo", "9", "40"])
    s.whoosh(0.55, 700, 1200, gain=-4, peak=0.8)
    s.thump(110, 45, 0.35, at=0.5, gain=0)
    s.chime(1760, 0.6, at=0.48, gain=-12)
    s.chime(2217.5, 0.6, at=0.53, gain=-14)


@design("summon_building", "summon")
def summon_building(s):
    s.thump(75, 35, 0.45, gain=0)
    s.noise(0.8, "brown", ["lowpass", "320"] + ["fade", "t", "0.01", "0.8", "0.7"], gain=-2)
    s.clank(420, 0.4, at=0.02, gain=-6)
    s.crackle(0.55, 22, at=0.08, gain=-10, low=500, high=2200, pop=0.012, fade=18)


@design("summon_enchant", "summon")
def summon_enchant(s):
    for i, f in enumerate((1046.5, 1318.5, 1568, 2093)):
        s.chime(f, 0.8, at=0.075 * i, gain=-3 - i)
    s.noise(0.9, "white", ["highpass", "6500"] + ["fade", "q", "0.3", "0.9", "0.5"], gain=-20)
    s.tone(0.9, 523.3, gain=-10, db=14, attack=0.3, effects=["tremolo", "6", "30"])
    s.tone(0.9, 784, gain=-12, db=14, attack=0.3, effects=["tremolo", "6.5", "30"])


@design("tower_upgrade", "summon")
def tower_upgrade(s):
    for f, level in ((55, 0), (82.4, -3), (110, -5)):
        s.tone(0.9, f, "sawtooth", gain=level - 4, db=6, attack=0.6,
               effects=["lowpass", "900", "bend", "0,700,0.75"])
    s.thump(70, 30, 0.6, at=0.75, gain=0)
    for i, f in enumerate((440, 554.4, 659.3, 880)):
        s.bell(f, 1.2, at=0.78 + 0.02 * i, gain=-8 - i)
    s.noise(0.7, "white", ["highpass", "5000"] + ["fade", "q", "0.05", "0.7", "0.6"], at=0.75, gain=-22)


# ---------------------------------------------------------------------------------------------
# Combat: hits, deaths

@design("hit_melee", "combat")
def hit_melee(s):
    s.whoosh(0.09, 2500, -600, gain=-8, peak=0.8)
    s.noise(0.16, "white", ["lowpass", "3200"] + decay(0.16, 45), at=0.08, gain=-2)
    s.thump(160, 60, 0.16, at=0.08, gain=0)
    s.clank(2900, 0.14, at=0.08, gain=-14)


@design("hit_ranged", "combat")
def hit_ranged(s):
    s.whoosh(0.16, 3200, -900, gain=-4, q=2.0, peak=0.85)
    s.thump(240, 110, 0.1, at=0.15, gain=0)
    s.tone(0.05, 900, at=0.15, gain=-6, db=50)
    s.noise(0.05, "white", ["bandpass", "1800", "1q"] + decay(0.05, 40), at=0.15, gain=-8)


@design("hit_all", "combat")
def hit_all(s):
    s.whoosh(0.42, 1200, 900, gain=-2, q=0.8, peak=0.7)
    for i, t in enumerate((0.3, 0.4, 0.5)):
        s.noise(0.14, "white", ["lowpass", n(2800 - 400 * i)] + decay(0.14, 45), at=t, gain=-3)
        s.thump(150 - 20 * i, 55, 0.16, at=t, gain=-1)


@design("die_creature", "combat")
def die_creature(s):
    s.moan(230, 95, 0.75, gain=0, vowel=(560, 1000), rate=6, cents=40, attack=0.1, release=0.5)
    s.noise(0.6, "pink", ["bandpass", "900", "1q"] + ["fade", "q", "0.1", "0.6", "0.45"], gain=-14)
    s.thump(90, 40, 0.3, at=0.62, gain=-4)


@design("die_building", "combat")
def die_building(s):
    s.thump(70, 30, 0.5, gain=0)
    s.noise(1.2, "brown", ["lowpass", "420"] + ["fade", "t", "0.02", "1.2", "1.0"], gain=-1)
    s.crackle(1.0, 48, at=0.05, gain=-6, low=300, high=1600, pop=0.014, fade=20)
    s.crackle(0.8, 16, at=0.1, gain=-10, low=1800, high=4500, pop=0.006, fade=20)
    s.clank(330, 0.3, at=0.12, gain=-12)


# ---------------------------------------------------------------------------------------------
# Creatures and buildings with their own attack sound

@design("atk_watchtower", "combat")
def atk_watchtower(s):
    s.pluck(110, 0.3, gain=-2)
    for i, t in enumerate((0.0, 0.06, 0.13)):
        s.whoosh(0.15, 3400 - 300 * i, -900, at=t + 0.02, gain=-4, q=2.0, peak=0.85)
        s.thump(250 - 20 * i, 120, 0.08, at=t + 0.17, gain=-3)


@design("atk_cultist", "combat")
def atk_cultist(s):
    s.moan(110, 98, 0.55, gain=-4, vowel=(650, 1080), rate=5, cents=20, wave="sawtooth")
    s.whoosh(0.4, 800, 900, at=0.1, gain=-2, q=0.9, peak=0.6)
    s.crackle(0.4, 24, at=0.15, gain=-6, low=1200, pop=0.006)


@design("atk_goblin_caster", "combat")
def atk_goblin_caster(s):
    s.tone(0.18, "1400/300", "square", gain=-8, db=20, effects=["lowpass", "3000"])
    s.whoosh(0.25, 1500, 600, at=0.05, gain=-4, peak=0.5)
    s.crackle(0.28, 20, at=0.1, gain=-5, low=1800, pop=0.005, loud_first=True)


@design("atk_catapult", "combat")
def atk_catapult(s):
    s.tone(0.22, "140/110", "sawtooth", gain=-8, db=6, effects=["bandpass", "700", "2q", "tremolo", "32", "90"])
    s.whoosh(0.3, 900, -500, at=0.18, gain=-4, q=0.8, peak=0.6)
    s.thump(95, 38, 0.4, at=0.52, gain=0)
    s.noise(0.3, "brown", ["lowpass", "900"] + decay(0.3, 40), at=0.52, gain=-4)
    s.crackle(0.35, 16, at=0.55, gain=-10, low=600, high=2500, pop=0.01, fade=18)


@design("atk_trebuchet", "combat")
def atk_trebuchet(s):
    s.clank(260, 0.3, gain=-8)
    s.tone(0.3, "100/80", "sawtooth", at=0.05, gain=-8, db=6, effects=["bandpass", "520", "2q", "tremolo", "24", "90"])
    s.whoosh(0.45, 700, -600, at=0.25, gain=-4, q=0.7, peak=0.6)
    s.thump(70, 28, 0.6, at=0.68, gain=0)
    s.noise(0.5, "brown", ["lowpass", "700"] + decay(0.5, 40), at=0.68, gain=-3)
    s.crackle(0.5, 28, at=0.7, gain=-9, low=400, high=2200, pop=0.012, fade=20)


@design("atk_reaper", "combat")
def atk_reaper(s):
    s.whoosh(0.22, 3000, -1600, gain=-2, q=1.5, peak=0.75)
    s.clank(3300, 0.25, at=0.18, gain=-12)
    s.moan(300, 200, 0.7, at=0.12, gain=-6, vowel=(400, 800), rate=4.5, cents=45)


@design("atk_keeper", "combat")
def atk_keeper(s):
    s.tone(0.45, 55, "sawtooth", gain=-4, db=6, attack=0.4, effects=["lowpass", "600", "tremolo", "11", "50"])
    s.tone(0.45, 82.4, "sawtooth", gain=-7, db=6, attack=0.4, effects=["lowpass", "700"])
    s.noise(0.4, "pink", ["lowpass", "2500"] + decay(0.4, 40), at=0.38, gain=-3)
    s.thump(80, 35, 0.35, at=0.38, gain=-2)
    s.moan(160, 120, 0.6, at=0.35, gain=-10, vowel=(450, 850))


@design("atk_lich", "combat")
def atk_lich(s):
    s.moan(190, 150, 0.7, gain=-4, vowel=(480, 1100), rate=5.5, cents=50)
    s.whoosh(0.3, 4000, -1200, at=0.25, gain=-6, q=1.6, peak=0.7)
    s.chime(2793, 0.5, at=0.45, gain=-10)
    s.chime(3729, 0.4, at=0.5, gain=-13)


@design("atk_necro", "combat")
def atk_necro(s):
    s.tone(0.4, "420/110", "sawtooth", gain=-6, db=18, effects=["lowpass", "1800", "tremolo", "28", "80"])
    s.crackle(0.3, 18, at=0.08, gain=-8, low=900, high=4000, pop=0.006)
    s.moan(140, 110, 0.55, at=0.15, gain=-8, vowel=(420, 760))


@design("atk_assassin", "combat")
def atk_assassin(s):
    s.whoosh(0.1, 4200, -1200, gain=0, q=2.0, peak=0.8)
    s.whoosh(0.1, 3600, -1200, at=0.09, gain=-1, q=2.0, peak=0.8)
    s.clank(4400, 0.16, at=0.17, gain=-12)
    s.thump(200, 90, 0.1, at=0.18, gain=-4)


# ---------------------------------------------------------------------------------------------
# Fire spells: roar, whoosh, crackle

def fire_roar(s, length, at=0.0, gain=0.0, attack=0.3, release=0.5, low=700):
    s.noise(length, "brown", ["lowpass", n(low), "tremolo", "7", "35"] +
            ["fade", "q", n(length * attack), n(length), n(length * release)], at, gain)
    s.noise(length, "pink", ["bandpass", "1400", "0.8q", "tremolo", "11", "40"] +
            ["fade", "q", n(length * attack), n(length), n(length * release)], at, gain - 6)


@design("spell_firebolt", "spell")
def spell_firebolt(s):
    s.whoosh(0.3, 1000, 600, gain=0, q=0.9, peak=0.7)
    s.thump(110, 50, 0.25, at=0.28, gain=-2)
    s.crackle(0.35, 18, at=0.22, gain=-4, low=1500, pop=0.006, fade=10, high=9000)


@design("spell_fireball", "spell")
def spell_fireball(s):
    s.whoosh(0.5, 700, 900, gain=-2, q=0.7, peak=0.85)
    fire_roar(s, 0.5, gain=-6, attack=0.8, release=0.2)
    s.noise(0.55, "brown", ["lowpass", "2200"] + decay(0.55, 45), at=0.45, gain=0)
    s.thump(75, 30, 0.5, at=0.45, gain=0)
    s.crackle(0.6, 40, at=0.48, gain=-6, low=1300, pop=0.007, fade=16, high=9000)


@design("spell_firerain", "spell")
def spell_firerain(s):
    fire_roar(s, 1.3, gain=-8, attack=0.2, release=0.5)
    for i in range(8):
        t = 0.08 + i * 0.13 + s.rng.uniform(-0.03, 0.03)
        s.whoosh(0.14, 1800 + 150 * (i % 3), -900, at=t, gain=-6, q=1.2, peak=0.8)
        s.thump(150 + 10 * (i % 4), 70, 0.1, at=t + 0.13, gain=-6)
    s.crackle(1.2, 60, at=0.1, gain=-6, low=1400, pop=0.006, fade=8, high=9000)


@design("spell_firestorm", "spell")
def spell_firestorm(s):
    fire_roar(s, 1.5, gain=0, attack=0.35, release=0.45, low=900)
    s.whoosh(0.7, 600, 1500, gain=-4, q=0.7, peak=0.7)
    s.whoosh(0.7, 900, 1200, at=0.6, gain=-5, q=0.7, peak=0.5)
    s.crackle(1.4, 70, at=0.05, gain=-6, low=1200, pop=0.007, high=9000)


@design("spell_lesserfirestorm", "spell")
def spell_lesserfirestorm(s):
    fire_roar(s, 0.95, gain=-2, attack=0.35, release=0.5, low=1200)
    s.whoosh(0.5, 1000, 1300, gain=-4, q=0.8, peak=0.7)
    s.crackle(0.9, 36, at=0.05, gain=-6, low=1700, pop=0.005, high=9000)


@design("spell_burnout", "spell")
def spell_burnout(s):
    s.noise(0.25, "brown", ["lowpass", "900"] + decay(0.25, 30), gain=-2)
    s.noise(0.95, "white", ["highpass", "3000", "lowpass", "11000", "bend", "0.1,-1200,0.8"] +
            ["fade", "t", "0.03", "0.95", "0.8"], gain=-12)
    s.crackle(0.8, 30, at=0.05, gain=-6, low=1800, pop=0.005, fade=24, high=9000)


@design("spell_meteor", "spell")
def spell_meteor(s):
    s.tone(0.8, "1900/320", "sine", gain=-8, db=4, attack=0.5)
    s.whoosh(0.8, 1200, -900, gain=-2, q=0.8, peak=0.9)
    s.thump(60, 25, 0.8, at=0.78, gain=0)
    s.noise(0.7, "brown", ["lowpass", "1400"] + decay(0.7, 45), at=0.78, gain=0)
    s.crackle(0.7, 40, at=0.8, gain=-7, low=900, high=5000, pop=0.009, fade=18)


@design("spell_inferno", "spell")
def spell_inferno(s):
    fire_roar(s, 1.8, gain=0, attack=0.3, release=0.4, low=500)
    s.noise(1.8, "brown", ["lowpass", "160"] + ["fade", "q", "0.6", "1.8", "0.8"], gain=-2)
    s.whoosh(0.9, 500, 1800, gain=-5, q=0.6, peak=0.8)
    s.crackle(1.7, 96, at=0.05, gain=-6, low=1100, pop=0.007, high=9000)


# ---------------------------------------------------------------------------------------------
# Ice spells: glass and chimes

@design("spell_icearrow", "spell")
def spell_icearrow(s):
    s.whoosh(0.2, 5200, -1400, gain=-4, q=1.6, peak=0.8)
    s.chime(3136, 0.5, at=0.18, gain=0)
    s.chime(4186, 0.4, at=0.19, gain=-4)
    s.noise(0.03, "white", ["highpass", "4000"] + decay(0.03, 40), at=0.18, gain=-6)


@design("spell_consumelife", "spell")
def spell_consumelife(s):
    for i, f in enumerate((2637, 2093, 1760, 1396.9)):
        s.chime(f, 0.7, at=0.12 * i, gain=-2)
    s.tone(1.0, "1200/300", gain=-10, db=20, attack=0.2, effects=["tremolo", "9", "60"])
    s.noise(1.1, "pink", ["bandpass", "2000", "2q"] + ["fade", "q", "0.4", "1.1", "0.6"], gain=-14)


@design("spell_frozenbarrier", "spell")
def spell_frozenbarrier(s):
    notes = (1568, 1760, 2093, 2349.3, 2637, 3136, 3520, 4186)
    for i, f in enumerate(notes):
        s.chime(f, 0.6, at=0.5 * (i / len(notes)) ** 0.8, gain=-4 - (i % 3))
    s.crackle(0.7, 30, gain=-8, low=3500, pop=0.004)
    s.tone(1.2, 2093, gain=-12, db=18, attack=0.4, effects=["tremolo", "5", "25"])


@design("spell_arcticspikes", "spell")
def spell_arcticspikes(s):
    for i, (t, f) in enumerate(((0.0, 2637), (0.11, 3136), (0.2, 2349.3), (0.31, 3520), (0.4, 2960))):
        s.chime(f, 0.5, at=t, gain=-2)
        s.noise(0.025, "white", ["highpass", "3000"] + decay(0.025, 40), at=t, gain=-4)
    s.thump(140, 60, 0.2, at=0.38, gain=-8)


@design("spell_mindcontrol", "spell")
def spell_mindcontrol(s):
    for f, level in ((1046.5, 0), (1052.5, -1), (1568, -6)):
        s.add(1.3, ["sine", n(f)], vibrato(1.3, 4.5, 60) + decay(1.3, 30, 0.2), gain=level)
    s.tone(1.3, 698.5, gain=-8, db=20, attack=0.3, effects=vibrato(1.3, 3.0, 120))
    s.noise(1.2, "white", ["highpass", "7000"] + ["fade", "q", "0.5", "1.2", "0.6"], gain=-22)


@design("spell_sabotage", "spell")
def spell_sabotage(s):
    s.noise(0.06, "white", ["highpass", "1800"] + decay(0.06, 40), gain=0)
    for f, level in ((1864.7, -2), (2489, -5), (1975.5, -4)):
        s.add(0.8, ["sine", n(f)], ["tremolo", "13", "100"] + decay(0.8, 40), at=0.04, gain=level)
    s.clank(880, 0.4, at=0.05, gain=-10)


@design("spell_avalanche", "spell")
def spell_avalanche(s):
    s.noise(1.7, "brown", ["lowpass", "500"] + ["fade", "q", "0.5", "1.7", "0.7"], gain=0)
    notes = (3136, 2637, 2960, 2349.3, 2093, 2489, 1760, 1975.5, 1568, 1318.5)
    for i, f in enumerate(notes):
        s.chime(f, 0.45, at=0.12 + 0.12 * i + s.rng.uniform(-0.03, 0.03), gain=-6)
    s.crackle(1.4, 40, at=0.15, gain=-10, low=600, high=3000, pop=0.012)


@design("spell_iceage", "spell")
def spell_iceage(s):
    for i, f in enumerate((1046.5, 1318.5, 1568, 1975.5, 2349.3)):
        s.chime(f, 1.4, at=0.15 * i, gain=-3, db=40)
    s.noise(1.9, "pink", ["bandpass", "1500", "2q", "tremolo", "0.8", "50", "bend", "0.2,700,1.4"] +
            ["fade", "q", "0.6", "1.9", "0.8"], gain=-8)
    s.tone(1.9, 65.4, gain=-6, db=10, attack=0.6)


# ---------------------------------------------------------------------------------------------
# Nature spells: rustling leaves, plucked strings, wood

@design("spell_cure", "spell")
def spell_cure(s):
    s.rustle(0.9, gain=0)
    for i, f in enumerate((784, 987.8, 1174.7)):
        s.pluck(f, 0.6, at=0.12 + 0.1 * i, gain=-3)
    s.tone(0.9, 392, gain=-10, db=12, attack=0.4)
    s.tone(0.9, 587.3, gain=-12, db=12, attack=0.4)


@design("spell_lessercure", "spell")
def spell_lessercure(s):
    s.rustle(0.6, gain=0, centre=3600)
    s.pluck(880, 0.5, at=0.08, gain=-3)
    s.pluck(1174.7, 0.5, at=0.17, gain=-4)


@design("spell_rejuvenation", "spell")
def spell_rejuvenation(s):
    s.rustle(1.2, gain=-1, attack=0.4)
    for i, f in enumerate((523.3, 659.3, 784, 1046.5, 1318.5)):
        s.pluck(f, 0.7, at=0.08 * i, gain=-3)
    s.noise(1.1, "white", ["highpass", "6000"] + ["fade", "q", "0.4", "1.1", "0.6"], gain=-20)
    s.tone(1.2, 261.6, gain=-12, db=12, attack=0.5)


@design("spell_reconstruction", "spell")
def spell_reconstruction(s):
    s.rustle(1.1, gain=-3, centre=2800)
    for i, t in enumerate((0.05, 0.25, 0.42, 0.6)):
        s.tone(0.09, "%d/%d" % (520 + 40 * i, 360 + 30 * i), at=t, gain=-1, db=40)
        s.noise(0.03, "white", ["bandpass", "1200", "1.5q"] + decay(0.03, 40), at=t, gain=-4)
    s.tone(1.0, "392/587", gain=-12, db=14, attack=0.4)


@design("spell_earthquake", "spell")
def spell_earthquake(s):
    s.noise(1.8, "brown", ["lowpass", "160"] + ["fade", "q", "0.3", "1.8", "0.8"], gain=0)
    s.tone(1.8, 36, gain=-2, db=10, attack=0.3, effects=["tremolo", "8", "70"])
    s.rustle(1.5, at=0.15, gain=-10, centre=2000, rate=17)
    s.crackle(1.4, 44, at=0.1, gain=-8, low=250, high=1200, pop=0.016)


# ---------------------------------------------------------------------------------------------
# Death spells: moans, buzzing, bone

@design("spell_sacrifice", "spell")
def spell_sacrifice(s):
    s.moan(130, 98, 1.2, gain=0, vowel=(480, 880), rate=4.5, cents=40, attack=0.2)
    s.thump(70, 40, 0.2, at=0.05, gain=-4)
    s.thump(70, 40, 0.2, at=0.33, gain=-6)
    s.noise(1.1, "brown", ["lowpass", "300"] + ["fade", "q", "0.5", "1.1", "0.5"], gain=-10)


@design("spell_skeletonarmy", "spell")
def spell_skeletonarmy(s):
    for i in range(28):
        t = s.rng.uniform(0.0, 1.0)
        s.tone(0.035, n(s.rng.uniform(1600, 2800)), "triangle", at=t, gain=-6 - s.rng.uniform(0, 8), db=50)
    s.moan(150, 120, 1.2, at=0.1, gain=-2, vowel=(500, 900), rate=5)
    s.moan(157, 113, 1.2, at=0.18, gain=-4, vowel=(420, 780), rate=4.2)


@design("spell_curse", "spell")
def spell_curse(s):
    s.moan(260, 160, 1.1, gain=0, vowel=(700, 1150), rate=5, cents=45)
    s.tone(1.1, 110, gain=-8, db=14, attack=0.3)
    s.tone(1.1, 116.5, gain=-8, db=14, attack=0.3)
    s.noise(1.0, "white", ["highpass", "4000", "tremolo", "7", "80"] + ["fade", "q", "0.3", "1.0", "0.5"], gain=-20)


@design("spell_greatercurse", "spell")
def spell_greatercurse(s):
    s.moan(200, 110, 1.5, gain=0, vowel=(600, 1000), rate=4.5, cents=50)
    s.moan(150, 87, 1.5, at=0.1, gain=-3, vowel=(420, 800), rate=3.8, cents=40)
    s.tone(1.5, 73.4, gain=-6, db=12, attack=0.3)
    s.tone(1.5, 77.8, gain=-6, db=12, attack=0.3)
    s.noise(1.4, "white", ["highpass", "4000", "tremolo", "6", "80"] + ["fade", "q", "0.4", "1.4", "0.6"], gain=-18)


@design("spell_assassination", "spell")
def spell_assassination(s):
    s.whoosh(0.12, 4000, -1500, gain=0, q=2.0, peak=0.8)
    s.thump(180, 80, 0.12, at=0.12, gain=-2)
    s.noise(0.05, "white", ["bandpass", "1500", "1q"] + decay(0.05, 40), at=0.12, gain=-6)
    s.moan(330, 190, 0.6, at=0.18, gain=-5, vowel=(600, 1000), rate=6, attack=0.1)


@design("spell_plague", "spell")
def spell_plague(s):
    s.tone(1.4, 118, "sawtooth", gain=0, db=10, attack=0.3,
           effects=["bandpass", "800", "1q", "tremolo", "23", "60"] + vibrato(1.4, 7, 30))
    s.tone(1.4, 124, "sawtooth", gain=-3, db=10, attack=0.3, effects=["bandpass", "1100", "1.2q", "tremolo", "29", "60"])
    s.moan(170, 130, 1.2, at=0.2, gain=-6, vowel=(450, 820))
    for i in range(10):
        s.tone(0.04, "%d/%d" % (s.rng.uniform(200, 400), s.rng.uniform(500, 800)), at=0.1 + 0.12 * i, gain=-10, db=40)


@design("spell_rust", "spell")
def spell_rust(s):
    s.partials(620, 1.1, 0.0, 0, ((1.0, 0), (2.41, -4), (3.87, -8)), db=40,
               effects=["bend", "0.1,-500,0.9"])
    s.noise(1.0, "white", ["bandpass", "5000", "1q"] + ["fade", "q", "0.3", "1.0", "0.5"], gain=-14)
    s.moan(140, 110, 1.0, at=0.15, gain=-8, vowel=(400, 760))


@design("spell_acidfog", "spell")
def spell_acidfog(s):
    s.noise(1.2, "white", ["bandpass", "5200", "0.8q"] + ["fade", "q", "0.4", "1.2", "0.5"], gain=-2)
    s.crackle(1.1, 80, at=0.1, gain=-8, low=4500, pop=0.003)
    s.moan(150, 125, 1.1, at=0.15, gain=-7, vowel=(430, 800))


# ---------------------------------------------------------------------------------------------
# End of a duel

def brass_note(s, freq, at, length, gain):
    for wave, level in (("sawtooth", 0), ("square", -8)):
        s.add(length, [wave, n(freq)], ["lowpass", "2600"] + vibrato(length, 5.5, 12, delay=0.25) +
              ["fade", "h", "0.03", n(length), n(min(0.4, length * 0.5))], at, gain + level)


@design("duel_won", "jingle")
def duel_won(s):
    for at, f in ((0.0, 440), (0.17, 587.3), (0.34, 740)):
        brass_note(s, f, at, 0.18, -2)
    brass_note(s, 880, 0.52, 1.5, 0)
    for f in (293.7, 370, 440):
        brass_note(s, f, 0.52, 1.5, -7)
    s.thump(90, 45, 0.5, at=0.52, gain=-4)
    s.bell(880, 1.6, at=0.52, gain=-8)
    s.bell(1174.7, 1.4, at=0.7, gain=-11)
    s.reverb(40, 50, 60, tail=0.6)


@design("duel_lost", "jingle")
def duel_lost(s):
    for at, f in ((0.0, 440), (0.34, 392), (0.68, 349.2)):
        brass_note(s, f, at, 0.32, -2)
    for f, level in ((146.8, -4), (220, -6), (293.7, -3), (349.2, -7)):
        brass_note(s, f, 1.02, 1.4, level)
    s.moan(150, 110, 1.4, at=1.02, gain=-12, vowel=(420, 780), rate=4)
    s.thump(70, 35, 0.6, at=1.02, gain=-6)
    s.reverb(45, 60, 60, tail=0.7)



# Added after the others, so that their seeds stay as they were.
@design("card_denied", "ui")
def card_denied(s):
    """A card that cannot be played is clicked: a short, low, muffled double knock."""
    s.thump(260, 170, 0.09, gain=-2)
    s.tone(0.08, 196, wave="triangle", gain=-6, db=50)
    s.thump(220, 140, 0.1, at=0.1, gain=-4)
    s.tone(0.1, 174.6, wave="triangle", at=0.1, gain=-8, db=50)
