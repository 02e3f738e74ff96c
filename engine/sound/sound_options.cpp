/*
 * Turns the sound module's option texts, definitions and event tags into plain numbers. Both text
 * parsers share one path: the text is cut into NAME=value items, and each name then selects the
 * field to fill. Bad text is reported by throwing EError, while the tag decoders accept any bit
 * pattern.
 */
#include "engine/sound/sound_options.h"

#include <charconv>
#include <cstdint>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/platform/audio/mixer.h"

namespace orv {
namespace {

struct TItem {
    std::string name;  // upper case
    std::string value;
};

std::vector<TItem> SplitItems(const std::string& text) {
    std::vector<TItem> items;
    for (const std::string& raw : SplitText(',', text, '"')) {
        std::string item = TrimText(raw);
        // Empty items are dropped, so an empty text gives no items and leaves TSoundOptions::given
        // false.
        if (item.empty()) continue;
        size_t eq = item.find('=');
        if (eq == std::string::npos) throw EError("item without a value: " + item);
        items.push_back({UpperCase(TrimText(item.substr(0, eq))),
                         UnquoteText(TrimText(item.substr(eq + 1)), '"')});
    }
    return items;
}

int ParseNumber(const TItem& item) {
    int value = 0;
    const char* first = item.value.data();
    const char* last = first + item.value.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over first.
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    // Requiring end == last rejects trailing text such as "12ms"; a value too large for int
    // arrives as an error code.
    if (first == last || error != std::errc() || end != last) {
        throw EError("not a whole number: " + item.name + "=" + item.value);
    }
    return value;
}

}  // namespace

TSoundOptions ParseSoundOptions(const std::string& text) {
    TSoundOptions options;
    for (const TItem& item : SplitItems(text)) {
        options.given = true;
        int value = ParseNumber(item);
        const std::string& n = item.name;
        if (n == "PAN" || n == "P")
            options.pan = value;
        else if (n == "SLIDE" || n == "S")
            options.slide = value;
        else if (n == "NEWPAN" || n == "NP")
            options.newPan = value;
        else if (n == "NEWFREQ" || n == "NF")
            options.newFreq = value;
        else if (n == "VOL" || n == "V")
            options.volume = value;
        else
            throw EError("unknown sound option: " + n);
    }
    return options;
}

TSoundDefinition ParseSoundDefinition(const std::string& value) {
    try {
        TSoundDefinition d;
        // The prefix makes the leading file name an ordinary item: "cardsel.wav, vol=60" is read
        // as FILE=CARDSEL.WAV and VOL=60.
        for (const TItem& item : SplitItems("FILE=" + UpperCase(value))) {
            if (item.name == "FILE")
                d.file = item.value;
            else if (item.name == "VOL")
                d.volume = ParseNumber(item);
            else if (item.name == "PAN")
                d.pan = ParseNumber(item);
            else
                throw EError("unknown item: " + item.name);
        }
        if (d.file.empty()) throw EError("no sample file");
        return d;
    } catch (const TBaseException& e) {
        throw EError("Error in sound event definition: " + e.Text());
    }
}

TPlayAttributes DecodePlayTag(TEventTag tag, int eventVolume, int eventPan,
                              const TSoundOptions& options) {
    uint32_t t = static_cast<uint32_t>(tag);
    TPlayAttributes a;
    a.volume = (t & 0xFF) != 0 ? static_cast<int>(t & 0xFF) : eventVolume;
    // The cast to int8_t restores the sign: a top byte of 0xEC is 236 unsigned and becomes a pan
    // of -20.
    a.pan = (t >> 24) != 0 ? static_cast<int>(static_cast<int8_t>(t >> 24)) : eventPan;
    if (options.pan) a.pan = *options.pan;
    a.frequency = static_cast<int>((t >> 8) & 0xFFFF);
    return a;
}

int ChangeVolume(TEventTag tag, const TSoundOptions& options) {
    uint32_t t = static_cast<uint32_t>(tag);
    // A zero byte means "not given", so fading to silence needs the option: tag 0 with vol=0
    // returns 0.
    if ((t & 0xFF) != 0) return static_cast<int>(t & 0xFF);
    return options.volume.value_or(VolumeUnchanged);
}

}  // namespace orv
