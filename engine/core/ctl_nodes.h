// The nodes of a control file: comments, includes, sections and typed values,
// kept as the data of TGenericTree nodes by the control-file store. Values are
// masked in memory; the accessors hide it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/generic_tree.h"

namespace orv {

// Value types as KeyType reports them.
enum TCtlType : int {
    CtlNone = 0,
    CtlBool = 1,
    CtlInt = 2,
    CtlReal = 3,
    CtlString = 4,
    CtlList = 5,
    CtlSection = 6,  // file nodes count as sections
};

// The two stored forms; CtlAsLoaded saves a file in the form it was loaded in.
enum TCtlFormat : int { CtlBinary = 0, CtlText = 1, CtlAsLoaded = 2 };

class TCtlNode {
public:
    virtual ~TCtlNode() = default;
    virtual TCtlType Type() const { return CtlNone; }
};

using TCtlTree = TGenericTree<TCtlNode>;

class TCommentLine : public TCtlNode {
public:
    explicit TCommentLine(std::string text) : text(std::move(text)) {}
    std::string text;    // the trimmed line, starting with "#" or ";", or empty
    std::string source;  // the line as the text form held it (empty for one made here)
};

class TInclude : public TCtlNode {
public:
    TInclude(std::string fileName, int handle) : fileName(std::move(fileName)), handle(handle) {}
    std::string fileName;  // as written in the including file
    int handle;            // of the included file, which holds one reference for us
};

// A string kept xor-ed with a process-wide mask.
class TMaskedString {
public:
    TMaskedString() = default;
    explicit TMaskedString(const std::string& s) { Set(s); }
    std::string Get() const;
    void Set(const std::string& s);
    bool Empty() const { return masked_.empty(); }

private:
    std::string masked_;
};

class TNamedValue : public TCtlNode {
public:
    TNamedValue(std::string name, std::string key) : name(std::move(name)), key(std::move(key)) {}
    std::string name;  // as written, case kept
    std::string key;   // full key, upper case
    // A value read from the text form: its lines as they stood and the value
    // text they held, so that a value nobody changed is written back as it was.
    TMaskedString sourceLines, sourceValue;
};

class TBoolValue : public TNamedValue {
public:
    TBoolValue(std::string name, std::string key, bool value);
    TCtlType Type() const override { return CtlBool; }
    bool Value() const;
    void SetValue(bool value);

private:
    uint64_t masked_;
};

class TIntValue : public TNamedValue {
public:
    TIntValue(std::string name, std::string key, int32_t value);
    TCtlType Type() const override { return CtlInt; }
    int32_t Value() const;
    void SetValue(int32_t value);

private:
    uint64_t masked_;
};

class TFloatValue : public TNamedValue {
public:
    TFloatValue(std::string name, std::string key, double value);
    TCtlType Type() const override { return CtlReal; }
    double Value() const;
    void SetValue(double value);

private:
    uint64_t masked_;
};

class TStringValue : public TNamedValue {
public:
    TStringValue(std::string name, std::string key, const std::string& value);
    TCtlType Type() const override { return CtlString; }
    std::string Value() const { return value_.Get(); }
    void SetValue(const std::string& value) { value_.Set(value); }

private:
    TMaskedString value_;
};

class TStringListValue : public TNamedValue {
public:
    TStringListValue(std::string name, std::string key, const std::vector<std::string>& items);
    TCtlType Type() const override { return CtlList; }
    std::vector<std::string> Items() const;
    int Count() const { return static_cast<int>(items_.size()); }
    std::string Item(int index) const;  // ERangeError when out of range
    void SetItems(const std::vector<std::string>& items);

private:
    std::vector<TMaskedString> items_;
};

class TSection : public TNamedValue {
public:
    using TNamedValue::TNamedValue;
    TCtlType Type() const override { return CtlSection; }
};

// A loaded file: the root section of its keys ("GAME.CTL:").
class TCtlFile : public TSection {
public:
    TCtlFile(std::string fileName, std::string fullPath, TCtlFormat format, uint32_t keyNumber);
    std::string fullPath;
    TCtlFormat format;
    int handle = 0;  // from a process-wide counter starting at 1
    int references = 1;
    uint32_t keyNumber;  // from the key text given at load, 0 for none
};

// A parsed value, before it becomes a node (the readers and KeyWriteText use it).
struct TCtlValue {
    TCtlType type = CtlString;
    bool boolean = false;
    int32_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<std::string> items;
};

// A value node named name with the full key key.
std::unique_ptr<TNamedValue> MakeValueNode(const std::string& name, const std::string& key,
                                           const TCtlValue& value);
// The value of a value node (CtlNone for comments, includes and sections).
TCtlValue ValueOf(const TCtlNode& node);

// Typed access to a tree node's data; nullptr when it is of another class.
template <typename T>
T* NodeAs(const TCtlTree* node) {
    return node ? dynamic_cast<T*>(node->Data()) : nullptr;
}

}  // namespace orv
