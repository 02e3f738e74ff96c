// Fuzz target: the language dictionary. The input is a dictionary file and,
// after its first NUL, a text to translate through it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/script/dictionary.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string file = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? "^a^b^c^" : input.substr(cut + 1);
    auto dictionary = TDictionary::Parse(file);
    Require(dictionary != nullptr, "a dictionary that parses to nothing");
    SetDictionary(dictionary);
    bool found = false, utf8 = false;
    const std::string translated = TranslateText(text, &found, &utf8);
    Require(utf8 == dictionary->Utf8(), "the translation reports another table's encoding");
    Require(found || translated.size() <= text.size(),
            "a text without a translated key grows in translation");
    Translate(text, &found);
    dictionary->Find(text);
    SetDictionary(nullptr);
    return 0;
}
