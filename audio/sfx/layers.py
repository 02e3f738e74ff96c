"""Sound design over sox. A sound is a stack of layers (tones, bells, plucks, noises, whooshes,
crackles, moans), each made by one sox command, then mixed and finished by a few effects; the
designs of the game's sounds (designs.py) are written with these blocks."""

import os
import shutil
import subprocess

from rng import Rng

RATE = 44100
FLOAT = ["-b", "32", "-e", "floating-point"]
# Each layer is made this far below full scale, so that sums and filters never clip; the build
# brings the finished sound to its level afterwards.
HEADROOM_DB = 24

# Partial ratios and levels (dB) of a struck free bar: glassy chimes.
CHIME = ((1.0, 0), (2.76, -7), (5.40, -13), (8.93, -19))
# A small bell: the hum below, the minor third that gives a bell its colour, the fifth, the octave.
BELL = ((0.5, -10), (1.0, 0), (1.19, -6), (1.5, -9), (2.0, -8), (2.51, -15), (3.0, -18))
# Struck metal plate: a clank.
METAL = ((1.0, 0), (1.73, -3), (2.41, -5), (3.52, -8), (4.67, -12))


class SoxError(RuntimeError):
    pass


def sox(args):
    """Runs sox in repeatable mode; a failure, or any clipping it reports, is an error."""
    result = subprocess.run(["sox", "-R"] + [str(a) for a in args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    err = result.stderr.decode("utf-8", "replace")
    if result.returncode != 0 or "clipped" in err:
        raise SoxError("sox %s\n%s" % (" ".join(str(a) for a in args), err.strip()))
    return err


def n(value):
    """A number as sox reads it: short, with no exponent."""
    return ("%.5f" % value).rstrip("0").rstrip(".") if isinstance(value, float) else str(value)


def decay(length, db, attack=0.0):
    """An exponential envelope falling `db` over `length` seconds after an `attack` (seconds)."""
    rising = 100.0 * attack / length if length > 0 else 0.0
    return ["synth", n(length), "exp", "amod", n(1.0 / length), "0", "0", n(rising), n(db / 2.0)]


def swell(length, attack, release):
    """Rises over `attack`, falls over `release` at the end (quarter-sine shapes)."""
    return ["fade", "q", n(attack), n(length), n(release)]


def vibrato(length, rate, cents, delay=0.0):
    """A triangle vibrato as a chain of pitch bends."""
    segments, quarter, t, sign = [], 1.0 / (4.0 * rate), delay, 1
    first = True
    while t + 2 * quarter < length:
        span = quarter if first else 2 * quarter
        start = delay if first else 0.0
        segments.append("%s,%s,%s" % (n(start), n(sign * (cents if first else 2 * cents)), n(span)))
        t += span
        sign, first = -sign, False
    return ["bend"] + segments if segments else []


def _smooth_sweeps(source):
    """sox's smooth exponential sweep ('f1/f2') comes out as a constant for the sawtooth and the
    square; their stepped exponential sweep ('f1-f2') sounds the same and works."""
    out = [str(a) for a in source]
    for i in range(1, len(out)):
        if out[i - 1] in ("sawtooth", "square") and "/" in out[i]:
            out[i] = out[i].replace("/", "-")
    return out


class Sound:
    """One sample being designed: its layers, the effects that finish the mix, its level group."""

    def __init__(self, name, category, seed):
        self.name = name
        self.category = category
        self.rng = Rng(seed)
        self.layers = []
        self.finish = []

    # -- the general layer --------------------------------------------------------------------

    def add(self, length, source, effects=(), at=0.0, gain=0.0, channels=1, skip=0.0):
        """A layer: `source` are synth parameters after the length (['sine', '440']), `effects`
        the sox effects that shape it, `at` its start in seconds, `gain` its level in dB."""
        args = ["-r", RATE, "-c", channels, "-n"] + FLOAT + ["{out}", "synth", n(length + skip)]
        args += _smooth_sweeps(source) + ["gain", -HEADROOM_DB]
        if skip > 0:
            args += ["trim", n(skip)]
        args += list(effects) + ["gain", n(float(gain))]
        if at > 0:
            args += ["pad", n(float(at))]
        self.layers.append(args)

    # -- tones --------------------------------------------------------------------------------

    def tone(self, length, freq, wave="sine", at=0.0, gain=0.0, db=40.0, attack=0.0, effects=()):
        """A tone (a sweep with 'f1/f2', exponential) that dies away by `db`."""
        self.add(length, [wave, freq], list(effects) + decay(length, db, attack), at, gain)

    def partials(self, freq, length, at, gain, ratios, db=50.0, spread=1.0, effects=()):
        """A struck sound from partial ratios: higher partials die faster."""
        for i, (ratio, level) in enumerate(ratios):
            f = freq * ratio
            if f > 18000:
                continue
            self.tone(length / (1.0 + 0.35 * i * spread), n(f), at=at, gain=gain + level,
                      db=db, effects=effects)

    def chime(self, freq, length=0.9, at=0.0, gain=0.0, db=50.0):
        self.partials(freq, length, at, gain, CHIME, db)

    def bell(self, freq, length=1.4, at=0.0, gain=0.0, db=45.0):
        self.partials(freq, length, at, gain, BELL, db, spread=0.6)

    def clank(self, freq, length=0.35, at=0.0, gain=0.0, db=50.0):
        self.partials(freq, length, at, gain, METAL, db, spread=1.5)

    def pluck(self, freq, length=0.8, at=0.0, gain=0.0, db=40.0, brightness=4500):
        """A plucked string, its upper harmonics rounded off like a harp's."""
        self.add(length, ["pluck", freq], ["lowpass", n(float(brightness))] + decay(length, db), at, gain)

    def thump(self, start_hz, end_hz, length=0.3, at=0.0, gain=0.0, db=40.0):
        """A drum-like blow: a sine falling in pitch, with a click of noise on the front."""
        self.tone(length, "%s/%s" % (n(start_hz), n(end_hz)), at=at, gain=gain, db=db)
        self.add(0.012, ["brownnoise"], ["lowpass", "1800"] + decay(0.012, 30), at, gain - 8,
                 skip=self.rng.uniform(0.0, 4.0))

    def moan(self, start_hz, end_hz, length, at=0.0, gain=0.0, vowel=(520, 900), rate=5.0,
             cents=35, attack=0.25, release=0.4, wave="sawtooth"):
        """A voice-like groan: a swept buzz through two vowel formants, with vibrato."""
        shape = vibrato(length, rate, cents, delay=0.1) + swell(length, length * attack, length * release)
        for formant, level, q in ((vowel[0], 0, 4), (vowel[1], -4, 5)):
            self.add(length, [wave, "%s/%s" % (n(start_hz), n(end_hz))],
                     shape + ["bandpass", n(formant), "%sq" % n(q)], at, gain + level)

    # -- noises -------------------------------------------------------------------------------

    def noise(self, length, colour="pink", effects=(), at=0.0, gain=0.0):
        """Noise (white, pink, brown); each layer takes its own stretch of the generator."""
        self.add(length, [colour + "noise"], effects, at, gain, skip=self.rng.uniform(0.0, 6.0))

    def whoosh(self, length, centre, cents, at=0.0, gain=0.0, q=1.2, colour="pink", peak=0.5):
        """Band-passed noise whose band slides `cents` over its length, swelling and fading."""
        effects = ["bandpass", n(float(centre)), "%sq" % n(q), "bend", "0,%d,%s" % (cents, n(length * 0.95)),
                   "fade", "q", n(length * peak), n(length), n(length * (1.0 - peak))]
        self.noise(length, colour, effects, at, gain)

    def rustle(self, length, at=0.0, gain=0.0, centre=3200, rate=13.0, attack=0.3, release=0.5):
        """Leaves: noise in a high band, fluttering in loudness."""
        self.noise(length, "pink", ["bandpass", n(float(centre)), "0.9q", "tremolo", n(rate), "85",
                                    "tremolo", n(rate * 0.37), "60"] + swell(length, length * attack, length * release),
                   at, gain)

    def crackle(self, length, count, at=0.0, gain=0.0, low=1500, high=None, pop=0.008,
                fade=0.0, loud_first=False):
        """Random pops over `length` seconds, each a few milliseconds of noise; `fade` dB make
        the late pops softer. Built as one many-channel sox command: one pop per channel,
        delayed and mixed down."""
        while count > 0:
            batch = min(count, 48)
            count -= batch
            times = sorted(self.rng.uniform(0.0, max(0.001, length - pop)) for _ in range(batch))
            if loud_first:
                times[0] = 0.0
            weights = []
            for i, t in enumerate(times):
                w = 0.15 + 0.85 * self.rng.random() ** 2
                if fade:
                    w *= 10 ** (-fade * t / length / 20.0)
                if loud_first and i == 0:
                    w = 1.0
                weights.append(w)
            band = ["highpass", n(float(low))] + (["lowpass", n(float(high))] if high else [])
            effects = band + ["fade", "t", "0.0004", n(pop), n(pop * 0.8),
                              "delay"] + [n(t) for t in times]
            effects += ["remix", ",".join("%dv%s" % (i + 1, n(w)) for i, w in enumerate(weights))]
            self.add(pop, ["whitenoise"], effects, at, gain, channels=batch)

    # -- finishing ----------------------------------------------------------------------------

    def reverb(self, reverberance=40, damping=50, room=50, tail=0.6, wet=0):
        self.finish += ["pad", "0", n(float(tail)), "reverb", n(reverberance), n(damping), n(room),
                        "100", "0", n(wet)]

    def echo(self, delay_ms, decay_level, tail=0.5):
        self.finish += ["pad", "0", n(float(tail)), "echo", "0.8", "0.9", n(delay_ms), n(decay_level)]

    def render(self, work_dir):
        """Makes the layers and mixes them; returns the path of the raw (unlevelled) mix."""
        paths = []
        for i, args in enumerate(self.layers):
            path = os.path.join(work_dir, "%s.%02d.wav" % (self.name, i))
            sox([path if a == "{out}" else a for a in args])
            paths.append(path)
        mix = os.path.join(work_dir, self.name + ".mix.wav")
        if len(paths) == 1:
            shutil.copyfile(paths[0], mix)
        else:
            inputs = []
            for path in paths:
                inputs += ["-v", "1", path]
            sox(["-m"] + inputs + FLOAT + [mix])
        raw = os.path.join(work_dir, self.name + ".raw.wav")
        sox([mix] + FLOAT + [raw, "highpass", "30"] + self.finish)
        for path in paths + [mix]:
            os.remove(path)
        return raw
