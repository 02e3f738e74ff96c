// The properties scripts read and write on controls ("X", "CAPTION",
// "SIGNALS", ...): the table of names, classes and kinds, and the reading and
// writing of values as scripts write and show them.
#pragma once

#include <string>

#include "engine/script/script_values.h"

namespace orv {

class TUIControl;
struct TPropertyRow;

// The first row with this upper-case name that applies to the control's
// class (general rows before the class rows); nullptr when none does.
const TPropertyRow* FindProperty(const std::string& upperName, TUIControl& control);

// The value as the console shows it: numbers in the base, switches as ON or
// OFF, word lists as their words, texts as they are.
std::string PropertyText(const TPropertyRow& row, TUIControl& control, TNumberBase base);

// Writes the field only; returns the error text, empty on success. Numbers
// are decimal or "$" hexadecimal (colours take the whole 32-bit range).
std::string SetPropertyText(const TPropertyRow& row, TUIControl& control, const std::string& value);

}  // namespace orv
