/*
 * Implements the typed value nodes and the conversion between them and TCtlValue. Setters xor the
 * value with one process-wide mask and getters xor it again, so values stay masked until they are
 * read. MakeValueNode picks the node class from a value's type, and ValueOf goes the other way,
 * reading a node back into the matching field.
 */
#include "engine/core/ctl_nodes.h"

#include <bit>
#include <random>

#include "engine/core/text_utils.h"

namespace orv {
namespace {

// Chosen once per process, so values never sit in memory as written.
uint64_t Mask() {
    // Initialised once even when threads race for it, and fixed from then on, since values masked
    // earlier could not be read under another mask. The final | 1 rules out a zero mask, which
    // would leave numbers as they are.
    static const uint64_t mask = [] {
        std::random_device rd;
        return (static_cast<uint64_t>(rd()) << 32 | rd()) | 1;
    }();
    return mask;
}

// Depends only on the position within one process, so a second xor undoes the first. The mask
// bytes repeat every eight positions and the index term varies them: i = 9 uses mask byte 1 xor
// 155, the low byte of 1179.
uint8_t MaskByte(size_t i) {
    uint64_t m = Mask();
    return static_cast<uint8_t>((m >> (8 * (i % 8))) ^ (i * 131));
}

}  // namespace

std::string TMaskedString::Get() const {
    std::string s = masked_;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(s[i] ^ MaskByte(i));
    return s;
}

void TMaskedString::Set(const std::string& s) {
    masked_ = s;
    for (size_t i = 0; i < masked_.size(); ++i) {
        masked_[i] = static_cast<char>(masked_[i] ^ MaskByte(i));
    }
}

TBoolValue::TBoolValue(std::string name, std::string key, bool value)
    : TNamedValue(std::move(name), std::move(key)) {
    SetValue(value);
}
bool TBoolValue::Value() const {
    return (masked_ ^ Mask()) != 0;
}
void TBoolValue::SetValue(bool value) {
    masked_ = (value ? 1u : 0u) ^ Mask();
}

TIntValue::TIntValue(std::string name, std::string key, int32_t value)
    : TNamedValue(std::move(name), std::move(key)) {
    SetValue(value);
}
int32_t TIntValue::Value() const {
    return static_cast<int32_t>(static_cast<uint32_t>(masked_ ^ Mask()));
}
void TIntValue::SetValue(int32_t value) {
    // Going through uint32_t, -1 becomes 0xFFFFFFFF before masking. The upper half then holds mask
    // bits only, and Value drops it.
    masked_ = static_cast<uint32_t>(value) ^ Mask();
}

TFloatValue::TFloatValue(std::string name, std::string key, double value)
    : TNamedValue(std::move(name), std::move(key)) {
    SetValue(value);
}
double TFloatValue::Value() const {
    return std::bit_cast<double>(masked_ ^ Mask());
}
void TFloatValue::SetValue(double value) {
    // Masks the bit pattern, so -0.0 and fractions come back exactly.
    masked_ = std::bit_cast<uint64_t>(value) ^ Mask();
}

TStringValue::TStringValue(std::string name, std::string key, const std::string& value)
    : TNamedValue(std::move(name), std::move(key)), value_(value) {}

TStringListValue::TStringListValue(std::string name, std::string key,
                                   const std::vector<std::string>& items)
    : TNamedValue(std::move(name), std::move(key)) {
    SetItems(items);
}

std::vector<std::string> TStringListValue::Items() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const TMaskedString& item : items_)
        out.push_back(item.Get());
    return out;
}

std::string TStringListValue::Item(int index) const {
    if (index < 0 || index >= Count()) throw ERangeError("CTL2: string index out of bounds");
    return items_[static_cast<size_t>(index)].Get();
}

void TStringListValue::SetItems(const std::vector<std::string>& items) {
    items_.clear();
    items_.reserve(items.size());
    for (const std::string& item : items)
        items_.emplace_back(item);
}

// fileName is not moved into the base call, because both arguments read it and their evaluation
// order is not fixed. "game.ctl" gets the key "GAME.CTL:".
TCtlFile::TCtlFile(std::string fileName, std::string fullPath, TCtlFormat format,
                   uint32_t keyNumber)
    : TSection(fileName, UpperCase(fileName) + ":"),
      fullPath(std::move(fullPath)),
      format(format),
      keyNumber(keyNumber) {}

std::unique_ptr<TNamedValue> MakeValueNode(const std::string& name, const std::string& key,
                                           const TCtlValue& value) {
    switch (value.type) {
        case CtlBool:
            return std::make_unique<TBoolValue>(name, key, value.boolean);
        case CtlInt:
            return std::make_unique<TIntValue>(name, key, value.integer);
        case CtlReal:
            return std::make_unique<TFloatValue>(name, key, value.real);
        case CtlList:
            return std::make_unique<TStringListValue>(name, key, value.items);
        case CtlSection:
            return std::make_unique<TSection>(name, key);
        // CtlNone ends up here as well as CtlString, and gives a string node.
        default:
            return std::make_unique<TStringValue>(name, key, value.text);
    }
}

TCtlValue ValueOf(const TCtlNode& node) {
    TCtlValue v;
    v.type = node.Type();
    // At most one of these casts succeeds, so the other fields keep their defaults. A section
    // passes on just its type.
    if (auto* b = dynamic_cast<const TBoolValue*>(&node)) v.boolean = b->Value();
    if (auto* i = dynamic_cast<const TIntValue*>(&node)) v.integer = i->Value();
    if (auto* r = dynamic_cast<const TFloatValue*>(&node)) v.real = r->Value();
    if (auto* s = dynamic_cast<const TStringValue*>(&node)) v.text = s->Value();
    if (auto* l = dynamic_cast<const TStringListValue*>(&node)) v.items = l->Items();
    return v;
}

}  // namespace orv
