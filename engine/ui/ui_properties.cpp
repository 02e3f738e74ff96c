/*
 * Reads and writes the fields of controls as text, by property name. The table Rows ties a name to
 * a value kind and to a function that finds the field in a given control. FindProperty picks the
 * row, and PropertyText or SetPropertyText must then get that row with the same control, since
 * they do not handle a row that does not apply. No lock is taken here, so the caller has to hold
 * the UI lock.
 */
#include "engine/ui/ui_properties.h"

#include <cstdint>
#include <type_traits>
#include <variant>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/ui/button.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/image_control.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/window.h"

namespace orv {

// The kind selects how a value is parsed and shown, and it has to agree with the pointer type the
// row's field function returns: std::get throws for a PropString row whose field is not a string.
enum TPropertyKind : uint8_t { PropInt, PropByte, PropColor, PropString, PropBool, PropWords };

// The field of one control, or none when the row does not apply to its class.
using TFieldRef = std::variant<std::monostate, int32_t*, uint8_t*, TColor*, bool*, std::string*>;

// A word's index is the stored value, so CENTER in AlignWords is 1. Places without a word stay
// null, and PropertyText shows such a value as a number.
struct TWordList {
    const char* words[4];  // accepted, upper case
    const char* shown[4];  // shown for the stored values 0..3 (may show more than it accepts)
    int accepted;
    const char* expected;  // start of the error message
};

// Several rows may share a name, because field returns none for a control of another class. Names
// must be in upper case, as FindProperty compares them exactly.
struct TPropertyRow {
    const char* name;
    TPropertyKind kind;
    TFieldRef (*field)(TUIControl&);
    const TWordList* words = nullptr;
    void (*after)(TUIControl&) = nullptr;  // runs after a successful write
};

namespace {

// Extracts from a member pointer the class that declares the member: TUIButton for
// &TUIButton::caption.
template <class>
struct TMemberOf;
template <class C, class M>
struct TMemberOf<M C::*> {
    using Class = C;
};

// Makes one plain function for each member, so that its address fits TPropertyRow::field. Fields
// of TUIControl need no cast; for the others the dynamic_cast also accepts classes derived from C.
template <auto Member>
TFieldRef FieldOf(TUIControl& control) {
    using C = typename TMemberOf<decltype(Member)>::Class;
    if constexpr (std::is_same_v<C, TUIControl>) {
        return &(control.*Member);
    } else {
        auto* c = dynamic_cast<C*>(&control);
        if (!c) return {};
        return &(c->*Member);
    }
}

const TWordList SignalWords{
    {"NONE", "MAJOR", "ALL"}, {"None", "Major", "All"}, 3, "SendSignals type expected instead of "};
// A stored 2 reads as "ByRegion", but writing that word is refused because only the first two are
// accepted.
const TWordList TranspWords{{"TRANSPARENT", "OPAQUE"},
                            {"Transparent", "Opaque", "ByRegion"},
                            2,
                            "TranspMode type expected instead of "};
const TWordList AlignWords{{"LEFT", "CENTER", "RIGHT", "JUSTIFY"},
                           {"Left", "Center", "Right", "Justify"},
                           4,
                           "Alignment type expected instead of "};
const TWordList ButtonWords{{"NORMAL", "SWITCH", "ITEM"},
                            {"Normal", "Switch", "Item"},
                            3,
                            "ButtonStyle type expected instead of "};

// A label with a hint must catch the mouse for the hint to show.
void HintSet(TUIControl& control) {
    // Runs after every successful write of HINT, an empty text included. Labels in another mode
    // and other classes stay unchanged.
    auto* label = dynamic_cast<TUILabel*>(&control);
    if (label && label->transpMode == TranspTransparent) label->transpMode = TranspOpaque;
}

void TextSet(TUIControl& control) {
    // The reference cast would throw for another class, but the TEXT row applies only to a
    // TUIEditBox. The raw value is already in the field and is now passed through SetText.
    auto& box = dynamic_cast<TUIEditBox&>(control);
    box.SetText(box.text);
}

// Looked up in this order: the general rows, then the rows of TUIButton,
// TUIImage, TUILabel, TUIWindow, TUIEditBox and TUIScrollBar.
const TPropertyRow Rows[] = {
    {"X", PropInt, FieldOf<&TUIControl::x>},
    {"Y", PropInt, FieldOf<&TUIControl::y>},
    {"WIDTH", PropInt, FieldOf<&TUIControl::width>},
    {"HEIGHT", PropInt, FieldOf<&TUIControl::height>},
    {"ORDER", PropInt, FieldOf<&TUIControl::order>},
    {"SCROLLX", PropInt, FieldOf<&TUIControl::scrollX>},
    {"SCROLLY", PropInt, FieldOf<&TUIControl::scrollY>},
    {"VISIBLE", PropBool, FieldOf<&TUIControl::visible>},
    {"ENABLED", PropBool, FieldOf<&TUIControl::enabled>},
    {"ARIGHT", PropBool, FieldOf<&TUIControl::aRight>},
    {"ABOTTOM", PropBool, FieldOf<&TUIControl::aBottom>},
    {"ALEFT", PropBool, FieldOf<&TUIControl::aLeft>},
    {"ATOP", PropBool, FieldOf<&TUIControl::aTop>},
    {"STYLE", PropByte, FieldOf<&TUIControl::style>},
    {"STYLEINFO", PropString, FieldOf<&TUIControl::styleInfo>},
    {"NAME", PropString, FieldOf<&TUIControl::name>},
    {"HINT", PropString, FieldOf<&TUIControl::hint>, nullptr, HintSet},
    {"HINTDELAY", PropInt, FieldOf<&TUIControl::hintDelay>},
    {"HINTDURATION", PropInt, FieldOf<&TUIControl::hintDuration>},
    {"SIGNALS", PropWords, FieldOf<&TUIControl::sendSignals>, &SignalWords},
    {"TRANSPMODE", PropWords, FieldOf<&TUIControl::transpMode>, &TranspWords},
    {"CAPTION", PropString, FieldOf<&TUIButton::caption>},
    {"DEFAULT", PropBool, FieldOf<&TUIButton::isDefault>},
    {"PRESSED", PropBool, FieldOf<&TUIButton::pressed>},
    {"GROUP", PropInt, FieldOf<&TUIButton::group>},
    {"FONT", PropInt, FieldOf<&TUIButton::font>},
    {"BTNSTYLE", PropWords, FieldOf<&TUIButton::btnStyle>, &ButtonWords},
    {"COLOR", PropColor, FieldOf<&TUIImage::color>},
    {"COLOR", PropColor, FieldOf<&TUILabel::color>},
    {"FONT", PropInt, FieldOf<&TUILabel::font>},
    {"CAPTION", PropString, FieldOf<&TUILabel::caption>},
    {"TOPOFS", PropInt, FieldOf<&TUILabel::topOffset>},
    {"ALIGN", PropWords, FieldOf<&TUILabel::align>, &AlignWords},
    {"CAPTION", PropString, FieldOf<&TUIWindow::caption>},
    {"COLOR", PropColor, FieldOf<&TUIEditBox::color>},
    {"BACKGND", PropColor, FieldOf<&TUIEditBox::backgnd>},
    {"FONT", PropInt, FieldOf<&TUIEditBox::font>},
    {"TEXT", PropString, FieldOf<&TUIEditBox::text>, nullptr, TextSet},
    {"MAXLENGTH", PropByte, FieldOf<&TUIEditBox::maxLength>},
    {"PASSWORD", PropBool, FieldOf<&TUIEditBox::password>},
    {"NOBORDER", PropBool, FieldOf<&TUIEditBox::noBorder>},
    {"COLOR", PropColor, FieldOf<&TUIScrollBar::color>},
    {"MIN", PropInt, FieldOf<&TUIScrollBar::min>},
    {"MAX", PropInt, FieldOf<&TUIScrollBar::max>},
    {"VALUE", PropInt, FieldOf<&TUIScrollBar::value>},
    {"PAGESIZE", PropInt, FieldOf<&TUIScrollBar::pageSize>},
};

// The integer a numeric field holds.
int64_t Read(const TFieldRef& f) {
    // get_if returns the address of the pointer held in the variant, hence the double dereference.
    if (auto p = std::get_if<int32_t*>(&f)) return **p;
    if (auto p = std::get_if<uint8_t*>(&f)) return **p;
    // Goes through int32_t, so a colour of 0xFFFFFFFF reads as -1.
    if (auto p = std::get_if<TColor*>(&f)) return static_cast<int32_t>(**p);
    if (auto p = std::get_if<bool*>(&f)) return **p ? 1 : 0;
    return 0;
}

// Narrows without a check, so the caller must limit the range first. Bool and string fields are
// ignored here; SetPropertyText stores those directly.
void Write(const TFieldRef& f, int64_t v) {
    if (auto p = std::get_if<int32_t*>(&f)) **p = static_cast<int32_t>(v);
    if (auto p = std::get_if<uint8_t*>(&f)) **p = static_cast<uint8_t>(v);
    if (auto p = std::get_if<TColor*>(&f)) **p = static_cast<TColor>(v);
}

}  // namespace

// The first row that fits both name and class wins: for a label, "CAPTION" passes over the
// TUIButton row and stops at the TUILabel one. The result points into the static table and is null
// when nothing fits.
const TPropertyRow* FindProperty(const std::string& upperName, TUIControl& control) {
    for (const TPropertyRow& row : Rows) {
        if (upperName == row.name && !std::holds_alternative<std::monostate>(row.field(control))) {
            return &row;
        }
    }
    return nullptr;
}

std::string PropertyText(const TPropertyRow& row, TUIControl& control, TNumberBase base) {
    const TFieldRef f = row.field(control);
    switch (row.kind) {
        case PropString: {
            // A password box answers as it shows itself: one "*" a character,
            // so a query never puts the password into the console or the log.
            const std::string& text = *std::get<std::string*>(f);
            const auto* box = dynamic_cast<const TUIEditBox*>(&control);
            // The addresses are compared so that only the text itself is masked: NAME or HINT of
            // the same box is still shown as it is, even if it holds equal characters.
            if (box && box->password && &text == &box->text) return std::string(text.size(), '*');
            return text;
        }
        case PropBool:
            return ScriptBoolText(*std::get<bool*>(f));
        case PropWords: {
            const int64_t v = Read(f);
            // A value outside the list or without a word is shown as its number: 3 in SignalWords
            // gives "3".
            if (v >= 0 && v < 4 && row.words->shown[v]) return row.words->shown[v];
            return std::to_string(v);
        }
        // Integers, bytes and colours end here; they are the only kinds that use base.
        default:
            return FormatScriptNumber(static_cast<int32_t>(Read(f)), base);
    }
}

// Returns an empty string on success and the error message otherwise. The value is converted
// before the field is written, so an EError from the conversion leaves the old value in place.
std::string SetPropertyText(const TPropertyRow& row, TUIControl& control,
                            const std::string& value) {
    const TFieldRef f = row.field(control);
    try {
        switch (row.kind) {
            case PropInt:
                Write(f, ScriptStrToInt(value));
                break;
            case PropByte:
                Write(f, ScriptStrToInt(value, 0, 255));
                break;
            case PropColor:
                // The limits span both the signed and the unsigned 32-bit form, so -1 and
                // 4294967295 both store 0xFFFFFFFF.
                Write(f, ScriptStrToInt(value, INT32_MIN, UINT32_MAX));
                break;
            case PropString:
                *std::get<std::string*>(f) = value;
                break;
            case PropBool:
                *std::get<bool*>(f) = ScriptStrToBool(value);
                break;
            case PropWords: {
                // Case and outer blanks do not matter: " center " becomes CENTER and stores 1. The
                // error text quotes this cleaned word, not the original input.
                const std::string word = UpperCase(TrimText(value));
                int found = -1;
                for (int i = 0; i < row.words->accepted; ++i) {
                    if (word == row.words->words[i]) found = i;
                }
                if (found < 0) return row.words->expected + ("\"" + word + "\"");
                Write(f, found);
                break;
            }
        }
    } catch (const EError& e) {
        return "Syntax error. " + e.Text();
    }
    // Both error paths return earlier, so the follow-up step sees only a field that was really
    // written.
    if (row.after) row.after(control);
    return {};
}

}  // namespace orv
