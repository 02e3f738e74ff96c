"""Fight: the loop for a duel on the edge. Urgent: E Phrygian in 4/4 at 150, sixteenth-note
strings leaning on the flat second, brass and choir over timpani, taiko and snare; 1'55"."""

from arranger import (DRUMS, Piece, bass_line, counter_line, delayed, drums, figure, fitted,
                      ornamented, pad, phrase, play_melody, roll, setup, swell)

BRASS, TROMBONE, OSTINATO, BASS, CHOIR, TIMPANI, TAIKO, TRUMPET, TREMOLO = range(9)

OSTINATO_PATTERN = "0 0 +1 0 0 0 +1 0 0 0 +1 0 2 0 +1 0"
OSTINATO_ACCENTS = [16, -8, -2, -8, 8, -8, -2, -8, 12, -8, -2, -8, 8, -4, 0, -6]


def compose():
    p = Piece("Fight", bpm=150, beats_per_bar=4, beat_ticks=480, tonic=64, mode="phrygian",
              strong_beats={0.0, 2.0}, seed=1304)
    t, rng = p.timeline, p.rng
    t.section("Intro", ["Em", "Em", "F", "Em"])
    t.section("A1", ["Em", "F", "Em", "D", "Em", "F", "G", "B"])
    t.section("A2", ["Em", "F", "Em", "D", "C", "D", "B", "Em"])
    t.section("B1", ["C", "D", "Em", "Em", "C", "D", "B", "B"])
    t.section("C", ["Am", "Em", "F", "Em", "Am", "Em", "F", "B"])
    t.section("A3", ["Em", "F", "Em", "D", "Em", "F", "G", "B"])
    t.section("B2", ["C", "D", "Em", "Em", "C", "D", "B", "B"])
    t.section("D", ["Em", "F", "Em", "F", "G", "F", "B", "B"])
    t.section("A4", ["Em", "F", "Em", "D", "C", "D", "B", "Em"])
    t.section("Outro", ["Em", "F", "D", "B"])

    names = ("Brass", "Trombone", "Ostinato", "Bass", "Choir", "Timpani", "Taiko", "Trumpet",
             "Tremolo", "Drums")
    brass, trombone, ostinato, bass, choir, timpani, taiko, trumpet, tremolo, kit = (p.part(n) for n in names)
    setup(brass, BRASS, 61, 100, 66, reverb=56)
    setup(trombone, TROMBONE, 57, 96, 82, reverb=56)
    setup(ostinato, OSTINATO, 48, 100, 40, reverb=44)
    setup(bass, BASS, 43, 100, 76, reverb=36)
    setup(choir, CHOIR, 52, 84, 60, reverb=72)
    setup(timpani, TIMPANI, 47, 100, 62, reverb=50)
    setup(taiko, TAIKO, 116, 100, 56, reverb=50)
    setup(trumpet, TRUMPET, 56, 88, 50, reverb=58)
    setup(tremolo, TREMOLO, 44, 120, 28, reverb=64)
    kit.program(DRUMS, 0, 48)
    kit.control(DRUMS, 0, 7, 86)
    kit.control(DRUMS, 0, 91, 46)

    theme = phrase("4:1.5 3:.5 4:1 7:1 | 5:1.5 4:.5 2:2 | 4:1 2:1 0:1 2:1 | 3:1.5 1:.5 -1:2 |"
                   " 4:1.5 3:.5 4:1 7:1 | 8:1.5 7:.5 5:2 | 6:1 5:1 4:2 | 4:1 3:.5 1:.5 4:2", 4)
    first_half = [n for n in theme if n.onset < 16]
    answer = phrase("5:1.5 4:.5 2:1 5:1 | 6:1.5 5:.5 3:2 | 4:1 3:.5 1:.5 -1:2 | 0:4", 4)
    anthem = phrase("2:2 5:2 | 3:2 6:2 | 4:3 2:1 | 4:4 | 5:2 7:2 | 6:2 8:2 | 7:2 4:2 | 4:4", 4)
    lament = phrase("0:4 | 0:2 2:2 | 1:4 | 0:4 | 3:4 | 2:2 4:2 | 5:2 3:2 | 1:2 -1:2", 4)

    intro, a1, a2, b1, c, a3, b2, d, a4, outro = (t.start(s) for s in
                                                  ("Intro", "A1", "A2", "B1", "C", "A3", "B2", "D", "A4", "Outro"))
    end = t.total_bars
    eighths = [(i * 0.5, 0.5, "R") for i in range(8)]

    # The engine of the piece: sixteenth strings, eighth basses, timpani, taiko.
    figure(ostinato, OSTINATO, t, intro, c, OSTINATO_PATTERN, 120, 50, 72, rng, note_ticks=100,
           accents=OSTINATO_ACCENTS)
    figure(ostinato, OSTINATO, t, c, a3, "0 . . . 0 . . . 0 . . . 0 . +1 .", 120, 50, 60, rng,
           note_ticks=100, accents=OSTINATO_ACCENTS)
    figure(ostinato, OSTINATO, t, a3, end, OSTINATO_PATTERN, 120, 50, 74, rng, note_ticks=100,
           accents=OSTINATO_ACCENTS)
    bass_line(bass, BASS, t, intro, c, eighths, 28, 70, rng, legato=0.7)
    bass_line(bass, BASS, t, c, a3, [(0, 4, "R")], 28, 62, rng, approach=False)
    bass_line(bass, BASS, t, a3, end, eighths, 28, 72, rng, legato=0.7)
    timpani_rhythm = [(0, 1, "R"), (1.5, 0.5, "R"), (2, 1, "F"), (3, 1, "R")]
    bass_line(timpani, TIMPANI, t, a1, c, timpani_rhythm, 38, 70, rng, approach=False)
    bass_line(timpani, TIMPANI, t, c, a3, [(0, 2, "R"), (2, 2, "R")], 38, 54, rng, approach=False)
    bass_line(timpani, TIMPANI, t, a3, end, timpani_rhythm, 38, 74, rng, approach=False)
    roll(timpani, TIMPANI, 40, t.tick(intro + 2), t.bar_ticks * 2, 40, 100, 60)
    for bar in range(intro, end):
        if c <= bar < a3:
            taiko.note(TAIKO, t.tick(bar), 480, 43, 66)
            continue
        for beat, pitch, v in ((0, 43, 92), (1.5, 48, 70), (2.5, 48, 76), (3, 43, 84)):
            taiko.note(TAIKO, t.tick(bar, beat), 240, pitch, v)

    # Drums: a big concert snare and bass drum; crashes open the phrases.
    groove = {36: "X.......x.x.....", 38: "....X.......X..o",
              49: "X" + "." * 127}
    fill = {36: "X...X...X...X...", 38: "xoxoxoxoxxxxXXXX", 57: "...............X"}
    drums(kit, t, intro, a1, {36: "X.......X.......", 38: "........o.o.o.oo"}, 16, 74, rng, fill=fill)
    for first, stop in ((a1, a2), (a2, b1), (b1, c), (a3, b2), (b2, d), (a4, outro)):
        drums(kit, t, first, stop, groove, 16, 80, rng, fill=fill)
    drums(kit, t, c, a3, {36: "X...............", 38: "................"}, 16, 66, rng, fill=fill)
    drums(kit, t, d, a4, {36: "X...x...X...x...", 38: "....X..o....X.oo", 49: "X" + "." * 63},
          16, 84, rng, fill={36: "XXXXXXXXXXXXXXXX", 38: "xxxxxxxxxxxxXXXX", 57: "...............X"})
    drums(kit, t, outro, end, {36: "X.......x.x.....", 38: "....X.......X..."}, 16, 76, rng, fill=fill)

    # A1, A2: the brass theme; trombones double it an octave down the second time.
    play_melody(brass, BRASS, t, fitted(theme, t, a1), a1, 90, rng)
    a2_tune = fitted(ornamented(first_half, rng, 0.5) + delayed(answer, 16), t, a2)
    play_melody(brass, BRASS, t, a2_tune, a2, 92, rng)
    play_melody(trombone, TROMBONE, t, a2_tune, a2, 84, rng, octave=-1)

    # B1: the anthem in the trumpet with the choir.
    play_melody(trumpet, TRUMPET, t, fitted(anthem, t, b1), b1, 90, rng)
    pad(choir, CHOIR, t, b1, c, 57, 76, 3, 70, rng)
    counter_line(trombone, TROMBONE, t, b1, c, 48, 62, 76, rng)

    # C: the breath before the last push; a trombone lament over choir and tremolo strings.
    pad(choir, CHOIR, t, c, a3, 57, 74, 3, 58, rng)
    pad(tremolo, TREMOLO, t, c, a3, 64, 79, 3, 68, rng)
    swell(tremolo, TREMOLO, t.tick(c), t.bar_ticks * 8, 60, 120)
    play_melody(trombone, TROMBONE, t, fitted(lament, t, c), c, 80, rng)

    # A3 and B2: the theme and the anthem again, fuller.
    play_melody(brass, BRASS, t, fitted(ornamented(theme, rng, 0.4), t, a3), a3, 94, rng)
    play_melody(trombone, TROMBONE, t, fitted(theme, t, a3), a3, 82, rng, octave=-1)
    pad(choir, CHOIR, t, a3, b2, 57, 74, 3, 60, rng)
    play_melody(trumpet, TRUMPET, t, fitted(anthem, t, b2), b2, 94, rng)
    play_melody(brass, BRASS, t, fitted(anthem, t, b2), b2, 84, rng, octave=-1)
    pad(choir, CHOIR, t, b2, d, 57, 76, 3, 74, rng)

    # D: brass hits over rising drums and a held trumpet line.
    figure(brass, BRASS, t, d, a4, "0 . . 2 . . 0 . . 2 . . 3 . 2 .", 120, 52, 86, rng, note_ticks=110)
    counter_line(trumpet, TRUMPET, t, d, a4, 67, 79, 80, rng)
    swell(ostinato, OSTINATO, t.tick(d), t.bar_ticks * 8, 90, 127)

    # A4: everything; the trumpet soars over the brass theme.
    a4_tune = fitted(ornamented(first_half, rng, 0.6) + delayed(answer, 16), t, a4)
    play_melody(brass, BRASS, t, a4_tune, a4, 96, rng)
    play_melody(trombone, TROMBONE, t, a4_tune, a4, 86, rng, octave=-1)
    counter_line(trumpet, TRUMPET, t, a4, outro, 67, 79, 80, rng)
    pad(choir, CHOIR, t, a4, end, 57, 74, 3, 66, rng)

    # Outro: long brass notes; the strings run on into the opening.
    play_melody(brass, BRASS, t, fitted(phrase("4:4 | 5:4 | 3:4 | 4:4", 4), t, outro), outro, 84, rng)
    return p.finish()
