// The custom style's configuration: named groups of settings (TButtonStyle),
// the table of style pictures they refer to, and the cache that remembers
// which group a control used last. Scripts fill them through the
// "CustomStyle" object; the drawing routine reads them. All of it is guarded
// by the UI lock (scripts run while frames are drawn).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace orv {

class TDxManagedTexture;
class TUIControl;

constexpr int MaxStyleGroups = 120;
constexpr int MaxStylePictures = 200;
constexpr int GroupCacheSize = 256;

enum TAlphaMode : uint8_t { AlphaKeep = 0, AlphaSkip = 1, AlphaWrite = 2 };
enum TCaptionAlign : uint8_t {
    CaptionLeft = 0,
    CaptionCenter = 1,
    CaptionRight = 2,
    CaptionDefault = 3
};

// One group; picture fields are numbers in the picture table (0 none).
struct TButtonStyle {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t offsetX = 0, offsetY = 0;
    int32_t textOffsetX = 0, textOffsetY = 0;
    int32_t opacity = 255;
    int32_t timeUp = 0, timeDown = 0;  // ms
    int32_t image = 0, imageOver = 0, imageDown = 0, imageDefault = 0, imageFocused = 0,
            imageDisabled = 0;
    TColor imageColor = 0xFF808080, imageColorOver = 0xFF808080, imageColorDown = 0xFF808080;
    TColor color = 0, colorOver = 0, colorDown = 0, colorFocused = 0, colorDisabled = 0;
    TColor shadow = 0, shadowDisabled = 0;
    int32_t glow = 0, glowBoost = 0;
    TColor glowColor = 0, glowColorOver = 0;
    std::string assign;  // upper-case control names, each followed by ","
    uint8_t alphaMode = AlphaKeep;
    uint8_t alignment = CaptionDefault;
    bool underline = false;
};

// A style picture: its name as first used and the image (none when it could not be loaded).
struct TStylePicture {
    std::string name;
    TDxManagedTexture* image = nullptr;
};

// Guarded by UILock().
class TStyleGroups {
public:
    // The set operation of "CustomStyle": "GROUP\PROPERTY" = value, or
    // "GROUP" = other group to copy. Returns an error text (empty on success).
    // EError "CustomStyle: out of style groups" when a 121st group is named.
    std::string Set(const std::string& property, const std::string& value);

    // The group number (1..) of a name, 0 when there is none.
    int Find(const std::string& name) const;
    const TButtonStyle& Group(int number) const { return groups_[static_cast<size_t>(number - 1)]; }
    int GroupCount() const { return static_cast<int>(groups_.size()); }

    // The group that draws the control (cached per control), 0 for none.
    int GroupOf(const TUIControl& control);
    bool Matches(const TButtonStyle& group, const TUIControl& control) const;

    // The picture number of a value ("name" or "name,LOW"), loading a new
    // name from the style folder. Error text on failure.
    std::string PictureNumber(const std::string& value, int32_t& number);
    TDxManagedTexture* Picture(int number) const;
    int PictureCount() const { return static_cast<int>(pictures_.size()); }

    // Where pictures are loaded from ("images\cstyle\").
    void SetFolder(const std::string& folder) { folder_ = folder; }
    const std::string& Folder() const { return folder_; }

    // Frees the pictures and forgets everything (module end, tests).
    void Clear();

private:
    std::string SetField(TButtonStyle& group, const std::string& property, const std::string& field,
                         const std::string& value);

    std::vector<TButtonStyle> groups_;
    std::vector<TStylePicture> pictures_;
    std::array<int, GroupCacheSize> cache_{};
    std::string folder_;
};

}  // namespace orv
