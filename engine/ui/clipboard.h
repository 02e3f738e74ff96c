// The text clipboard edit boxes copy to and paste from. The host connects the
// system clipboard; until then (and in tests) an in-memory one serves.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace orv {

class TClipboard {
public:
    virtual ~TClipboard() = default;
    // The clipboard's text; none when it is empty or holds no text.
    virtual std::optional<std::string> GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// Keeps the text in memory.
class TMemoryClipboard : public TClipboard {
public:
    std::optional<std::string> GetText() override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }
    void Clear() { text_.reset(); }

private:
    std::optional<std::string> text_;
};

// The clipboard in use (never null); none given restores an in-memory one.
std::shared_ptr<TClipboard> Clipboard();
void SetClipboard(std::shared_ptr<TClipboard> clipboard);

}  // namespace orv
