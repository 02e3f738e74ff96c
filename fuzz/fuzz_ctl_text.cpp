// Fuzz target: control files in the text form. What reads must write, and
// what is written must read back equal, in the text form and in the binary one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ctl_compare.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<TCtlTree> tree = ReadCtlTextOrNone(input);
    if (!tree) return 0;  // damaged input ends in an error of ours
    const std::string described = DescribeCtl(*tree);

    // Everything the reader makes, the text form can hold.
    std::string written;
    try {
        written = WriteCtlText(*tree);
    } catch (const TBaseException& e) {
        Require(false, "a file that reads does not write: " + e.Text());
    }
    std::unique_ptr<TCtlTree> back = ReadCtlTextOrNone(written);
    Require(back != nullptr, "the written text does not read");
    Require(DescribeCtl(*back) == described, "the text form does not read back equal");
    Require(WriteCtlText(*back) == written, "the text form is not written the same twice");

    const std::string binary = WriteCtlBinary(*tree, CtlKeyNumber("fuzz"));
    auto fromBinary = NewCtlFile(CtlBinary);
    try {
        ReadCtlBinary(binary, *fromBinary, CtlKeyNumber("fuzz"), CtlContext());
    } catch (const TBaseException& e) {
        Require(false, "the binary form does not read: " + e.Text());
    }
    Require(DescribeCtl(*fromBinary) == described, "the binary form does not read back equal");
    return 0;
}
