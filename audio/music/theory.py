"""Music theory for the composer: modes, scale degrees, chord names and voice-led voicings."""

NOTE_CLASSES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

MODES = {
    "ionian": (0, 2, 4, 5, 7, 9, 11),
    "dorian": (0, 2, 3, 5, 7, 9, 10),
    "phrygian": (0, 1, 3, 5, 7, 8, 10),
    "lydian": (0, 2, 4, 6, 7, 9, 11),
    "mixolydian": (0, 2, 4, 5, 7, 9, 10),
    "aeolian": (0, 2, 3, 5, 7, 8, 10),
    "harmonic_minor": (0, 2, 3, 5, 7, 8, 11),
    "phrygian_dominant": (0, 1, 4, 5, 7, 8, 10),
}

# Chord qualities by suffix: intervals above the root.
CHORD_QUALITIES = {
    "": (0, 4, 7),
    "m": (0, 3, 7),
    "dim": (0, 3, 6),
    "aug": (0, 4, 8),
    "sus2": (0, 2, 7),
    "sus4": (0, 5, 7),
    "5": (0, 7),
    "7": (0, 4, 7, 10),
    "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11),
    "add9": (0, 4, 7, 14),
    "madd9": (0, 3, 7, 14),
}


def pitch_class(name):
    """'C', 'F#', 'Bb' -> 0..11."""
    pc = NOTE_CLASSES[name[0]]
    for accidental in name[1:]:
        pc += 1 if accidental == "#" else -1 if accidental == "b" else 0
    return pc % 12


class Scale:
    """A mode on a tonic. Degree 0 is the tonic at `tonic_pitch` (a MIDI note); degrees count
    scale steps up (negative: down), seven to the octave."""

    def __init__(self, tonic_pitch, mode):
        self.tonic = tonic_pitch
        self.steps = MODES[mode]

    def pitch(self, degree):
        octave, step = divmod(degree, 7)
        return self.tonic + 12 * octave + self.steps[step]

    def degree_of(self, pitch):
        """The degree of a pitch of the scale, or None for a note outside it."""
        octave, semis = divmod(pitch - self.tonic, 12)
        if semis not in self.steps:
            return None
        return octave * 7 + self.steps.index(semis)

    def nearest_degree(self, pitch):
        for offset in (0, -1, 1, -2, 2):
            d = self.degree_of(pitch + offset)
            if d is not None:
                return d
        raise ValueError("no scale degree near %d" % pitch)


class Chord:
    """A chord from a name such as 'Am', 'F', 'Bb', 'C#dim', 'Dsus4', 'Em7'."""

    def __init__(self, name):
        self.name = name
        root_len = 2 if len(name) > 1 and name[1] in "#b" else 1
        self.root = pitch_class(name[:root_len])
        quality = name[root_len:]
        if quality not in CHORD_QUALITIES:
            raise ValueError("unknown chord quality in " + name)
        self.intervals = CHORD_QUALITIES[quality]
        self.classes = [(self.root + i) % 12 for i in self.intervals]

    def has(self, pitch):
        return pitch % 12 in self.classes

    def tones_between(self, low, high):
        return [p for p in range(low, high + 1) if self.has(p)]

    def bass_pitch(self, low):
        """The lowest root at or above `low`."""
        p = low
        while p % 12 != self.root:
            p += 1
        return p

    def fifth_above(self, root_pitch):
        five = [i for i in self.intervals if i in (6, 7, 8)]
        return root_pitch + (five[0] if five else 7)


def voicing(chord, previous, low, high, voices):
    """A close-position voicing of `voices` notes in low..high that moves least from the
    previous voicing (or sits in the middle of the range when there is none)."""
    tones = chord.tones_between(low, high)
    candidates = []
    for i in range(len(tones) - voices + 1):
        candidate = tones[i:i + voices]
        # Close position: at most an octave and a fifth wide, and the root present.
        if candidate[-1] - candidate[0] <= 19 and any(p % 12 == chord.root for p in candidate):
            candidates.append(candidate)
    if not candidates:
        raise ValueError("no voicing of %s in %d..%d" % (chord.name, low, high))
    if previous is None:
        centre = (low + high) / 2.0
        return min(candidates, key=lambda c: abs(sum(c) / len(c) - centre))
    return min(candidates, key=lambda c: sum(abs(a - b) for a, b in zip(c, previous)))
