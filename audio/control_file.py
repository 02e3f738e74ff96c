"""Reads the text form of the game's control files as the engine does, for the audio check:
trimmed lines, "#"/";" comments, $Section/$EndOfSection, and values typed by their text
(ON/OFF booleans, 32-bit integers, reals, "(...)" string lists, anything else a string with its
double quotes removed)."""

import re

_REAL = re.compile(r"^[+-]?\d+(\.\d+)?([eE][+-]?\d+)?$")
_INT = re.compile(r"^[+-]?\d{1,10}$")


class Value:
    def __init__(self, name, kind, value, line):
        self.name, self.kind, self.value, self.line = name, kind, value, line


class Section:
    def __init__(self, name, line):
        self.name, self.line = name, line
        self.items = []     # Value or Section, in file order

    def find(self, name):
        """The last item of that name (the one the engine's key hash finds), or None."""
        found = None
        for item in self.items:
            if item.name.upper() == name.upper():
                found = item
        return found

    def values(self):
        return [i for i in self.items if isinstance(i, Value)]

    def sections(self):
        return [i for i in self.items if isinstance(i, Section)]


def unquote(text):
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return text[1:-1].replace('""', '"')
    return text


def split_items(text, separator=","):
    """Splits at the separator outside double quotes; items keep their quotes."""
    items, current, quoted = [], "", False
    for c in text:
        if c == '"':
            quoted = not quoted
        if c == separator and not quoted:
            items.append(current)
            current = ""
        else:
            current += c
    items.append(current)
    return items


def typed(text):
    if text.upper() in ("ON", "OFF"):
        return "bool", text.upper() == "ON"
    if _INT.match(text) and -2 ** 31 <= int(text) < 2 ** 31:
        return "int", int(text)
    if _REAL.match(text):
        return "real", float(text)
    if text.startswith("("):
        inner = text[1:-1] if text.endswith(")") else text[1:]
        return "list", [unquote(i.strip()) for i in split_items(inner)]
    return "string", unquote(text)


def parse(text, path="control file"):
    """The file as a tree of sections. Errors the engine would raise are raised as ValueError."""
    root = Section(path, 0)
    stack = [root]
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        number, line = i + 1, lines[i].strip()
        i += 1
        if not line or line[0] in "#;":
            continue
        parts = re.split(r"[ \t]", line, maxsplit=1)
        name = parts[0]
        value = parts[1].lstrip() if len(parts) > 1 else ""
        if name.upper() == "$ENDOFSECTION":
            if len(stack) == 1:
                break       # at file level it ends the reading
            stack.pop()
            continue
        if name.upper().startswith("$SECTION"):
            if not value:
                raise ValueError("unnamed section in %s line: %d" % (path, number))
            section = Section(value, number)
            stack[-1].items.append(section)
            stack.append(section)
            continue
        if name.upper().startswith("$INCLUDE"):
            raise ValueError("%s line %d: includes are not expected here" % (path, number))
        if value.startswith("(") and not value.endswith(")"):
            while i < len(lines) and not value.endswith(")"):
                value += lines[i].strip()
                i += 1
        kind, v = typed(value)
        stack[-1].items.append(Value(name, kind, v, number))
    return root
