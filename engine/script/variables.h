// The registry of script-visible variables and objects: scripts and the
// console read them with "name?" and set them with "name=value". Integers,
// booleans and strings live at the owner's address; an object is a
// TPublishedClass that answers for its properties (the custom UI style).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orv {

enum TVariableKind : int { VarInteger = 0, VarBoolean = 1, VarString = 2, VarObject = 3 };

// A script object. Object and property names arrive upper-cased. Calls come
// from the thread that runs the script, with no lock of the processor held.
class TPublishedClass {
public:
    virtual ~TPublishedClass() = default;
    // The property's value as text.
    virtual std::string Get(const std::string& object, const std::string& property) = 0;
    // Sets the property; returns an error text, empty on success.
    virtual std::string Set(const std::string& object, const std::string& property,
                            const std::string& value) = 0;
};

// The address must stay valid until UnregisterVariable. Registering a name
// again replaces the earlier entry. The atomic forms suit values that another
// thread reads (the host's "ShowDebugInfo"); the owner of a plain string
// guards it itself.
void RegisterVariable(const std::string& name, int32_t* address);
void RegisterVariable(const std::string& name, std::atomic<int32_t>* address);
void RegisterVariable(const std::string& name, bool* address);
void RegisterVariable(const std::string& name, std::atomic<bool>* address);
void RegisterVariable(const std::string& name, std::string* address);
void RegisterObjectClass(const std::string& name, std::shared_ptr<TPublishedClass> cls);
// Unknown names are ignored. Clears the current object when it is this one.
void UnregisterVariable(const std::string& name);

// The current object, chosen with USE: the object that "=" and "?" address
// with an empty object name ("=" also offers it plain names). It is an
// upper-cased name looked up at each use, so it never dangles; unregistering
// the object clears it. "" when none.
std::string CurrentObject();
void SetCurrentObject(const std::string& name);
void ClearCurrentObject();

// What the registry knows of a name (any case), for commands of other modules.
std::optional<TVariableKind> VariableKind(const std::string& name);
std::shared_ptr<TPublishedClass> FindObjectClass(const std::string& name);

}  // namespace orv
