/*
 * Locked access to control-file values by full key. Reads hold the store's lock shared, look the
 * key up in the index and copy the result out before the lock is released; writes and section
 * creation hold it exclusively. A write to a missing key goes through CreateValue, which has
 * CreateSections build the path and then enters the new node in both the tree and the index. Of
 * the helpers in the unnamed namespace only Write takes the lock itself; the lookup and creation
 * helpers expect it to be held.
 */
#include "engine/core/ctl_keys.h"

#include <mutex>

#include "engine/core/ctl_store_detail.h"
#include "engine/core/ctl_text.h"
#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace orv {

using namespace ctl_detail;

namespace {

// FindAs gives null both for a missing key and for another type, so one message covers both. Being
// noreturn, this lets strict reads end without a return value.
[[noreturn]] void BadKey(const std::string& key) {
    throw EWarning("CTL2: key does not exists or has inproper type - " + key);
}

// Under the store's lock (shared or exclusive).
TCtlTree* Find(TCtlStore& s, const std::string& key) {
    return s.keys.Find(NormalKey(key));
}

template <typename T>
T* FindAs(TCtlStore& s, const std::string& key) {
    return NodeAs<T>(Find(s, key));
}

// Under the exclusive lock. Returns the section node at the end of the path.
TCtlTree* CreateSections(TCtlStore& s, const std::string& key) {
    // "game.ctl:\fonts" is looked up as "GAME.CTL:", colon included, because that is the key a
    // file node gets. Without a colon the whole key counts as the file name and the call fails
    // below.
    size_t colon = key.find(':');
    std::string fileName = key.substr(0, colon);
    TCtlTree* node =
        colon == std::string::npos ? nullptr : s.keys.Find(UpperCase(key.substr(0, colon + 1)));
    if (!NodeAs<TCtlFile>(node)) {
        throw EWarning("CTL2: Cannot create section - file " + fileName + " was not loaded.");
    }
    // Empty parts are skipped, so the backslash after the colon and doubled or trailing ones do no
    // harm, and "game.ctl:" alone returns the file node. After the last part pos is one past the
    // size, which ends the loop.
    const std::string rest = key.substr(colon + 1);
    for (size_t pos = 0; pos <= rest.size();) {
        size_t slash = rest.find('\\', pos);
        if (slash == std::string::npos) slash = rest.size();
        const std::string part = rest.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        const std::string partKey = NodeAs<TNamedValue>(node)->key + "\\" + UpperCase(part);
        if (TCtlTree* existing = s.keys.Find(partKey)) {
            if (!NodeAs<TSection>(existing)) {
                throw EWarning("CTL2: Cannot create section - key already exists: " + key);
            }
            node = existing;
            continue;
        }
        // AddChild returns an index, which Child turns into the node that the next round descends
        // from. Without the Put below, the section would be in the tree but not be found by key.
        node = node->Child(node->AddChild(std::make_unique<TSection>(part, partKey)));
        s.keys.Put(partKey, node);
    }
    return node;
}

// Under the exclusive lock: a new value node for a missing key.
TCtlTree* CreateValue(TCtlStore& s, const std::string& key, const TCtlValue& value) {
    // "game.ctl:\fonts\MainFont" splits into the path "game.ctl:\fonts" and the name "MainFont". A
    // key ending in a backslash has no name and is refused.
    size_t last = key.rfind('\\');
    size_t colon = key.find(':');
    if (last == std::string::npos || colon == std::string::npos || last < colon ||
        last + 1 == key.size()) {
        throw EWarning("CTL2: cannot create key - " + key);
    }
    TCtlTree* section;
    // Callers asked for a value, so a failure along the path is reported with the full key instead
    // of the section message.
    try {
        section = CreateSections(s, key.substr(0, last));
    } catch (const TBaseException&) {
        throw EWarning("CTL2: cannot create key - " + key);
    }
    const std::string name = key.substr(last + 1);
    const std::string fullKey = NodeAs<TNamedValue>(section)->key + "\\" + UpperCase(name);
    TCtlTree* node = section->Child(section->AddChild(MakeValueNode(name, fullKey, value)));
    s.keys.Put(fullKey, node);
    return node;
}

// Lookup and creation share one exclusive lock, so two threads writing the same missing key cannot
// both add a node. An existing key must already hold a TNode: writing an integer to a string key
// raises and does not convert.
template <typename TNode, typename TValue>
void Write(const std::string& key, TCtlType type, const TValue& v) {
    TCtlStore& s = Store();
    std::unique_lock lock(s.mutex);
    TCtlTree* node = Find(s, key);
    if (!node) {
        TCtlValue value;
        value.type = type;
        // Chosen at compile time, because a string could not be assigned to the boolean or integer
        // field.
        if constexpr (std::is_same_v<TValue, bool>)
            value.boolean = v;
        else if constexpr (std::is_same_v<TValue, int32_t>)
            value.integer = v;
        else
            value.text = v;
        CreateValue(s, key, value);
        return;
    }
    auto* typed = NodeAs<TNode>(node);
    if (!typed) throw EWarning("CTL2: operation requires another type of key - " + key);
    typed->SetValue(v);
}

}  // namespace

bool KeyExists(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    return Find(s, key) != nullptr;
}

int KeyType(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    TCtlTree* node = Find(s, key);
    return node && node->Data() ? node->Data()->Type() : CtlNone;
}

bool KeyReadBool(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    if (auto* b = FindAs<TBoolValue>(s, key)) return b->Value();
    BadKey(key);
}

// A string such as " 42 " is trimmed and gives 42, while "abc" gives 0. Reals, booleans, lists and
// sections raise.
int32_t KeyReadInt(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    if (auto* i = FindAs<TIntValue>(s, key)) return i->Value();
    if (auto* str = FindAs<TStringValue>(s, key)) {
        int32_t v = 0;
        return ParseCtlInt(TrimText(str->Value()), &v) ? v : 0;
    }
    BadKey(key);
}

std::string KeyReadString(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    if (auto* str = FindAs<TStringValue>(s, key)) return str->Value();
    if (auto* i = FindAs<TIntValue>(s, key)) return std::to_string(i->Value());
    BadKey(key);
}

bool KeyReadBool(const std::string& key, bool defaultValue) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    auto* b = FindAs<TBoolValue>(s, key);
    return b ? b->Value() : defaultValue;
}

// Unlike the strict form, this does not convert: a string "80" gives the default.
int32_t KeyReadInt(const std::string& key, int32_t defaultValue) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    auto* i = FindAs<TIntValue>(s, key);
    return i ? i->Value() : defaultValue;
}

std::string KeyReadString(const std::string& key, const std::string& defaultValue) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    auto* str = FindAs<TStringValue>(s, key);
    return str ? str->Value() : defaultValue;
}

std::string KeyReadString(const std::string& key, const char* defaultValue) {
    return KeyReadString(key, std::string(defaultValue));
}

int KeyListCount(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    if (auto* l = FindAs<TStringListValue>(s, key)) return l->Count();
    BadKey(key);
}

std::string KeyListItem(const std::string& key, int index) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    auto* l = FindAs<TStringListValue>(s, key);
    if (!l) BadKey(key);
    // Checked here so that callers get an EWarning; Item would raise ERangeError for the same
    // index.
    if (index < 0 || index >= l->Count()) throw EWarning("CTL2: string index out of bounds");
    return l->Item(index);
}

std::vector<std::string> KeyReadList(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    if (auto* l = FindAs<TStringListValue>(s, key)) return l->Items();
    BadKey(key);
}

std::string KeyNames(const std::string& sectionKey) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    TCtlTree* node = Find(s, sectionKey);
    if (!NodeAs<TSection>(node)) BadKey(sectionKey);
    std::string names;
    for (int i = 0; i < node->ChildCount(); ++i) {
        auto* named = NodeAs<TNamedValue>(node->Child(i));
        // Comments and includes can be children too, but they have no name to list.
        if (!named) continue;
        if (!names.empty()) names += ' ';
        names += named->name;
    }
    return names;
}

std::string KeyValueText(const std::string& key) {
    TCtlStore& s = Store();
    std::shared_lock lock(s.mutex);
    auto* named = FindAs<TNamedValue>(s, key);
    if (!named) BadKey(key);
    TCtlValue v = ValueOf(*named);
    return v.type == CtlSection ? "" : ValueText(v);
}

void KeyCreateSection(const std::string& key) {
    TCtlStore& s = Store();
    std::unique_lock lock(s.mutex);
    CreateSections(s, key);
}

void KeyWriteBool(const std::string& key, bool value) {
    Write<TBoolValue>(key, CtlBool, value);
}
void KeyWriteInt(const std::string& key, int32_t value) {
    Write<TIntValue>(key, CtlInt, value);
}
void KeyWriteString(const std::string& key, const std::string& value) {
    Write<TStringValue>(key, CtlString, value);
}

TCtlType KeyWriteText(const std::string& key, const std::string& valueText) {
    // Parsed before locking, so that other threads do not wait for it.
    TCtlValue value = ParseValueText(TrimText(valueText));
    TCtlStore& s = Store();
    std::unique_lock lock(s.mutex);
    TCtlTree* node = Find(s, key);
    if (!node) {
        CreateValue(s, key, value);
        return value.type;
    }
    // Sections and files are refused because their children are keyed under them. For other types
    // the new node gets its own copies of the name and key, and it starts without source lines, so
    // the old value's text does not stay with it.
    auto* named = NodeAs<TNamedValue>(node);
    if (!named || named->Type() == CtlSection) {
        throw EWarning("CTL2: operation requires another type of key - " + key);
    }
    // The node keeps its place, its name and its key; only the value changes.
    node->ReplaceData(MakeValueNode(named->name, named->key, value));
    return value.type;
}

}  // namespace orv
