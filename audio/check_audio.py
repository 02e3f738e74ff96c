"""Checks the game's sounds: every sound event and music track the game asks for (events.txt)
is defined in data/sounds.ctl, every link of Scripts/InitSounds.txt reaches a defined event with
an explicit tag, every file named exists and decodes, and every file is clean and level: no
peak near full scale, loudness within the tolerance of its group, music loops of the right
length that wrap without a click. Prints a table of each file's length, peak, RMS and loudness."""

import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "sfx")]

import control_file  # noqa: E402
import levels        # noqa: E402
import designs       # noqa: E402

ROOT = os.path.dirname(HERE)
DATA = os.path.join(ROOT, "data")
EVENTS = os.path.join(HERE, "events.txt")

MAX_EFFECT_SECONDS = 3.0
MAX_EXIT_SECONDS = 0.4       # the sound stops right after the exit sound starts
MUSIC_SECONDS = (90.0, 180.0)
MAX_SEAM = 1.5               # a loop's wrap may be at most this much rougher than its music


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, text):
        self.errors.append(text)

    def warn(self, text):
        self.warnings.append(text)


def read_events(path):
    plays, tracks = [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split()
            if len(parts) < 2 or parts[0] not in ("play", "music"):
                raise SystemExit("check-audio: %s line %d: expected 'play NAME' or 'music NAME'" % (path, number))
            (plays if parts[0] == "play" else tracks).append(parts[1])
    return plays, tracks


def parse_event(definition):
    """The engine's reading of an event definition: 'file=' + the text, upper-cased, split at
    commas outside quotes, each item NAME=value. Returns (file, volume, pan)."""
    items = control_file.split_items(("FILE=" + definition).upper())
    file_name, volume, pan = None, 75, 0
    for item in items:
        name, _, value = item.partition("=")
        name, value = name.strip().strip('"'), value.strip().strip('"')
        if name == "FILE":
            file_name = value
        elif name == "VOL":
            volume = int(value)
            if not 0 <= volume <= 255:
                raise ValueError("VOL out of 0..255")
        elif name == "PAN":
            pan = int(value)
        else:
            raise ValueError("unknown item " + name)
    if not file_name:
        raise ValueError("no file")
    return file_name, volume, pan


def find_file(name):
    """The file under data/audio, looked up without regard to case as the game does."""
    folder = os.path.join(DATA, "audio")
    exact = os.path.join(folder, name)
    if os.path.isfile(exact):
        return exact
    if os.path.isdir(folder):
        for entry in os.listdir(folder):
            if entry.upper() == name.upper():
                return os.path.join(folder, entry)
    return None


def check_definitions(report):
    """Returns {file (upper case): [event names]} for the effects and {track: file} for music."""
    plays, tracks = read_events(EVENTS)
    path = os.path.join(DATA, "sounds.ctl")
    with open(path, encoding="utf-8") as f:
        tree = control_file.parse(f.read(), "sounds.ctl")

    events_section = tree.find("SoundEvents")
    if not isinstance(events_section, control_file.Section):
        report.error("sounds.ctl: no SoundEvents section")
        return {}, {}
    defined = {}
    for value in events_section.values():
        if value.kind != "string":
            report.error("sounds.ctl line %d: %s is a %s, not a string, and would be ignored"
                         % (value.line, value.name, value.kind))
            continue
        try:
            defined[value.name.upper()] = parse_event(value.value)
        except ValueError as e:
            report.error("sounds.ctl line %d: bad definition of %s (%s): the game would run silent"
                         % (value.line, value.name, e))

    for name in plays:
        if name.upper() not in defined:
            report.error("sound event %s is raised by the game but not defined in sounds.ctl" % name)

    settings = tree.find("Settings")
    preload = settings.find("PreloadSamples") if isinstance(settings, control_file.Section) else None
    if preload is None or preload.kind != "string":
        report.warn("sounds.ctl: Settings\\PreloadSamples is missing or not a string")

    music = tree.find("Music")
    track_files = {}
    sections = {s.name.upper(): s for s in music.sections()} if isinstance(music, control_file.Section) else {}
    for name in tracks:
        section = sections.get(name.upper())
        if section is None:
            report.error("music track %s is asked for by the game but not defined in sounds.ctl" % name)
            continue
        file_value, loop = section.find("file"), section.find("loop")
        if file_value is None or file_value.kind != "string":
            report.error("music track %s has no file" % name)
            continue
        if not file_value.value.upper().endswith(".OGG"):
            report.error("music track %s: %s is not an .ogg stream" % (name, file_value.value))
        if loop is None or loop.kind != "bool" or not loop.value:
            report.error("music track %s does not loop (loop ON), so it would stop at its end" % name)
        loop_pos = section.find("LoopPos")
        if loop_pos is not None and loop_pos.kind != "int":
            report.error("music track %s: LoopPos is not an integer" % name)
        track_files[name] = file_value.value
    if "NONE" in sections:
        report.error("sounds.ctl defines a track None, a name the game uses to fade music out")

    check_links(report, defined)
    by_file = {}
    for event, (file_name, _, _) in defined.items():
        by_file.setdefault(file_name, []).append(event)
    return by_file, track_files


def check_links(report, defined):
    path = os.path.join(DATA, "Scripts", "InitSounds.txt")
    if not os.path.isfile(path):
        report.error("Scripts/InitSounds.txt is missing (the game fails to run a missing script)")
        return
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            for command in line.split(";"):
                words = command.split()
                if not words or words[0].upper() != "LINK":
                    continue
                where = "InitSounds.txt line %d" % number
                if len(words) != 4:
                    report.error("%s: a LINK needs a source, a target and an explicit tag" % where)
                    continue
                target, tag = words[2], words[3]
                if not tag.lstrip("-").isdigit() or not 0 <= int(tag) <= 255:
                    report.error("%s: tag %s is not a volume (0 keeps the event's own)" % (where, tag))
                prefix = "SOUND\\PLAY\\"
                if target.upper().startswith(prefix):
                    if target[len(prefix):].upper() not in defined:
                        report.error("%s: %s is not defined in sounds.ctl" % (where, target))


def measure(path, group, report, label, spectrogram_dir):
    try:
        stats = levels.sox_stats(path)
        integrated, loudest = levels.loudness(path)
        channels = int(levels.run(["soxi", "-c", path]).stdout.decode().strip())
        rate = int(levels.run(["soxi", "-r", path]).stdout.decode().strip())
    except subprocess.CalledProcessError as e:
        report.error("%s does not decode: %s" % (label, e.stderr.decode("utf-8", "replace").strip()))
        return None
    length, peak, rms = stats["Length s"], stats["Pk lev dB"], stats["RMS lev dB"]
    level = integrated if group == "music" else loudest
    row = {"file": os.path.basename(path), "group": group, "length": length, "peak": peak,
           "rms": rms, "level": level, "channels": channels}
    if rate != levels.RATE:
        report.error("%s: %d Hz, the mixer runs at %d Hz" % (label, rate, levels.RATE))
    if peak > levels.PEAK_CEILING_DB:
        report.error("%s: peak %.2f dBFS, above the %.1f dBFS ceiling (clipping)" % (label, peak, levels.PEAK_CEILING_DB))
    target = levels.TARGETS.get(group)
    if target is None:
        report.error("%s: no level group" % label)
    elif abs(level - target) > levels.TOLERANCE_DB:
        report.error("%s: loudness %.1f dB, its group %s is made at %.1f +- %.1f"
                     % (label, level, group, target, levels.TOLERANCE_DB))
    if group == "music":
        if channels != 2:
            report.error("%s: music should be stereo" % label)
        if not MUSIC_SECONDS[0] <= length <= MUSIC_SECONDS[1]:
            report.error("%s: %.1f s long, outside %d..%d s" % (label, length, MUSIC_SECONDS[0], MUSIC_SECONDS[1]))
        row["seam"] = levels.seam(path)
        if row["seam"] > MAX_SEAM:
            report.error("%s: the loop wraps with a jump %.1f times the music's own steps" % (label, row["seam"]))
    else:
        if channels != 1:
            report.error("%s: effects should be mono, so that the mixer can pan them" % label)
        if length > MAX_EFFECT_SECONDS:
            report.error("%s: %.2f s is long for an effect" % (label, length))
    if spectrogram_dir:
        image = os.path.join(spectrogram_dir, os.path.splitext(os.path.basename(path))[0] + ".png")
        levels.run(["sox", path, "-n", "remix", "-", "spectrogram", "-x", "800", "-y", "257",
                    "-z", "90", "-t", os.path.basename(path), "-o", image])
    return row


def main():
    parser = argparse.ArgumentParser(description="Check the game's sound events, music and their files.")
    parser.add_argument("--spectrograms", metavar="DIR", help="also draw a spectrogram of each file into DIR")
    parser.add_argument("--quiet", action="store_true", help="print only problems and the summary")
    args = parser.parse_args()
    if args.spectrograms:
        os.makedirs(args.spectrograms, exist_ok=True)

    report = Report()
    by_file, track_files = check_definitions(report)
    groups = {name.upper() + ".OGG": category for name, category, _ in designs.SOUNDS}

    rows = []
    for file_name in sorted(by_file):
        label = "%s (%s)" % (file_name.lower(), ", ".join(sorted(e.title() for e in by_file[file_name])))
        path = find_file(file_name)
        if path is None:
            report.error("%s: file missing from data/audio" % label)
            continue
        row = measure(path, groups.get(os.path.basename(path).upper(), "?"), report, label, args.spectrograms)
        if row:
            row["use"] = ", ".join(sorted(by_file[file_name]))
            if "EXITGAME" in by_file[file_name] and row["length"] > MAX_EXIT_SECONDS:
                report.error("%s: %.2f s; the exit sound must be over within %.1f s" % (label, row["length"], MAX_EXIT_SECONDS))
            rows.append(row)
    for track, file_name in sorted(track_files.items()):
        path = find_file(file_name)
        if path is None:
            report.error("music %s: %s missing from data/audio" % (track, file_name))
            continue
        row = measure(path, "music", report, "music %s (%s)" % (track, file_name), args.spectrograms)
        if row:
            row["use"] = track
            rows.append(row)

    named = {r["file"].upper() for r in rows}
    folder = os.path.join(DATA, "audio")
    for entry in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if entry.upper() not in named:
            report.warn("data/audio/%s is not named by sounds.ctl" % entry)

    if not args.quiet:
        print("%-28s %-8s %7s %8s %8s %8s  %s" % ("file", "group", "len s", "peak dB", "RMS dB", "loud dB", "used by"))
        for r in sorted(rows, key=lambda r: (r["group"], r["file"])):
            extra = "  seam %.2f" % r["seam"] if "seam" in r else ""
            print("%-28s %-8s %7.2f %8.2f %8.2f %8.2f  %s%s" % (r["file"], r["group"], r["length"], r["peak"],
                                                              r["rms"], r["level"], r["use"].lower(), extra))
    print()
    print("%-8s %5s %9s %9s %9s %9s" % ("group", "files", "target", "lowest", "highest", "max peak"))
    for group in sorted({r["group"] for r in rows}):
        members = [r for r in rows if r["group"] == group]
        print("%-8s %5d %9.1f %9.1f %9.1f %9.2f" % (group, len(members), levels.TARGETS.get(group, float("nan")),
                                                   min(r["level"] for r in members), max(r["level"] for r in members),
                                                   max(r["peak"] for r in members)))
    total = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)) if os.path.isdir(folder) else 0
    print("\n%d files, %.1f MB in data/audio" % (len(rows), total / 1e6))
    for w in report.warnings:
        print("warning:", w)
    for e in report.errors:
        print("error:", e)
    if report.errors:
        print("check-audio: %d problem(s)" % len(report.errors))
        return 1
    print("check-audio: all sound events, tracks and files are in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
