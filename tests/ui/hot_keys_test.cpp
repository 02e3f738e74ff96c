/*
 * Tests the hot key table: which entries a key press fires, which controls may receive it, and how
 * entries are added and removed. THotControl stands at the receiving end and writes down each
 * call; the tests fill the table with AddHotKey, send presses through ProcessHotKey and then read
 * the record. The table and the modal control live in the shared UI() state, so each test sets a
 * modal root before it expects anything to fire.
 */
#include "engine/ui/hot_keys.h"

#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace orv {
namespace {

// Records the hot keys it gets.
class THotControl : public TUIControl {
public:
    THotControl(const std::string& name_, TUIControl* parent) : TUIControl(0, 0, 10, 10, parent) {
        name = name_;
    }
    // Records "key/shift" in decimal, so key 65 with shift 2 becomes "65/2".
    void onHotKey(uint8_t key, uint8_t shift) override {
        got.push_back(std::to_string(key) + "/" + std::to_string(shift));
    }
    std::vector<std::string> got;

protected:
    // Protected, so a test can neither put the control on the stack nor delete it directly; it is
    // made with NewControl.
    ~THotControl() override = default;
};

using Got = std::vector<std::string>;

// A registered shift of 0 fires only when nothing is held. Any other value fires when all its bits
// are among those held, whatever else is held too.
TEST_F(UITest, HotKeysMatchTheirShiftBits) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    UI().modalControl = root;
    auto* c = NewControl<THotControl>("C", root);
    struct Case {
        uint8_t registered;
        uint8_t held;
        bool fires;
    };
    const Case cases[] = {
        {0, 0, true},                          // no modifier registered, none held
        {0, ShiftBit, false},                  // shift 0 needs no modifier at all
        {CtrlBit, CtrlBit, true},              // exactly
        {CtrlBit, CtrlBit | ShiftBit, true},   // more held than registered
        {CtrlBit, ShiftBit, false},            // the registered bit is missing
        {CtrlBit | ShiftBit, CtrlBit, false},  // only some of the registered bits
        {CtrlBit | AltBit, CtrlBit | AltBit | WinBit, true},
    };
    for (const Case& k : cases) {
        c->got.clear();
        // Entries left from an earlier case could match this case's modifiers and be counted with
        // it.
        UI().hotKeys.clear();
        AddHotKey(c, 65, k.registered);
        ProcessHotKey(65, k.held);
        ProcessHotKey(66, k.held);  // another key never fires
        // The casts make the uint8_t values print as numbers instead of characters.
        EXPECT_EQ(c->got.size(), k.fires ? 1u : 0u) << int(k.registered) << " held " << int(k.held);
    }
}

// Both controls register the same key under different roots, so one press shows which of them is
// reachable. The disabled panel shows that a control's ancestors count as well as the control
// itself.
TEST_F(UITest, HotKeysFireOnlyOnALivePathInsideTheModalControl) {
    auto* modal = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* panel = NewControl<TUIControl>(0, 0, 50, 50, modal);
    auto* inside = NewControl<THotControl>("Inside", panel);
    auto* otherRoot = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* outside = NewControl<THotControl>("Outside", otherRoot);
    AddHotKey(inside, 13, 0);
    AddHotKey(outside, 13, 0);
    struct Case {
        const char* what;
        TUIControl* modalControl;
        std::function<void()> change;
        bool insideFires, outsideFires;
    };
    const Case cases[] = {
        {"nothing modal: no hot key fires", nullptr, nullptr, false, false},
        {"only controls inside the modal root", modal, nullptr, true, false},
        {"the other root modal", otherRoot, nullptr, false, true},
        {"disabled panel on the way", modal, [&] { panel->enabled = false; }, false, false},
        {"hidden control", modal, [&] { inside->visible = false; }, false, false},
    };
    for (const Case& k : cases) {
        // The changes act on controls shared by all cases, so each round first undoes what an
        // earlier one did.
        panel->enabled = inside->visible = modal->visible = true;
        inside->got.clear();
        outside->got.clear();
        UI().modalControl = k.modalControl;
        if (k.change) k.change();
        ProcessHotKey(13, 0);
        EXPECT_EQ(!inside->got.empty(), k.insideFires) << k.what;
        EXPECT_EQ(!outside->got.empty(), k.outsideFires) << k.what;
    }
}

// Two entries are the same only if control, key and shift all agree, which is why four calls leave
// three entries.
TEST_F(UITest, HotKeyTableAddsOnceRemovesAndHasALimit) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    UI().modalControl = root;
    auto* c = NewControl<THotControl>("C", root);
    auto* d = NewControl<THotControl>("D", root);
    AddHotKey(c, 65, 2);
    AddHotKey(c, 65, 2);  // the same entry again is ignored
    AddHotKey(c, 66, 0);
    AddHotKey(d, 65, 2);
    EXPECT_EQ(UI().hotKeys.size(), 3u);
    // One press reaches every matching entry, not just the first.
    ProcessHotKey(65, 2);
    EXPECT_EQ(c->got, Got{"65/2"});
    EXPECT_EQ(d->got, Got{"65/2"});

    RemoveHotKey(c, 66, 1);  // no entry with that shift
    EXPECT_EQ(UI().hotKeys.size(), 3u);
    RemoveHotKey(c, 0, 0);  // key 0: the first entry of the control
    ASSERT_EQ(UI().hotKeys.size(), 2u);
    EXPECT_EQ(UI().hotKeys[0].control, d);  // the last entry moved into the gap
    EXPECT_EQ(UI().hotKeys[1].key, 66);

    UI().hotKeys.clear();
    // Every pair must be new, or the duplicate check would hide the limit. Dividing by 256 moves
    // on to the next shift value: i = 256 gives key 0 with shift 1.
    for (int i = 0; i < MaxHotKeys + 5; ++i)
        AddHotKey(c, static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i / 256));
    EXPECT_EQ(UI().hotKeys.size(), static_cast<size_t>(MaxHotKeys));
}

// Removes the other's hot key when its own fires.
class TRemovingControl : public THotControl {
public:
    using THotControl::THotControl;
    // Changes the table while ProcessHotKey is still working through it.
    void onHotKey(uint8_t key, uint8_t shift) override {
        THotControl::onHotKey(key, shift);
        RemoveHotKey(other, 0, 0);
    }
    // Must be set before the key is sent; not owned.
    TUIControl* other = nullptr;

protected:
    ~TRemovingControl() override = default;
};

// Both entries match the press, and the first one registered runs first. The dispatch must notice
// that the second has left the table in the meantime.
TEST_F(UITest, AHotKeyRemovedByAnEarlierOneDoesNotFire) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    UI().modalControl = root;
    auto* first = NewControl<TRemovingControl>("First", root);
    auto* second = NewControl<THotControl>("Second", root);
    first->other = second;
    AddHotKey(first, 27, 0);
    AddHotKey(second, 27, 0);
    ProcessHotKey(27, 0);
    EXPECT_EQ(first->got.size(), 1u);
    EXPECT_TRUE(second->got.empty());
}

}  // namespace
}  // namespace orv
