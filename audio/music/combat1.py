"""Combat1: the first duel loop. Steady tension: A minor in 4/4 at 100, a low-string ostinato in
3+3+2 under horns, a cello song over choir in the middle, trumpets at the height; 2'14"."""

from arranger import (DRUMS, Piece, bass_line, counter_line, delayed, drums, figure, fitted,
                      joined, ornamented, pad, phrase, play_melody, rhythm_varied, roll, setup,
                      shifted, swell)

HORNS, TRUMPET, OSTINATO, BASS, CHOIR, TIMPANI, TREMOLO, CELLO, BRASS = range(9)

OSTINATO_PATTERN = "0 0 2 0 0 2 0 3"
OSTINATO_ACCENTS = [18, -8, 0, 12, -8, 0, 10, -6]   # 3 + 3 + 2


def compose():
    p = Piece("Combat1", bpm=100, beats_per_bar=4, beat_ticks=480, tonic=57, mode="aeolian",
              strong_beats={0.0, 2.0}, seed=1302)
    t, rng = p.timeline, p.rng
    t.section("Intro", ["Am", "Am", "F", "E"])
    t.section("A1", ["Am", "F", "G", "Am", "Am", "F", "Dm", "E"])
    t.section("A2", ["Am", "F", "G", "Am", "Am", "F", "E", "Am"])
    t.section("B", ["Dm", "Am", "Dm", "E", "F", "G", "Am", "E"])
    t.section("A3", ["Am", "F", "G", "Am", "Am", "F", "E", "Am"])
    t.section("C", ["F", "G", "Em", "Am", "F", "G", "E", "E"])
    t.section("A4", ["Am", "F", "G", "Am", "Am", "F", "Dm", "E"])
    t.section("Outro", ["Am", "F", "Dm", "E"])

    horns, trumpet, ostinato, bass = (p.part(n) for n in ("Horns", "Trumpet", "Ostinato", "Bass"))
    choir, timpani, tremolo, cello = (p.part(n) for n in ("Choir", "Timpani", "Tremolo", "Cello"))
    brass, perc = p.part("Brass"), p.part("Percussion")
    setup(horns, HORNS, 60, 104, 72, reverb=62)
    setup(trumpet, TRUMPET, 56, 112, 54, reverb=62)
    setup(ostinato, OSTINATO, 48, 108, 40, reverb=48)
    setup(bass, BASS, 43, 100, 80, reverb=40)
    setup(choir, CHOIR, 52, 92, 64, reverb=74)
    setup(timpani, TIMPANI, 47, 112, 62, reverb=52)
    setup(tremolo, TREMOLO, 44, 120, 30, reverb=66)
    setup(cello, CELLO, 42, 100, 84, reverb=58)
    setup(brass, BRASS, 61, 118, 66, reverb=56)
    perc.program(DRUMS, 0, 48)
    perc.control(DRUMS, 0, 7, 92)
    perc.control(DRUMS, 0, 91, 52)

    theme = phrase("0:1.5 0:.5 4:2 | 5:1 4:.5 3:.5 2:2 | 1:1.5 3:.5 6:2 | 4:3 r:1 |"
                   " 0:1.5 0:.5 7:2 | 9:1.5 8:.5 7:1 5:1 | 3:1.5 5:.5 7:1 5:1 | 4:4", 4)
    first_half = [n for n in theme if n.onset < 16]
    answer = phrase("0:1.5 0:.5 7:2 | 9:1 8:1 7:1 5:1 | 4:1.5 3:.5 1:1 -1:1 | 0:4", 4)
    song = phrase("3:3 5:1 | 4:2 2:2 | 5:1.5 4:.5 3:1 5:1 | 4:2 1:1 -1:1 |"
                  " 5:3 7:1 | 6:2 8:2 | 7:2 9:1 8:1 | 8:1 6:1 4:2", 4)
    head = phrase("0:1.5 0:.5 4:2 | r:4", 4)

    intro, a1, a2, b, a3, c, a4, outro = (t.start(s) for s in
                                          ("Intro", "A1", "A2", "B", "A3", "C", "A4", "Outro"))
    end = t.total_bars

    # The pulse that never stops: ostinato, bass and timpani.
    figure(ostinato, OSTINATO, t, intro, end, OSTINATO_PATTERN, 240, 45, 66, rng,
           note_ticks=190, accents=OSTINATO_ACCENTS)
    bass_line(bass, BASS, t, intro, a1, [(0, 2, "R"), (2, 2, "R")], 33, 64, rng, approach=False)
    bass_line(bass, BASS, t, a1, c, [(0, 1, "R"), (1, 1, "R"), (2, 1, "R"), (3, 1, "R")], 33, 66, rng)
    bass_line(bass, BASS, t, c, a4, [(0, 2, "R"), (2, 2, "R")], 33, 60, rng, approach=False)
    bass_line(bass, BASS, t, a4, end, [(0, 1, "R"), (1, 1, "R"), (2, 1, "R"), (3, 1, "R")], 33, 68, rng)
    bass_line(timpani, TIMPANI, t, a1, c, [(0, 1, "R"), (2, 1, "R")], 38, 64, rng, approach=False)
    bass_line(timpani, TIMPANI, t, a4, end, [(0, 1, "R"), (2, 1, "R")], 38, 68, rng, approach=False)
    for bar in (a1, a3, a4):
        roll(timpani, TIMPANI, 40, t.tick(bar - 1, 2), 960, 40, 90, 60)

    # Intro: tremolo strings hold the chords; the horns wait.
    pad(tremolo, TREMOLO, t, intro, a1, 57, 76, 3, 64, rng)
    swell(tremolo, TREMOLO, 0, t.tick(a1), 40, 110)

    # A1 and A2: the horn call and its answer; the drums keep a slow march.
    play_melody(horns, HORNS, t, fitted(theme, t, a1), a1, 80, rng)
    a2_tune = fitted(rhythm_varied(ornamented(first_half, rng, 0.5), rng, 0.4) + delayed(answer, 16), t, a2)
    play_melody(horns, HORNS, t, a2_tune, a2, 84, rng)
    counter_line(cello, CELLO, t, a2, b, 45, 60, 58, rng)
    march = {36: "X.......x.......", 38: "........o...o..o"}
    drums(perc, t, a1, b, march, 16, 70, rng,
          fill={36: "X.......x.......", 38: "....o.o.x.x.xxxx"})

    # B: the cellos sing over the choir; snare brushes the off-beats.
    play_melody(cello, CELLO, t, fitted(song, t, b), b, 82, rng)
    pad(choir, CHOIR, t, b, a3, 57, 74, 3, 56, rng)
    drums(perc, t, b, a3, {36: "X.......x.......", 38: "..o...o...o...o."}, 16, 66, rng,
          fill={36: "X...X...X...X...", 38: "x.x.x.x.xxxxxxxx", 49: "...............x"})

    # A3: trumpet on the tune, horns an octave below, brass chords on the downbeats.
    a3_tune = fitted(first_half + delayed(ornamented(answer, rng, 0.4), 16), t, a3)
    play_melody(trumpet, TRUMPET, t, a3_tune, a3, 92, rng, octave=1)
    play_melody(horns, HORNS, t, a3_tune, a3, 70, rng)
    pad(choir, CHOIR, t, a3, c, 57, 74, 3, 50, rng)
    figure(brass, BRASS, t, a3, c, "0 . . . . . . . 1 . . . . . . .", 120, 52, 88, rng, note_ticks=300)
    drums(perc, t, a3, c, {36: "X.......X.......", 38: "....x.......x..o", 49: "X" + "." * 63}, 16, 74, rng)

    # C: the floor drops away; a quiet horn remembers the call over tremolo strings.
    pad(tremolo, TREMOLO, t, c, a4, 57, 76, 3, 62, rng)
    swell(tremolo, TREMOLO, t.tick(c), t.bar_ticks * 8, 70, 120)
    c_tune = joined((head, 0), (shifted(head, 1), 8), (shifted(head, -1), 16), (shifted(head, 2), 24))
    play_melody(horns, HORNS, t, fitted(c_tune, t, c), c, 66, rng)
    drums(perc, t, c, a4, {36: "x...............", 38: "................"}, 16, 60, rng,
          fill={36: "x.......x.......", 38: "o.o.o.o.x.x.xxxx"})

    # A4: the whole band; horns on the tune, trumpet above on a counter line.
    play_melody(horns, HORNS, t, fitted(ornamented(theme, rng, 0.5), t, a4), a4, 86, rng)
    counter_line(trumpet, TRUMPET, t, a4, outro, 64, 76, 70, rng)
    pad(choir, CHOIR, t, a4, end, 57, 74, 3, 52, rng)
    drums(perc, t, a4, outro, {36: "X.......X.......", 38: "....x.......x...", 49: "X" + "." * 63}, 16, 76, rng)

    # Outro: long horn notes lead back to the opening A minor.
    play_melody(horns, HORNS, t, fitted(phrase("4:4 | 5:4 | 3:4 | 4:4", 4), t, outro), outro, 72, rng)
    drums(perc, t, outro, end, march, 16, 64, rng,
          fill={36: "X.......x.......", 38: "o.o.o.o.o.o.xxxx"})
    return p.finish()
