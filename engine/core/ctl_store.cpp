/*
 * Keeps loaded control files as children of one root tree, found by number or by full path, and
 * does the loading, saving and unloading around it. A load parses into a tree of its own, then
 * attaches it and registers its keys under one exclusive lock. Includes go through the same load
 * function, so an include node stands for one counted reference that has to be given back when its
 * tree goes. The store's mutex is not recursive, so work that calls back into load, unload or save
 * runs after the lock is released.
 */
#include "engine/core/ctl_store.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

#include "engine/core/ctl_binary.h"
#include "engine/core/ctl_store_detail.h"
#include "engine/core/ctl_text.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"

namespace fs = std::filesystem;

namespace orv {
namespace ctl_detail {

TCtlStore& Store() {
    static auto* store = new TCtlStore;  // lives to the end of the process
    return *store;
}

std::string NormalKey(const std::string& key) {
    std::string k = UpperCase(key);
    // Only one trailing backslash goes, and a lone "\" stays: "a.ini:\" becomes "A.INI:".
    if (k.size() > 1 && k.back() == '\\') k.pop_back();
    return k;
}

void RegisterKeys(TCtlStore& store, TCtlTree* node) {
    if (auto* named = NodeAs<TNamedValue>(node)) store.keys.Put(named->key, node);
    for (int i = 0; i < node->ChildCount(); ++i)
        RegisterKeys(store, node->Child(i));
}

}  // namespace ctl_detail

using namespace ctl_detail;

namespace {

TCtlFile* FileOf(const TCtlTree* node) {
    return NodeAs<TCtlFile>(node);
}

// Under the lock.
TCtlTree* FindFile(TCtlStore& s, int handle) {
    for (int i = 0; i < s.root.ChildCount(); ++i) {
        TCtlFile* f = FileOf(s.root.Child(i));
        if (f && f->handle == handle) return s.root.Child(i);
    }
    return nullptr;
}

// Compares the text exactly, so fullPath must have come from ExpandPath. The caller holds the
// lock.
TCtlTree* FindFileByPath(TCtlStore& s, const std::string& fullPath) {
    for (int i = 0; i < s.root.ChildCount(); ++i) {
        TCtlFile* f = FileOf(s.root.Child(i));
        if (f && f->fullPath == fullPath) return s.root.Child(i);
    }
    return nullptr;
}

// Walks nested sections too and keeps duplicates: a file included twice yields its handle twice,
// matching the two references taken while reading.
void CollectIncludes(const TCtlTree* node, std::vector<int>& handles) {
    for (int i = 0; i < node->ChildCount(); ++i) {
        const TCtlTree* child = node->Child(i);
        if (auto* inc = dynamic_cast<const TInclude*>(child->Data()))
            handles.push_back(inc->handle);
        CollectIncludes(child, handles);
    }
}

void UnregisterKeys(TCtlStore& s, TCtlTree* node) {
    for (int i = 0; i < node->ChildCount(); ++i)
        UnregisterKeys(s, node->Child(i));
    auto* named = NodeAs<TNamedValue>(node);
    // A key that a later node took over belongs to that node.
    if (named && s.keys.Find(named->key) == node) s.keys.Remove(named->key);
}

// For a tree that never reached the store. Call it without the lock, because UnloadControlFile
// takes it.
void ReleaseIncludes(const TCtlTree& tree) {
    std::vector<int> handles;
    CollectIncludes(&tree, handles);
    for (int h : handles)
        UnloadControlFile(h);
}

std::string FileNameOf(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The result is what identifies a file in the store, so "." and ".." are folded here:
// "/data/x/../a.ini" and "/data/a.ini" count as one file.
std::string ExpandPath(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::absolute(ResolvePath(path), ec);
    if (ec) return ResolvePath(path);
    return full.lexically_normal().string();
}

// An include named without a folder lives beside the including file.
std::string IncludePath(const std::string& includingPath, const std::string& name) {
    // A name with a folder in it is not joined to the including file's folder; it is resolved like
    // a path passed to LoadControlFile.
    if (name.find_first_of("\\/") != std::string::npos) return name;
    return (fs::path(includingPath).parent_path() / name).string();
}

// The files this thread is loading, outermost first: an include of one of
// them would never end.
thread_local std::vector<std::string> loading;

class TLoadingGuard {
public:
    explicit TLoadingGuard(const std::string& fullPath) {
        // The store cannot catch a cycle, since a file is attached only after parsing. With A
        // including B and B including A, the list holds A and B when A comes up again, and this
        // throws. Nothing has been pushed then, and the destructor does not run.
        if (std::find(loading.begin(), loading.end(), fullPath) != loading.end()) {
            throw EError("CTL2: the file includes itself: " + fullPath);
        }
        loading.push_back(fullPath);
    }
    ~TLoadingGuard() { loading.pop_back(); }
};

std::string Serialize(const TCtlTree& tree, TCtlFormat form) {
    const TCtlFile* file = FileOf(&tree);
    // The tree must be a file node: its format and key number are read from it unchecked.
    if (form == CtlAsLoaded) form = file->format;
    return form == CtlBinary ? WriteCtlBinary(tree, file->keyNumber) : WriteCtlText(tree);
}

}  // namespace

TMyCriticalSection& ControlFilesLock() {
    static auto* lock = new TMyCriticalSection("CtlFiles2");
    return *lock;
}

int LoadControlFile(const std::string& path, const std::string& keyText) {
    TCtlStore& s = Store();
    try {
        const std::string full = ExpandPath(path);
        {
            // Exclusive even for a lookup, because a hit changes the reference count. The block
            // ends before parsing, as includes re-enter this function and lock again.
            std::unique_lock guard(s.mutex);
            // On a hit the file is not read again and keyText plays no part.
            if (TCtlTree* node = FindFileByPath(s, full)) {
                ++FileOf(node)->references;
                return FileOf(node)->handle;
            }
        }
        TLoadingGuard guard(full);
        const std::string data = ReadWholeFile(full);
        const bool binary = IsBinaryCtl(data);
        const uint32_t keyNumber = CtlKeyNumber(keyText);
        auto tree = std::make_unique<TCtlTree>(
            true, true,
            new TCtlFile(FileNameOf(path), full, binary ? CtlBinary : CtlText, keyNumber));
        // Runs on the same thread during parsing, so the nested load sees this file in the loading
        // list. Includes are loaded with an empty key text.
        TCtlReadContext context{full, [&full](const std::string& name) {
                                    return LoadControlFile(IncludePath(full, name));
                                }};
        // The file is parsed outside the store's lock, so readers go on meanwhile.
        try {
            if (binary) {
                ReadCtlBinary(data, *tree, keyNumber, context);
            } else {
                ReadCtlText(data, *tree, context);
            }
        } catch (...) {
            // Includes read before the failure already hold references; without this they would
            // stay loaded with no owner.
            ReleaseIncludes(*tree);
            throw;
        }

        int existing = 0;
        {
            std::unique_lock lock(s.mutex);
            // The lock was free during parsing, so the path has to be looked up again, or one file
            // could be attached twice.
            if (TCtlTree* node = FindFileByPath(s, full)) {
                // Another thread loaded it meanwhile.
                existing = FileOf(node)->handle;
                ++FileOf(node)->references;
            } else {
                // Fetched before the move, which leaves tree empty.
                TCtlFile* file = FileOf(tree.get());
                file->handle = s.nextHandle++;
                TCtlTree* attached = s.root.Child(s.root.AdoptChild(std::move(tree)));
                // Under the same lock as the attaching, so no reader finds the file without its
                // keys.
                RegisterKeys(s, attached);
                return file->handle;
            }
        }
        // The tree parsed here is dropped in favour of the attached one, so the references its
        // includes took are returned.
        ReleaseIncludes(*tree);
        return existing;
    } catch (const std::exception& e) {
        throw EError("CTL2: Can't load control file: " + path +
                     ", exception: " + ExceptionMessage(e));
    }
}

bool UnloadControlFile(int handle) {
    TCtlStore& s = Store();
    // Declared outside the locked block so that the tree is destroyed after the lock is released.
    std::unique_ptr<TCtlTree> gone;
    std::vector<int> includes;
    {
        std::unique_lock lock(s.mutex);
        TCtlTree* node = FindFile(s, handle);
        if (!node) return false;
        TCtlFile* file = FileOf(node);
        // With two references the count drops to 1 and the file stays as it is; the rest runs only
        // for the last one.
        if (--file->references > 0) return true;
        // Collected while the tree is still there; the includes are released further down, once
        // the lock is free.
        CollectIncludes(node, includes);
        UnregisterKeys(s, node);
        const std::string fileKey = file->key;
        gone = s.root.DetachChild(node->Index());
        // A file of the same name from another folder gets its keys back.
        for (int i = 0; i < s.root.ChildCount(); ++i) {
            if (FileOf(s.root.Child(i))->key == fileKey) RegisterKeys(s, s.root.Child(i));
        }
    }
    gone.reset();
    for (int h : includes)
        UnloadControlFile(h);
    return true;
}

std::string SerializeControlFile(int handle, TCtlFormat form) {
    TCtlStore& s = Store();
    std::string path = "unknown";
    try {
        std::shared_lock lock(s.mutex);
        TCtlTree* node = FindFile(s, handle);
        if (!node) throw EWarning("invalid handle passed");
        path = FileOf(node)->fullPath;
        return Serialize(*node, form);
    } catch (const std::exception& e) {
        throw EWarning("CTL2: Can't save control file: " + path +
                       ", exception: " + ExceptionMessage(e));
    }
}

void SaveControlFile(int handle, TCtlFormat form) {
    TCtlStore& s = Store();
    std::string path = "unknown";
    try {
        std::string bytes;
        std::vector<int> includes;
        TCtlFormat written;
        {
            std::shared_lock lock(s.mutex);
            TCtlTree* node = FindFile(s, handle);
            if (!node) throw EWarning("invalid handle passed");
            TCtlFile* file = FileOf(node);
            path = file->fullPath;
            // Settled here because the form actually written is recorded after the save.
            written = form == CtlAsLoaded ? file->format : form;
            bytes = Serialize(*node, written);
            CollectIncludes(node, includes);
        }
        // Includes are written first, each taking the lock itself. If one fails, the exception
        // leaves this file unwritten.
        for (int h : includes)
            SaveControlFile(h, CtlAsLoaded);
        WriteFileAtomic(path, bytes);
        std::unique_lock lock(s.mutex);
        // Looked up again, as the file may have been unloaded during the write. From now on
        // CtlAsLoaded means the form just written.
        if (TCtlTree* node = FindFile(s, handle)) FileOf(node)->format = written;
    } catch (const std::exception& e) {
        throw EWarning("CTL2: Can't save control file: " + path +
                       ", exception: " + ExceptionMessage(e));
    }
}

TCtlFileInfo ControlFileInfo(int handle) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    TCtlTree* node = FindFile(s, handle);
    if (!node) throw EWarning("CTL2: invalid handle passed");
    TCtlFile* f = FileOf(node);
    TCtlFileInfo info{f->name, f->fullPath, f->name + ":", f->format, f->references, {}};
    CollectIncludes(node, info.includes);
    return info;
}

namespace {

// Depth first, a section before its contents: "options", then "options\vidmode". Comments and
// includes carry no named value and are skipped.
void CollectEntries(const TCtlTree* node, const std::string& prefix, std::vector<TCtlEntry>& out) {
    for (int i = 0; i < node->ChildCount(); ++i) {
        const TCtlTree* child = node->Child(i);
        auto* named = dynamic_cast<const TNamedValue*>(child->Data());
        if (!named) continue;
        std::string path = prefix.empty() ? named->name : prefix + "\\" + named->name;
        TCtlValue value = ValueOf(*named);
        out.push_back({path, value.type, value.type == CtlSection ? "" : ValueText(value)});
        if (value.type == CtlSection) CollectEntries(child, path, out);
    }
}

}  // namespace

std::vector<TCtlEntry> ControlFileEntries(int handle) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    TCtlTree* node = FindFile(s, handle);
    if (!node) throw EWarning("CTL2: invalid handle passed");
    std::vector<TCtlEntry> entries;
    CollectEntries(node, "", entries);
    return entries;
}

std::vector<int> LoadedControlFiles() {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    std::vector<int> handles;
    // Handles are given out at attach time from a rising counter, so the list is in ascending
    // order.
    for (int i = 0; i < s.root.ChildCount(); ++i)
        handles.push_back(FileOf(s.root.Child(i))->handle);
    return handles;
}

}  // namespace orv
