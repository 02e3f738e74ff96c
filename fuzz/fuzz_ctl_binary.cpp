// Fuzz target: control files in the binary form. The first byte chooses the
// key (bit 0: none or a key text) and what follows (bit 1: a whole file, or a
// plain chunk stream that is enciphered first, so that mutations reach the
// chunk reader). What reads writes back equal in the binary form, and in the
// text form whenever the text form can hold it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ctl_compare.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint32_t key = data[0] & 1 ? CtlKeyNumber("campaign") : 0;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 2) input = PackCtlBinary(input, key);
    if (!IsBinaryCtl(input)) return 0;  // the text target reads the rest
    auto tree = NewCtlFile(CtlBinary);
    try {
        ReadCtlBinary(input, *tree, key, CtlContext());
    } catch (const TBaseException&) {
        return 0;  // damaged input ends in an error of ours
    }
    const std::string described = DescribeCtl(*tree);

    std::string binary;
    try {
        binary = WriteCtlBinary(*tree, key);
    } catch (const TBaseException& e) {
        Require(false, "a binary file that reads does not write: " + e.Text());
    }
    auto back = NewCtlFile(CtlBinary);
    try {
        ReadCtlBinary(binary, *back, key, CtlContext());
    } catch (const TBaseException& e) {
        Require(false, "the written binary form does not read: " + e.Text());
    }
    Require(DescribeCtl(*back) == described, "the binary form does not read back equal");

    // The text form may refuse what it cannot hold (a line break in a
    // string, a name with blanks), but what it writes must read back equal.
    std::string text;
    try {
        text = WriteCtlText(*tree);
    } catch (const EWarning&) {
        return 0;
    }
    std::unique_ptr<TCtlTree> fromText = ReadCtlTextOrNone(text);
    Require(fromText != nullptr, "the text written for a binary file does not read");
    Require(DescribeCtl(*fromText) == DescribeCtl(*tree, true),
            "a binary file does not read back equal through the text form");
    return 0;
}
