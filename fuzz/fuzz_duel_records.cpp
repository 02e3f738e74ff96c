// Fuzz target: duel records of every kind (save, compact, network start, an
// autosave file, turn data), then played. The first byte chooses the kind; the
// record follows, then one byte per move to play. Once a record loads, every
// move LegalMoves offers must be playable, and the duel must write the save
// record that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/exceptions.h"
#include "fuzz/fuzz_support.h"
#include "game/rules/duel_records.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

constexpr int MostPlies = 12;

// Records hold powers up to RecordPowerLimit; a duel loaded near that limit
// may grow past it in play (real duels stay in the hundreds).
bool PowersInRecordRange(const TDuel& d) {
    for (const TDuelPlayer& p : d.Players)
        for (int b = 1; b <= BookCount; ++b)
            if (p.Powers[b] < -RecordPowerLimit || p.Powers[b] > RecordPowerLimit) return false;
    return true;
}

void CheckRoundTrip(const TDuel& d) {
    if (!PowersInRecordRange(d)) return;
    const auto save = BuildSaveRecord(d);
    TDuel back = d;
    try {
        ParseSaveRecord(save.data(), save.size(), back);
    } catch (const TBaseException& e) {
        Require(false, "a loaded duel writes a record that does not load: " + e.Text());
    }
    Require(back.SameState(d), "the save record of a loaded duel does not read back the same");
}

// Plays the moves the rest of the input picks; every move offered is tried first.
void Play(TDuel& d, TInputReader& in) {
    for (int ply = 0; ply < MostPlies && !in.Empty(); ++ply) {
        const std::vector<TMove> moves = d.LegalMoves();
        if (moves.empty()) {
            Require(d.Winner >= 0, "no legal move in a duel that is not over");
            return;
        }
        for (const TMove& m : moves) {
            TDuel tried = d;
            try {
                tried.MakeMove(m.Card, m.Slot);
            } catch (const EError& e) {
                Require(false, "an offered move is refused: " + std::to_string(m.Card) + " " +
                                   std::to_string(m.Slot) + ": " + e.Text());
            }
        }
        const TMove& chosen = moves[in.U8() % moves.size()];
        d.MakeMove(chosen.Card, chosen.Slot);
        CheckRoundTrip(d);
    }
}

// The opponent's moves of an online duel, as the lobby passes them on.
void PlayTurns(TDuel& d, int localPlayer, TInputReader& in) {
    for (int ply = 0; ply < MostPlies && in.Left() >= TurnDataSize; ++ply) {
        const std::string bytes = in.Take(TurnDataSize);
        TTurnData t;
        if (!DecodeTurnData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), t))
            return;
        const auto encoded = EncodeTurnData(t);
        Require(std::memcmp(encoded.data(), bytes.data(), TurnDataSize) == 0,
                "turn data do not encode back the same");
        const int slot = localPlayer == 0 ? MirrorSlot(t.Slot) : t.Slot;
        if (d.CurPlayer == localPlayer) {
            const std::vector<TMove> moves = d.LegalMoves();
            if (moves.empty()) return;
            const TMove& own = moves[t.Power % moves.size()];
            d.MakeMove(own.Card, own.Slot);
        } else if (d.IsLegalMove(t.Card, slot)) {
            d.MakeMove(t.Card, slot);
        } else {
            continue;
        }
        CheckRoundTrip(d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    const uint8_t kind = in.U8() % 4;
    TDuel d;
    try {
        switch (kind) {
            case 0: {
                const std::string record = in.Take(SaveRecordSize);
                ParseSaveRecord(reinterpret_cast<const uint8_t*>(record.data()), record.size(), d);
                break;
            }
            case 1: {
                const std::string record = in.Take(CompactRecordSize);
                LoadCompact(reinterpret_cast<const uint8_t*>(record.data()), record.size(), d);
                break;
            }
            case 2: {
                const std::string record = in.Take(StartRecordSize);
                int local = -1;
                if (!LoadStartRecord(d, reinterpret_cast<const uint8_t*>(record.data()),
                                     record.size(), local))
                    return 0;
                Require(local == 0 || local == 1, "a start record loads without a local player");
                Require(d.UsesCompiledCatalogue(), "an online duel plays another catalogue");
                PlayTurns(d, local, in);
                return 0;
            }
            default: {
                // An autosave file: records at multiples of 768, taken back one by one.
                const std::string file = in.Piece();
                TAutosave autosave(WriteScratchFile("Autosave.sav", file));
                int index = autosave.TakeBack(d);
                Require(index < 0 || index <= static_cast<int>(file.size() / AutosaveStride),
                        "a take-back past the end of the file");
                if (index < 0) return 0;
                break;
            }
        }
    } catch (const TBaseException&) {
        return 0;  // damaged input ends in an error of ours
    }
    CheckRoundTrip(d);
    Play(d, in);
    return 0;
}
