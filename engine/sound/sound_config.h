// What the sound module reads of its control file, sounds.ctl: names of the
// entries in a section and typed values, by paths relative to the file
// ("SoundEvents\CardSel", "Music\Menu\file"). The game reads a TControlFile
// through it; tests give tables of their own.
#pragma once

#include <string>
#include <vector>

namespace orv {

// Value types, numbered as the control-file store numbers them.
enum TSoundConfigType : int {
    ConfigNone = 0,
    ConfigBool = 1,
    ConfigInt = 2,
    ConfigReal = 3,
    ConfigString = 4,
    ConfigList = 5,
    ConfigSection = 6,
};

class TSoundConfig {
public:
    virtual ~TSoundConfig() = default;
    // The names directly in a section, in file order; none when it is missing.
    virtual std::vector<std::string> Names(const std::string& section) = 0;
    virtual int Type(const std::string& path) = 0;
    // The value when the path holds one of exactly that type, else the default.
    virtual std::string ReadString(const std::string& path, const std::string& def) = 0;
    virtual int ReadInt(const std::string& path, int def) = 0;
    virtual bool ReadBool(const std::string& path, bool def) = 0;
};

}  // namespace orv
