// The small texts of the sound module: the options of "Sound\Play\" and
// "Sound\Change\" events ("DuelWon,vol=0,slide=100"), the sound event
// definitions of sounds.ctl ("cardsel.wav, vol=60, pan=-20"), and the volume,
// pan and frequency packed into a play event's tag.
#pragma once

#include <optional>
#include <string>

#include "engine/events/event_manager.h"

namespace orv {

struct TSoundOptions {
    bool given = false;          // at least one item
    std::optional<int> pan;      // PAN or P
    std::optional<int> slide;    // SLIDE or S, ms
    std::optional<int> newPan;   // NEWPAN or NP
    std::optional<int> newFreq;  // NEWFREQ or NF, Hz
    std::optional<int> volume;   // VOL or V (change events)
};

// "NAME=value" items separated by commas, names in any case. EError on an
// unknown name or a value that is not a whole number.
TSoundOptions ParseSoundOptions(const std::string& text);

struct TSoundDefinition {
    std::string file;  // upper case
    int volume = 75;
    int pan = 0;
};

// The file name, then VOL= and PAN= items; double quotes may enclose items.
// EError "Error in sound event definition: " + the reason.
TSoundDefinition ParseSoundDefinition(const std::string& value);

struct TPlayAttributes {
    int volume;
    int pan;
    int frequency;  // 0 keeps the sample's own
};

// A play event's tag: volume in bits 0..7 (0: the event's own), frequency in
// bits 8..23 (0: the sample's own), pan as a signed byte in bits 24..31 (0: the
// event's own). A PAN option overrides the pan.
TPlayAttributes DecodePlayTag(TEventTag tag, int eventVolume, int eventPan,
                              const TSoundOptions& options);

// The target volume of a change event: the tag's low byte when non-zero, else
// the VOL option, else unchanged (-1).
int ChangeVolume(TEventTag tag, const TSoundOptions& options);

}  // namespace orv
