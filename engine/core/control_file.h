// TControlFile: one loaded control file, addressed with paths relative to it
// ("options\vidmode" on game.ctl is the key "game.ctl:\options\vidmode"). Every
// operation runs under the "CtlFiles2" lock. Modules keep one while they use
// the file; it holds one reference to the file for its life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ctl_nodes.h"

namespace orv {

class TControlFile {
public:
    // Loads the file (text or binary form; keyText unlocks the binary form).
    // EError "CTL2: Can't load control file: ..." when it cannot be loaded.
    explicit TControlFile(const std::string& fileName, const std::string& keyText = "");
    ~TControlFile();
    TControlFile(const TControlFile&) = delete;
    TControlFile& operator=(const TControlFile&) = delete;

    // Strict reads, as KeyReadBool/Int/String on the full key (they raise EWarning).
    bool ReadBool(const std::string& path) const;
    int32_t ReadInt(const std::string& path) const;
    std::string ReadString(const std::string& path) const;

    // The strict read, or the default when it raises for any reason (so a
    // string "12" reads as the integer 12 here).
    bool ReadBool(const std::string& path, bool defaultValue) const;
    int32_t ReadInt(const std::string& path, int32_t defaultValue) const;
    std::string ReadString(const std::string& path, const std::string& defaultValue) const;
    std::string ReadString(const std::string& path, const char* defaultValue) const;

    bool KeyExists(const std::string& path) const;
    int KeyType(const std::string& path) const;

    // String lists and section listings, as the free operations.
    int ListCount(const std::string& path) const;
    std::string ListItem(const std::string& path, int index) const;
    std::vector<std::string> ReadList(const std::string& path) const;
    std::string Names(const std::string& path) const;

    void WriteBool(const std::string& path, bool value);
    void WriteInt(const std::string& path, int32_t value);
    void WriteString(const std::string& path, const std::string& value);

    // Saves in the form the file was loaded in, atomically. EWarning on failure.
    void Save();

    // The full key of a path: a path with ":" is already one; each leading
    // "..\" drops the last part of the prefix.
    std::string FullKey(const std::string& path) const;

    int Handle() const { return handle_; }
    const std::string& Prefix() const { return prefix_; }  // "game.ctl:"

private:
    std::string prefix_;
    int handle_ = -1;
};

}  // namespace orv
