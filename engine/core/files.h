// Files and folders. Paths in data and scripts are written with "\" and in any
// case; ResolvePath finds them on this system. Also the user data folder (the
// XDG data home), whole-file reads and atomic writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// "\" becomes "/", and each part that does not exist as written is matched
// against its folder without regard to case. Parts that match nothing are kept
// as written, so the result names where the file would be.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);       // resolved; regular files only
bool DirectoryExists(const std::string& path);  // resolved
int64_t FileSize64(const std::string& path);    // -1 when it cannot be opened

// The whole file; EError "Cannot open file " + path (or read) on failure.
std::string ReadWholeFile(const std::string& path);
// Writes a temporary file in the same folder, flushes it and renames it over
// path, so a crash or a full disk never leaves a broken file. EError on failure.
void WriteFileAtomic(const std::string& path, const std::string& data);

// Creates the folder and its missing parents; false on failure.
bool MakeDirectories(const std::string& path);
// Copies unless the target exists; false when nothing was copied.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);

// Names in a folder matching a pattern with "*" and "?" (case-insensitive), sorted.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

// $XDG_DATA_HOME, else $HOME/.local/share, else "" (the working folder).
std::string UserDataHome();
// The folder of the running executable, with a trailing "/".
std::string ExecutableFolder();

// Joins a folder and a name with one "/" (an empty folder gives the name).
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace orv
