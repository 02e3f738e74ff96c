"""Combat2: the second duel loop, unlike the first. D harmonic minor in a rolling 6/8 at 72 to
the dotted quarter: pizzicato and war drums under an English horn, a trombone and choir hymn,
violins in the returns; 1'47"."""

from arranger import (DRUMS, Piece, bass_line, counter_line, delayed, drums, figure, fitted,
                      inverted, joined, ornamented, pad, phrase, play_melody, rhythm_varied, roll,
                      setup, shifted)

ENGLISH_HORN, VIOLINS, PIZZICATO, BASSOON, CONTRABASS, CHOIR, TROMBONE, TAIKO, CLARINET = range(9)


def compose():
    # The beat is the eighth note: six to the bar, strong on the first and the fourth.
    p = Piece("Combat2", bpm=108, beats_per_bar=6, beat_ticks=240, tonic=62,
              mode="harmonic_minor", strong_beats={0.0, 3.0}, seed=1303, long_beats=3.0)
    t, rng = p.timeline, p.rng
    t.section("Intro", ["Dm", "Dm", "Bb", "A"])
    t.section("A1", ["Dm", "Dm", "Gm", "A", "Dm", "Bb", "Gm", "A"])
    t.section("A2", ["Dm", "Dm", "Gm", "A", "Dm", "Bb", "A", "Dm"])
    t.section("B1", ["Bb", "C", "A", "Dm", "Bb", "Gm", "Asus4", "A"])
    t.section("A3", ["Dm", "Dm", "Gm", "A", "Dm", "Bb", "A", "Dm"])
    t.section("C", ["Gm", "Dm", "Gm", "A", "Bb", "Gm", "A", "A"])
    t.section("B2", ["Bb", "C", "A", "Dm", "Bb", "Gm", "Asus4", "A"])
    t.section("A4", ["Dm", "Dm", "Gm", "A", "Dm", "Bb", "Gm", "A"])
    t.section("Outro", ["Dm", "Bb", "Gm", "A"])

    names = ("EnglishHorn", "Violins", "Pizzicato", "Bassoon", "Contrabass", "Choir", "Trombone",
             "Taiko", "Clarinet", "Drums")
    eh, violins, pizz, bassoon, contrabass, choir, trombone, taiko, clarinet, kit = (p.part(n) for n in names)
    setup(eh, ENGLISH_HORN, 69, 112, 60, reverb=60)
    setup(violins, VIOLINS, 48, 104, 44, reverb=64)
    setup(pizz, PIZZICATO, 45, 76, 34, reverb=50)
    setup(bassoon, BASSOON, 70, 92, 74, reverb=50)
    setup(contrabass, CONTRABASS, 43, 84, 82, reverb=44)
    setup(choir, CHOIR, 52, 78, 66, reverb=76)
    setup(trombone, TROMBONE, 57, 96, 84, reverb=60)
    setup(taiko, TAIKO, 116, 100, 58, reverb=54)
    setup(clarinet, CLARINET, 71, 94, 50, reverb=62)
    kit.program(DRUMS, 0, 0)
    kit.control(DRUMS, 0, 7, 88)
    kit.control(DRUMS, 0, 91, 48)

    theme = phrase("4:3 2:1 1:1 2:1 | 0:3 -3:3 | 3:2 2:1 3:2 5:1 | 6:1 7:1 6:1 4:3 |"
                   " 4:3 7:3 | 9:2 8:1 7:3 | 5:2 4:1 3:3 | 4:6", 6)
    first_half = [n for n in theme if n.onset < 24]
    answer = phrase("4:3 7:3 | 9:2 8:1 7:3 | 6:2 4:1 1:3 | 0:6", 6)
    hymn = phrase("-2:3 0:3 | -1:3 -4:3 | -3:3 -1:2 1:1 | 0:6 |"
                  " 2:3 0:3 | -2:2 -3:1 -4:3 | -3:3 0:3 | -1:6", 6)
    turn = inverted(phrase("4:3 2:1 1:1 2:1 | 0:3 -3:3", 6), 2)
    cadence = phrase("6:3 4:3 | 4:6", 6)

    intro, a1, a2, b1, a3, c, b2, a4, outro = (t.start(s) for s in
                                               ("Intro", "A1", "A2", "B1", "A3", "C", "B2", "A4", "Outro"))
    end = t.total_bars

    # Under everything: the pizzicato figure, bassoon and basses, taiko on the dotted beats.
    figure(pizz, PIZZICATO, t, intro, end, "0 2 3 2 1 2", 240, 43, 70, rng, note_ticks=200,
           accents=[14, -6, 4, 8, -6, 0])
    bass_line(bassoon, BASSOON, t, a1, end, [(0, 3, "R"), (3, 2, "F"), (5, 1, "R")], 38, 66, rng)
    bass_line(contrabass, CONTRABASS, t, intro, end, [(0, 3, "R"), (3, 3, "R")], 33, 70, rng,
              approach=False, legato=0.6)
    for bar in range(intro, end):
        quiet = c <= bar < b2
        taiko.note(TAIKO, t.tick(bar, 0), 240, 43, 78 if not quiet else 58)
        taiko.note(TAIKO, t.tick(bar, 3), 240, 48, 62 if not quiet else 46)
        if bar % 4 == 3 and not quiet:
            taiko.note(TAIKO, t.tick(bar, 5), 120, 48, 70)
            taiko.note(TAIKO, t.tick(bar, 5.5), 120, 48, 80)

    # War drums: toms in the dotted rhythm, tambourine when the tune returns.
    toms = {41: "X.....", 45: "...x.o", 47: "..o...", 36: "x.....", 54: "......"}
    toms_full = {41: "X.....", 45: "...x.o", 47: "..o.x.", 36: "x..x..", 54: ".x..x."}
    fill = {41: "X.x.x.", 45: "x.xxxx", 47: "xx..x.", 36: "x.....", 49: "......"}
    drums(kit, t, intro, a1, toms, 6, 70, rng, fill=fill)
    drums(kit, t, a1, b1, toms, 6, 72, rng, fill=fill)
    drums(kit, t, b1, a3, {41: "X.....", 45: "...o..", 36: "x.....", 49: "X" + "." * 47}, 6, 70, rng, fill=fill)
    drums(kit, t, a3, c, toms_full, 6, 76, rng, fill=fill)
    drums(kit, t, c, b2, {41: "x.....", 45: "...o.."}, 6, 58, rng, fill=fill)
    drums(kit, t, b2, a4, {41: "X.....", 45: "...x..", 36: "x.....", 49: "X" + "." * 47}, 6, 72, rng, fill=fill)
    drums(kit, t, a4, outro, toms_full, 6, 78, rng, fill=fill)
    drums(kit, t, outro, end, toms, 6, 66, rng)

    # A1 and A2: the English horn's tune; in A2 violins join with a counter line.
    play_melody(eh, ENGLISH_HORN, t, fitted(theme, t, a1), a1, 82, rng)
    a2_tune = fitted(rhythm_varied(first_half, rng, 0.5) + delayed(answer, 24), t, a2)
    play_melody(eh, ENGLISH_HORN, t, a2_tune, a2, 84, rng)
    counter_line(violins, VIOLINS, t, a2, b1, 62, 76, 62, rng)

    # B1: a hymn in the trombone under the choir.
    play_melody(trombone, TROMBONE, t, fitted(hymn, t, b1), b1, 82, rng)
    pad(choir, CHOIR, t, b1, a3, 57, 74, 3, 58, rng)

    # A3: the violins take the tune an octave up, the English horn an octave under them.
    a3_tune = fitted(ornamented(first_half, rng, 0.6) + delayed(answer, 24), t, a3)
    play_melody(violins, VIOLINS, t, a3_tune, a3, 84, rng, octave=1)
    play_melody(eh, ENGLISH_HORN, t, a3_tune, a3, 70, rng)

    # C: the clarinet turns the opening over, above quiet pizzicato.
    c_tune = joined((turn, 0), (shifted(turn, 1), 12), (shifted(turn, -1), 24), (cadence, 36))
    play_melody(clarinet, CLARINET, t, fitted(c_tune, t, c), c, 76, rng)
    roll(taiko, TAIKO, 43, t.tick(b2 - 1), t.bar_ticks, 40, 96, 60)

    # B2: the hymn again, violins above the trombone, choir full.
    hymn2 = fitted(hymn, t, b2)
    play_melody(trombone, TROMBONE, t, hymn2, b2, 86, rng)
    play_melody(violins, VIOLINS, t, fitted(shifted(hymn, 2), t, b2), b2, 74, rng, octave=1)
    pad(choir, CHOIR, t, b2, a4, 57, 74, 3, 62, rng)

    # A4: the tune with everyone; the choir holds the chords.
    play_melody(eh, ENGLISH_HORN, t, fitted(ornamented(theme, rng, 0.5), t, a4), a4, 86, rng)
    counter_line(violins, VIOLINS, t, a4, outro, 64, 79, 66, rng)
    pad(choir, CHOIR, t, a4, outro, 57, 74, 3, 54, rng)

    # Outro: the tune's outline in long notes, then the opening again.
    play_melody(eh, ENGLISH_HORN, t, fitted(phrase("4:6 | 2:6 | 3:6 | 1:6", 6), t, outro), outro, 70, rng)
    return p.finish()
