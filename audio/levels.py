"""Level measurements shared by the build and the check: sox stats (peak, RMS, length) and a
loudness figure close to what a listener hears (K-weighted as in broadcast loudness meters):
the whole-file value for music, the loudest 100 ms for a short sound effect."""

import array
import math
import subprocess
import sys

RATE = 44100

# Loudness each group of sounds is made at (dB, K-weighted; the loudest 100 ms for effects, the
# whole loop for music) and how far one file may stray from it. Interface ticks stay well under
# the duel's sounds; music sits under the effects.
TARGETS = {
    "ui_soft": -32.0,
    "ui": -25.0,
    "summon": -18.0,
    "combat": -17.0,
    "spell": -16.0,
    "jingle": -18.0,
    "music": -21.0,
}
TOLERANCE_DB = 1.5
# No sample may come closer to full scale than this (dBFS, decoded).
PEAK_CEILING_DB = -1.0
# High shelf and low cut of the K weighting, applied 6 dB down so sox never clips inside.
K_WEIGHTING = ["gain", "-6", "treble", "4", "1681", "0.71q", "highpass", "38", "0.5q"]
K_OFFSET = 6.0 - 0.691


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def sox_stats(path):
    """The overall column of `sox stats`: {'Pk lev dB': -1.2, 'RMS lev dB': -20.1, ...}."""
    out = run(["sox", path, "-n", "stats"]).stderr.decode("utf-8", "replace")
    values = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        # The label is every word up to the first number; stereo files add one column per channel.
        for i, word in enumerate(parts):
            try:
                value = float(word.replace("k", "e3").replace("M", "e6")) if word != "-inf" else -math.inf
            except ValueError:
                continue
            values[" ".join(parts[:i])] = value
            break
    return values


def decode_channels(path, weighted):
    """The file's samples as float arrays, one per channel, at 44.1 kHz."""
    channels = int(run(["soxi", "-c", path]).stdout.decode().strip())
    effects = K_WEIGHTING if weighted else []
    raw = run(["sox", path, "-t", "f32", "-r", str(RATE), "-c", str(channels), "-"] + effects).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    if sys.byteorder != "little":
        samples.byteswap()
    return [samples[c::channels] for c in range(channels)]


def _db(power):
    return 10.0 * math.log10(power) if power > 0 else -math.inf


def loudness(path, window=0.1, hop=0.01):
    """(integrated, loudest window) in dB of K-weighted power summed over the channels."""
    chans = decode_channels(path, weighted=True)
    n = len(chans[0])
    if n == 0:
        return -math.inf, -math.inf
    total = sum(math.fsum(x * x for x in c) for c in chans) / n
    win, step = max(1, int(window * RATE)), max(1, int(hop * RATE))
    if n > 60 * RATE:
        return _db(total) + K_OFFSET, None     # music: only the whole-file figure matters
    prefix = [0.0]
    acc = 0.0
    for frame in zip(*chans):
        acc += sum(x * x for x in frame)
        prefix.append(acc)
    best = 0.0
    for start in range(0, max(1, n - win + 1), step):
        best = max(best, (prefix[min(n, start + win)] - prefix[start]) / win)
    return _db(total) + K_OFFSET, _db(best) + K_OFFSET


def seam(path, around=256):
    """How smoothly a loop wraps: the jump from its last sample to its first, over the largest
    step between neighbouring samples within `around` samples of the wrap. Up to about 1 the
    wrap is as smooth as the music next to it; a click shows as many times that."""
    ratios = []
    for c in decode_channels(path, weighted=False):
        near = [abs(c[i + 1] - c[i]) for i in range(0, min(around, len(c) - 1))]
        near += [abs(c[i + 1] - c[i]) for i in range(max(0, len(c) - 1 - around), len(c) - 1)]
        largest = max(near) if near else 0.0
        jump = abs(c[0] - c[-1])
        ratios.append(jump / largest if largest > 0 else (0.0 if jump == 0 else float("inf")))
    return max(ratios)
