// Text alignments, shared by the painter's text output and the interface's labels.
// Justified: x is the left edge and the last argument of a text call is the
// line's target width instead of a letter spacing.
#pragma once

#include <cstdint>

namespace orv {

enum TTextAlign : uint8_t { AlignLeft = 0, AlignCenter = 1, AlignRight = 2, AlignJustify = 3 };

}  // namespace orv
