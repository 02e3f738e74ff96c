/*
 * Runs the lobby screen: Load builds the controls, handlers and pictures, and Render draws a frame
 * from back to front while it follows the mouse. Drawing the player list records the hovered
 * player, TrackMenu turns a long enough hover into an open menu, and DrawMenu shows a copy of that
 * state; a mouse press does the same at once through OnPress. Events and menu choices go to
 * logic_, which acts on the screen through TOutput. The UI, the client, the chat and the menu
 * state have separate locks, and the client's may be taken inside stateLock_ but not the reverse.
 */
#include "game/screens/lobby/lobby_scene.h"

#include <algorithm>
#include <atomic>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/image_loader.h"
#include "engine/render/pixel_format.h"
#include "engine/render/text_align.h"
#include "engine/render/texture_manager.h"
#include "engine/script/command_processor.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/transition_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/lobby/lobby_client.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

constexpr int32_t LobbyZOrder = 12;
constexpr int32_t TransitionMs = 400;
constexpr int64_t MenuRestMs = 1000;
constexpr int32_t TopBarHeight = 56;
constexpr int32_t ListX = 242;        // the list is drawn at W - this
constexpr int32_t MenuX = 464;        // the menu at W - this
constexpr int32_t MenuItemStep = 42;  // between the tops of two items
constexpr int32_t MenuItemHover = 36;
constexpr int32_t MenuItemWidth = 230;  // when the picture is missing
constexpr int32_t ChatBoxX = 32, ChatBoxRecipientX = 182, RecipientNarrowing = 150;
// The chat box ends before the Send button at W - 430, inside the frame's trough.
constexpr int32_t ChatBoxRightMargin = 480;
constexpr TColor ShadowColor = 0xC0000000u;
constexpr TColor HoverTint = 0xFF708090u;
constexpr TColor NameColor = 0xF0F0E0C0u, NameHoverColor = 0xF0FFF0E0u;
constexpr TColor RowTint = 0xFF808080u, RowHoverTint = 0xFFA0A0A0u;
constexpr TColor MenuTextColor = 0xF0100000u, MenuTextHoverColor = 0xF0600000u;
constexpr TColor RecipientColor = 0xF0E0D0C0u;

// Set as the last step of Load, so LobbyScene() gives nullptr until a lobby is completely set up.
std::atomic<TLobbyScene*> theLobby{nullptr};

// Falls back to A8R8G8B8 when there is no graphics layer or it has chosen no format with alpha
// (0).
uint8_t PictureFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    return chosen ? chosen : FmtA8R8G8B8;
}

// Handed to chat_ as its text measure. Without a painter or a loaded font it assumes 7 pixels a
// character, so a 10-character text counts as 70 wide.
int32_t MeasureChatText(const std::string& text) {
    if (TDXPainter8* p = UIPainter(); p && MainFont.font > 0)
        return p->TextWidth(text, MainFont.font);
    return 7 * static_cast<int32_t>(text.size());  // no fonts (tools, tests)
}

void DrawAt(TDXPainter8* p, TDxManagedTexture* picture, int32_t x, int32_t y,
            TColor tint = 0xFF808080u) {
    if (p && picture) p->DrawImage(x, y, picture, tint);
}

int32_t WidthOf(const TDxManagedTexture* picture, int32_t fallback = 0) {
    return picture ? picture->width : fallback;
}
int32_t HeightOf(const TDxManagedTexture* picture, int32_t fallback = 0) {
    return picture ? picture->height : fallback;
}

// The background is 1360 x 800; each mode shows its middle.
TPoint BackgroundOffset(int mode) {
    switch (mode) {
        case 2:
            return {-80, 0};
        case 3:
            return {0, -16};
        // The default offsets centre the picture on 1024 x 768: (1360 - 1024) / 2 = 168 and (800 -
        // 768) / 2 = 16.
        default:
            return {-168, -16};
    }
}

// With keepY the control's present y is left alone and just x follows the screen width. A name
// that is not found is ignored. PlaceControls holds the UI lock around these calls.
void PlaceControl(const char* name, int32_t x, int32_t y, bool keepY) {
    if (TUIControl* c = FindControl(name)) {
        c->x = x;
        if (!keepY) c->y = y;
    }
}

}  // namespace

TLobbyUIControl::TLobbyUIControl(int32_t width, int32_t height, TLobbyScene& scene)
    : TUIControl(0, 0, width, height, nullptr), scene_(scene) {
    name = "Lobby";
}

void TLobbyUIControl::onMouseButtons(uint8_t button, bool pressed) {
    TUIControl::onMouseButtons(button, pressed);
    if (button == MouseLeft && pressed) scene_.OnPress();
}

// logic_ keeps working with chat_ and output_, so both are declared before it in the class and are
// constructed first.
TLobbyScene::TLobbyScene(TLobbyClient& client, std::unique_ptr<TLobbyLinks> links)
    : TUIScene("Lobby", ""),
      client_(client),
      links_(std::move(links)),
      chat_(MeasureChatText, LocalClockText),
      logic_(client, chat_, output_) {
    transparent = false;
    TUILock lock;
    // The control tree can free the chat box while the scene lives on. The hook then clears the
    // pointer, which is why users of chatBox_ test it for null under the UI lock.
    freedHook_ = AddControlFreedHook([this](TUIControl* c) {
        if (c == chatBox_) chatBox_ = nullptr;
    });
}

TLobbyScene::~TLobbyScene() {
    TLobbyScene* self = this;
    // Clears the global pointer if it still names this scene; a lobby loaded later stays
    // registered.
    theLobby.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
    // Load registers its handlers under two owners, the scene and the address of chat_. Both sets
    // capture this, so both must go before the members are destroyed.
    RemoveEventHandlers(&chat_);
    {
        TUILock lock;
        // The hook captures this as well, so it has to be removed before the scene is gone.
        RemoveControlFreedHook(freedHook_);
        chatBox_ = nullptr;
    }
    for (TDxManagedTexture** p :
         {&background_, &chatFrame_, &playerList_, &playerBox_, &duelBox_, &menuItem_,
          &menuItemOver_, &topBar_, &leftBorder_, &listOverlay_})
        FreePicture(*p);
}

TDxManagedTexture* TLobbyScene::LoadPicture(const std::string& name) {
    TDxTextureMan* manager = TextureManager();
    if (!manager) return nullptr;
    return LoadImageFromFile(*manager, name, 0, 0, false, PictureFormat());
}

// The member is cleared before the image is freed, so it never keeps a pointer to a freed picture,
// and a second call does nothing. A standard exception from the manager is logged and not passed
// on, since the destructor also comes through here.
void TLobbyScene::FreePicture(TDxManagedTexture*& picture) {
    TDxManagedTexture* image = picture;
    picture = nullptr;
    if (!image) return;
    if (TDxTextureMan* manager = TextureManager()) {
        try {
            manager->FreeImage(image);
        } catch (const std::exception& e) {
            LogLineAlways("Lobby: " + ExceptionMessage(e));
        }
    }
}

void TLobbyScene::Load() {
    LogLine("Loading Lobby");
    {
        TUILock lock;
        const TUIState& ui = UI();
        SetRoot(NewControl<TLobbyUIControl>(ui.screenWidth, ui.screenHeight, *this));
    }
    SetStatus(SceneFrozen);
    zOrder = LobbyZOrder;
    auto handler = [this](const std::string& name, TEventTag tag) { HandleEvent(name, tag); };
    AddEventHandler("UI\\Lobby", handler, EventQueued, this);
    AddEventHandler("Lobby", handler, EventQueued, this);
    AddEventHandler("NET\\CONN\\CONNECTIONBROKEN", handler, EventQueued, this);
    // The chat text and the player named by these events are the client's
    // state at the moment they are raised: the lines are made then.
    auto now = [this](const std::string& name, TEventTag tag) { logic_.OnChatNotice(name, tag); };
    for (const char* name :
         {"LOBBY\\ADDSTRING", "LOBBY\\USERENTERED", "LOBBY\\USERLEFT", "LOBBY\\ADDPROPOSAL"})
        AddEventHandler(name, now, EventImmediate, &chat_);

    background_ = LoadPicture("images\\lobby\\background");
    chatFrame_ = LoadPicture("images\\lobby\\chat");
    playerList_ = LoadPicture("images\\lobby\\playerslist");
    playerBox_ = LoadPicture("images\\lobby\\playerBox");
    duelBox_ = LoadPicture("images\\lobby\\duelBox");
    menuItem_ = LoadPicture("images\\lobby\\menuItem");
    menuItemOver_ = LoadPicture("images\\lobby\\menuItem_Over");
    RunScriptFile("Scripts\\InitLobby.txt");
    {
        TUILock lock;
        // The cast gives nullptr both when the script made no such control and when it made one of
        // another class; either way the check below stops the loading.
        chatBox_ = dynamic_cast<TUIEditBox*>(FindControl("Lobby\\Chatbox"));
    }
    if (!ChatBox()) throw EError("Lobby: the chat box Lobby\\Chatbox is missing");
    // Loads the mode-dependent pictures for the first time; their pointers are still null, so the
    // frees inside do nothing.
    onResize();
    theLobby = this;
}

// The old pictures are released before the new ones are loaded. The top bar has a picture for each
// mode number, while the side pictures come in two sets: \"2\" for mode 2 and \"1\" for the rest.
void TLobbyScene::onResize() {
    FreePicture(topBar_);
    FreePicture(leftBorder_);
    FreePicture(listOverlay_);
    const std::string mode = std::to_string(VideoMode);
    const std::string side = VideoMode == 2 ? "2" : "1";
    topBar_ = LoadPicture("images\\lobby\\menu" + mode);
    leftBorder_ = LoadPicture("images\\lobby\\leftborder" + side);
    listOverlay_ = LoadPicture("images\\lobby\\plrListOver" + side);
}

TUIEditBox* TLobbyScene::ChatBox() const {
    TUILock lock;
    return chatBox_;
}

int32_t TLobbyScene::ScreenWidth() const {
    TUILock lock;
    return UI().screenWidth;
}

int32_t TLobbyScene::Process() {
    {
        TUILock lock;
        // Done on each call, so the root control follows a change of screen size without waiting
        // for an event.
        if (root) root->Resize(UI().screenWidth, UI().screenHeight);
    }
    return TUIScene::Process();
}

// Returns a copy, so the caller can read it without holding stateLock_.
TLobbyScene::TMenuState TLobbyScene::Menu() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return menu_;
}

// ---------------------------------------------------------------------------
// Showing, events

void TLobbyScene::ShowLobby(TUIScene& from) {
    int32_t height;
    {
        TUILock lock;
        height = UI().screenHeight;
    }
    StartTransition(*this, TransitionMs, from);
    {
        TLockGuard guard(chat_.Lock());
        // Puts the next free line at height - 50. With a height of 768 and nextLineY 1000 the
        // offset is -282, and 1000 - 282 = 718. DrawChat scrolls to the same resting place.
        chat_.scrollOffset = height - chat_.nextLineY - 50;
    }
    // The proposal tables were emptied when the lobby was entered.
    logic_.RetireLinks();
    std::lock_guard<std::mutex> guard(stateLock_);
    menu_.open = false;
    menu_.player = -1;
    menu_.playerId = 0;
    menu_.hoveredItem = 0;
}

void TLobbyScene::AddChatLine(const std::string& text, int kind) {
    logic_.AddChatLine(text, kind);
}

std::string TLobbyScene::PrivateRecipient() const {
    return logic_.PrivateRecipient();
}

// ---------------------------------------------------------------------------
// The logic's output

void TLobbyScene::TOutput::ShowMessage(const std::string& text) {
    scene_.links_->ShowMessage(text);
}

void TLobbyScene::TOutput::ShowOptions() {
    scene_.links_->ShowOptions();
}

void TLobbyScene::TOutput::ShowProfile() {
    scene_.links_->ShowProfile();
}

void TLobbyScene::TOutput::StartDuel() {
    scene_.links_->StartDuel(scene_);
}

void TLobbyScene::TOutput::ShowMainMenu() {
    if (TUIScene* menu = scene_.links_->MainMenu())
        StartTransition(*menu, TransitionMs, scene_);
    else
        LogLineAlways("Lobby: no main menu to go back to");
}

void TLobbyScene::TOutput::Signal(const std::string& name, TEventTag tag, int32_t delayMs) {
    if (delayMs > 0)
        SignalDelayed(name, delayMs, tag);
    else
        orv::Signal(name, tag);
}

std::string TLobbyScene::TOutput::ChatBoxText() {
    TUILock lock;
    return scene_.chatBox_ ? scene_.chatBox_->text : std::string();
}

void TLobbyScene::TOutput::ClearChatBox() {
    TUILock lock;
    if (scene_.chatBox_) scene_.chatBox_->SetText("");
    // Focus is dropped even if the chat box no longer exists.
    SetFocusedControl(nullptr);
}

void TLobbyScene::TOutput::FocusChatBox() {
    TUILock lock;
    // Takes the focus just when no control has it, so typing in another control is not
    // interrupted.
    if (!UI().focusedControl && scene_.chatBox_) scene_.chatBox_->SetFocus();
}

int32_t TLobbyScene::TOutput::ScreenWidth() {
    return scene_.ScreenWidth();
}

bool TLobbyScene::TOutput::LobbyActive() {
    return scene_.status == SceneActive;
}

// ---------------------------------------------------------------------------
// The menu and the mouse

void TLobbyScene::OpenMenuForHovered(TMenuState& m) {
    if (m.hoveredPlayer >= 0) {
        TLockGuard guard(client_.Lock());
        const std::vector<TChatPlayer>& players = client_.Players();
        // The hover index dates from an earlier look at the list, which may have become shorter
        // since. In that case the menu stays as it was.
        if (m.hoveredPlayer >= static_cast<int>(players.size())) return;
        m.open = true;
        m.player = m.hoveredPlayer;
        // The id is stored beside the index because the list can change while the menu is open; a
        // chosen action is performed on the id.
        m.playerId = players[m.player].id;
        m.top = m.hoveredRowY + 1;
        m.items = MenuItemsFor(players, m.player, client_.OwnPlayerId());
    } else if (m.hoveredItem == 0) {
        m.open = false;
        m.player = -1;
        m.playerId = 0;
    }
}

int TLobbyScene::MenuItemAt(const TMenuState& m, int32_t w, int32_t mx, int32_t my) const {
    if (!m.open) return 0;
    const int32_t x = w - MenuX;
    const int32_t itemWidth = WidthOf(menuItem_, MenuItemWidth);
    int hovered = 0;
    // Stops at the first empty slot. For a row at y 94 the menu top is 95, so item 1 covers y 95
    // to 130 and item 2 covers 137 to 172; the 6 pixels between them hit nothing.
    for (int k = 1; k <= 5 && m.items[k - 1] != MenuNone; ++k) {
        const int32_t top = m.top + MenuItemStep * (k - 1);
        if (x < mx && mx < x + itemWidth && top <= my && my < top + MenuItemHover) hovered = k;
    }
    return hovered;
}

// Works in stages, copying what it needs under one lock and releasing it before the next. The menu
// action and the link are carried out after stateLock_ and the chat lock are released, so the
// logic can call back into the screen without deadlocking on them.
void TLobbyScene::OnPress() {
    // What is under the mouse now, not where the last frame left it: a
    // click that comes with its move lands where the player aimed.
    int32_t mx, my, w;
    {
        TUILock lock;
        mx = UI().curMouseX;
        my = UI().curMouseY;
        w = UI().screenWidth;
    }
    TPlayerHit hit;
    {
        TLockGuard guard(client_.Lock());
        hit = PlayerAt(PlayerRows(client_.Players()), w - ListX, mx, my);
    }
    int code = 0;
    int32_t playerId = 0;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        // The rest time restarts just when the hovered player changes; moving within one player's
        // row does not delay the menu.
        if (hit.index != menu_.hoveredPlayer) menu_.hoverChangeTime = TickCount();
        menu_.hoveredPlayer = hit.index;
        menu_.hoveredRowY = hit.rowY;
        menu_.hoveredItem = MenuItemAt(menu_, w, mx, my);
        // A press on a player opens his menu without waiting for MenuRestMs.
        if (menu_.hoveredPlayer >= 0) OpenMenuForHovered(menu_);
        if (menu_.open && menu_.hoveredItem > 0) {
            // hoveredItem counts from 1 and the array from 0, with 0 kept for no item.
            code = menu_.items[menu_.hoveredItem - 1];
            playerId = menu_.playerId;
        }
    }
    if (code != 0) logic_.PerformMenuItem(code, playerId);
    std::string link;
    {
        TLockGuard guard(chat_.Lock());
        const int k = chat_.LinkAt(mx, my);
        // The link is copied out because the items may change once the chat lock is released.
        if (k >= 0) link = chat_.items[k].link;
    }
    if (!link.empty()) logic_.FollowLink(link);
}

void TLobbyScene::TrackMenu(int32_t w, int32_t mx, int32_t my) {
    const int64_t now = TickCount();
    std::lock_guard<std::mutex> guard(stateLock_);
    // Acts when the hover has been unchanged for over a second and differs from the menu's player.
    // Leaving the list sets the hovered player to -1, so the menu closes after that second, unless
    // the mouse has reached one of its items. That gives time to cross from the list to the menu.
    if (now - menu_.hoverChangeTime > MenuRestMs && menu_.player != menu_.hoveredPlayer)
        OpenMenuForHovered(menu_);
    menu_.hoveredItem = MenuItemAt(menu_, w, mx, my);
}

// ---------------------------------------------------------------------------
// Drawing

void TLobbyScene::PlaceControls(int32_t w, int32_t h) {
    TUILock lock;
    PlaceControl("Lobby\\Search", w - 384, 0, true);
    PlaceControl("Lobby\\Logout", w - 248, 0, true);
    PlaceControl("Lobby\\Options", w - 147, 0, true);
    PlaceControl("Lobby\\Send", w - 430, h - 33, false);
    PlaceControl("Lobby\\Clear", w - 346, h - 33, false);
    if (!chatBox_) return;
    const std::string recipient = PrivateRecipient();
    chatBox_->x = recipient.empty() ? ChatBoxX : ChatBoxRecipientX;
    chatBox_->y = h - 28;
    // The width shrinks by the 150 pixels that x moves right, so the right edge stays put. At w
    // 1024 the box spans 32 + 544 or 182 + 394, both ending at 576, left of the Send button at
    // 594.
    chatBox_->width = w - ChatBoxRightMargin - (recipient.empty() ? 0 : RecipientNarrowing);
}

void TLobbyScene::DrawChat(TDXPainter8* p, int32_t h, int32_t mx, int32_t my) {
    TLockGuard guard(chat_.Lock());
    const int hovered = chat_.LinkAt(mx, my);
    const int32_t offset = chat_.scrollOffset;
    if (p) {
        p->SetFont(MainFont.font);
        for (size_t i = 0; i < chat_.items.size(); ++i) {
            const TLobbyChat::TTextItem& item = chat_.items[i];
            const int32_t y = item.y + offset;
            // Skips lines outside the visible part; the margin of 20 above the top keeps a partly
            // visible line drawn.
            if (item.text.empty() || y < -20 || y > h - 20) continue;
            TColor color = item.color;
            if (static_cast<int>(i) == hovered) {
                color = ColorMult(color, HoverTint);
                p->DrawLine(static_cast<float>(item.x + 1), static_cast<float>(y + 18),
                            static_cast<float>(item.x + item.width), static_cast<float>(y + 18),
                            ShadowColor);
            }
            const bool right = (item.flags & ChatItemRightAligned) != 0;
            // Right-aligned text is anchored at its right edge, so x is moved there. The
            // underlines below use item.x and are the same for both alignments.
            const int32_t x = right ? item.x + item.width : item.x;
            const uint8_t align = right ? AlignRight : AlignLeft;
            p->TextOut(x + 1, y + 1, ShadowColor, item.text, align, 0);
            p->TextOut(x, y, color, item.text, align, 0);
            if (item.IsLink())
                p->DrawLine(static_cast<float>(item.x), static_cast<float>(y + 17),
                            static_cast<float>(item.x + item.width - 1), static_cast<float>(y + 17),
                            color);
        }
    }
    // New lines scroll in a pixel a frame.
    if (chat_.nextLineY + chat_.scrollOffset > h - 50) --chat_.scrollOffset;
}

void TLobbyScene::DrawPlayerList(TDXPainter8* p, int32_t w, int32_t mx, int32_t my) {
    const int32_t x = w - ListX;
    TPlayerHit hit;
    {
        TLockGuard guard(client_.Lock());
        const std::vector<TChatPlayer>& players = client_.Players();
        const std::vector<TPlayerRow> rows = PlayerRows(players);
        // Rows, hit test and drawing share one hold of the client's lock, so the row indexes stay
        // valid for players.
        hit = PlayerAt(rows, x, mx, my);
        if (p) {
            p->SetFont(MainFont.font);
            auto line = [&](int index, int32_t y) {
                const TColor color = index == hit.index ? NameHoverColor : NameColor;
                p->TextOut(x + 18, y, color, players[index].name, AlignLeft, 0);
                p->TextOut(x + 190, y, color, std::to_string(players[index].level), AlignCenter, 0);
            };
            for (const TPlayerRow& row : rows) {
                const bool hovered =
                    hit.index == row.first || (row.second >= 0 && hit.index == row.second);
                if (row.second < 0) {
                    DrawAt(p, playerBox_, x, row.y, hovered ? RowHoverTint : RowTint);
                    line(row.first, row.y + 5);
                } else {
                    DrawAt(p, duelBox_, x, row.y, hovered ? RowHoverTint : RowTint);
                    line(row.first, row.y + 7);
                    line(row.second, row.y + 34);
                }
            }
        }
    }
    // Taken after the client's lock is released, to keep the order that OpenMenuForHovered relies
    // on.
    std::lock_guard<std::mutex> guard(stateLock_);
    if (hit.index != menu_.hoveredPlayer) menu_.hoverChangeTime = TickCount();
    menu_.hoveredPlayer = hit.index;
    menu_.hoveredRowY = hit.rowY;
}

void TLobbyScene::DrawMenu(TDXPainter8* p, int32_t w) {
    if (!p) return;
    // Works on a copy, so stateLock_ is not held while drawing.
    const TMenuState m = Menu();
    if (!m.open) return;
    const int32_t x = w - MenuX;
    p->SetFont(MainFont.font);
    // Must walk the items with the same limits and steps as MenuItemAt, or the highlighted item
    // would not be the one clicked. The picture starts 6 pixels above the sensitive area.
    for (int k = 1; k <= 5 && m.items[k - 1] != MenuNone; ++k) {
        const int32_t top = m.top + MenuItemStep * (k - 1);
        const bool hovered = k == m.hoveredItem;
        DrawAt(p, hovered ? menuItemOver_ : menuItem_, x, top - 6);
        p->TextOut(x + 32, top + 6, hovered ? MenuTextHoverColor : MenuTextColor,
                   MenuItemText(m.items[k - 1]), AlignLeft, 0);
    }
}

// The order of calls matters. Later pictures cover earlier ones, so the top bar hides chat lines
// that scroll under it. DrawPlayerList must come before TrackMenu, which reads the hover it
// records, and DrawMenu comes last of the three to show the result in the same frame. A null
// painter skips the drawing, but the hover and menu state are still updated.
void TLobbyScene::Render() {
    int32_t w, h, mx, my;
    {
        TUILock lock;
        const TUIState& ui = UI();
        w = ui.screenWidth;
        h = ui.screenHeight;
        mx = ui.curMouseX;
        my = ui.curMouseY;
    }
    TDXPainter8* p = UIPainter();
    const TPoint bg = BackgroundOffset(VideoMode);
    DrawAt(p, background_, bg.x, bg.y);
    // Comes before TUIScene::Render, so the base class works with this frame's positions.
    PlaceControls(w, h);
    DrawChat(p, h, mx, my);
    DrawAt(p, chatFrame_, w - WidthOf(chatFrame_) - 224, h - HeightOf(chatFrame_));
    DrawAt(p, playerList_, w - WidthOf(playerList_), TopBarHeight);
    DrawAt(p, topBar_, 0, 0);
    if (const std::string recipient = PrivateRecipient(); !recipient.empty() && p) {
        int32_t boxX = ChatBoxRecipientX, boxY = h - 28;
        {
            TUILock lock;
            if (chatBox_) {
                boxX = chatBox_->x;
                boxY = chatBox_->y;
            }
        }
        p->SetFont(MainFont.font);
        p->TextOut(boxX - 10, boxY, RecipientColor, "To " + recipient + ":", AlignRight, 0);
    }
    DrawPlayerList(p, w, mx, my);
    TrackMenu(w, mx, my);
    DrawAt(p, listOverlay_, w - WidthOf(listOverlay_), TopBarHeight);
    DrawMenu(p, w);
    TUIScene::Render();
    DrawAt(p, leftBorder_, 0, TopBarHeight);
}

// ---------------------------------------------------------------------------
// The game's lobby

TLobbyScene* LobbyScene() {
    return theLobby.load();
}

// Does nothing while no lobby has been loaded.
void ShowLobby(TUIScene& from) {
    if (TLobbyScene* lobby = LobbyScene()) lobby->ShowLobby(from);
}

}  // namespace orv
