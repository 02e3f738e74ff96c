"""The composer's tools: a chord timeline over a loop of bars, melodies written as scale degrees
and developed by variations (sequence, inversion, ornaments, rhythm), and the parts that fill an
arrangement (pads, arpeggios, bass lines, counter lines, drum patterns, swells)."""

from midi_file import MidiFile, TICKS_PER_QUARTER
from rng import Rng
from theory import Chord, Scale, voicing

DRUMS = 9  # the General MIDI percussion channel


class Timeline:
    """Bars of one loop with their chords. A bar's chord text holds one chord name, or several
    separated by spaces that share the bar equally."""

    def __init__(self, bpm, beats_per_bar, beat_ticks, scale, strong_beats, long_beats=1.5):
        self.bpm = bpm
        self.long_beats = long_beats  # notes this long count as strong when fitting to chords
        self.beats_per_bar = beats_per_bar
        self.beat_ticks = beat_ticks
        self.bar_ticks = beats_per_bar * beat_ticks
        self.scale = scale
        self.strong_beats = strong_beats
        self.bars = []          # chord lists, one per bar
        self.sections = {}      # name -> (first bar, bar count)

    def section(self, name, chords):
        first = len(self.bars)
        for text in chords:
            self.bars.append([Chord(c) for c in text.split()])
        self.sections[name] = (first, len(chords))
        return first

    def start(self, name):
        return self.sections[name][0]

    def span(self, name):
        first, count = self.sections[name]
        return first, first + count

    @property
    def total_bars(self):
        return len(self.bars)

    @property
    def loop_ticks(self):
        return self.total_bars * self.bar_ticks

    def seconds(self):
        return self.loop_ticks / TICKS_PER_QUARTER * 60.0 / self.bpm

    def tick(self, bar, beat=0.0):
        return int(round(bar * self.bar_ticks + beat * self.beat_ticks))

    def chord_at(self, tick):
        bar, within = divmod(int(tick) % self.loop_ticks, self.bar_ticks)
        chords = self.bars[bar]
        return chords[min(len(chords) - 1, within * len(chords) // self.bar_ticks)]

    def chord_spans(self, first_bar, end_bar):
        """(start tick, end tick, chord) for every chord in the bars, neighbours merged."""
        spans = []
        for bar in range(first_bar, end_bar):
            chords = self.bars[bar % self.total_bars]
            length = self.bar_ticks // len(chords)
            for i, chord in enumerate(chords):
                start = bar * self.bar_ticks + i * length
                if spans and spans[-1][2].name == chord.name:
                    spans[-1] = (spans[-1][0], start + length, chord)
                else:
                    spans.append((start, start + length, chord))
        return spans

    def scale_at(self, tick):
        """The scale with its steps bent to the chord sounding at the tick (an E major chord in
        A minor raises G to G sharp for the melody too)."""
        return adapted_scale(self.scale, self.chord_at(tick))


def adapted_scale(scale, chord):
    steps = list(scale.steps)
    chord_semis = [(pc - scale.tonic) % 12 for pc in chord.classes]
    for semis in chord_semis:
        if semis in steps:
            continue
        for i, s in enumerate(steps):
            if abs(s - semis) == 1 and s not in chord_semis:
                steps[i] = semis
                break
    bent = Scale(scale.tonic, "ionian")
    bent.steps = tuple(steps)
    return bent


# ---------------------------------------------------------------------------------------------
# Melodies: lists of notes (onset in beats from the phrase start, length in beats, scale degree
# or None for a rest).

class Note:
    __slots__ = ("onset", "length", "degree", "accent")

    def __init__(self, onset, length, degree, accent=0.0):
        self.onset, self.length, self.degree, self.accent = onset, length, degree, accent

    def copy(self, **changes):
        n = Note(self.onset, self.length, self.degree, self.accent)
        for k, v in changes.items():
            setattr(n, k, v)
        return n


def phrase(text, beats_per_bar):
    """Notes from 'degree:beats' tokens ('r:beats' for a rest), bars separated by '|'. Every bar
    must add up to the metre, which catches typing slips in the themes."""
    notes, onset = [], 0.0
    for number, bar in enumerate(text.split("|")):
        bar_start = onset
        for token in bar.split():
            what, length = token.split(":")
            length = float(length)
            notes.append(Note(onset, length, None if what == "r" else int(what)))
            onset += length
        if abs(onset - bar_start - beats_per_bar) > 1e-6:
            raise ValueError("bar %d of %r has %.2f beats" % (number + 1, text, onset - bar_start))
    return [n for n in notes if n.degree is not None]


def length_of(notes):
    return max(n.onset + n.length for n in notes)


def shifted(notes, degrees):
    """The phrase moved up or down the scale (a sequence)."""
    return [n.copy(degree=n.degree + degrees) for n in notes]


def inverted(notes, axis):
    """The phrase mirrored around a degree: rising steps fall and falling steps rise."""
    return [n.copy(degree=2 * axis - n.degree) for n in notes]


def delayed(notes, beats):
    return [n.copy(onset=n.onset + beats) for n in notes]


def joined(*phrases_with_offsets):
    """Phrases placed at bar offsets: joined((p1, 0), (p2, 2)) with offsets in beats."""
    out = []
    for notes, offset in phrases_with_offsets:
        out.extend(delayed(notes, offset))
    return out


def ornamented(notes, rng, amount, shortest=1.0):
    """Decorates a phrase, each chance `amount` per note: a long note leaping to the next gets
    a passing note on its last part, a long note before a repeat or a step gets a turn around
    its upper neighbour, a short note before a wide leap is split to pass half way."""
    out = []
    for i, n in enumerate(notes):
        nxt = notes[i + 1] if i + 1 < len(notes) else None
        joined_to_next = nxt is not None and abs(nxt.onset - (n.onset + n.length)) < 1e-6
        leap = nxt.degree - n.degree if joined_to_next else 0
        if not rng.chance(amount):
            out.append(n)
            continue
        if n.length >= shortest * 2 - 1e-6:
            q = shortest / 2
            if abs(leap) >= 2:
                step = 1 if leap > 0 else -1
                out.append(n.copy(length=n.length - q))
                out.append(Note(n.onset + n.length - q, q, nxt.degree - step))
            else:
                # Turn: the note, its upper neighbour, the note again.
                out.append(n.copy(length=n.length - 2 * q))
                out.append(Note(n.onset + n.length - 2 * q, q, n.degree + 1))
                out.append(Note(n.onset + n.length - q, q, n.degree))
            continue
        if abs(leap) >= 3 and n.length >= shortest - 1e-6:
            half = n.length / 2
            out.append(n.copy(length=half))
            out.append(Note(n.onset + half, half, n.degree + leap // 2))
            continue
        out.append(n)
    return out


def rhythm_varied(notes, rng, amount):
    """Pairs of equal notes (an eighth or longer) become dotted pairs, long then short, now and
    then."""
    out, i = [], 0
    while i < len(notes):
        n = notes[i]
        if i + 1 < len(notes):
            m = notes[i + 1]
            pair = abs(n.length - m.length) < 1e-6 and abs(m.onset - n.onset - n.length) < 1e-6
            if pair and n.length >= 0.5 - 1e-6 and rng.chance(amount):
                long_part = n.length * 1.5
                out.append(n.copy(length=long_part))
                out.append(m.copy(onset=n.onset + long_part, length=m.length * 0.5))
                i += 2
                continue
        out.append(n)
        i += 1
    return out


def fitted(notes, timeline, start_bar):
    """Moves notes that start on a strong beat, or last a beat or more, onto a tone of the chord
    under them (the nearest one, keeping the line's direction on a tie)."""
    out, previous = [], None
    for n in notes:
        tick = timeline.tick(start_bar, n.onset)
        beat_in_bar = round(n.onset % timeline.beats_per_bar, 6)
        strong = beat_in_bar in timeline.strong_beats or n.length >= timeline.long_beats - 1e-6
        scale = timeline.scale_at(tick)
        chord = timeline.chord_at(tick)
        degree = n.degree
        if strong and not chord.has(scale.pitch(degree)):
            options = [d for d in (degree - 1, degree + 1, degree - 2, degree + 2) if chord.has(scale.pitch(d))]
            if options:
                if previous is not None:
                    direction = 1 if degree >= previous else -1
                    options.sort(key=lambda d: (abs(d - degree), -direction * (d - degree)))
                degree = options[0]
        out.append(n.copy(degree=degree))
        previous = degree
    return out


def play_melody(track, channel, timeline, notes, start_bar, velocity, rng, octave=0,
                legato=0.92, accent=8, humanise=5):
    """Writes a phrase: the pitch of each degree comes from the scale bent to the chord below,
    first beats of bars are leaned on, the line swells towards its highest note."""
    if not notes:
        return
    top = max(n.degree for n in notes)
    bottom = min(n.degree for n in notes)
    for n in notes:
        tick = timeline.tick(start_bar, n.onset)
        length = int(n.length * timeline.beat_ticks * legato)
        pitch = timeline.scale_at(tick).pitch(n.degree) + 12 * octave
        height = (n.degree - bottom) / float(max(1, top - bottom))
        v = velocity + 6 * height
        if round(n.onset % timeline.beats_per_bar, 6) == 0:
            v += accent
        v += n.accent + rng.spread(0, humanise)
        track.note(channel, tick, length, pitch, v)


# ---------------------------------------------------------------------------------------------
# Accompaniment.

def setup(track, channel, program, volume, pan, reverb=50, chorus=0, bank=0):
    track.program(channel, 0, program, bank)
    track.control(channel, 0, 7, volume)
    track.control(channel, 0, 10, pan)
    track.control(channel, 0, 11, 127)
    track.control(channel, 0, 91, reverb)
    track.control(channel, 0, 93, chorus)


def pad(track, channel, timeline, first_bar, end_bar, low, high, voices, velocity, rng,
        previous=None, legato=1.0):
    """Sustained chords, voice-led from one to the next. Returns the last voicing."""
    for start, end, chord in timeline.chord_spans(first_bar, end_bar):
        previous = voicing(chord, previous, low, high, voices)
        for i, pitch in enumerate(previous):
            track.note(channel, start, int((end - start) * legato), pitch, velocity - 4 * i + rng.spread(0, 3))
    return previous


def chord_tones_up(chord, low, count):
    """Chord tones from the lowest root at or above `low` upwards."""
    root = chord.bass_pitch(low)
    tones = sorted(set(p for p in range(root, root + 48) if chord.has(p)))
    return tones[:count]


def figure(track, channel, timeline, first_bar, end_bar, pattern, step_ticks, low, velocity,
           rng, note_ticks=None, accents=None, octave_span=3):
    """A repeating figure over the chords: tokens are chord-tone indices from the root upwards
    (0 root, 1 third, 2 fifth, 3 octave ...), '+n'/'-n' scale steps from the root, '.' a rest.
    `accents` lists velocity offsets per step."""
    tokens = pattern.split()
    steps_per_bar = timeline.bar_ticks // step_ticks
    note_ticks = note_ticks or step_ticks
    for bar in range(first_bar, end_bar):
        for step in range(steps_per_bar):
            token = tokens[step % len(tokens)]
            if token == ".":
                continue
            tick = bar * timeline.bar_ticks + step * step_ticks
            chord = timeline.chord_at(tick)
            if token[0] in "+-":
                scale = timeline.scale_at(tick)
                root = chord.bass_pitch(low)
                pitch = scale.pitch(scale.nearest_degree(root) + int(token))
            else:
                pitch = chord_tones_up(chord, low, 4 * octave_span)[int(token)]
            v = velocity + (accents[step % len(accents)] if accents else 0) + rng.spread(0, 4)
            # A ringing note stops where its chord gives way to the next.
            length = note_ticks
            while length > step_ticks and timeline.chord_at(tick + length - 1).name != chord.name:
                length -= step_ticks
            track.note(channel, tick, length, pitch, v)


def bass_line(track, channel, timeline, first_bar, end_bar, rhythm, low, velocity, rng,
              approach=True, legato=0.95):
    """A bass part from a rhythm of (onset beat, length beats, 'R' root / 'F' fifth / 'O' octave).
    With `approach`, the last note of a bar before a chord change steps towards the next root."""
    for bar in range(first_bar, end_bar):
        for i, (onset, length, what) in enumerate(rhythm):
            tick = timeline.tick(bar, onset)
            chord = timeline.chord_at(tick)
            root = chord.bass_pitch(low)
            pitch = {"R": root, "F": chord.fifth_above(root), "O": root + 12}[what]
            last = i == len(rhythm) - 1
            if approach and last and length <= 1.0:
                nxt = timeline.chord_at(timeline.tick(bar + 1))
                if nxt.name != chord.name:
                    target = nxt.bass_pitch(low)
                    scale = timeline.scale_at(tick)
                    d = scale.nearest_degree(target)
                    pitch = scale.pitch(d - 1 if target >= root else d + 1)
            v = velocity + (6 if onset == 0 else 0) + rng.spread(0, 4)
            track.note(channel, tick, int(length * timeline.beat_ticks * legato), pitch, v)


def counter_line(track, channel, timeline, first_bar, end_bar, low, high, velocity, rng,
                 start_pitch=None, prefer=(1, 2, 3)):
    """A slow line that holds one chord tone per chord and moves to the nearest tone of the next
    chord (thirds and sevenths first): the inner voice a horn or cello sings under a tune."""
    previous = start_pitch
    for start, end, chord in timeline.chord_spans(first_bar, end_bar):
        tones = chord.tones_between(low, high)
        if previous is None:
            previous = tones[len(tones) // 2]
        def cost(p):
            index = chord.intervals.index((p - chord.root) % 12) if (p - chord.root) % 12 in chord.intervals else 0
            colour = 0 if index in prefer else 1.5
            return abs(p - previous) + colour
        pitch = min(tones, key=cost)
        track.note(channel, start, end - start - 10, pitch, velocity + rng.spread(0, 4))
        previous = pitch
    return previous


def drums(track, timeline, first_bar, end_bar, grid, steps_per_bar, velocity, rng, channel=DRUMS,
          fill=None):
    """Drum patterns: grid maps a drum note to a string of steps, 'X' accent, 'x' hit, 'o' soft,
    '.' rest; patterns repeat, and may span several bars. `fill` replaces the grid in the last bar."""
    step_ticks = timeline.bar_ticks // steps_per_bar
    levels = {"X": 22, "x": 0, "o": -28}
    for bar in range(first_bar, end_bar):
        pattern = fill if fill is not None and bar == end_bar - 1 else grid
        for note, steps in pattern.items():
            steps = steps.replace(" ", "")
            for step in range(steps_per_bar):
                c = steps[((bar - first_bar) * steps_per_bar + step) % len(steps)]
                if c in levels:
                    tick = bar * timeline.bar_ticks + step * step_ticks
                    track.note(channel, tick, step_ticks, note, velocity + levels[c] + rng.spread(0, 5))


def roll(track, channel, pitch, tick, length, start_velocity, end_velocity, rate_ticks):
    """A roll (timpani, snare) that grows from one loudness to another."""
    count = max(1, length // rate_ticks)
    for i in range(count):
        v = start_velocity + (end_velocity - start_velocity) * i / max(1, count - 1)
        track.note(channel, tick + i * rate_ticks, rate_ticks, pitch, v)


def swell(track, channel, tick, length, start, end, step=60):
    """Expression (controller 11) moving from one value to another."""
    count = max(1, length // step)
    for i in range(count + 1):
        track.control(channel, tick + i * length // count, 11, start + (end - start) * i / count)


class Piece:
    """A loop being composed: its timeline, its MIDI file and the random generator of its
    variations."""

    def __init__(self, name, bpm, beats_per_bar, beat_ticks, tonic, mode, strong_beats, seed,
                 long_beats=1.5):
        self.name = name
        self.timeline = Timeline(bpm, beats_per_bar, beat_ticks, Scale(tonic, mode), strong_beats,
                                 long_beats)
        self.midi = MidiFile()
        self.rng = Rng(seed)
        self.conductor = self.midi.add_track(name)
        self.conductor.tempo(0, bpm)
        self.conductor.time_signature(0, beats_per_bar, 4 * TICKS_PER_QUARTER // beat_ticks)

    def part(self, name):
        return self.midi.add_track(name)

    def finish(self):
        """Marks the sections and cuts every note at the loop end."""
        for name, (first, _) in sorted(self.timeline.sections.items(), key=lambda s: s[1][0]):
            self.conductor.marker(self.timeline.tick(first), name)
        for track in self.midi.tracks:
            track.clip(self.timeline.loop_ticks)
        return self
