// Fuzz target: the game's cursor files: the table cursors.ctl (a piece), the
// cursor's picture (a piece) and the strip of its frames (the rest), loaded
// as the game loads "default" and "clock". Names in the table that leave the
// folder are not followed: the table is the game's own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/platform/window/cursors.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    const std::string table = in.Piece();
    const std::string picture = in.Piece();
    const std::string strip = in.Rest();
    if (table.find_first_of("/\\") != std::string::npos ||
        UpperCase(table).find("$INCLUDE") != std::string::npos)
        return 0;
    WriteScratchFile("cursors/cursors.ctl", table);
    WriteScratchFile("cursors/cursor.png", picture);
    WriteScratchFile("cursors/cursor_frames.png", strip);
    for (const char* name : {"default", "clock"}) {
        try {
            auto cursor = LoadWindowCursor(name, ScratchFolder() + "/cursors");
            const TCursorInfo info = CursorInfo(*cursor);
            Require(info.frames >= 1, "a cursor without a frame");
            Require(info.width > 0 && info.height > 0, "a cursor of no size");
            Require(info.frames == 1 || info.frameMs >= 1, "an animation of no frame time");
        } catch (const TBaseException&) {
            // Damaged input ends in an error of ours.
        }
    }
    return 0;
}
