#include "engine/ui/hot_keys.h"

#include <algorithm>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"

namespace orv {

void AddHotKey(TUIControl* control, uint8_t key, uint8_t shift) {
    TUILock lock;
    auto& keys = UI().hotKeys;
    if (!control || control->Released() || keys.size() >= MaxHotKeys) return;
    for (const THotKey& k : keys) {
        if (k.control == control && k.key == key && k.shift == shift) return;
    }
    keys.push_back(THotKey{key, shift, control});
}

void RemoveHotKey(TUIControl* control, uint8_t key, uint8_t shift) {
    TUILock lock;
    auto& keys = UI().hotKeys;
    for (size_t i = 0; i < keys.size(); ++i) {
        const THotKey& k = keys[i];
        if (k.control != control || (key != 0 && (k.key != key || k.shift != shift))) continue;
        // The last entry moves into the freed place.
        keys[i] = keys.back();
        keys.pop_back();
        return;
    }
}

namespace {

// A handler may have removed entries that are still to come in the copy.
bool StillRegistered(const THotKey& key) {
    const auto& keys = UI().hotKeys;
    return std::any_of(keys.begin(), keys.end(), [&](const THotKey& k) {
        return k.control == key.control && k.key == key.key && k.shift == key.shift;
    });
}

}  // namespace

void ProcessHotKey(uint8_t key, uint8_t shift) {
    TUILock lock;  // controls freed by a handler stay valid until the walk is over
    const TUIState& ui = UI();
    // A copy: a handler may add or remove hot keys.
    const std::vector<THotKey> keys = ui.hotKeys;
    for (const THotKey& k : keys) {
        if (k.key != key) continue;
        if (k.shift != shift && (k.shift == 0 || (k.shift & shift) != k.shift)) continue;
        if (!ui.modalControl || !StillRegistered(k)) continue;
        TUIControl* c = k.control;
        while (c != ui.modalControl && c->Parent() && c->enabled && c->visible)
            c = c->Parent();
        if (c == ui.modalControl) k.control->onHotKey(key, shift);
    }
}

}  // namespace orv
