"""Standard MIDI file writer (format 1, 480 ticks to the quarter note) used by the composer.
Events are kept with their absolute times and written with explicit byte layouts."""

import struct

TICKS_PER_QUARTER = 480

# Sort order of events that fall on the same tick: notes end before controls change, and
# controls change before the next notes start.
_ORDER_NOTE_OFF, _ORDER_CONTROL, _ORDER_NOTE_ON = 0, 1, 2


def variable_length(value):
    """A MIDI variable-length quantity: seven bits per byte, high bit set on all but the last."""
    if value < 0 or value > 0x0FFFFFFF:
        raise ValueError("delta time out of range: %d" % value)
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


class MidiTrack:
    def __init__(self, name):
        self.name = name
        self.notes = []      # (channel, start, end, pitch, velocity)
        self.others = []     # (tick, order, sequence number, event bytes)

    def _add(self, tick, data):
        self.others.append((int(tick), _ORDER_CONTROL, len(self.others), data))

    def note(self, channel, tick, length, pitch, velocity):
        if length <= 0:
            return
        pitch = int(pitch)
        if not 0 <= pitch <= 127:
            raise ValueError("pitch out of range: %d" % pitch)
        velocity = max(1, min(127, int(round(velocity))))
        self.notes.append((channel, int(tick), int(tick + length), pitch, velocity))

    def control(self, channel, tick, controller, value):
        value = max(0, min(127, int(round(value))))
        self._add(tick, bytes([0xB0 | channel, controller, value]))

    def program(self, channel, tick, program, bank=0):
        self.control(channel, tick, 0, bank)
        self.control(channel, tick, 32, 0)
        self._add(tick, bytes([0xC0 | channel, program]))

    def tempo(self, tick, quarters_per_minute):
        micros = int(round(60000000 / quarters_per_minute))
        self._add(tick, b"\xff\x51\x03" + micros.to_bytes(3, "big"))

    def time_signature(self, tick, numerator, denominator):
        power = denominator.bit_length() - 1
        self._add(tick, bytes([0xFF, 0x58, 4, numerator, power, 24, 8]))

    def marker(self, tick, text):
        data = text.encode("ascii")
        self._add(tick, b"\xff\x06" + variable_length(len(data)) + data)

    def shifted_copy(self, offset):
        """The track's events moved by `offset` ticks (controls keep their order)."""
        copy = MidiTrack(self.name)
        copy.notes = [(c, s + offset, e + offset, p, v) for c, s, e, p, v in self.notes]
        copy.others = [(t + offset, o, n, b) for t, o, n, b in self.others]
        return copy

    def clip(self, end):
        """Cut notes at `end` so that nothing outlasts a loop."""
        self.notes = [(c, s, min(e, end), p, v) for c, s, e, p, v in self.notes if s < end]

    def events(self):
        """All events sorted, with overlapping notes of one pitch on one channel shortened so
        that a note-off never silences the note that follows it."""
        by_key = {}
        for note in sorted(self.notes, key=lambda n: (n[0], n[3], n[1], n[2])):
            by_key.setdefault((note[0], note[3]), []).append(note)
        events = list(self.others)
        for sequence in by_key.values():
            for i, (channel, start, end, pitch, velocity) in enumerate(sequence):
                if i + 1 < len(sequence):
                    end = min(end, sequence[i + 1][1])
                if end <= start:
                    continue
                events.append((start, _ORDER_NOTE_ON, pitch, bytes([0x90 | channel, pitch, velocity])))
                events.append((end, _ORDER_NOTE_OFF, pitch, bytes([0x80 | channel, pitch, 0])))
        events.sort(key=lambda e: (e[0], e[1], e[2], e[3]))
        return events

    def serialise(self):
        name = self.name.encode("ascii")
        body = bytearray(b"\x00\xff\x03" + variable_length(len(name)) + name)
        last = 0
        for tick, _, _, data in self.events():
            body += variable_length(tick - last) + data
            last = tick
        body += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


class MidiFile:
    def __init__(self):
        self.tracks = []

    def add_track(self, name):
        track = MidiTrack(name)
        self.tracks.append(track)
        return track

    def serialise(self):
        header = b"MThd" + struct.pack(">IHHH", 6, 1, len(self.tracks), TICKS_PER_QUARTER)
        return header + b"".join(t.serialise() for t in self.tracks)

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.serialise())
