"""Renders a composed loop to a seamless OGG stream: the loop is played twice by fluidsynth and
the second pass is kept, so the reverb and the ringing notes at its start are those that the
end of the loop leaves behind; the cut therefore wraps without a click."""

import os
import subprocess

from midi_file import MidiFile, TICKS_PER_QUARTER

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
SYNTH_GAIN = "0.35"
FLUID_SETTINGS = [
    "synth.cpu-cores=1",
    "synth.reverb.room-size=0.62",
    "synth.reverb.damp=0.35",
    "synth.reverb.width=0.9",
    "synth.reverb.level=0.75",
    "synth.chorus.active=1",
]


def twice(midi, loop_ticks):
    """The loop followed by itself."""
    out = MidiFile()
    for track in midi.tracks:
        copy = out.add_track(track.name)
        second = track.shifted_copy(loop_ticks)
        copy.notes = list(track.notes) + second.notes
        copy.others = list(track.others) + second.others
    return out


def loop_samples(piece):
    """Length of the loop in samples, from the tempo exactly as the MIDI file stores it."""
    micros = int(round(60000000 / piece.timeline.bpm))
    seconds = piece.timeline.loop_ticks / TICKS_PER_QUARTER * micros / 1e6
    return int(round(seconds * RATE))


def render_loop(piece, work_dir):
    """Writes work_dir/<name>.loop.wav (stereo float) holding exactly one loop."""
    name = piece.name.lower()
    midi_path = os.path.join(work_dir, name + ".twice.mid")
    twice(piece.midi, piece.timeline.loop_ticks).write(midi_path)
    full = os.path.join(work_dir, name + ".full.wav")
    cmd = ["fluidsynth", "-q", "-n", "-i", "-F", full, "-T", "wav", "-O", "float", "-r", str(RATE),
           "-g", SYNTH_GAIN]
    for setting in FLUID_SETTINGS:
        cmd += ["-o", setting]
    subprocess.run(cmd + [SOUNDFONT, midi_path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.PIPE)
    n = loop_samples(piece)
    loop = os.path.join(work_dir, name + ".loop.wav")
    seamless(full, n, loop, work_dir)
    return loop, n


def seamless(full, n, loop, work_dir, overlap=4096):
    """Keeps samples n..2n of the two-pass render. Its last `overlap` samples cross-fade into
    the samples just before n, which lead into its first sample without a break: the chorus and
    the reverb differ a little between the passes, and this hides the difference."""
    sox = ["sox", "-R"]
    body = os.path.join(work_dir, "body.wav")
    ending = os.path.join(work_dir, "ending.wav")
    lead_in = os.path.join(work_dir, "lead_in.wav")
    tail = os.path.join(work_dir, "tail.wav")
    float_out = ["-b", "32", "-e", "floating-point"]
    steps = [
        [full] + float_out + [body, "trim", "%ds" % n, "%ds" % (n - overlap)],
        [full] + float_out + [ending, "trim", "%ds" % (2 * n - overlap), "%ds" % overlap,
                              "fade", "t", "0", "0", "%ds" % overlap],
        [full] + float_out + [lead_in, "trim", "%ds" % (n - overlap), "%ds" % overlap,
                              "fade", "t", "%ds" % overlap],
        ["-m", "-v", "1", ending, "-v", "1", lead_in] + float_out + [tail],
        [body, tail] + float_out + [loop],
    ]
    for args in steps:
        subprocess.run(sox + args, check=True, stderr=subprocess.PIPE)
    for path in (body, ending, lead_in, tail):
        os.remove(path)
