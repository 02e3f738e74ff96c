"""Menu: the main-menu and campaign-map loop. Calm and inviting: D Dorian in 3/4 at 84, a flute
tune over harp arpeggios and soft strings, answered by strings and an oboe, two minutes long."""

from arranger import (DRUMS, Piece, bass_line, counter_line, drums, figure, fitted, joined,
                      ornamented, pad, phrase, play_melody, rhythm_varied, roll, setup, shifted,
                      inverted, delayed)

FLUTE, HARP, PAD, HORN, CELLO, STRINGS, OBOE, CELESTA, TIMPANI = range(9)


def compose():
    p = Piece("Menu", bpm=84, beats_per_bar=3, beat_ticks=480, tonic=62, mode="dorian",
              strong_beats={0.0}, seed=1301, long_beats=2.0)
    t, rng = p.timeline, p.rng
    t.section("Intro", ["Dm", "G", "Dm", "C"])
    t.section("A1", ["Dm", "C", "G", "Dm", "F", "C", "G", "Am"])
    t.section("A2", ["Dm", "C", "G", "Dm", "F", "C", "Am", "Dm"])
    t.section("B", ["F", "C", "Dm", "Am", "F", "G", "Em", "Am"])
    t.section("A3", ["Dm", "C", "G", "Dm", "F", "C", "Am", "Dm"])
    t.section("C", ["G", "Dm", "G", "Dm", "Em", "F", "G", "Am"])
    t.section("A4", ["Dm", "C", "G", "Dm", "F", "C", "G", "Dm"])
    t.section("Turn", ["Em", "F", "G", "Am"])

    flute, harp, strings, horn, cello = (p.part(n) for n in ("Flute", "Harp", "Strings", "Horn", "Cello"))
    oboe, celesta, timpani, perc = (p.part(n) for n in ("Oboe", "Celesta", "Timpani", "Percussion"))
    setup(flute, FLUTE, 73, 100, 58, reverb=64)
    setup(harp, HARP, 46, 100, 38, reverb=64)
    setup(strings, PAD, 49, 76, 74, reverb=72)
    setup(strings, STRINGS, 48, 92, 62, reverb=68)
    setup(horn, HORN, 60, 84, 88, reverb=68)
    setup(cello, CELLO, 42, 88, 84, reverb=56)
    setup(oboe, OBOE, 68, 90, 50, reverb=62)
    setup(celesta, CELESTA, 8, 100, 30, reverb=74)
    setup(timpani, TIMPANI, 47, 76, 64, reverb=56)
    perc.program(DRUMS, 0, 48)          # orchestra kit
    perc.control(DRUMS, 0, 7, 80)
    perc.control(DRUMS, 0, 91, 70)

    # The tune: a rising fifth and a falling answer, then an arpeggio climbing to E.
    theme = phrase("4:2 7:1 | 6:1.5 5:.5 3:1 | 5:2 4:.5 3:.5 | 4:3 |"
                   " 2:1 4:1 6:1 | 8:2 7:1 | 7:1 5:1 3:1 | 4:3", 3)
    first_half = [n for n in theme if n.onset < 12]
    answer = phrase("2:1 4:1 6:1 | 8:1.5 7:.5 6:1 | 4:1 6:1 5:1 | 7:3", 3)
    motif_b = phrase("9:1.5 8:.5 7:1 | 6:2 4:1", 3)
    cadence_b = phrase("8:2 7:.5 6:.5 | 4:3", 3)
    head = phrase("4:2 7:1 | 6:1.5 5:.5 3:1", 3)
    motif_c = inverted(head, 5)
    cadence_c = phrase("6:2 5:1 | 4:3", 3)

    a1, a2, b, a3, c, a4, turn = (t.start(s) for s in ("A1", "A2", "B", "A3", "C", "A4", "Turn"))
    intro = t.start("Intro")

    # Intro: harp and strings alone; the celesta hints at the tune.
    figure(harp, HARP, t, intro, a1, "0 1 2 3 2 1", 240, 50, 58, rng, note_ticks=900)
    voices = pad(strings, PAD, t, intro, b, 57, 74, 3, 44, rng)
    bass_line(cello, CELLO, t, intro, a3, [(0, 3, "R")], 38, 56, rng, approach=False)
    play_melody(celesta, CELESTA, t, fitted(head, t, intro + 2), intro + 2, 50, rng, octave=1)

    # A1: the flute states the tune.
    figure(harp, HARP, t, a1, b, "0 1 2 3 2 1", 240, 50, 60, rng, note_ticks=900)
    play_melody(flute, FLUTE, t, fitted(theme, t, a1), a1, 70, rng, octave=1)

    # A2: ornamented, with the answer that comes home to D; the horn sings under it.
    a2_tune = ornamented(first_half, rng, 0.6) + delayed(answer, 12)
    play_melody(flute, FLUTE, t, fitted(a2_tune, t, a2), a2, 72, rng, octave=1)
    counter_line(horn, HORN, t, a2, b, 53, 67, 56, rng)

    # B: the strings take a new line built from one motif moved down and up the scale.
    b_tune = joined((motif_b, 0), (shifted(motif_b, -2), 6), (shifted(motif_b, 1), 12), (cadence_b, 18))
    play_melody(strings, STRINGS, t, fitted(b_tune, t, b), b, 72, rng)
    figure(harp, HARP, t, b, a3, "0 2 3 4 3 2", 240, 50, 58, rng, note_ticks=900)
    voices = pad(strings, PAD, t, b, a3, 55, 72, 3, 40, rng, voices)
    roll(timpani, TIMPANI, 45, t.tick(a3 - 1), t.bar_ticks, 30, 70, 60)

    # A3: everything together; the tune in thirds, cello walking, triangle on the phrases.
    a3_tune = fitted(rhythm_varied(first_half, rng, 0.9) + delayed(ornamented(answer, rng, 0.7), 12), t, a3)
    play_melody(flute, FLUTE, t, a3_tune, a3, 78, rng, octave=1)
    play_melody(strings, STRINGS, t, fitted(shifted(a3_tune, -2), t, a3), a3, 62, rng, octave=1)
    figure(harp, HARP, t, a3, c, "0 2 3 4 5 4", 240, 50, 62, rng, note_ticks=900)
    voices = pad(strings, PAD, t, a3, c, 55, 72, 3, 48, rng, voices)
    bass_line(cello, CELLO, t, a3, c, [(0, 2, "R"), (2, 1, "F")], 38, 62, rng, approach=False)
    counter_line(horn, HORN, t, a3, c, 53, 67, 60, rng)
    for bar in (a3, a3 + 4):
        timpani.note(TIMPANI, t.tick(bar), 480, 38, 72)
        perc.note(DRUMS, t.tick(bar), 480, 81, 60)

    # C: quiet; the oboe turns the opening upside down over G and D minor.
    c_tune = joined((motif_c, 0), (shifted(motif_c, -1), 6), (shifted(motif_c, 1), 12), (cadence_c, 18))
    play_melody(oboe, OBOE, t, fitted(c_tune, t, c), c, 68, rng)
    figure(harp, HARP, t, c, a4, "0 . 2 . 3 .", 240, 50, 54, rng, note_ticks=1200)
    voices = pad(strings, PAD, t, c, t.total_bars, 55, 72, 3, 42, rng, voices)
    bass_line(cello, CELLO, t, c, t.total_bars, [(0, 3, "R")], 38, 54, rng, approach=False)

    # A4: the tune once more, more ornamented; the celesta shadows its close.
    a4_tune = fitted(ornamented(rhythm_varied(first_half, rng, 0.6), rng, 0.5) +
                     ornamented(theme[len(first_half):], rng, 0.8), t, a4)
    play_melody(flute, FLUTE, t, a4_tune, a4, 72, rng, octave=1)
    play_melody(celesta, CELESTA, t, [n for n in a4_tune if n.onset >= 12], a4, 44, rng, octave=2)
    figure(harp, HARP, t, a4, turn, "0 1 2 3 2 1", 240, 50, 60, rng, note_ticks=900)
    counter_line(horn, HORN, t, a4, turn, 53, 67, 54, rng)

    # Turn: the bass climbs E F G A back to the opening D minor; the flute climbs with it.
    figure(harp, HARP, t, turn, t.total_bars, "0 1 2 3 4 3", 240, 50, 56, rng, note_ticks=900)
    play_melody(flute, FLUTE, t, fitted(phrase("8:3 | 9:3 | 10:2 8:1 | 11:3", 3), t, turn), turn, 60, rng)
    return p.finish()
