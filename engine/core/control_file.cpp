/*
 * Gives one loaded control file an object that owns a reference to it. Each strict operation takes
 * the shared lock, turns its relative path into a full key and passes that to the free key
 * functions, which work on the common store. The reads with a default wrap the strict reads, and
 * the constructor and destructor pair the load with the unload.
 */
#include "engine/core/control_file.h"

#include "engine/core/ctl_keys.h"
#include "engine/core/ctl_store.h"
#include "engine/core/exceptions.h"

namespace orv {

TControlFile::TControlFile(const std::string& fileName, const std::string& keyText) {
    TLockGuard guard(ControlFilesLock());
    int handle = LoadControlFile(fileName, keyText);
    // A constructor that throws gets no destructor call, so the reference just taken is given back
    // here before the exception goes on.
    try {
        prefix_ = ControlFileInfo(handle).prefix;
    } catch (...) {
        UnloadControlFile(handle);
        throw;
    }
    handle_ = handle;
}

TControlFile::~TControlFile() {
    if (handle_ < 0) return;
    TLockGuard guard(ControlFilesLock());
    UnloadControlFile(handle_);
}

// With the prefix "game.ctl:\a\b", the path "..\x" becomes "game.ctl:\a\x". When no backslash is
// left in the prefix, a further "..\" empties it and the key starts with a backslash.
std::string TControlFile::FullKey(const std::string& path) const {
    if (path.find(':') != std::string::npos) return path;
    std::string prefix = prefix_;
    // A trailing backslash is dropped so that the join below adds exactly one, and so that "..\"
    // removes a name and not an empty part.
    if (!prefix.empty() && prefix.back() == '\\') prefix.pop_back();
    std::string rest = path;
    while (rest.compare(0, 3, "..\\") == 0) {
        rest.erase(0, 3);
        size_t cut = prefix.rfind('\\');
        prefix = cut == std::string::npos ? "" : prefix.substr(0, cut);
    }
    return prefix + "\\" + rest;
}

bool TControlFile::ReadBool(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return KeyReadBool(FullKey(path));
}

int32_t TControlFile::ReadInt(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return KeyReadInt(FullKey(path));
}

std::string TControlFile::ReadString(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return KeyReadString(FullKey(path));
}

bool TControlFile::ReadBool(const std::string& path, bool defaultValue) const {
    // The lock is taken inside the strict read and released as the exception leaves it, so the
    // default is returned without the lock.
    try {
        return ReadBool(path);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

int32_t TControlFile::ReadInt(const std::string& path, int32_t defaultValue) const {
    try {
        return ReadInt(path);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

std::string TControlFile::ReadString(const std::string& path,
                                     const std::string& defaultValue) const {
    try {
        return ReadString(path);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

// The default must not be null, as it is made into a std::string before the read.
std::string TControlFile::ReadString(const std::string& path, const char* defaultValue) const {
    return ReadString(path, std::string(defaultValue));
}

bool TControlFile::KeyExists(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    // The orv:: is needed: the plain name would find this member function and call it again
    // without end. KeyType below does the same.
    return orv::KeyExists(FullKey(path));
}

int TControlFile::KeyType(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return orv::KeyType(FullKey(path));
}

int TControlFile::ListCount(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return KeyListCount(FullKey(path));
}

std::string TControlFile::ListItem(const std::string& path, int index) const {
    TLockGuard guard(ControlFilesLock());
    return KeyListItem(FullKey(path), index);
}

std::vector<std::string> TControlFile::ReadList(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return KeyReadList(FullKey(path));
}

std::string TControlFile::Names(const std::string& path) const {
    TLockGuard guard(ControlFilesLock());
    return KeyNames(FullKey(path));
}

void TControlFile::WriteBool(const std::string& path, bool value) {
    TLockGuard guard(ControlFilesLock());
    KeyWriteBool(FullKey(path), value);
}

void TControlFile::WriteInt(const std::string& path, int32_t value) {
    TLockGuard guard(ControlFilesLock());
    KeyWriteInt(FullKey(path), value);
}

void TControlFile::WriteString(const std::string& path, const std::string& value) {
    TLockGuard guard(ControlFilesLock());
    KeyWriteString(FullKey(path), value);
}

void TControlFile::Save() {
    // The lock is held for the whole save, so no write made through a TControlFile can fall in the
    // middle of it.
    TLockGuard guard(ControlFilesLock());
    SaveControlFile(handle_, CtlAsLoaded);
}

}  // namespace orv
