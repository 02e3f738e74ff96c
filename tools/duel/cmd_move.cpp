// orvandel-duel move: apply one move and show what it did.
#include <cstdio>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/duel_text.h"

namespace orv::duel_tool {
namespace {

// A name is looked up in the mover's visible books first (two cards share a name).
int ResolveCard(const TDuel& d, const std::string& text) {
    const TDuelPlayer& p = d.Players[d.CurPlayer];
    // Books count from 1 and positions from 0. TopIndex is the last visible position, so with
    // TopIndex 3 the positions 0 to 3 are searched. The BookSize test keeps the index inside the
    // row, and a zero entry is skipped before its Info is read.
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i <= p.TopIndex[b] && i < BookSize; ++i)
            if (p.Books[b][i] && SameText(d.Info(p.Books[b][i]).Name, text)) return p.Books[b][i];
    // An id, a pass or a name that the visible books don't hold is left to ParseCard.
    return ParseCard(text);
}

}  // namespace

int RunMove(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"-o", "--offset"}, {});
    args.ExpectPositional(3, 3, "orvandel-duel move FILE CARD SLOT [-o OUT] [--offset N]");
    const std::string& path = args.Positional()[0];
    int64_t offset = args.Number("--offset", 0, 0, INT64_MAX);
    TDuel d = ReadDuel(path, offset);
    int card = ResolveCard(d, args.Positional()[1]);
    int slot = static_cast<int>(ParseInteger(args.Positional()[2], "slot", 0, SlotCount));
    TDuelOutput output("DuelTool");
    // Kept before MakeMove, so that the output names the player who moved even when the move hands
    // the turn over.
    const int mover = d.CurPlayer;
    try {
        d.MakeMove(card, slot, &output);
    } catch (const EError& e) {
        // Rethrown as the error for bad input. This leaves before WriteDuel, so a refused move
        // doesn't touch the file.
        throw EBadInput("illegal move: " + e.Text());
    }
    // Without -o the result goes back to the input path. WriteDuel takes no offset, so that is
    // accepted only for a record read at offset 0.
    std::string out = args.Value("-o", path);
    if (out == path && offset != 0)
        throw EBadInput("move: give -o OUT for a record at a non-zero offset");
    WriteDuel(out, d);
    if (json) {
        for (const TEffect& e : output.Effects())
            std::printf("%s\n", EffectJson(e, d).c_str());
        for (const std::string& line : output.CombatLogLines())
            std::printf("%s\n", TJson().Field("log", line).Str().c_str());
        std::printf("%s\n", TJson()
                                .Field("mover", static_cast<int64_t>(mover))
                                .Field("written", out)
                                .Raw("duel", DuelJson(d))
                                .Str()
                                .c_str());
    } else {
        // The joined string is a temporary that lives until printf returns, so its c_str() can be
        // passed directly. Slot 0 prints no slot.
        std::printf(
            "Player %d plays %s\nEffects:\n", mover,
            card < 0
                ? "a pass"
                : (CardName(d, card) + (slot ? " to slot " + std::to_string(slot) : "")).c_str());
        for (const TEffect& e : output.Effects())
            std::printf("  %s\n", EffectText(e, d).c_str());
        for (const std::string& line : output.CombatLogLines())
            std::printf("  log: %s\n", line.c_str());
        std::printf("\n%s", DuelText(d).c_str());
        std::printf("Written to %s\n", out.c_str());
    }
    return 0;
}

}  // namespace orv::duel_tool
