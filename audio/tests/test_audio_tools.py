"""Tests of the audio tools: the MIDI writer, the control-file reader and the event definitions
of the check, and the loop-seam measure. Run: python3 -m unittest discover audio/tests"""

import array
import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
AUDIO = os.path.dirname(HERE)
sys.path[:0] = [AUDIO, os.path.join(AUDIO, "music"), os.path.join(AUDIO, "sfx")]

import check_audio   # noqa: E402
import control_file  # noqa: E402
import levels        # noqa: E402
from midi_file import MidiFile, variable_length  # noqa: E402
from theory import Chord, Scale  # noqa: E402


class MidiWriterTest(unittest.TestCase):
    def test_variable_length_quantities(self):
        cases = [(0, b"\x00"), (0x7F, b"\x7f"), (0x80, b"\x81\x00"), (0x2000, b"\xc0\x00"),
                 (0x1FFFFF, b"\xff\xff\x7f"), (0x0FFFFFFF, b"\xff\xff\xff\x7f")]
        for value, expected in cases:
            self.assertEqual(variable_length(value), expected, value)
        with self.assertRaises(ValueError):
            variable_length(-1)

    def test_a_repeated_pitch_is_not_cut_by_the_earlier_note_off(self):
        midi = MidiFile()
        track = midi.add_track("t")
        track.note(0, 0, 960, 60, 100)      # overlaps the next note of the same pitch
        track.note(0, 480, 480, 60, 90)
        events = [(tick, data) for tick, _, _, data in track.events()]
        self.assertEqual(events, [(0, b"\x90\x3c\x64"), (480, b"\x80\x3c\x00"),
                                  (480, b"\x90\x3c\x5a"), (960, b"\x80\x3c\x00")])

    def test_controls_at_one_tick_keep_their_order(self):
        track = MidiFile().add_track("t")
        track.control(0, 0, 11, 127)
        track.control(0, 0, 11, 40)         # a swell starting where the set-up was
        values = [data[2] for _, _, _, data in track.events()]
        self.assertEqual(values, [127, 40])

    def test_file_layout(self):
        midi = MidiFile()
        midi.add_track("a").note(9, 0, 120, 36, 100)
        data = midi.serialise()
        self.assertEqual(data[:14], b"MThd" + struct.pack(">IHHH", 6, 1, 1, 480))
        length = struct.unpack(">I", data[18:22])[0]
        self.assertEqual(len(data), 22 + length)
        self.assertTrue(data.endswith(b"\x00\xff\x2f\x00"))


class TheoryTest(unittest.TestCase):
    def test_scale_degrees(self):
        d_dorian = Scale(62, "dorian")
        self.assertEqual([d_dorian.pitch(d) for d in (-1, 0, 2, 7, 9)], [60, 62, 65, 74, 77])
        self.assertEqual(d_dorian.degree_of(71), 5)       # B, the raised sixth
        self.assertIsNone(d_dorian.degree_of(70))         # B flat is outside the mode

    def test_chord_names(self):
        for name, classes in (("Am", [9, 0, 4]), ("Bb", [10, 2, 5]), ("C#dim", [1, 4, 7]),
                              ("Asus4", [9, 2, 4]), ("Em7", [4, 7, 11, 2])):
            self.assertEqual(Chord(name).classes, classes, name)
        with self.assertRaises(ValueError):
            Chord("Cxyz")


class ControlFileTest(unittest.TestCase):
    def test_value_types_follow_the_text(self):
        text = ("Volume 80\nLead 080\nBig 2147483648\nLow -2147483648\nOn on\nWord yes\n"
                'Quoted "a b"\nHex 0x10\nHalf .5\nList (a,\n b)\n')
        values = {v.name: (v.kind, v.value) for v in control_file.parse(text).values()}
        self.assertEqual(values, {
            "Volume": ("int", 80), "Lead": ("int", 80), "Big": ("real", 2147483648.0),
            "Low": ("int", -2147483648), "On": ("bool", True), "Word": ("string", "yes"),
            "Quoted": ("string", "a b"), "Hex": ("string", "0x10"), "Half": ("string", ".5"),
            "List": ("list", ["a", "b"])})

    def test_sections_and_a_stray_end(self):
        text = "$Section Music\n  $Section Menu\n    loop ON\n  $EndOfSection\n$EndOfSection\n$EndOfSection\nLost 1\n"
        root = control_file.parse(text)
        self.assertEqual(root.find("music").find("MENU").find("loop").value, True)
        self.assertIsNone(root.find("Lost"))            # reading stopped at the stray end

    def test_unnamed_section_reports_its_line(self):
        with self.assertRaisesRegex(ValueError, "line: 2"):
            control_file.parse("# comment\n$Section\n")


class EventDefinitionTest(unittest.TestCase):
    def test_definitions(self):
        cases = [('ui_open.ogg', ("UI_OPEN.OGG", 75, 0)),
                 ('hit.ogg,VOL=90', ("HIT.OGG", 90, 0)),
                 ('"hit.ogg", vol=60, pan=-20', ("HIT.OGG", 60, -20))]
        for text, expected in cases:
            self.assertEqual(check_audio.parse_event(text), expected, text)
        for bad in ("hit.ogg,VOL=300", "hit.ogg,LOUD=3", "hit.ogg,VOL=x", ""):
            with self.assertRaises(ValueError, msg=bad):
                check_audio.parse_event(bad)


class SeamTest(unittest.TestCase):
    def write(self, folder, name, samples):
        raw = os.path.join(folder, name + ".f32")
        with open(raw, "wb") as f:
            array.array("f", samples).tofile(f)
        wav = os.path.join(folder, name + ".wav")
        subprocess.run(["sox", "-t", "f32", "-r", "44100", "-c", "1", raw, wav], check=True)
        return wav

    def test_a_whole_number_of_cycles_wraps_smoothly_and_a_cut_cycle_clicks(self):
        import math
        with tempfile.TemporaryDirectory() as folder:
            period = 441                     # 100 Hz
            smooth = [0.5 * math.sin(2 * math.pi * i / period) for i in range(period * 20)]
            cut = smooth[: period * 19 + period // 4]   # ends at the top of a cycle
            self.assertLess(levels.seam(self.write(folder, "smooth", smooth)), 1.5)
            self.assertGreater(levels.seam(self.write(folder, "cut", cut)), 10)


if __name__ == "__main__":
    unittest.main()
