/*
 * Drives one edit box with keys, typed characters, the mouse and the clipboard, then compares its
 * text, cursor, selection and signals. A fresh root and box are built for each test and the signal
 * list is emptied, so a test sees only what it causes. Positions follow two conventions: cursorPos
 * counts the characters before the cursor, from 0, while selStart is the number of the first
 * selected character, from 1. In "hello", selStart 2 with selCount 3 is "ell". The table tests set
 * text, cursor and selection anew for each row.
 */
#include "engine/ui/edit_box.h"

#include <string>
#include <vector>

#include "engine/ui/scan_codes.h"
#include "ui_fixture.h"

namespace orv {
namespace {

class EditBoxTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
        box = NewControl<TUIEditBox>(20, 10, 200, 20, "Box", 1, 0xFFFFFFFF, root);
        // The "changed" signals checked below need this level: SignalsMajor lets Enter through but
        // not "changed".
        box->sendSignals = SignalsAll;
        // Empties the list, because the tests compare all the signals and not just the latest.
        Take();
    }
    // Text with the cursor at pos and no selection.
    void Set(const std::string& text, int pos) {
        box->SetText(text);
        // Written after SetText, so the cursor ends at pos whatever SetText does with it. pos is
        // not checked and has to lie between 0 and the length of the text.
        box->cursorPos = pos;
        box->selStart = box->selCount = 0;
    }
    // Calls onKey directly, down and then up, so the key reaches the box whichever control has the
    // focus. shift takes CtrlBit as well as ShiftBit.
    void Press(uint8_t scan, uint8_t shift = 0) {
        box->onKey(scan, true, shift);
        box->onKey(scan, false, shift);
    }
    // The signals since the last call but the key presses.
    Signals Edits() {
        Signals out;
        // Take() empties the list, so the key presses dropped here are gone for later calls too.
        for (std::string& s : Take()) {
            if (s.find("\\KeyDown ") == std::string::npos) out.push_back(std::move(s));
        }
        return out;
    }
    // cursor, selStart, selCount
    std::vector<int> State() const { return {box->cursorPos, box->selStart, box->selCount}; }

    TUIControl* root = nullptr;
    TUIEditBox* box = nullptr;
};

TEST_F(EditBoxTest, WordCharacters) {
    for (int c = 0; c < 256; ++c) {
        // The range from '[' to '`' fills the gap between 'Z' and 'a', so every code from 'A' (65)
        // to 'z' (122) counts. Digits, spaces and '-' do not.
        const bool expected =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '[' && c <= '`') || c >= 128;
        EXPECT_EQ(IsWordChar(static_cast<uint8_t>(c)), expected) << c;
    }
}

TEST_F(EditBoxTest, CursorMovesByCharactersWordsAndGroups) {
    // Each mark takes one position: the group fills 2 to 5, so the cursor stands at 2 before it
    // and at 6 after it.
    const std::string group = std::string("ab") + GroupStart + "xy" + GroupEnd + "cd";
    struct Case {
        std::string text;
        int from;
        uint8_t scan;
        uint8_t shift;
        int to;
    };
    // Ctrl+Left passes separators, then goes to the start of the word before them: from 4 in "foo
    // bar" it reaches 0. Ctrl+Right passes the rest of the word and the separators after it, so
    // "foo  bar" goes from 0 to 5. At either end of the text the cursor stays.
    const Case cases[] = {
        {"foo bar", 7, ScanLeft, CtrlBit, 4},
        {"foo bar", 4, ScanLeft, CtrlBit, 0},
        {"foo bar", 5, ScanLeft, CtrlBit, 4},
        {"foo bar", 0, ScanRight, CtrlBit, 4},
        {"foo bar", 4, ScanRight, CtrlBit, 7},
        {"foo  bar", 0, ScanRight, CtrlBit, 5},
        {"a-b", 0, ScanRight, CtrlBit, 2},          // "-" separates words
        {"x_y z", 0, ScanRight, CtrlBit, 4},        // "_" is part of a word
        {"\xE9t\xE9 x", 0, ScanRight, CtrlBit, 4},  // bytes from 128 are letters
        {"foo bar", 7, ScanLeft, 0, 6},
        {"foo bar", 0, ScanLeft, 0, 0},
        {"foo bar", 7, ScanRight, 0, 7},
        {"foo bar", 3, ScanHome, 0, 0},
        {"foo bar", 3, ScanEnd, 0, 7},
        {group, 6, ScanLeft, 0, 2},  // a group moves as one character
        {group, 2, ScanRight, 0, 6},
        {group, 7, ScanLeft, 0, 6},
        {group, 6, ScanLeft, CtrlBit, 2},
    };
    for (const Case& c : cases) {
        Set(c.text, c.from);
        Press(c.scan, c.shift);
        EXPECT_EQ(box->cursorPos, c.to) << c.text << " from " << c.from << " key " << int(c.scan);
    }
}

TEST_F(EditBoxTest, BackspaceAndDeleteRemoveCharactersGroupsAndSelections) {
    const std::string group = std::string("ab") + GroupStart + "xy" + GroupEnd + "cd";
    struct Case {
        std::string text;
        int cursor, selStart, selCount;
        uint8_t scan;
        std::string after;
        int cursorAfter;
    };
    // A selection takes precedence over the cursor: with "ell" selected in "hello", both keys
    // remove it, whether the cursor is at 5 or at 0.
    const Case cases[] = {
        {"hello", 5, 0, 0, ScanBackspace, "hell", 4},
        {"hello", 0, 0, 0, ScanBackspace, "hello", 0},
        {"hello", 0, 0, 0, ScanDelete, "ello", 0},
        {"hello", 5, 0, 0, ScanPadDelete, "hello", 5},
        {group, 6, 0, 0, ScanBackspace, "abcd", 2},  // the whole group, cursor where it began
        {group, 2, 0, 0, ScanDelete, "abcd", 2},
        {"hello", 5, 2, 3, ScanBackspace, "ho", 1},  // the selection, cursor at selStart - 1
        {"hello", 0, 2, 3, ScanDelete, "ho", 1},
    };
    for (const Case& c : cases) {
        Set(c.text, c.cursor);
        box->selStart = c.selStart;
        box->selCount = c.selCount;
        Press(c.scan);
        EXPECT_EQ(box->text, c.after) << c.text << " key " << int(c.scan);
        EXPECT_EQ(box->cursorPos, c.cursorAfter) << c.text << " key " << int(c.scan);
        EXPECT_FALSE(box->HasSelection());
        // One "changed" for each stroke, even if there was nothing to remove, as with Backspace at
        // 0. SetText must send none, or the row's list would hold more.
        EXPECT_EQ(Edits(), Signals{"UI\\Box\\changed 0"});
    }
}

TEST_F(EditBoxTest, ShiftExtendsAndShrinksTheSelection) {
    struct Key {
        uint8_t scan;
        uint8_t shift;
    };
    struct Case {
        const char* what;
        std::string text;
        int from;
        std::vector<Key> keys;
        std::vector<int> state;  // cursor, selStart, selCount
        std::string selected;
    };
    const uint8_t S = ShiftBit, SC = ShiftBit | CtrlBit;
    // Extending left moves selStart along with the cursor, extending right leaves it in place.
    // Moving back past the anchor does not select on its other side: in "ab cdef" from 4,
    // Shift+Right selects "d", then Ctrl+Shift+Left puts the cursor at 3 with nothing selected,
    // not "c", and selStart stays 5.
    const Case cases[] = {
        {"left from the end", "hello", 5, {{ScanLeft, S}, {ScanLeft, S}}, {3, 4, 2}, "lo"},
        {"then back right",
         "hello",
         5,
         {{ScanLeft, S}, {ScanLeft, S}, {ScanRight, S}},
         {4, 5, 1},
         "o"},
        {"right from the start", "hello", 0, {{ScanRight, S}, {ScanRight, S}}, {2, 1, 2}, "he"},
        {"then back left",
         "hello",
         0,
         {{ScanRight, S}, {ScanRight, S}, {ScanLeft, S}},
         {1, 1, 1},
         "h"},
        {"to the end", "hello", 2, {{ScanEnd, S}}, {5, 3, 3}, "llo"},
        {"to the start", "hello", 3, {{ScanHome, S}}, {0, 1, 3}, "hel"},
        {"a word to the left", "foo bar", 7, {{ScanLeft, SC}}, {4, 5, 3}, "bar"},
        {"a word to the right", "foo bar", 0, {{ScanRight, SC}}, {4, 1, 4}, "foo "},
        {"shrinking past the anchor ends the selection",
         "ab cdef",
         4,
         {{ScanRight, S}, {ScanLeft, SC}},
         {3, 5, 0},
         ""},
        {"without shift the selection goes",
         "hello",
         5,
         {{ScanLeft, S}, {ScanLeft, 0}},
         {3, 0, 0},
         ""},
    };
    for (const Case& c : cases) {
        Set(c.text, c.from);
        for (const Key& k : c.keys)
            Press(k.scan, k.shift);
        EXPECT_EQ(State(), c.state) << c.what;
        EXPECT_EQ(box->SelectedText(), c.selected) << c.what;
    }
}

TEST_F(EditBoxTest, TypingInsertsUpToTheLimitAndSignals) {
    // Type() names no control, so the box takes the focus first; the signals up to here are
    // dropped.
    box->SetFocus();
    Take();
    Type("ab");
    box->cursorPos = 1;
    Type("X");
    EXPECT_EQ(box->text, "aXb");
    EXPECT_EQ(box->cursorPos, 2);
    // Plain Take() is enough here: characters sent by Type() bring one "changed" each and no key
    // presses.
    EXPECT_EQ(Take(), Signals(3, "UI\\Box\\changed 0"));

    // The text is already this long. Typing into a full box leaves the text alone, whereas a paste
    // pushes its end off.
    box->maxLength = 3;
    Type("Y");  // full: nothing inserted, still "changed"
    EXPECT_EQ(box->text, "aXb");
    EXPECT_EQ(Take(), Signals{"UI\\Box\\changed 0"});

    Type("\r\x1b");
    // The key's own signal comes before its "changed". The extra parentheses keep the macro from
    // splitting the list at its commas.
    EXPECT_EQ(Take(), (Signals{"UI\\Box\\Enter 0", "UI\\Box\\changed 0", "UI\\Box\\Escape 0",
                               "UI\\Box\\changed 0"}));
    box->sendSignals = SignalsMajor;
    Type("\rq");
    EXPECT_EQ(Take(), Signals{"UI\\Box\\Enter 0"});
    box->sendSignals = SignalsNone;
    Type("\r");
    EXPECT_EQ(Take(), Signals{});
}

TEST_F(EditBoxTest, TypingOverASelectionReplacesIt) {
    Set("hello", 0);
    box->SetFocus();  // selects everything
    EXPECT_EQ(State(), (std::vector<int>{5, 1, 5}));
    Take();
    // Removing the selection puts the cursor at selStart - 1 = 0, and the insertion moves it to 1.
    // selStart keeps its 1, so only selCount 0 says that nothing is selected. Both steps together
    // send a single "changed".
    Type("J");
    EXPECT_EQ(box->text, "J");
    EXPECT_EQ(State(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(Take(), Signals{"UI\\Box\\changed 0"});
}

TEST_F(EditBoxTest, CopyCutAndPasteGoThroughTheClipboard) {
    Set("hello world", 0);
    // Characters 7 to 11, counted from 1, are "world". Copying goes by the selection alone; the
    // cursor is still at 0.
    box->selStart = 7;
    box->selCount = 5;
    Press(ScanC, CtrlBit);
    EXPECT_EQ(clipboard->GetText(), "world");
    box->selStart = 1;
    box->selCount = 5;
    Press(ScanInsert, CtrlBit);
    EXPECT_EQ(clipboard->GetText(), "hello");
    // Copying leaves the selection standing, so the cut finds "hello" without selecting it again.
    Press(ScanDelete, ShiftBit);  // cut
    EXPECT_EQ(box->text, " world");
    EXPECT_EQ(box->cursorPos, 0);
    Take();

    box->cursorPos = 6;
    Press(ScanV, CtrlBit);
    EXPECT_EQ(box->text, " worldhello");
    EXPECT_EQ(State(), (std::vector<int>{11, 7, 5}));  // the pasted text is selected
    EXPECT_EQ(Edits(), Signals{"UI\\Box\\changed 0"});

    clipboard->SetText("<>");
    // The cursor goes back to 6, where the selected "hello" began, and ends at 8 behind the two
    // new characters.
    Press(ScanPadInsert, ShiftBit);  // replaces the selection
    EXPECT_EQ(box->text, " world<>");
    EXPECT_EQ(State(), (std::vector<int>{8, 7, 2}));
}

TEST_F(EditBoxTest, PastingIsCutToTheLimits) {
    struct Case {
        const char* what;
        std::string text;
        int cursor;
        int maxLength;
        std::string clip;
        std::string after;
        std::vector<int> state;
    };
    // In the first row "12345" just fits behind "a", and "bc" falls off the end. In the second
    // "ef" does. In the third maxLength would allow 240 of the 250 characters, so the limit of 199
    // on a paste decides.
    const Case cases[] = {
        {"cut to maxLength", "abc", 1, 6, "12345", "a12345", {6, 2, 5}},
        {"pushes the end off", "abcdef", 0, 6, "12", "12abcd", {2, 1, 2}},
        {"at most 199 characters",
         "",
         0,
         240,
         std::string(250, 'x'),
         std::string(199, 'x'),
         {199, 1, 199}},
    };
    for (const Case& c : cases) {
        Set(c.text, c.cursor);
        box->maxLength = c.maxLength;
        clipboard->SetText(c.clip);
        box->Paste();
        EXPECT_EQ(box->text, c.after) << c.what;
        EXPECT_EQ(State(), c.state) << c.what;
    }
}

TEST_F(EditBoxTest, NothingToPasteOrCopyChangesNothing) {
    Set("secret", 6);
    // A cleared clipboard and one holding an empty text are separate cases; neither may alter the
    // text or send "changed".
    clipboard->Clear();
    Press(ScanV, CtrlBit);
    clipboard->SetText("");
    Press(ScanV, CtrlBit);
    EXPECT_EQ(box->text, "secret");
    EXPECT_EQ(Edits(), Signals{});

    // In password mode neither copy nor cut writes to the clipboard, which is why "before" has to
    // survive both.
    box->password = true;
    box->selStart = 1;
    box->selCount = 6;
    clipboard->SetText("before");
    Press(ScanC, CtrlBit);
    Press(ScanDelete, ShiftBit);  // the cut still deletes
    EXPECT_EQ(clipboard->GetText(), "before");
    EXPECT_EQ(box->text, "");
}

TEST_F(EditBoxTest, AClickFocusesTheBoxAndLeavesAnOffsetForTheStyle) {
    Set("hello", 2);
    box->selStart = 1;
    box->selCount = 2;
    // An edit box takes a free focus when it is made, so without this the focus check could pass
    // without the click.
    SetFocusedControl(nullptr);
    MouseTo(60, 15);
    Button(MouseLeft, true);
    EXPECT_EQ(UI().focusedControl, box);
    // The offset is in pixels from the left edge of the box: 60 - 20 = 40. Moving on to 70 with
    // the button held gives 50.
    EXPECT_EQ(box->clickOffset, 40);
    EXPECT_FALSE(box->HasSelection());
    EXPECT_TRUE(box->mouseSelecting);
    box->clickOffset = -1;  // the style used it
    MouseTo(70, 15);
    EXPECT_EQ(box->clickOffset, 50);
    MouseTo(300, 200);  // off the box
    EXPECT_FALSE(box->mouseSelecting);
    Button(MouseLeft, false);
}

TEST_F(EditBoxTest, TabLeavesTheBox) {
    auto* next = NewControl<TUIEditBox>(20, 40, 200, 20, "Next", 1, 0xFFFFFFFF, root);
    next->SetText("abc");
    box->SetFocus();
    // Called directly for its result, which is false even though the key moved the focus. The box
    // reached has its whole text selected.
    EXPECT_FALSE(box->onKey(ScanTab, true, 0));
    EXPECT_EQ(UI().focusedControl, next);
    EXPECT_EQ(next->SelectedText(), "abc");
}

}  // namespace
}  // namespace orv
