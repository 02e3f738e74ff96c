"""Makes the game's sounds and music into data/audio: the sound effects from their designs
(sfx/designs.py) with sox, the music from the composer (music/*.py) through MIDI, fluidsynth and
the General MIDI soundfont; each file is brought to the loudness of its group and encoded to
Ogg Vorbis. Everything runs from fixed seeds, so a rebuild gives the same files."""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "sfx"), os.path.join(HERE, "music")]

import levels   # noqa: E402
import designs  # noqa: E402
import render   # noqa: E402
import menu, combat1, combat2, fight  # noqa: E402,E401

ROOT = os.path.dirname(HERE)
OUT_DIR = os.path.join(ROOT, "data", "audio")
MIDI_DIR = os.path.join(HERE, "music", "midi")
PIECES = {"menu": menu, "combat1": combat1, "combat2": combat2, "fight": fight}
SFX_QUALITY = "5"
MUSIC_QUALITY = "4"
SAFETY_DB = 0.5   # kept below the ceiling before encoding, for the codec's overshoot


def sox(args):
    from layers import sox as run
    return run(args)


def serial(name):
    return str(zlib.crc32(name.encode("ascii")) & 0x7FFFFFFF)


def encode(wav, ogg, quality, name):
    tmp = ogg + ".part"
    result = subprocess.run(["oggenc", "-Q", "-q", quality, "-s", serial(name), "-o", tmp, wav],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("oggenc failed on %s: %s" % (wav, result.stderr.decode("utf-8", "replace")))
    os.replace(tmp, ogg)


def bring_to_level(raw, out, target, whole_file, work_dir):
    """Gains the sound to its target loudness; peaks above the ceiling are held down by sox's
    limiter and the gain is found again, a few rounds until the loudness is on target."""
    ceiling = levels.PEAK_CEILING_DB - SAFETY_DB
    gain = 0.0
    measured = _loudness(raw, whole_file)
    gain = target - measured
    trial = os.path.join(work_dir, os.path.basename(out) + ".trial.wav")
    for _ in range(6):
        peak = levels.sox_stats(raw)["Pk lev dB"] + gain
        if peak > ceiling:
            chain = ["gain", "-l", "%.3f" % (gain - ceiling), "gain", "%.3f" % ceiling]
        else:
            chain = ["gain", "%.3f" % gain]
        sox([raw, "-b", "32", "-e", "floating-point", trial] + chain)
        measured = _loudness(trial, whole_file)
        if abs(measured - target) < 0.2:
            break
        gain += target - measured
    os.replace(trial, out)
    return measured


def _loudness(path, whole_file):
    integrated, loudest = levels.loudness(path)
    return integrated if whole_file else loudest


def build_sound(name, work_dir):
    sound = designs.make(name)
    raw = sound.render(work_dir)
    levelled = os.path.join(work_dir, name + ".level.wav")
    bring_to_level(raw, levelled, levels.TARGETS[sound.category], False, work_dir)
    trimmed = os.path.join(work_dir, name + ".trim.wav")
    faded = os.path.join(work_dir, name + ".fade.wav")
    final = os.path.join(work_dir, name + ".final.wav")
    # Start at the first sound and end where it has died away, with tiny fades against clicks;
    # then level once more, as the trim can take a little of a very short sound.
    sox([levelled, "-b", "32", "-e", "floating-point", trimmed,
         "silence", "1", "0.0003", "-62d", "reverse", "silence", "1", "0.0003", "-62d", "reverse"])
    length = float(levels.run(["soxi", "-D", trimmed]).stdout.decode().strip())
    sox([trimmed, "-b", "32", "-e", "floating-point", faded,
         "fade", "t", "0.0015", "-0", "%.4f" % min(0.015, length * 0.15)])
    bring_to_level(faded, final, levels.TARGETS[sound.category], False, work_dir)
    encode(final, os.path.join(OUT_DIR, name + ".ogg"), SFX_QUALITY, name)
    for path in (raw, levelled, trimmed, faded, final):
        os.remove(path)
    return name


def build_piece(key, work_dir):
    piece = PIECES[key].compose()
    os.makedirs(MIDI_DIR, exist_ok=True)
    piece.midi.write(os.path.join(MIDI_DIR, key + ".mid"))
    piece_dir = os.path.join(work_dir, key)
    os.makedirs(piece_dir, exist_ok=True)
    loop, _ = render.render_loop(piece, piece_dir)
    levelled = os.path.join(piece_dir, key + ".level.wav")
    bring_to_level(loop, levelled, levels.TARGETS["music"], True, piece_dir)
    encode(levelled, os.path.join(OUT_DIR, "music_" + key + ".ogg"), MUSIC_QUALITY, key)
    shutil.rmtree(piece_dir)
    return key


def main():
    parser = argparse.ArgumentParser(description="Remake the game's sounds and music in data/audio.")
    parser.add_argument("names", nargs="*", help="only these samples or pieces (default: all)")
    parser.add_argument("--sfx", action="store_true", help="only the sound effects")
    parser.add_argument("--music", action="store_true", help="only the music")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    sounds = [name for name, _, _ in designs.SOUNDS]
    pieces = list(PIECES)
    if args.names:
        unknown = [n for n in args.names if n not in sounds and n not in pieces]
        if unknown:
            parser.error("unknown sample or piece: " + ", ".join(unknown))
        sounds = [n for n in sounds if n in args.names]
        pieces = [n for n in pieces if n in args.names]
    if args.sfx and not args.music:
        pieces = []
    if args.music and not args.sfx:
        sounds = []

    os.makedirs(OUT_DIR, exist_ok=True)
    work = tempfile.mkdtemp(prefix="orvandel-audio-")
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            jobs = [pool.submit(build_piece, key, work) for key in pieces]
            jobs += [pool.submit(build_sound, name, work) for name in sounds]
            for job in concurrent.futures.as_completed(jobs):
                print("made", job.result(), flush=True)
    finally:
        if args.keep:
            print("work folder:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
