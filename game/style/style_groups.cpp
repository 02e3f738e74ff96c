/*
 * Stores the style groups that scripts fill and finds the group for a control. Set takes a path
 * such as "GROUP\WIDTH", creates the group on first mention, and SetField writes the value through
 * a table of member pointers. Picture names turn into numbers in a shared list, so groups using
 * the same name share one image. GroupOf tries style info, then assign lists and sizes, and
 * remembers its hits in a small cache. Group and picture numbers start at 1, and 0 means none. Set
 * and Clear take the UI lock themselves; the lookups do not.
 */
#include "game/style/style_groups.h"

#include <charconv>
#include <cstdint>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/render/dx_common.h"
#include "engine/render/image_loader.h"
#include "engine/render/texture_manager.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_lock.h"

namespace orv {
namespace {

// Decimal with an optional sign, or hexadecimal after "$" (a 32-bit pattern).
bool ParseNumber(const std::string& text, int32_t& out) {
    // out is written on success only. Trailing characters make the text invalid, so "12px" is
    // refused.
    const std::string s = TrimText(text);
    if (s.empty()) return false;
    if (s[0] == '$') {
        uint32_t v = 0;
        const char* end = s.data() + s.size();
        auto [p, ec] = std::from_chars(s.data() + 1, end, v, 16);
        if (ec != std::errc() || p != end || s.size() == 1) return false;
        // The bits are kept as they are: "$FF808080" becomes a negative int32_t that turns back
        // into the same colour when cast to TColor.
        out = static_cast<int32_t>(v);
        return true;
    }
    int64_t v = 0;
    // from_chars accepts a leading "-" but not "+", so the plus sign is skipped by hand.
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(begin, end, v, 10);
    // The range covers both signed numbers and unsigned 32-bit colours: 4294967295 is accepted and
    // stored as -1.
    if (ec != std::errc() || p != end || v < INT32_MIN || v > UINT32_MAX) return false;
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

enum TFieldKind { FieldInt, FieldColor, FieldPicture };

// One of the two member pointers is set and the other is null; kind tells which may be used.
// FieldInt and FieldPicture go through number, FieldColor through color.
struct TField {
    const char* name;
    TFieldKind kind;
    int32_t TButtonStyle::*number;
    TColor TButtonStyle::*color;
};

// Names are compared exactly, so a field written in lower case matches no row and is ignored.
constexpr TField Fields[] = {
    {"WIDTH", FieldInt, &TButtonStyle::width, nullptr},
    {"HEIGHT", FieldInt, &TButtonStyle::height, nullptr},
    {"OFFSETX", FieldInt, &TButtonStyle::offsetX, nullptr},
    {"OFFSETY", FieldInt, &TButtonStyle::offsetY, nullptr},
    {"TEXTOFFSETX", FieldInt, &TButtonStyle::textOffsetX, nullptr},
    {"TEXTOFFSETY", FieldInt, &TButtonStyle::textOffsetY, nullptr},
    {"OPACITY", FieldInt, &TButtonStyle::opacity, nullptr},
    {"TIMEUP", FieldInt, &TButtonStyle::timeUp, nullptr},
    {"TIMEDOWN", FieldInt, &TButtonStyle::timeDown, nullptr},
    {"GLOW", FieldInt, &TButtonStyle::glow, nullptr},
    {"GLOWBOOST", FieldInt, &TButtonStyle::glowBoost, nullptr},
    {"IMAGE", FieldPicture, &TButtonStyle::image, nullptr},
    {"IMAGEOVER", FieldPicture, &TButtonStyle::imageOver, nullptr},
    {"IMAGEDOWN", FieldPicture, &TButtonStyle::imageDown, nullptr},
    {"IMAGEDEFAULT", FieldPicture, &TButtonStyle::imageDefault, nullptr},
    {"IMAGEFOCUSED", FieldPicture, &TButtonStyle::imageFocused, nullptr},
    {"IMAGEDISABLED", FieldPicture, &TButtonStyle::imageDisabled, nullptr},
    {"IMAGECOLOR", FieldColor, nullptr, &TButtonStyle::imageColor},
    {"IMAGECOLOROVER", FieldColor, nullptr, &TButtonStyle::imageColorOver},
    {"IMAGECOLORDOWN", FieldColor, nullptr, &TButtonStyle::imageColorDown},
    {"COLOR", FieldColor, nullptr, &TButtonStyle::color},
    {"COLOROVER", FieldColor, nullptr, &TButtonStyle::colorOver},
    {"COLORDOWN", FieldColor, nullptr, &TButtonStyle::colorDown},
    {"COLORFOCUSED", FieldColor, nullptr, &TButtonStyle::colorFocused},
    {"COLORDISABLED", FieldColor, nullptr, &TButtonStyle::colorDisabled},
    {"SHADOW", FieldColor, nullptr, &TButtonStyle::shadow},
    {"SHADOWDISABLED", FieldColor, nullptr, &TButtonStyle::shadowDisabled},
    {"GLOWCOLOR", FieldColor, nullptr, &TButtonStyle::glowColor},
    {"GLOWCOLOROVER", FieldColor, nullptr, &TButtonStyle::glowColorOver},
};

// A missing graphics layer or a choice of 0 falls back to the 16-bit or 32-bit alpha format,
// depending on low.
uint8_t PictureFormat(bool low) {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen =
        layer ? (low ? layer->Chosen().trueColorAlphaLow : layer->Chosen().trueColorAlpha) : 0;
    return chosen ? chosen : low ? FmtA4R4G4B4 : FmtA8R8G8B8;
}

}  // namespace

// Returns an error text, or "" on success, and raises EError when a new group would exceed
// MaxStyleGroups. A first mention creates the group even if its value is then refused.
std::string TStyleGroups::Set(const std::string& property, const std::string& value) {
    TUILock lock;
    // With a backslash at neither end, a path that contains one has both a group name and a field
    // name.
    if (property.empty() || property.front() == '\\' || property.back() == '\\')
        return "No property: " + property;
    const size_t slash = property.find('\\');
    const std::string name = property.substr(0, slash);
    int number = Find(name);
    if (number == 0) {
        if (GroupCount() >= MaxStyleGroups) throw EError("CustomStyle: out of style groups");
        TButtonStyle group;
        group.name = name;
        groups_.push_back(group);
        number = GroupCount();
    }
    // Taken after the push_back above, which may move the groups and leave an earlier reference
    // dangling.
    TButtonStyle& group = groups_[static_cast<size_t>(number - 1)];
    // A path without a backslash copies a whole group: "B" = "A" gives B all of A's settings, its
    // assign list included.
    if (slash == std::string::npos) {
        const std::string other = UpperCase(TrimText(value));
        const int from = Find(other);
        if (from == 0) return "No such group to assign - " + other;
        // The copy overwrites the name too, so it is saved first and put back; otherwise two
        // groups would answer to the same name.
        const std::string own = group.name;
        group = groups_[static_cast<size_t>(from - 1)];
        group.name = own;
        return "";
    }
    return SetField(group, property, property.substr(slash + 1), value);
}

std::string TStyleGroups::SetField(TButtonStyle& group, const std::string& property,
                                   const std::string& field, const std::string& value) {
    const std::string syntax = "CustomStyle: syntax error at " + property + "=" + value;
    const std::string word = UpperCase(TrimText(value));
    if (field == "ASSIGN") {
        // The added comma ends the last name, as Matches searches for name + ",": "ok,cancel" is
        // stored as "OK,CANCEL,". An empty value is stored as ",", which is not empty and so turns
        // off matching by size.
        group.assign = UpperCase(value) + ",";
        return "";
    }
    if (field == "ALPHAMODE") {
        // Words other than SKIP and WRITE mean AlphaKeep; ALIGNMENT likewise falls back to centre,
        // and UNDERLINE is on for everything but NO.
        group.alphaMode = word == "SKIP" ? AlphaSkip : word == "WRITE" ? AlphaWrite : AlphaKeep;
        return "";
    }
    if (field == "ALIGNMENT") {
        group.alignment = word == "LEFT"    ? CaptionLeft
                          : word == "RIGHT" ? CaptionRight
                                            : CaptionCenter;
        return "";
    }
    if (field == "UNDERLINE") {
        group.underline = word != "NO";
        return "";
    }
    for (const TField& f : Fields) {
        if (field != f.name) continue;
        if (f.kind == FieldPicture) {
            int32_t picture = 0;
            // picture stays 0 when the list is full, and the group then keeps its former number.
            const std::string error = PictureNumber(value, picture);
            // A picture that failed to load still takes its number (it draws nothing).
            if (picture > 0) group.*f.number = picture;
            return error;
        }
        int32_t n = 0;
        if (!ParseNumber(value, n)) return syntax;
        if (f.kind == FieldInt)
            group.*f.number = n;
        else
            group.*f.color = static_cast<TColor>(n);
        return "";
    }
    // Unknown properties change nothing.
    return "";
}

int TStyleGroups::Find(const std::string& name) const {
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i].name == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool TStyleGroups::Matches(const TButtonStyle& group, const TUIControl& control) const {
    if (!control.styleInfo.empty() && UpperCase(control.styleInfo) == UpperCase(group.name))
        return true;
    // An unnamed control would match every list (each holds a ","): it matches none.
    if (!control.name.empty() &&
        group.assign.find(UpperCase(control.name) + ",") != std::string::npos)
        return true;
    // Size decides only between a group without an assign list and a control without style info;
    // both dimensions must be equal.
    return group.assign.empty() && control.styleInfo.empty() && group.width == control.width &&
           group.height == control.height;
}

int TStyleGroups::GroupOf(const TUIControl& control) {
    // The slot comes from the control's address, so different controls can share one. A cached
    // number is therefore a hint that is checked with Matches before use.
    const size_t slot =
        static_cast<size_t>(reinterpret_cast<uintptr_t>(&control) / 3 % GroupCacheSize);
    // A group named by the control's style info wins over any list or size.
    const std::string info = UpperCase(control.styleInfo);
    auto named = [&](int n) { return !info.empty() && UpperCase(Group(n).name) == info; };
    const int cached = cache_[slot];
    if (cached > 0 && cached <= GroupCount() && Matches(Group(cached), control)) {
        // A control whose style info names an existing group must get that group, so a cached one
        // that fits just by list is passed over. If the info names no group, the cached match
        // stands.
        if (named(cached) || info.empty() || Find(info) == 0) return cached;
    }
    int found = 0;
    // Names are tried over all groups before lists and sizes: if group 1 lists the control but its
    // style info names group 3, the result is 3. Within each pass the lowest number wins.
    for (int n = 1; n <= GroupCount() && found == 0; ++n) {
        if (named(n)) found = n;
    }
    for (int n = 1; n <= GroupCount() && found == 0; ++n) {
        if (Matches(Group(n), control)) found = n;
    }
    // Misses are not cached, so a control without a group is searched again each time and picks up
    // a group defined later.
    if (found) cache_[slot] = found;
    return found;
}

std::string TStyleGroups::PictureNumber(const std::string& value, int32_t& number) {
    const size_t comma = value.find(',');
    const std::string name = TrimText(value.substr(0, comma));
    // "name,LOW" asks for the low-colour format; the suffix must be exactly "LOW", without spaces.
    const bool low = comma != std::string::npos && value.substr(comma + 1) == "LOW";
    // The key is the name without its suffix, so the first load decides the format for later uses.
    // A name that failed before is found here too and returns no error the second time.
    for (size_t i = 0; i < pictures_.size(); ++i) {
        if (pictures_[i].name == name) {
            number = static_cast<int32_t>(i) + 1;
            return "";
        }
    }
    if (PictureCount() >= MaxStylePictures) return "CustomStyle: out of style pictures at " + value;
    TStylePicture picture{name, nullptr};
    std::string error;
    TDxTextureMan* manager = TextureManager();
    try {
        // Thrown inside the try block so that a missing texture manager is logged and recorded
        // just like a failed load.
        if (!manager) throw EError(name + " - Loading failed: texture manager doesn't exist!");
        picture.image =
            LoadImageFromFile(*manager, folder_ + name, 512, 512, false, PictureFormat(low));
    } catch (const std::exception& e) {
        // Kept without an image, so that the name is not tried again every time.
        error = "CustomStyle: " + ExceptionMessage(e);
        LogLineAlways(error);
    }
    pictures_.push_back(picture);
    number = PictureCount();
    return error;
}

TDxManagedTexture* TStyleGroups::Picture(int number) const {
    // Covers 0, the "no picture" value, so callers can pass a group's field unchecked.
    if (number < 1 || number > PictureCount()) return nullptr;
    return pictures_[static_cast<size_t>(number - 1)].image;
}

void TStyleGroups::Clear() {
    TUILock lock;
    if (TDxTextureMan* manager = TextureManager()) {
        for (const TStylePicture& p : pictures_) {
            if (p.image) manager->FreeImage(p.image);
        }
    }
    // Groups hold picture numbers and the cache holds group numbers, so all three are emptied
    // together; a number kept from before would point at the wrong entry.
    groups_.clear();
    pictures_.clear();
    cache_.fill(0);
}

}  // namespace orv
