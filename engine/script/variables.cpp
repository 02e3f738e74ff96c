/*
 * Lets scripts read and set variables of other modules by name, through "name?" and "name=value".
 * The registry maps upper-case names to plain addresses or published classes and shares
 * ProcessorLock() with the command table. Both commands split the name at a dot, look it up and
 * use plain variables under the lock; for a class they only copy the pointer there and call Get or
 * Set afterwards. The current object fills in for a missing name before the dot and, in
 * assignments, takes plain names that are not registered.
 */
#include "engine/script/variables.h"

#include <variant>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/script/processor_internal.h"
#include "engine/script/script_values.h"

namespace orv {

using namespace script_internal;

namespace {

using TAddress = std::variant<int32_t*, std::atomic<int32_t>*, bool*, std::atomic<bool>*,
                              std::string*, std::shared_ptr<TPublishedClass>>;

// Plain variables are not owned: their memory must stay valid until UnregisterVariable or a new
// registration of the name. A class is kept alive by its shared pointer.
struct TVariable {
    std::string name;  // upper case
    TAddress address;
};

// Guarded by ProcessorLock().
struct TVariableRegistry {
    std::vector<TVariable> entries;
    std::string currentObject;  // upper case, "" when none
};

TVariableRegistry& Registry() {
    static auto* registry = new TVariableRegistry;
    return *registry;
}

TVariableKind KindOf(const TAddress& a) {
    // Goes by position in TAddress, so these cases have to follow when a type is added or moved
    // there.
    switch (a.index()) {
        case 0:
        case 1:
            return VarInteger;
        case 2:
        case 3:
            return VarBoolean;
        case 4:
            return VarString;
        default:
            return VarObject;
    }
}

// Under the lock.
TVariable* Find(const std::string& upper) {
    // Compares exactly, so callers pass the name trimmed and upper-cased as Register stores it.
    // The result points into the vector and is good only under the lock and until entries are
    // added or removed.
    for (TVariable& v : Registry().entries) {
        if (v.name == upper) return &v;
    }
    return nullptr;
}

void Register(const std::string& name, TAddress address) {
    std::string upper = UpperCase(TrimText(name));
    TLockGuard guard(ProcessorLock());
    auto& entries = Registry().entries;
    if (TVariable* v = Find(upper)) {
        // A known name gets the new address in place, even one of another kind, so names stay
        // unique.
        v->address = std::move(address);
        return;
    }
    if (entries.size() == entries.capacity()) entries.reserve(entries.size() + 16);
    entries.push_back(TVariable{std::move(upper), std::move(address)});
}

// A reason that only says the name is none of ours: a handler of another
// module that ran before (the UI's property commands) keeps its own reason.
void SetNotMineReason(const std::string& text) {
    if (CommandError().empty()) SetCommandError(text);
}

// Splits "OBJECT.PROPERTY" (upper case). An empty object is the current one.
// Returns false with the error text set when there is none.
bool SplitObject(const std::string& left, std::string& name, std::string& property, bool& dotted,
                 const std::string& noObjectError) {
    // Splits at the first dot: "A.B.C" is object "A" with property "B.C". With PANEL as the
    // current object, ".COLOR" becomes PANEL and COLOR.
    size_t dot = left.find('.');
    dotted = dot != std::string::npos;
    if (!dotted) {
        name = left;
        // An empty property with dotted false tells the caller that only a name was given.
        property.clear();
        return true;
    }
    name = TrimText(left.substr(0, dot));
    property = TrimText(left.substr(dot + 1));
    if (name.empty()) name = CurrentObject();
    if (name.empty()) {
        SetNotMineReason(noObjectError + property);
        return false;
    }
    return true;
}

}  // namespace

// The overloads differ only in the pointer type, which selects the TAddress alternative and with
// it the way text is converted.
void RegisterVariable(const std::string& name, int32_t* address) {
    Register(name, address);
}
void RegisterVariable(const std::string& name, std::atomic<int32_t>* address) {
    Register(name, address);
}
void RegisterVariable(const std::string& name, bool* address) {
    Register(name, address);
}
void RegisterVariable(const std::string& name, std::atomic<bool>* address) {
    Register(name, address);
}
void RegisterVariable(const std::string& name, std::string* address) {
    Register(name, address);
}

void RegisterObjectClass(const std::string& name, std::shared_ptr<TPublishedClass> cls) {
    // A null class must not get in: AssignCommand and QueryCommand take a null pointer as "not an
    // object" and would skip the call.
    if (!cls) throw EError("RegisterObjectClass: no class for " + name);
    Register(name, std::move(cls));
}

void UnregisterVariable(const std::string& name) {
    const std::string upper = UpperCase(TrimText(name));
    // Must stay declared before the guard: locals are destroyed in reverse order, so the lock is
    // free again when the class may be destroyed.
    std::shared_ptr<TPublishedClass> released;  // let go outside the lock
    TLockGuard guard(ProcessorLock());
    TVariableRegistry& r = Registry();
    for (size_t i = 0; i < r.entries.size(); ++i) {
        if (r.entries[i].name != upper) continue;
        if (auto* cls = std::get_if<std::shared_ptr<TPublishedClass>>(&r.entries[i].address)) {
            released = std::move(*cls);
        }
        // The last entry moves into the freed place.
        if (i + 1 != r.entries.size()) r.entries[i] = std::move(r.entries.back());
        // Order carries no meaning because names are unique: A, B, C, D without B becomes A, D, C.
        r.entries.pop_back();
        break;
    }
    // Done even when the name was not registered, so the current object does not go on naming
    // something just removed.
    if (r.currentObject == upper) r.currentObject.clear();
}

std::optional<TVariableKind> VariableKind(const std::string& name) {
    TLockGuard guard(ProcessorLock());
    if (TVariable* v = Find(UpperCase(TrimText(name)))) return KindOf(v->address);
    return std::nullopt;
}

std::shared_ptr<TPublishedClass> FindObjectClass(const std::string& name) {
    TLockGuard guard(ProcessorLock());
    if (TVariable* v = Find(UpperCase(TrimText(name)))) {
        // Returns a shared copy, so the caller can go on using the class after it is unregistered.
        // A plain variable gives null, just like an unknown name.
        if (auto* cls = std::get_if<std::shared_ptr<TPublishedClass>>(&v->address)) return *cls;
    }
    return nullptr;
}

std::string CurrentObject() {
    TLockGuard guard(ProcessorLock());
    return Registry().currentObject;
}

void SetCurrentObject(const std::string& name) {
    std::string upper = UpperCase(TrimText(name));
    TLockGuard guard(ProcessorLock());
    // The name is not checked against the registry; it is looked up when a command needs it. An
    // empty name has the same effect as ClearCurrentObject.
    Registry().currentObject = std::move(upper);
}

void ClearCurrentObject() {
    TLockGuard guard(ProcessorLock());
    Registry().currentObject.clear();
}

namespace script_internal {

void ResetVariables() {
    TLockGuard guard(ProcessorLock());
    Registry().entries.clear();
    Registry().currentObject.clear();
}

// name=value
bool AssignCommand(const std::string& command) {
    std::vector<std::string> parts = SplitText('=', command, '"');
    if (parts.size() != 2) {
        SetCommandError("Syntax error: must be name=value");
        return false;
    }
    const std::string left = UpperCase(TrimText(parts[0]));
    // Only the name is trimmed and upper-cased; the value goes on just as SplitText returned it.
    const std::string& value = parts[1];
    std::string name, property;
    bool dotted = false;
    if (!SplitObject(left, name, property, dotted, "Syntax error: No object for property ")) {
        return false;
    }

    bool handled = false;
    bool known = false;
    std::shared_ptr<TPublishedClass> cls;
    {
        // Held while the value is stored, so UnregisterVariable on another thread cannot return,
        // and the owner free the memory, in the middle of a write.
        TLockGuard guard(ProcessorLock());
        if (TVariable* v = Find(name)) {
            known = true;
            TVariableKind kind = KindOf(v->address);
            // Only objects have properties, so with an integer COUNT the command COUNT.X=1 fails
            // before anything is written.
            if (dotted && kind != VarObject) {
                SetCommandError("Syntax error: " + name + " is not an object");
                return false;
            }
            // A number is parsed before it is stored, so COUNT=12x leaves the old value. Catching
            // the EError here turns it into the command's error text, and a running script goes on
            // with its next command.
            try {
                std::visit(
                    [&](auto& a) {
                        using T = std::decay_t<decltype(a)>;
                        if constexpr (std::is_same_v<T, int32_t*> ||
                                      std::is_same_v<T, std::atomic<int32_t>*>) {
                            *a = static_cast<int32_t>(ScriptStrToInt(value));
                            handled = true;
                        } else if constexpr (std::is_same_v<T, bool*> ||
                                             std::is_same_v<T, std::atomic<bool>*>) {
                            *a = ScriptStrToBool(value);
                            handled = true;
                        } else if constexpr (std::is_same_v<T, std::string*>) {
                            *a = value;
                            handled = true;
                        } else {
                            // Just remembered: Set has to run without the lock, and this copy
                            // keeps the class alive if it is unregistered in between.
                            cls = a;
                        }
                    },
                    v->address);
            } catch (const EError& e) {
                SetCommandError("Syntax error. " + e.Text());
                return false;
            }
        }
    }
    if (cls) {
        // An empty result means success, any other text is the reason for the failure. For an
        // object named without a dot the property is empty.
        std::string error = cls->Set(name, property, value);
        if (error.empty())
            handled = true;
        else
            SetCommandError(error);
    }
    // A plain name that is no variable goes to the current object.
    if (!dotted && !known) {
        // With PANEL current and no variable WIDTH, WIDTH=5 calls Set with "PANEL", "WIDTH" and
        // "5". A registered variable of that name takes precedence. If the current object is not
        // registered as a class, the command stays unhandled.
        const std::string current = CurrentObject();
        if (std::shared_ptr<TPublishedClass> obj =
                current.empty() ? nullptr : FindObjectClass(current)) {
            std::string error = obj->Set(current, left, value);
            if (error.empty())
                handled = true;
            else
                SetCommandError(error);
        }
    }
    return handled;
}

// name?
bool QueryCommand(const std::string& command) {
    // Drops the last character without looking at it, so the command must end in "?".
    std::string rest = UpperCase(TrimText(command.substr(0, command.size() - 1)));
    if (rest.empty()) {
        SetCommandError("Syntax error");
        return false;
    }
    // Taken off before the split, so the prefix stands in front of the object: $PANEL.COLOR? asks
    // for COLOR in hexadecimal.
    const TNumberBase base = TakeNumberBase(rest);
    std::string name, property;
    bool dotted = false;
    if (!SplitObject(rest, name, property, dotted, "No object for property ")) return false;

    std::string out;
    std::shared_ptr<TPublishedClass> cls;
    {
        TLockGuard guard(ProcessorLock());
        // Unlike an assignment, a plain name is not tried on the current object; its property is
        // asked for with a leading dot, as in .WIDTH?.
        TVariable* v = Find(name);
        if (!v) {
            SetNotMineReason("Unknown identifier");
            return false;
        }
        if (dotted && KindOf(v->address) != VarObject) {
            SetCommandError("Syntax error: " + name + " is not an object");
            return false;
        }
        std::visit(
            [&](auto& a) {
                using T = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<T, int32_t*> ||
                              std::is_same_v<T, std::atomic<int32_t>*>) {
                    // The base applies to numbers only; switches and strings below are shown the
                    // same with any prefix.
                    out = FormatScriptNumber(*a, base);
                } else if constexpr (std::is_same_v<T, bool*> ||
                                     std::is_same_v<T, std::atomic<bool>*>) {
                    out = ScriptBoolText(*a);
                } else if constexpr (std::is_same_v<T, std::string*>) {
                    out = *a;
                } else {
                    cls = a;
                }
            },
            v->address);
    }
    if (cls) {
        // Called after the lock is released, on the copied pointer. An object named without a dot
        // is asked with an empty property.
        out = cls->Get(name, property);
        if (base != BaseDecimal) {
            try {
                // Get returns text, so it is parsed before it can be shown in another base: "255"
                // asked with "$" becomes 000000FF. The default range of ScriptStrToInt is 32 bits,
                // so the cast loses nothing.
                out = FormatScriptNumber(static_cast<int32_t>(ScriptStrToInt(out)), base);
            } catch (const EError&) {
                // Not a number: shown as it is.
            }
        }
    }
    // Written even when the value is empty, so a query that succeeds always passes its result to
    // the console.
    ConsoleWrite(out, false, ConsoleEcho);
    return true;
}

}  // namespace script_internal
}  // namespace orv
