// Fuzz target: the help book's formatted text, read from a file as the help
// screen reads it, laid out with a real font and drawn page by page with the
// mouse over it. The first byte chooses whether the inline-picture drawer is
// registered; a picture is set either way. Every item must lie on its page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/fonts/inline_pictures.h"
#include "engine/ui/ui_draw.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/painter_support.h"
#include "game/screens/help/formatted_text.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

constexpr int MostPagesDrawn = 8;

// The painter and its two fonts, made once: the text is what is fuzzed.
struct TBook {
    TBook() {
        main = p.painter->PrepareFont(
            RegisterSourceFont(std::make_unique<std::string>(SampleSourceFont())), 0);
        large = p.painter->PrepareFont(
            RegisterSourceFont(std::make_unique<std::string>(SampleSourceFont())), 2);
        icon = p.manager.AllocImage(4, 4, 64, 64, FmtA8R8G8B8, 0, "icon");
    }
    TFuzzPainter p;
    int main = 0, large = 0;
    TDxManagedTexture* icon = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static TBook book;
    TFuzzPainter& p = book.p;
    const int main = book.main, large = book.large;
    SetUIPainter(p.painter.get());
    if (data[0] & 1) RegisterInlinePictureDrawer();
    SetInlinePicture(1, 1, book.icon);

    TFormattedText t;
    t.Create(WriteScratchFile("book.help",
                              std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    t.pageWidth = 350;
    t.pageHeight = 410;
    t.font = t.mainFont = main;
    t.largeFont = large;
    t.color = 0xE0201010;
    t.Layout();
    for (const TTextItem& item : t.items) {
        Require(item.page >= 1, "an item on page 0");
        Require(item.x >= 0 && item.x <= t.pageWidth, "an item left or right of its page");
        Require(item.y >= 0 && item.y <= t.pageHeight, "an item above or below its page");
    }
    const int pages = std::min(t.PageCount(), MostPagesDrawn);
    for (int page = 1; page <= pages; ++page) {
        for (int32_t mouse : {0, 60, 200}) {
            t.Draw(*p.painter, 140, 76, page, 140 + mouse, 76 + mouse);
            Require(t.hoveredLink < static_cast<int32_t>(t.items.size()),
                    "a hovered link past the items");
            t.LinkAt(140, 76, page, 140 + mouse, 76 + mouse);
        }
    }
    // Each input leaves nothing behind, so that libFuzzer's leak check stays quiet.
    SetInlinePicture(1, 1, nullptr);
    SetUIPainter(nullptr);
    ResetImageManager();
    p.device->ClearCalls();
    return 0;
}
