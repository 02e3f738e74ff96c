// TUIWindow: a window with a title strip and borders that the mouse moves and
// (when sizeable) resizes; it remembers the control that last had the focus
// inside it. TUISkinnedWindow: a window without strip or borders, drawn from
// a picture, that drags as a whole when movable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/image_control.h"

namespace orv {

class TDxManagedTexture;
class TLargeImage;

// Areas of a window under a point (GetAreaType); borders combine.
enum : int32_t {
    AreaOutside = 0,
    AreaLeft = 1,
    AreaTop = 2,
    AreaRight = 4,
    AreaBottom = 8,
    AreaHeader = 16,
    AreaClient = 32,
};

// Cursor codes a window asks for over its borders.
enum : int32_t { CursorSizeNS = -1, CursorSizeWE = -2, CursorSizeCorner = -3 };

constexpr int32_t WindowBorderSizeable = 5;
constexpr int32_t WindowBorderFixed = 2;
constexpr int32_t WindowTitleHeight = 24;

class TUIWindow : public TUIImage {
public:
    // Outer size (clientWidth + 2 border, clientHeight + border + 24); colour
    // 0xFFBCB8B0, order 100.
    TUIWindow(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight, bool sizeable,
              const std::string& name, const std::string& caption, int32_t font,
              TUIControl* parent);
    const char* ClassName() const override { return "TUIWindow"; }

    // Area type at window coordinates; cursor gets the cursor code for it.
    virtual int32_t GetAreaType(int32_t x, int32_t y, int32_t& cursor);

    void onMouseMove() override;
    void onMouseButtons(uint8_t button, bool pressed) override;
    void onLostFocus() override;
    // Sizes clamp to [min, max] first.
    void Resize(int32_t newWidth, int32_t newHeight) override;

    int32_t BorderWidth() const { return sizeable ? WindowBorderSizeable : WindowBorderFixed; }

    std::string caption;
    int32_t font = 0;
    int32_t headerHeight = WindowTitleHeight;
    bool movable = true;  // skinned windows: the whole window drags
    bool sizeable = false;
    int32_t minWidth = 32, minHeight = 32;
    int32_t maxWidth = 1600, maxHeight = 1200;
    bool dragging = false;
    int32_t dragArea = AreaOutside;

protected:
    ~TUIWindow() override = default;
};

// The picture a skinned window shows: a texture (owned by the texture
// manager) or a large image (shared with the screen that loaded it).
struct TWindowPicture {
    TDxManagedTexture* texture = nullptr;
    std::shared_ptr<TLargeImage> large;
    bool Empty() const { return !texture && !large; }
};

class TUISkinnedWindow : public TUIWindow {
public:
    // At (0, 0), 100 x 100, no margins, not sizeable.
    TUISkinnedWindow(const std::string& name, const std::string& caption, int32_t font,
                     TUIControl* parent, bool movable);
    const char* ClassName() const override { return "TUISkinnedWindow"; }

    // Inside: the header (drags) when movable, else the client area.
    int32_t GetAreaType(int32_t x, int32_t y, int32_t& cursor) override;

    TWindowPicture backImage;

protected:
    ~TUISkinnedWindow() override = default;
};

}  // namespace orv
