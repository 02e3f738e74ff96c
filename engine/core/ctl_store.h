// The process-wide control-file store: every loaded file, reference-counted,
// with its keys (FILE:\SECTION\...\NAME, case-insensitive) in one hash. Loading,
// unloading and saving live here; reading and writing keys in ctl_keys.h, and
// TControlFile (control_file.h) addresses one file with relative paths.
//
// The store is safe to use from several threads: readers share it, a file is
// parsed outside the store's lock and attached in one step, saving is atomic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ctl_nodes.h"
#include "engine/core/lock.h"

namespace orv {

// "CtlFiles2": serialises TControlFile operations (and callers that need
// several key operations to appear as one).
TMyCriticalSection& ControlFilesLock();

// Returns the handle of the file, loading it (text or binary form, detected)
// or counting one more reference when that full path is already loaded. The
// key text unlocks the binary form ("" for none). Any failure raises EError
// "CTL2: Can't load control file: " + path + ", exception: " + message.
int LoadControlFile(const std::string& path, const std::string& keyText = "");

// One reference less; at none the file and its keys go, and its includes are
// released. False for a handle that is not loaded.
bool UnloadControlFile(int handle);

// Writes the file (and its includes, each in its own form) atomically.
// EWarning "CTL2: Can't save control file: " + path + ", exception: " + message.
void SaveControlFile(int handle, TCtlFormat form = CtlAsLoaded);

// The file's contents in a form, as Save would write them (for tools that
// write elsewhere). EWarning as SaveControlFile.
std::string SerializeControlFile(int handle, TCtlFormat form);

struct TCtlFileInfo {
    std::string fileName;  // as given, without folder
    std::string fullPath;
    std::string prefix;  // fileName + ":"
    TCtlFormat format = CtlText;
    int references = 0;
    std::vector<int> includes;  // handles, in file order
};
// EWarning "CTL2: invalid handle passed" for a handle that is not loaded.
TCtlFileInfo ControlFileInfo(int handle);

// One section or value of a file, for listings.
struct TCtlEntry {
    std::string path;  // relative to the file, names as written: "options\vidmode"
    TCtlType type = CtlNone;
    std::string value;  // the value as the text form writes it ("" for sections)
};
// The file's own sections and values in file order (not those of its includes).
std::vector<TCtlEntry> ControlFileEntries(int handle);

// Handles of every loaded file, in load order.
std::vector<int> LoadedControlFiles();

}  // namespace orv
