/*
 * Lets console lines and layout scripts create, select, query and change UI controls.
 * RegisterUICommands hands the handlers to the command processor, which passes each the whole
 * command line; they cut off their keyword themselves. They share the UICommands() state:
 * USEPARENT picks the parent that CREATE needs, DEFAULT fills the values CREATE applies, and USE
 * or CREATE selects the control that later lines act on. A handler returns true when it has dealt
 * with the line, false after Fail has set the error, or plain false to leave a script variable's
 * line to the processor.
 */
#include "engine/ui/ui_commands.h"

#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/script/script_values.h"
#include "engine/script/variables.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/hot_keys.h"
#include "engine/ui/image_control.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_properties.h"
#include "engine/ui/ui_state.h"

namespace orv {
namespace {

// Guarded by UILock().
struct TRegistration {
    // Kept so that UnregisterUICommands can take back exactly these handlers.
    std::vector<TCommandId> commands;
    // 0 until the freed-control hook is added; it then stays for good, so registering again adds
    // no second one.
    int hook = 0;
};

TRegistration& Registration() {
    static auto* r = new TRegistration;
    return *r;
}

// Returns false so that a handler can report and leave in one statement.
bool Fail(const std::string& message) {
    SetCommandError(message);
    return false;
}

// Blank-separated words; quotes group words and are removed.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (TSplitItem& item : SplitTextItems(' ', text)) {
        // Runs of blanks leave empty items, which are dropped, but a quoted empty word counts:
        // UIBUTTON "" is two words.
        if (!item.text.empty() || item.quoted) words.push_back(std::move(item.text));
    }
    return words;
}

// The name is stored in upper case because AssignCommand compares it with an upper-cased object
// part. Passing nullptr clears the selection.
void Select(TUIControl* control) {
    TUICommandState& st = UICommands();
    st.currentObject = control;
    st.currentName = control ? UpperCase(control->name) : std::string();
    // A control is chosen now: plain assignments must no longer reach a
    // script object chosen before.
    if (control) ClearCurrentObject();
}

// Names that the command processor's own "?" and "=" serve: its variables
// and objects (plain, or as the object part of object.property).
bool ScriptOwns(const std::string& upperName) {
    // For PLAYER.X only PLAYER is looked up. An empty head, as in .X, belongs to no script object.
    const size_t dot = upperName.find('.');
    const std::string head =
        TrimText(dot == std::string::npos ? upperName : upperName.substr(0, dot));
    return !head.empty() && VariableKind(head).has_value();
}

// USE name | USE NONE
bool UseCommand(const std::string& command) {
    TUILock lock;
    const std::string name = UpperCase(TrimText(command.substr(4)));
    // A name that isn't found clears the selection and is not reported as an error.
    Select(name == "NONE" ? nullptr : FindControl(name));
    return true;
}

// USEPARENT name
bool UseParentCommand(const std::string& command) {
    TUILock lock;
    TUICommandState& st = UICommands();
    const std::string name = UpperCase(TrimText(command.substr(10)));
    // Scripts may repeat the line for the same parent without a new search.
    if (st.currentParent && UpperCase(st.currentParent->name) == name) return true;
    // A failed search leaves no parent chosen, so a following CREATE is refused rather than using
    // the previous one.
    st.currentParent = FindControl(name);
    if (!st.currentParent) return Fail("Object not found - " + name);
    return true;
}

// CREATE class name
bool CreateCommand(const std::string& command) {
    TUILock lock;
    TUICommandState& st = UICommands();
    if (!st.currentParent) {
        return Fail("No object selected, use \"UseParent\" to select parent object first!");
    }
    const std::vector<std::string> args = Words(command.substr(7));
    if (args.size() != 2) return Fail("Must have 2 parameters");
    const std::string kind = UpperCase(args[0]);
    const std::string& name = args[1];
    // Running a layout script again re-applies its properties to the same controls.
    if (TUIControl* existing = FindControl(name)) {
        // The class word isn't checked and the defaults aren't applied here; the control is only
        // selected.
        Select(existing);
        return true;
    }
    const TUIDefaults& d = st.defaults;
    TUIControl* parent = st.currentParent;
    TUIControl* c = nullptr;
    if (kind == "UIBUTTON") {
        c = NewControl<TUIButton>(d.x, d.y, d.width, d.height, name, d.caption, d.font & 0xFF,
                                  parent);
    } else if (kind == "UIIMAGE") {
        c = NewControl<TUIImage>(d.x, d.y, d.width, d.height, name, parent);
    } else if (kind == "UIEDITBOX") {
        c = NewControl<TUIEditBox>(d.x, d.y, d.width, d.height, name, d.font & 0xFF, d.color,
                                   parent);
    } else if (kind == "UILABEL") {
        auto* label = NewControl<TUILabel>(d.x, d.y, d.width, d.height, name, d.caption, d.color,
                                           d.font, parent);
        // These two have no constructor argument in this call, so they are set afterwards.
        label->align = d.align;
        label->transpMode = TranspTransparent;
        c = label;
    } else if (kind == "UICONTROL") {
        c = NewControl<TUIControl>(d.x, d.y, d.width, d.height, parent);
        // This constructor takes no name, so it is given here; without it FindControl could not
        // find the control by that name.
        c->name = name;
    } else {
        return Fail("Unknown class - " + kind);
    }
    c->style = d.style;
    c->cursor = d.cursor;
    // A default of 0 means not set: the control keeps the delay or duration it was built with.
    if (d.hintDelay != 0) c->hintDelay = d.hintDelay;
    if (d.hintDuration != 0) c->hintDuration = d.hintDuration;
    Select(c);
    return true;
}

// DEFAULT key value
bool DefaultCommand(const std::string& command) {
    TUILock lock;
    TUIDefaults& d = UICommands().defaults;
    const std::string rest = TrimText(command.substr(7));
    // For "WIDTH 120" the key is WIDTH and the value 120. Without a blank the whole rest is the
    // key and the value stays empty.
    const size_t gap = rest.find_first_of(" \t");
    const std::string key = UpperCase(rest.substr(0, gap));
    const std::string value =
        gap == std::string::npos ? std::string() : UnquoteText(TrimText(rest.substr(gap)));
    if (key == "CAPTION") {
        d.caption = value;
        return true;
    }
    if (key == "ALIGN") {
        const std::string word = UpperCase(TrimText(value));
        // Any other word, LEFT included, gives 0.
        d.align = word == "RIGHT" ? 2 : word == "CENTER" ? 1 : word == "JUSTIFY" ? 3 : 0;
        return true;
    }
    struct TNumberKey {
        const char* key;
        int32_t* field;
    };
    // Each key points at its field in the shared defaults. A value that fails to convert throws
    // before the assignment, so the old default stays.
    const TNumberKey numbers[] = {{"X", &d.x},
                                  {"Y", &d.y},
                                  {"WIDTH", &d.width},
                                  {"HEIGHT", &d.height},
                                  {"HINTDELAY", &d.hintDelay},
                                  {"HINTDURATION", &d.hintDuration},
                                  {"FONT", &d.font},
                                  {"CURSOR", &d.cursor}};
    try {
        for (const TNumberKey& n : numbers) {
            if (key == n.key) {
                *n.field = static_cast<int32_t>(ScriptStrToInt(value));
                return true;
            }
        }
        if (key == "COLOR" || key == "BACKGND") {
            // The range takes both signed and unsigned spellings of a 32-bit colour: -1 and
            // 4294967295 end as the same bits.
            const auto colour = static_cast<TColor>(ScriptStrToInt(value, INT32_MIN, UINT32_MAX));
            (key == "COLOR" ? d.color : d.backgnd) = colour;
            return true;
        }
        if (key == "STYLE") {
            d.style = static_cast<uint8_t>(ScriptStrToInt(value, 0, 255));
            return true;
        }
    } catch (const EError& e) {
        return Fail("Syntax error. " + e.Text());
    }
    return Fail("Incorrect command - " + rest);
}

// [object.]SETFOCUS
bool SetFocusCommand(const std::string& command) {
    TUILock lock;
    const std::string upper = UpperCase(TrimText(command));
    TUIControl* c = nullptr;
    if (upper == "SETFOCUS") {
        c = UICommands().currentObject;
    } else {
        // 8 is the length of SETFOCUS. For BTN.SETFOCUS at is 4, the dot is at index 3 and the
        // name is BTN. A blank between the dot and the keyword is refused.
        const size_t at = upper.size() - 8;
        if (at == 0 || upper[at - 1] != '.') return Fail("Syntax error, object not specified!");
        c = FindControl(TrimText(upper.substr(0, at - 1)));
    }
    if (!c) return Fail("No object!");
    if (!c->canHaveFocus) return Fail("This object can't have focus!");
    c->SetFocus();
    return true;
}

// SETHOTKEY key+key+...
bool SetHotKeyCommand(const std::string& command) {
    TUILock lock;
    TUIControl* c = UICommands().currentObject;
    if (!c) return Fail("no object selected");
    const std::string rest = UpperCase(TrimText(command.substr(9)));
    // The low byte collects the key and the next byte the modifiers. CTRL+SHIFT+ENTER adds 512,
    // 256 and 13 to 781, which splits into key 13 and modifiers 3.
    int64_t sum = 0;
    if (!rest.empty()) {
        size_t start = 0;
        while (true) {
            const size_t plus = rest.find('+', start);
            // For the last part plus is npos, so the length runs past the end and substr takes all
            // that is left.
            const std::string part = TrimText(rest.substr(start, plus - start));
            if (part == "ENTER") {
                sum += 13;
            } else if (part == "SPACE") {
                sum += 32;
            } else if (part == "ESC") {
                sum += 27;
            } else if (part == "SHIFT") {
                sum += 256;
            } else if (part == "CTRL") {
                sum += 512;
            } else if (part == "ALT") {
                // An empty part, as in CTRL++65, is passed over; other words must be numbers.
                sum += 1024;
            } else if (!part.empty()) {
                try {
                    sum += ScriptStrToInt(part, 0, 0xFFFF);
                } catch (const EError& e) {
                    return Fail("Syntax error. " + e.Text());
                }
            }
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
    }
    // An empty list of keys ends here with 0 and removes the hot key instead of adding one.
    if (sum != 0) {
        AddHotKey(c, static_cast<uint8_t>(sum % 256), static_cast<uint8_t>(sum / 256 % 256));
    } else {
        RemoveHotKey(c, 0, 0);
    }
    return true;
}

// property? | $property? | %property? | SELF?
bool QueryCommand(const std::string& command) {
    // The trailing "?" is cut off; MatchEnd means it is the last character.
    std::string name = UpperCase(TrimText(command.substr(0, command.size() - 1)));
    const TNumberBase base = TakeNumberBase(name);
    // Trimmed again, since blanks may follow the base sign that TakeNumberBase looked for.
    name = TrimText(name);
    // No error is set on this path, as the line is left to the script processor. DESIGNER is kept
    // here even if a script variable has that name.
    if (name != "DESIGNER" && ScriptOwns(name)) return false;
    TUILock lock;
    TUICommandState& st = UICommands();
    // Answered before the selection is checked, so it works with no control chosen.
    if (name == "DESIGNER") {
        ConsoleWrite(ScriptBoolText(st.designerMode), false, ConsoleEcho);
        return true;
    }
    TUIControl* c = st.currentObject;
    if (!c) return Fail("No object selected!");
    if (name == "SELF") {
        ConsoleWrite("Selected object is " + std::string(c->ClassName()) + "(" + c->name + ")",
                     false, ConsoleEcho);
        return true;
    }
    const TPropertyRow* row = FindProperty(name, *c);
    if (!row) return Fail("Invalid attribute - " + name);
    ConsoleWrite(PropertyText(*row, *c, base), false, ConsoleEcho);
    return true;
}

// [object.]property=value | DESIGNER=value
bool AssignCommand(const std::string& command) {
    // Exactly one "=" is allowed: A=B=C gives three parts and is refused.
    const std::vector<std::string> parts = SplitText('=', command);
    if (parts.size() != 2) return Fail("Syntax error: must be name=value");
    const std::string left = UpperCase(TrimText(parts[0]));
    const std::string& value = parts[1];
    if (left != "DESIGNER" && ScriptOwns(left)) return false;
    TUILock lock;
    TUICommandState& st = UICommands();
    TUIControl* c = st.currentObject;
    std::string property = left;
    const size_t dot = left.find('.');
    // OK.WIDTH=80 changes WIDTH on the control OK for this line only; the selection stays as it
    // was. If OK is already selected, the search is skipped.
    if (dot != std::string::npos) {
        const std::string object = TrimText(left.substr(0, dot));
        property = TrimText(left.substr(dot + 1));
        // An empty object part means the selected control, as for script objects.
        if (!object.empty() && object != st.currentName) c = FindControl(object);
    }
    // The designer switch comes before every control property and needs no control.
    if (property == "DESIGNER") {
        st.designerMode = ScriptStrToBool(value);
        return true;
    }
    // A missing control ends in the same error as an unknown property.
    const TPropertyRow* row = c ? FindProperty(property, *c) : nullptr;
    if (!row) return Fail("Wrong attribute name - " + property);
    // An empty text means the value was accepted; otherwise it is the reason to report.
    const std::string error = SetPropertyText(*row, *c, value);
    if (!error.empty()) return Fail(error);
    return true;
}

}  // namespace

// Allocated once and never deleted, so references to it stay valid, even during static
// destruction.
TUICommandState& UICommands() {
    static auto* state = new TUICommandState;
    return *state;
}

void RegisterUICommands() {
    TUILock lock;
    TRegistration& r = Registration();
    // A second call does nothing until UnregisterUICommands has emptied the list.
    if (!r.commands.empty()) return;
    UICommands() = TUICommandState{};
    if (r.hook == 0) {
        // Selection and parent are plain pointers, so they must be cleared when their control is
        // freed, or the next command would use a dead one.
        r.hook = AddControlFreedHook([](TUIControl* c) {
            TUICommandState& st = UICommands();
            if (st.currentObject == c) {
                st.currentObject = nullptr;
                st.currentName.clear();
            }
            if (st.currentParent == c) st.currentParent = nullptr;
        });
    }
    // Handlers run newest first: the keyword commands before "?" and "=", so
    // that a line both claim ("DEFAULT=ON") reports the assignment's reason.
    r.commands.push_back(RegisterCommand("=", MatchAnywhere, AssignCommand));
    r.commands.push_back(RegisterCommand("?", MatchEnd, QueryCommand));
    r.commands.push_back(RegisterCommand("USE ", MatchStart, UseCommand));
    r.commands.push_back(RegisterCommand("USEPARENT ", MatchStart, UseParentCommand));
    r.commands.push_back(RegisterCommand("CREATE ", MatchStart, CreateCommand));
    r.commands.push_back(RegisterCommand("DEFAULT", MatchStart, DefaultCommand));
    r.commands.push_back(RegisterCommand("SETHOTKEY", MatchStart, SetHotKeyCommand));
    r.commands.push_back(RegisterCommand("SETFOCUS", MatchEnd, SetFocusCommand));
}

// Also drops the selection, the parent and the defaults. The emptied list is what allows a later
// registration.
void UnregisterUICommands() {
    TUILock lock;
    TRegistration& r = Registration();
    for (TCommandId id : r.commands)
        UnregisterCommand(id);
    r.commands.clear();
    UICommands() = TUICommandState{};
}

}  // namespace orv
