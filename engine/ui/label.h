// TUILabel: one line of text in a font and colour. The "CREATE" command makes
// labels transparent to the mouse unless they get a hint.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/render/text_align.h"
#include "engine/ui/control.h"

namespace orv {

class TUILabel : public TUIControl {
public:
    // Sends Major signals.
    TUILabel(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name,
             const std::string& caption, TColor color, int32_t font, TUIControl* parent);
    const char* ClassName() const override { return "TUILabel"; }

    std::string caption;
    TColor color = 0;
    uint8_t align = AlignLeft;
    int32_t font = 0;       // painter font handle
    int32_t topOffset = 0;  // vertical shift of the text

protected:
    ~TUILabel() override = default;
};

}  // namespace orv
