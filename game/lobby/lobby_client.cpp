/*
 * Speaks the client side of the lobby protocol: it connects, sends requests and turns incoming
 * messages into player lists, proposals, chat and duel data. A caller builds and sends a login or
 * account record, waits until state_ leaves psWaiting, then calls the matching Finish method.
 * Incoming data runs from HandleNetEvent through Dispatch to one handler, which changes the tables
 * under lock_ and queues notices; Flush passes these to the hooks once the lock is released.
 * Methods that hold lock_ call others that take it again, so the lock must let its own thread
 * re-enter.
 */
#include "game/lobby/lobby_client.h"

#include <algorithm>
#include <fstream>

#include "engine/core/clock.h"
#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/message_box.h"
#include "engine/core/text_utils.h"
#include "engine/net/address.h"
#include "engine/net/connection.h"
#include "engine/net/network.h"
#include "engine/net/network_service.h"

namespace orv {
namespace {

// Bound for the chat and name queues, which would otherwise grow without limit when nobody takes
// the texts.
constexpr size_t MaxQueuedTexts = 256;
constexpr int64_t ConnectWaits[] = {1500, 3000, 5200};  // ms after the start of resolving

bool ValidWireCard(int32_t card) {
    return card == SkipCard || (card >= 1 && card <= LastCardId);
}

// Any byte other than ProposeDuel is read as a training, so a kind from the wire and a stored one
// can be compared even when the sender used an unexpected value.
uint8_t NormalKind(uint8_t kind) {
    return kind == ProposeDuel ? ProposeDuel : ProposeTraining;
}

std::vector<uint8_t> Message(std::initializer_list<uint8_t> head) {
    return std::vector<uint8_t>(head);
}

void AppendInt32(std::vector<uint8_t>& m, int32_t v) {
    uint8_t b[4];
    PutInt32(b, v);
    m.insert(m.end(), b, b + 4);
}

}  // namespace

TLobbyClient::TLobbyClient(TLobbyClientOptions options) : options_(std::move(options)) {
    if (options_.useDefaultHooks) {
        // The defaults fill in just the hooks left empty; a hook given by the owner stays.
        if (!options_.hooks.signal)
            options_.hooks.signal = [](const std::string& name, TEventTag tag) {
                Signal(name, tag);
            };
        if (!options_.hooks.showMessage)
            options_.hooks.showMessage = [](const std::string& text) {
                ShowMessageBox(text, "Orvandel", MbOk);
            };
    }
    // With a network of the owner's own no handler is registered, and the owner must call
    // HandleNetEvent itself.
    if (!options_.network) {
        // The program's connection reports through the event manager; queued,
        // so its messages are handled by the thread that made the client.
        AddEventHandler(
            "NET\\CONN",
            [this](const std::string& name, TEventTag tag) {
                // The event may have waited in the queue or belong to another connection of the
                // program, so its tag is compared with the current id first.
                if (static_cast<TConnectionId>(tag) != connectionId_.load()) return;
                std::string upper = UpperCase(name);
                TNetEvent e;
                e.connection = static_cast<TConnectionId>(tag);
                if (upper == "NET\\CONN\\USERMSG")
                    e.kind = TNetEventKind::Message;
                else if (upper == "NET\\CONN\\CONNECTIONBROKEN")
                    e.kind = TNetEventKind::Broken;
                else if (upper == "NET\\CONN\\CONNECTIONCLOSED")
                    e.kind = TNetEventKind::Closed;
                else
                    return;
                HandleNetEvent(e);
            },
            EventQueued, this);
    }
}

TLobbyClient::~TLobbyClient() {
    // The handlers go first, because their lambda holds this and must not be called on a client
    // that is being destroyed.
    RemoveEventHandlers(this);
    TLockGuard guard(lock_);
    connection_.reset();
}

void TLobbyClient::SetHooks(const TLobbyHooks& hooks) {
    TLockGuard guard(lock_);
    // An empty member means "leave as it is", so one hook can be replaced without repeating the
    // rest; a hook cannot be removed this way.
    if (hooks.signal) options_.hooks.signal = hooks.signal;
    if (hooks.showMessage) options_.hooks.showMessage = hooks.showMessage;
    if (hooks.closeMessage) options_.hooks.closeMessage = hooks.closeMessage;
    if (hooks.accountCreated) options_.hooks.accountCreated = hooks.accountCreated;
}

void TLobbyClient::SetLookupDigest(const TLookupDigest& digest) {
    TLockGuard guard(lock_);
    options_.lookupDigest = digest;
}

void TLobbyClient::SetSettings(TControlFile* settings) {
    TLockGuard guard(lock_);
    // The pointer is kept, not the contents: the control file must outlive its use in FinishLogin.
    // With null the last login is simply not stored.
    options_.settings = settings;
}

void TLobbyClient::SetServerConfigPath(const std::string& path) {
    TLockGuard guard(lock_);
    // Takes effect at the next ReadServerConfig, which runs before a connect and before a login or
    // account record is built.
    options_.serverConfigPath = path;
}

TNetwork& TLobbyClient::Network() const {
    return options_.network ? *options_.network : DefaultNetwork();
}

// ---------------------------------------------------------------------------
// Notices raised after the lock

void TLobbyClient::Raise(const std::string& name, TEventTag tag) {
    // Handlers call this under lock_, so the hook is not run here; Flush delivers the notices
    // later in the order they were added.
    notices_.push_back({TNotice::Event, name, tag});
}

void TLobbyClient::Box(const std::string& text) {
    notices_.push_back({TNotice::Message, text, 0});
}

// The queue is swapped out under the lock and the hooks run without it, because a hook may show a
// message box or wait for another thread that needs the client. The try stands inside the loop, so
// one failing hook does not keep the remaining notices back.
void TLobbyClient::Flush() {
    std::vector<TNotice> pending;
    {
        TLockGuard guard(lock_);
        pending.swap(notices_);
    }
    for (const TNotice& n : pending) {
        try {
            if (n.kind == TNotice::Event)
                SignalNow(n.text, n.tag);
            else if (n.kind == TNotice::Message)
                ShowNow(n.text);
            else if (options_.hooks.closeMessage)
                options_.hooks.closeMessage();
        } catch (const std::exception& e) {
            LogLineAlways("ERROR! INET1: " + ExceptionMessage(e));
        }
    }
}

void TLobbyClient::ShowNow(const std::string& text) {
    if (options_.hooks.showMessage) options_.hooks.showMessage(text);
}

void TLobbyClient::SignalNow(const std::string& name, TEventTag tag) {
    if (options_.hooks.signal) options_.hooks.signal(name, tag);
}

// The oldest text gives way: with 256 queued, the next push drops the first one.
void TLobbyClient::PushBounded(std::deque<std::string>& q, const std::string& s) {
    q.push_back(s);
    while (q.size() > MaxQueuedTexts)
        q.pop_front();
}

// ---------------------------------------------------------------------------
// Connecting

void TLobbyClient::EnsureConnection() {
    TLockGuard guard(lock_);
    // The connection is made once and used again for later logins, so connectionId_ stays the same
    // for the handlers that compare with it.
    if (connection_) return;
    if (!options_.network) {
        StopNetwork();
        StartNetwork(0);
        // Remembers that this client started the program's network, so that ShutdownNetwork stops
        // it and leaves a network given in the options alone.
        networkStarted_ = true;
    }
    connection_ = std::make_unique<TConnection>(Network(), false);
    connectionId_ = connection_->Id();
}

// The first line of the file is the server's address, and a blank one leaves the default. Later
// lines are tried as keys: those that do not parse are skipped and the last good one wins. An
// address or key set in the options goes before the file. The file is read without the lock, and
// the two results are stored together at the end.
void TLobbyClient::ReadServerConfig() {
    std::string address = options_.defaultServer;
    std::optional<TServerPublicKey> key;
    try {
        std::ifstream in(options_.serverConfigPath);
        std::string line;
        if (in && std::getline(in, line)) {
            line = TrimText(line);
            if (!line.empty()) address = line;
            while (std::getline(in, line)) {
                if (auto k = ParsePublicKeyText(TrimText(line))) key = k;
            }
        }
    } catch (const std::exception&) {
        // An unreadable server.cfg leaves the defaults.
    }
    if (!options_.serverAddress.empty()) address = options_.serverAddress;
    if (options_.serverKey) key = options_.serverKey;
    TLockGuard guard(lock_);
    serverAddress_ = address;
    serverKey_ = key;
}

// Begins connecting and returns without waiting for the answer, so true means "under way or
// already connected" and the caller must still watch IsConnected. False means that the address
// could not be resolved or the key is missing; the reason has then been shown and state_ is
// psNoAddress.
bool TLobbyClient::StartConnect() {
    EnsureConnection();
    ReadServerConfig();
    std::string address = ServerAddress();
    ShowNow("Connecting to server:\r" + address);
    if (IsConnected()) return true;
    // Set before the address is resolved, so a slow lookup uses up part of the ConnectWaits times.
    connectStart_ = TickCount();
    TNetAddress peer = ResolveAddress(address);
    if (peer.address == 0) {
        SignalNow("INETSERVICE\\CANTCONNECT", 0);
        state_ = psNoAddress;
        ShowNow("Error: can't find server:\r" + address);
        return false;
    }
    // An address without a port means the lobby's own port.
    if (peer.port == 0) peer.port = LobbyServerPort;
    std::optional<TServerPublicKey> key;
    {
        TLockGuard guard(lock_);
        key = serverKey_;
    }
    if (!key) {
        // Without the server's key no session can be sealed: nothing is sent.
        state_ = psNoAddress;
        ShowNow("Error: server.cfg holds no key of the server");
        return false;
    }
    state_ = psConnecting;
    TLockGuard guard(lock_);
    // Kept for RepeatConnect, which calls the same address again without another lookup.
    peer_ = peer;
    connection_->Connect(peer, *key);
    return true;
}

// Does nothing once the connection stands, so a repeat that comes just after the server's answer
// does not disturb it.
void TLobbyClient::RepeatConnect() {
    TLockGuard guard(lock_);
    if (connection_ && !connection_->Connected() && serverKey_)
        connection_->Connect(peer_, *serverKey_);
}

// Ends the attempt for both kinds of caller, the blocking ConnectToServer and a polling owner. The
// lock covers just the disconnect; the signal and the text go out after it is released.
void TLobbyClient::GiveUpConnect() {
    {
        TLockGuard guard(lock_);
        if (connection_) connection_->Disconnect(false);
    }
    SignalNow("INETSERVICE\\NOREPLY", 0);
    state_ = psNoReply;
    ShowNow("Cannot connect to server:\r" + ServerAddress());
}

bool TLobbyClient::IsConnected() const {
    TLockGuard guard(lock_);
    return connection_ && connection_->Connected();
}

bool TLobbyClient::Disconnecting() const {
    TLockGuard guard(lock_);
    // True while a disconnect has been asked for but is not yet carried out. A caller who wants a
    // fresh connection waits for this to pass as well as for IsConnected to turn false.
    return connection_ && connection_->State() == ConnDisconnectWanted;
}

// Counts as 0 without a live connection, so a caller who waits for the queue to empty is not held
// up by a link that is gone.
size_t TLobbyClient::QueuedDatagrams() const {
    TLockGuard guard(lock_);
    if (!connection_) return 0;
    std::optional<TConnectionInfo> info = connection_->Info();
    return info && info->connected ? info->queuedDatagrams : 0;
}

// The blocking form of connecting. The limits count from connectStart_, not from the last repeat:
// it waits until 1500 ms, repeats, waits until 3000, repeats, waits until 5200 and gives up, which
// makes three attempts in all.
bool TLobbyClient::ConnectToServer() {
    if (!StartConnect()) return false;
    for (size_t i = 0; i < std::size(ConnectWaits); ++i) {
        while (!IsConnected() && TickCount() - connectStart_ < ConnectWaits[i])
            SleepMs(50);
        if (IsConnected()) return true;
        if (i + 1 < std::size(ConnectWaits)) RepeatConnect();
    }
    GiveUpConnect();
    return false;
}

// Changes neither state_ nor loggedIn_ itself, so a refusal can still be read after this call;
// Logout clears loggedIn_ on its own.
void TLobbyClient::Disconnect() {
    TLockGuard guard(lock_);
    if (connection_) connection_->Disconnect(false);
}

// ---------------------------------------------------------------------------
// Login and account creation

bool TLobbyClient::BuildLogin(const std::string& login, const std::string& password,
                              std::vector<uint8_t>& message) {
    // Read again here because Login builds the record before any connect, when serverKey_ may not
    // have been loaded yet.
    ReadServerConfig();
    std::optional<TServerPublicKey> key;
    {
        TLockGuard guard(lock_);
        key = serverKey_;
    }
    // Too long a password throws, while a missing key returns false. The longest allowed is 30
    // characters, the same limit as in CheckNewAccount.
    if (password.size() >= 31) throw EError("Too long string!");
    if (!key) {
        ShowNow("Error: server.cfg holds no key of the server");
        return false;
    }
    TLoginRecord r;
    r.login = login.substr(0, MaxLoginLength);
    r.block = PasswordBlock(password);
    {
        TLockGuard guard(lock_);
        r.lookupDigest = options_.lookupDigest;
    }
    auto record = EncodeLoginRecord(r);
    // The first byte is the message type and the record follows it. The caller's vector is written
    // on success only.
    message.assign(1, lobby_msg::Login);
    message.insert(message.end(), record.begin(), record.end());
    return true;
}

void TLobbyClient::SendBuiltLogin(const std::string& login, const std::vector<uint8_t>& message) {
    state_ = psPreparing;
    {
        TLockGuard guard(lock_);
        // Two forms are kept: the cut login, as the server gets it, finds the own entry in the
        // player list, and the typed one is what FinishLogin stores for next time.
        ownLogin_ = login.substr(0, MaxLoginLength);
        typedLogin_ = login;
    }
    LogLineAlways("Login data sending");
    Send(message, SendPrivate);
    state_ = psWaiting;
}

// Does not wait. After true the owner polls State until it leaves psWaiting and then calls
// FinishLogin; false means that nothing was sent.
bool TLobbyClient::SendLogin(const std::string& login, const std::string& password) {
    std::vector<uint8_t> message;
    if (!BuildLogin(login, password, message)) return false;
    SendBuiltLogin(login, message);
    return true;
}

// There is no time limit here. The wait ends when HandleNetEvent, running elsewhere, sets state_
// to accepted, refused or broken.
void TLobbyClient::WaitWhileWaiting() {
    while (state_.load() == psWaiting)
        SleepMs(50);
}

void TLobbyClient::Login(const std::string& login, const std::string& password) {
    // The record is built first, so bad input never opens a connection.
    std::vector<uint8_t> message;
    if (!BuildLogin(login, password, message)) return;
    if (!ConnectToServer()) return;
    SleepMs(200);
    SendBuiltLogin(login, message);
    WaitWhileWaiting();
    FinishLogin();
}

// To be called once state_ has left psWaiting. An accepted login becomes psLoggedIn and goes on
// into the lobby, a refused one shows the server's error, and anything else, such as a broken
// link, is just disconnected without a message.
void TLobbyClient::FinishLogin() {
    int32_t s = state_.load();
    if (s == psAccepted) {
        std::string login = OwnLogin(), typed;
        {
            TLockGuard guard(lock_);
            typed = typedLogin_;
        }
        LogLine("Logged as " + login);
        state_ = psLoggedIn;
        if (options_.hooks.closeMessage) options_.hooks.closeMessage();
        if (options_.settings) {
            // A failure to save is logged and no more: the login itself has succeeded, and the
            // player should still reach the lobby.
            try {
                options_.settings->WriteString("Player\\LastLogin", typed);
                options_.settings->Save();
            } catch (const std::exception& e) {
                LogLineAlways("Cannot store the last login: " + ExceptionMessage(e));
            }
        }
        loggedIn_ = true;
        SignalNow("UI\\NEWGAME\\LOGGED", 0);
        EnterLobby();
    } else if (s == psRefused) {
        std::string error = LastServerError();
        ShowNow("Error " + error);
        LogLineAlways("Login error: " + error);
        Disconnect();
    } else {
        Disconnect();
    }
}

// Tests run in a fixed order and the first failure is the one shown. A three-character password
// that differs from its confirmation is reported as too short, provided its characters are
// allowed.
bool TLobbyClient::CheckNewAccount(const TNewAccountFields& f) {
    const char* error = nullptr;
    if (f.login.size() < 3 || f.login.size() > 25)
        error = "Error: login should contain 3-25 characters.";
    else if (!HasOnlyNameCharacters(f.login))
        error = "Error: login contains unallowed character(s).";
    else if (!HasOnlyNameCharacters(f.password))
        error = "Error: password contains unallowed character(s).";
    else if (f.password.size() < 5 || f.password.size() > 30)
        error = "Error: password should contain 5-30 characters.";
    else if (f.password != f.confirm)
        error = "Error: password confirmation does not match.";
    if (error) ShowNow(error);
    return error == nullptr;
}

bool TLobbyClient::BuildNewAccount(const TNewAccountFields& f, std::vector<uint8_t>& message) {
    // The fields are checked before anything else, so bad input is reported even when server.cfg
    // holds no key.
    if (!CheckNewAccount(f)) return false;
    ReadServerConfig();
    std::optional<TServerPublicKey> key;
    {
        TLockGuard guard(lock_);
        key = serverKey_;
    }
    if (!key) {
        ShowNow("Error: server.cfg holds no key of the server");
        return false;
    }
    TNewAccountRecord r;
    r.login = f.login.substr(0, MaxLoginLength);
    // The record has one byte for the portrait: 300 becomes 255 and -1 becomes 0 instead of
    // wrapping round.
    r.portrait = static_cast<uint8_t>(std::clamp(f.portrait, 0, 255));
    r.email = f.email;
    r.fullName = f.fullName;
    // The age is free text, and whatever is not a plain number counts as 0 without an error. "25"
    // gives 25, "25 years" gives 0 because stol stops after two characters, "2000" is limited to
    // 1000, and an empty text makes stol throw.
    try {
        size_t used = 0;
        long age = std::stol(TrimText(f.age), &used);
        r.age =
            used == TrimText(f.age).size() ? static_cast<int32_t>(std::clamp(age, 0L, 1000L)) : 0;
    } catch (const std::exception&) {
        r.age = 0;
    }
    r.location = f.location;
    r.block = PasswordBlock(f.password);
    auto record = EncodeNewAccountRecord(r);
    message.assign(1, lobby_msg::NewAccount);
    message.insert(message.end(), record.begin(), record.end());
    return true;
}

void TLobbyClient::SendBuiltNewAccount(const std::string& login,
                                       const std::vector<uint8_t>& message) {
    state_ = psPreparing;
    {
        TLockGuard guard(lock_);
        ownLogin_ = login;
        typedLogin_ = login;
    }
    LogLineAlways("NewAcc data sending");
    Send(message, SendPrivate);
    state_ = psWaiting;
}

// Like SendLogin it does not wait; the owner watches State and then calls FinishNewAccount. When
// it returns false the reason has gone to showMessage.
bool TLobbyClient::SendNewAccount(const TNewAccountFields& fields) {
    std::vector<uint8_t> message;
    if (!BuildNewAccount(fields, message)) return false;
    SendBuiltNewAccount(fields.login, message);
    return true;
}

void TLobbyClient::CreateAccount(const TNewAccountFields& fields) {
    std::vector<uint8_t> message;
    if (!BuildNewAccount(fields, message)) return;
    if (!ConnectToServer()) return;
    SleepMs(200);
    SendBuiltNewAccount(fields.login, message);
    WaitWhileWaiting();
    FinishNewAccount();
}

// The connection is closed after success as well as after failure, so a login with the new account
// needs a new connection.
void TLobbyClient::FinishNewAccount() {
    int32_t s = state_.load();
    if (s == psAccepted) {
        ShowNow("Account created!");
        SignalNow("UI\\NEWACC\\CANCEL\\CLICK", 0);
        if (options_.hooks.accountCreated) options_.hooks.accountCreated(OwnLogin());
    } else if (s == psRefused) {
        std::string error = LastServerError();
        ShowNow("Error " + error);
        LogLineAlways("Login error: " + error);
    }
    Disconnect();
}

void TLobbyClient::Logout() {
    loggedIn_ = false;
    Disconnect();
}

void TLobbyClient::ShutdownNetwork() {
    bool wasConnected = false;
    {
        TLockGuard guard(lock_);
        if (connection_ && connection_->Connected()) {
            connection_->Disconnect(true);
            wasConnected = true;
        }
    }
    // The lock is free during this pause, so other threads can still use the client while the
    // disconnect goes out, before the network is stopped.
    if (wasConnected) SleepMs(50);
    TLockGuard guard(lock_);
    // The flag is cleared with the stop, so a second call does not stop the network twice.
    if (networkStarted_) {
        StopNetwork();
        networkStarted_ = false;
    }
}

// ---------------------------------------------------------------------------
// Sending

void TLobbyClient::Send(const std::vector<uint8_t>& message, TSendFlags flags) {
    TLockGuard guard(lock_);
    // Tests that a connection object exists, not that it is connected. Methods that change a table
    // or a flag after sending rely on this throw to leave it unchanged.
    if (!connection_)
        throw EWarning("Can't send data: not connected 0 status=" + std::to_string(ConnIdle));
    connection_->SendData(message.data(), message.size(), LobbySendDelayMs, flags);
}

// Proposing, accepting, rejecting and cancelling share this layout of six bytes: the type, the
// kind and the player's id in four bytes.
void TLobbyClient::SendProposalMessage(uint8_t type, uint8_t kind, int32_t id) {
    std::vector<uint8_t> m = Message({type, kind});
    AppendInt32(m, id);
    Send(m);
}

// Starts a new stay in the lobby: old proposals in both directions are forgotten, the player list
// is asked for anew and auto-search counts as off. Also used after a duel. The tables are numbered
// from 1, so index 0 is not touched.
void TLobbyClient::EnterLobby() {
    TLockGuard guard(lock_);
    for (int i = 1; i <= MaxProposals; ++i)
        incoming_[i] = own_[i] = TProposalEntry{};
    Send(Message({lobby_msg::EnterLobby, 1}));
    Send(Message({lobby_msg::PlayerList}));
    autoSearch_ = false;
}

void TLobbyClient::SetAutoSearch(bool on) {
    TLockGuard guard(lock_);
    Send(Message({on ? lobby_msg::SearchOn : lobby_msg::SearchOff}));
    // Set after the send, so the flag does not claim a search when Send has thrown.
    autoSearch_ = on;
}

// Returns the place in the own table, or 0 when it is full. Repeating an open proposal of the same
// kind sends nothing and returns its old place; the same player with the other kind takes a second
// place.
int TLobbyClient::Propose(int32_t playerId, uint8_t kind) {
    TLockGuard guard(lock_);
    for (int i = 1; i <= MaxProposals; ++i)
        if (own_[i].playerId == playerId && own_[i].kind == kind && !own_[i].Free()) return i;
    for (int i = 1; i <= MaxProposals; ++i) {
        if (!own_[i].Free()) continue;
        own_[i] = {kind, playerId};
        SendProposalMessage(lobby_msg::Propose, kind, playerId);
        return i;
    }
    return 0;
}

// The entry stays in the table after this; the duel's start clears it, or the next EnterLobby. An
// index that is out of range or free is ignored.
void TLobbyClient::AcceptProposal(int index) {
    TLockGuard guard(lock_);
    if (index < 1 || index > MaxProposals || incoming_[index].Free()) return;
    SendProposalMessage(lobby_msg::Accept, incoming_[index].kind, incoming_[index].playerId);
}

void TLobbyClient::RejectProposal(int index) {
    TLockGuard guard(lock_);
    if (index < 1 || index > MaxProposals || incoming_[index].Free()) return;
    SendProposalMessage(lobby_msg::Reject, incoming_[index].kind, incoming_[index].playerId);
    // Freed at once, so the same player can propose again and the place is open to others.
    incoming_[index] = TProposalEntry{};
}

void TLobbyClient::CancelProposal(int index) {
    TLockGuard guard(lock_);
    if (index < 1 || index > MaxProposals || own_[index].Free()) return;
    SendProposalMessage(lobby_msg::Cancel, own_[index].kind, own_[index].playerId);
    own_[index] = TProposalEntry{};
}

// The answer comes later as a message of the same type; Dispatch then fills playerInfo_ and raises
// LOBBY\PLAYERINFO.
void TLobbyClient::RequestPlayerInfo(int32_t playerId) {
    std::vector<uint8_t> m = Message({lobby_msg::PlayerInfo});
    AppendInt32(m, playerId);
    Send(m);
}

void TLobbyClient::UpdateProfile(const TProfile& profile) {
    auto record = EncodeProfile(profile);
    std::vector<uint8_t> m = Message({lobby_msg::Profile});
    m.insert(m.end(), record.begin(), record.end());
    Send(m);
}

void TLobbyClient::SendTurn(int card, int slot, int power) {
    TLockGuard guard(lock_);
    // On the wire a slot is numbered from the mover's side (its own side 1..6).
    int wireSlot = duel_ && duel_->localPlayer == 1 ? MirrorSlot(slot) : slot;
    // Eleven bytes: two for the types, the card from byte 2, the slot from byte 6 and the power at
    // byte 10, the places where HandleDuelMessage reads them. A power of 300 goes out as 255.
    std::vector<uint8_t> m = Message({lobby_msg::Duel, dmTurn});
    AppendInt32(m, card);
    AppendInt32(m, wireSlot);
    m.push_back(static_cast<uint8_t>(std::clamp(power, 0, 255)));
    Send(m);
}

void TLobbyClient::SendSurrender() {
    Send(Message({lobby_msg::Duel, dmSurrender}));
}

// The recipient chooses the message: the opponent is reached through the duel, an empty name means
// the lobby's common chat, and any other name makes it private. In a private message a zero byte
// ends the name, so the receiver can tell where the text begins.
void TLobbyClient::SendChat(const std::string& text, const std::string& recipient) {
    std::vector<uint8_t> m;
    if (recipient == OpponentRecipient()) {
        LogLine("Msg to opponent: " + text);
        m = Message({lobby_msg::Duel, dmChat});
    } else {
        LogLine("Msg to [" + recipient + "]: " + text);
        if (recipient.empty()) {
            m = Message({lobby_msg::Chat});
        } else {
            m = Message({lobby_msg::PrivateChat});
            m.insert(m.end(), recipient.begin(), recipient.end());
            m.push_back(0);
        }
    }
    m.insert(m.end(), text.begin(), text.end());
    Send(m);
}

// ---------------------------------------------------------------------------
// Receiving

void TLobbyClient::HandleNetEvent(const TNetEvent& event) {
    // A late event of an earlier connection must not mark the present one as broken.
    if (event.connection != connectionId_.load() || event.connection == NoConnection) return;
    switch (event.kind) {
        case TNetEventKind::Broken:
        case TNetEventKind::Closed:
            // A server that closes the link ends the session as a broken one does.
            state_ = psBroken;
            loggedIn_ = false;
            break;
        case TNetEventKind::Message:
            // Every waiting message: an event lost to a full queue loses nothing.
            for (;;) {
                std::optional<std::vector<uint8_t>> m = Network().TakeMessage(event.connection);
                if (!m) break;
                Dispatch(m->data(), m->size());
            }
            break;
        default:
            break;
    }
}

// Handles one message under the lock and then flushes the notices it caused. An exception from a
// handler is logged and goes no further, so one damaged message does not stop HandleNetEvent from
// taking the next.
void TLobbyClient::Dispatch(const uint8_t* data, size_t size) {
    {
        TLockGuard guard(lock_);
        try {
            // The handlers' pointer m leads into this copy, so it is good for the length of the
            // call and must not be kept.
            buffer_.assign(data, data + size);
            const uint8_t* m = buffer_.data();
            size_t n = buffer_.size();
            if (n == 0) {
                LogLine("Lobby: empty message dropped");
            } else {
                switch (m[0]) {
                    case lobby_msg::Duel:
                        HandleDuelMessage(m, n);
                        break;
                    case lobby_msg::Login:
                    case lobby_msg::NewAccount:
                        HandleAnswer(m, n);
                        break;
                    case lobby_msg::PlayerInfo:
                        if (n >= 1 + PlayerInfoSize) {
                            playerInfo_ = DecodePlayerInfo(m + 1);
                            Raise("LOBBY\\PLAYERINFO", 0);
                        }
                        break;
                    case lobby_msg::Error:
                        HandleServerError(m, n);
                        break;
                    case lobby_msg::Notice:
                        // A notice counts as an error only with 0 in its second byte; others are
                        // ignored.
                        if (n >= 2 && m[1] == 0) HandleServerError(m, n);
                        break;
                    case lobby_msg::PlayerList:
                        HandlePlayerList(m, n);
                        break;
                    case lobby_msg::PlayerEntered:
                        HandlePlayerEntered(m, n);
                        break;
                    case lobby_msg::PlayerLeft:
                        HandlePlayerLeft(m, n);
                        break;
                    case lobby_msg::Chat:
                    case lobby_msg::PrivateMessage:
                        HandleChat(m[0], m, n);
                        break;
                    case lobby_msg::DuelStarted:
                        HandleDuelStarted(m, n);
                        break;
                    case lobby_msg::Propose:
                        HandleProposal(m, n);
                        break;
                    case lobby_msg::DuelStart:
                        HandleDuelStart(m, n);
                        break;
                    case lobby_msg::Reject:
                    case lobby_msg::Cancel:
                        HandleProposalAnswer(m[0], m, n);
                        break;
                    case lobby_msg::Timeout:
                        // The tag is the byte that says who lost on time, and listeners compare it
                        // with the Timeout constants.
                        if (n >= 2) Raise("COMBAT\\TIMEOUT", m[1]);
                        break;
                    case lobby_msg::SearchOff:
                        autoSearch_ = false;
                        Raise("LOBBY\\AUTOSEARCHOFF", 0);
                        break;
                    default:
                        break;
                }
            }
        } catch (const std::exception& e) {
            LogLineAlways("ERROR! INET1: " + ExceptionMessage(e));
        }
    }
    Flush();
}

// Byte 1 is the code and the rest is the text: a code of 7 followed by "No" gives "7: No". Callers
// look for a certain error by its number and colon, so this form must stay.
std::string TLobbyClient::CodeAndText(const uint8_t* m, size_t n) {
    if (n < 2) return "0: ";
    return std::to_string(m[1]) + ": " + std::string(reinterpret_cast<const char*>(m + 2), n - 2);
}

void TLobbyClient::HandleDuelMessage(const uint8_t* m, size_t n) {
    if (n < 2) return;
    switch (m[1]) {
        case dmTurn: {
            if (n < TurnMessageSize) {
                LogLine("Lobby: turn message of " + std::to_string(n) + " bytes dropped");
                return;
            }
            int32_t card = GetInt32(m + 2), slot = GetInt32(m + 6);
            // Checked before use, since both numbers come from the network and later serve to pick
            // a card and a slot.
            if (!ValidWireCard(card) || slot < 0 || slot > SlotCount) {
                LogLine("Lobby: turn data out of range dropped: " + std::to_string(card) + " " +
                        std::to_string(slot));
                return;
            }
            // From the mover's side to ours: its slots 1..6 are our 7..12.
            int mirrored = slot >= 1 && slot <= 6 ? slot + 6 : slot - 6;
            // Two views are kept. turnData_ has the move as seen from our own side, opponentMove_
            // in the orientation of the dealt duel. Wire slot 3 becomes 9 in the first; for
            // localPlayer 0 the second is 9 too, while for localPlayer 1 it is mirrored once more.
            turnData_ = TTurnData{card, mirrored, m[10]};
            TTurnData move = turnData_;
            if (duel_ && duel_->localPlayer == 1) move.Slot = MirrorSlot(mirrored);
            // There is room for one move, which TakeOpponentMove empties; a newer one takes the
            // place of one not yet taken.
            opponentMove_ = move;
            Raise("COMBAT\\TURNDATA", 0);
            break;
        }
        case dmSurrender:
            Raise("COMBAT\\SURRENDERED", 0);
            break;
        case dmChat:
            chatText_.assign(reinterpret_cast<const char*>(m + 2), n - 2);
            // Queued besides being kept in chatText_, because the event is delivered later and a
            // newer text may have replaced the last one by then.
            PushBounded(chatTexts_, chatText_);
            Raise("COMBAT\\CHATMSG", 2);
            break;
        default:
            break;
    }
}

void TLobbyClient::HandleAnswer(const uint8_t* m, size_t n) {
    // An answer counts only while one is awaited; a stray one must not turn a finished login back
    // into an accepted or refused one.
    if (state_.load() != psWaiting) return;
    // A bare type byte means accepted, and anything longer carries a code and text. The error is
    // stored before state_ changes, so a thread that polls state_ does not read an older error.
    if (n == 1) {
        state_ = psAccepted;
    } else {
        lastError_ = CodeAndText(m, n);
        state_ = psRefused;
    }
}

void TLobbyClient::HandleServerError(const uint8_t* m, size_t n) {
    if (n < 2) return;
    std::string text = CodeAndText(m, n);
    // state_ is left alone: such an error concerns a single request and does not end the session.
    lastError_ = text;
    Box("Error: " + text);
    LogLineAlways("StdError: " + text);
}

void TLobbyClient::HandlePlayerList(const uint8_t* m, size_t n) {
    if (n < PlayerListHeader) return;
    size_t count = m[PlayerListCount];
    // The count comes from the server, so the whole length is tested before the first record is
    // decoded; a list that is cut short is dropped and the old one stays.
    if (PlayerListHeader + count * PlayerRecordWireSize > n) {
        LogLine("Lobby: player list of " + std::to_string(count) + " in " + std::to_string(n) +
                " bytes dropped");
        return;
    }
    ownId_ = GetInt32(m + PlayerListOwnId);
    players_.clear();
    // Players in a duel are paired in the order in which they come. With 5 free and 8 and 9
    // duelling, 8 waits until 9 arrives and the two become partners. One left without a second
    // keeps partner 0.
    int waiting = -1;
    for (size_t i = 0; i < count; ++i) {
        TWirePlayer w = DecodeWirePlayer(m + PlayerListHeader + i * PlayerRecordWireSize);
        players_.push_back({w.id, w.name, w.level, 0});
        if (!w.inDuel) continue;
        int index = static_cast<int>(players_.size()) - 1;
        if (waiting < 0) {
            waiting = index;
        } else {
            players_[waiting].partner = players_[index].id;
            players_[index].partner = players_[waiting].id;
            waiting = -1;
        }
    }
    // The own entry moves to index 0, where other code expects it. Partners are stored as ids and
    // not as positions, so the swap does not disturb them.
    std::string own = UpperCase(ownLogin_);
    for (size_t i = 1; i < players_.size(); ++i) {
        if (UpperCase(players_[i].name) == own) {
            std::swap(players_[0], players_[i]);
            break;
        }
    }
}

// Returns -1 for an unknown id. The index holds until the list next changes, since entries are
// inserted, swapped and erased.
int TLobbyClient::PlayerIndex(int32_t id) const {
    TLockGuard guard(lock_);
    for (size_t i = 0; i < players_.size(); ++i)
        if (players_[i].id == id) return static_cast<int>(i);
    return -1;
}

void TLobbyClient::HandlePlayerEntered(const uint8_t* m, size_t n) {
    if (n < PlayerEnteredSize) return;
    TWirePlayer w = DecodeWirePlayer(m + 2);
    int index = PlayerIndex(w.id);
    if (index < 0) {
        // A newcomer goes before the duelling players at the end of the list. With the own player,
        // a free one and a pair, pos runs from 4 down to 2 and the pair moves back by one.
        size_t pos = players_.size();
        while (pos > 0 && players_[pos - 1].partner != 0)
            --pos;
        // Index 0 stays this player's.
        if (pos == 0 && !players_.empty() && SameText(players_[0].name, ownLogin_)) pos = 1;
        players_.insert(players_.begin() + static_cast<std::ptrdiff_t>(pos),
                        TChatPlayer{w.id, w.name, w.level, 0});
        PushBounded(playerNotices_, w.name);
        Raise("LOBBY\\USERENTERED", static_cast<TEventTag>(pos));
        return;
    }
    TChatPlayer& p = players_[index];
    // A level that changed in the duel shows at once.
    p.level = w.level;
    // A listed player who enters again has come out of a duel, so the rest of the method frees
    // both sides of the pair.
    if (p.partner == 0) return;
    int32_t id = p.id;
    p.partner = 0;
    // HandleDuelStarted puts partners side by side, so a look at the two neighbours is enough.
    for (int k : {index - 1, index + 1}) {
        if (k >= 0 && k < static_cast<int>(players_.size()) && players_[k].partner == id)
            players_[k].partner = 0;
    }
}

void TLobbyClient::HandlePlayerLeft(const uint8_t* m, size_t n) {
    if (n < 6) return;
    int index = PlayerIndex(GetInt32(m + 2));
    if (index < 0) return;
    PushBounded(playerNotices_, players_[index].name);
    // The hook gets this after the erase below, because Flush runs later: the tag is the former
    // position, and the name must be taken from the notices.
    Raise("LOBBY\\USERLEFT", index);
    players_.erase(players_.begin() + index);
}

void TLobbyClient::HandleChat(uint8_t type, const uint8_t* m, size_t n) {
    chatText_.assign(reinterpret_cast<const char*>(m + 1), n - 1);
    // Dispatch has dropped empty messages, so n - 1 cannot go below zero.
    PushBounded(chatTexts_, chatText_);
    Raise("LOBBY\\ADDSTRING", type);
    if (type == lobby_msg::PrivateMessage) {
        // A private message raises two events, and a listener of either takes a text from the
        // queue, so it is queued twice.
        PushBounded(chatTexts_, chatText_);
        Raise("Combat\\ChatMsg", 3);
    }
}

void TLobbyClient::HandleDuelStarted(const uint8_t* m, size_t n) {
    if (n < 10) return;
    int32_t a = GetInt32(m + 2), b = GetInt32(m + 6);
    // A swap moves the player one place on and the loop meets it again there, so it travels to the
    // end. From own, A, B, C with a = A and b = B comes own, B, C, A and then own, C, A, B. Index
    // 0 is left out, as it belongs to the own player.
    for (int32_t id : {a, b})
        for (size_t i = 1; i + 1 < players_.size(); ++i)
            if (players_[i].id == id) std::swap(players_[i], players_[i + 1]);
    size_t size = players_.size();
    // The pair is linked only when both did arrive at the end in this order. If one of them is not
    // listed the test fails, and the mismatch is logged without touching any partner.
    if (size >= 2 && players_[size - 2].id == a && players_[size - 1].id == b) {
        players_[size - 2].partner = b;
        players_[size - 1].partner = a;
    } else if (size >= 2) {
        LogLine("Error DS1: " + std::to_string(size - 2) + " " +
                std::to_string(players_[size - 2].id) + " " +
                std::to_string(players_[size - 1].id));
    } else {
        LogLine("Error DS1: " + std::to_string(static_cast<int>(size) - 2));
    }
}

void TLobbyClient::HandleProposal(const uint8_t* m, size_t n) {
    if (n < ProposalMessageSize) return;
    uint8_t kind = NormalKind(m[1]);
    int32_t id = GetInt32(m + 2);
    if (id == 0) return;
    // A proposal that is already listed raises no second event. When the table is full a new one
    // is dropped without a notice.
    for (int i = 1; i <= MaxProposals; ++i)
        if (incoming_[i].playerId == id && incoming_[i].kind == kind) return;
    for (int i = 1; i <= MaxProposals; ++i) {
        if (!incoming_[i].Free()) continue;
        incoming_[i] = {kind, id};
        Raise("LOBBY\\ADDPROPOSAL", i);
        Raise("SOUND\\PLAY\\CHALLENGED", 0);
        return;
    }
}

void TLobbyClient::HandleProposalAnswer(uint8_t type, const uint8_t* m, size_t n) {
    if (n < ProposalMessageSize) return;
    uint8_t kind = NormalKind(m[1]);
    int32_t id = GetInt32(m + 2);
    if (id == 0) return;
    bool rejected = type == lobby_msg::Reject;
    // A rejection answers one of our proposals, while a cancellation withdraws one made to us, so
    // the two look in different tables. Just the event with the index is raised; the entry stays
    // until CancelProposal, RejectProposal or a clearing of the tables frees it.
    const TProposalEntry* table = rejected ? own_ : incoming_;
    for (int i = 1; i <= MaxProposals; ++i)
        if (table[i].playerId == id && NormalKind(table[i].kind) == kind)
            Raise(rejected ? "LOBBY\\REJECTED" : "LOBBY\\CANCELED", i);
}

void TLobbyClient::HandleDuelStart(const uint8_t* m, size_t n) {
    if (n != DuelStartHeader + StartRecordSize) {
        LogLine("Lobby: duel start of " + std::to_string(n) + " bytes dropped");
        return;
    }
    LogLine("Duel: \r\n" + DecimalDump(m + DuelStartHeader, n - DuelStartHeader));
    TOnlineDuel od;
    // A record that does not load throws before anything is changed, so the proposals and the
    // former duel stay; Dispatch logs the error.
    if (!LoadStartRecord(od.duel, m + DuelStartHeader, n - DuelStartHeader, od.localPlayer))
        throw EError("Damaged duel start record");
    for (int i = 1; i <= MaxProposals; ++i)
        incoming_[i] = own_[i] = TProposalEntry{};
    od.opponentId = GetInt32(m + 2);
    od.ownPortrait = GetInt32(m + 6);
    od.opponentPortrait = GetInt32(m + 10);
    TDuelPlayer& self = od.duel.Players[od.localPlayer];
    TDuelPlayer& other = od.duel.Players[1 - od.localPlayer];
    self.Avatar = od.ownPortrait;
    other.Avatar = od.opponentPortrait;
    self.PlayerName.Set(ownLogin_.substr(0, 23));
    // The list's name; the record's when the opponent is not listed.
    for (size_t i = 1; i < players_.size(); ++i)
        if (players_[i].id == od.opponentId) {
            other.PlayerName.Set(players_[i].name.substr(0, 23));
            break;
        }
    duel_ = od;
    // A move left over from the last duel must not be taken as the first one of this duel.
    opponentMove_.reset();
    Raise("LOBBY\\STARTGAME", 0);
}

// ---------------------------------------------------------------------------
// State

std::string TLobbyClient::OwnLogin() const {
    TLockGuard guard(lock_);
    return ownLogin_;
}

int32_t TLobbyClient::OwnPlayerId() const {
    TLockGuard guard(lock_);
    return ownId_;
}

// A copy, so the caller can go through the list while messages go on changing the original.
std::vector<TChatPlayer> TLobbyClient::PlayersCopy() const {
    TLockGuard guard(lock_);
    return players_;
}

// A bad index throws here, unlike in AcceptProposal, which ignores it. A place not in use gives
// back a free entry.
TProposalEntry TLobbyClient::IncomingProposal(int index) const {
    TLockGuard guard(lock_);
    if (index < 1 || index > MaxProposals) throw ERangeError("Proposal index out of range");
    return incoming_[index];
}

TProposalEntry TLobbyClient::OwnProposal(int index) const {
    TLockGuard guard(lock_);
    if (index < 1 || index > MaxProposals) throw ERangeError("Proposal index out of range");
    return own_[index];
}

bool TLobbyClient::AutoSearch() const {
    TLockGuard guard(lock_);
    return autoSearch_;
}

std::string TLobbyClient::ChatText() const {
    TLockGuard guard(lock_);
    return chatText_;
}

// Takes the oldest text first, one per call; on false the caller's text is left unchanged.
bool TLobbyClient::TakeChatText(std::string& text) {
    TLockGuard guard(lock_);
    if (chatTexts_.empty()) return false;
    text = std::move(chatTexts_.front());
    chatTexts_.pop_front();
    return true;
}

// An entering or leaving player queues one name along with the event, so a listener takes one name
// per event.
bool TLobbyClient::TakePlayerNotice(std::string& name) {
    TLockGuard guard(lock_);
    if (playerNotices_.empty()) return false;
    name = std::move(playerNotices_.front());
    playerNotices_.pop_front();
    return true;
}

TTurnData TLobbyClient::TurnData() const {
    TLockGuard guard(lock_);
    return turnData_;
}

// Hands the move out once; later calls give nothing until the next turn message arrives.
std::optional<TTurnData> TLobbyClient::TakeOpponentMove() {
    TLockGuard guard(lock_);
    std::optional<TTurnData> move = opponentMove_;
    opponentMove_.reset();
    return move;
}

TPlayerInfo TLobbyClient::PlayerInfo() const {
    TLockGuard guard(lock_);
    return playerInfo_;
}

void TLobbyClient::SetPlayerInfo(const TPlayerInfo& info) {
    TLockGuard guard(lock_);
    playerInfo_ = info;
}

// The duel as it was dealt. Turn messages do not change it, so a caller that plays keeps a copy
// and applies the moves there.
std::optional<TOnlineDuel> TLobbyClient::OnlineDuel() const {
    TLockGuard guard(lock_);
    return duel_;
}

std::string TLobbyClient::LastServerError() const {
    TLockGuard guard(lock_);
    // Holds the latest error even after a later success, so it means something only together with
    // a refused state or an error notice.
    return lastError_;
}

std::string TLobbyClient::ServerAddress() const {
    TLockGuard guard(lock_);
    return serverAddress_;
}

TConnectionId TLobbyClient::ConnectionId() const {
    return connectionId_.load();
}

TLobbyClient& LobbyClient() {
    // Never destroyed: the program's network outlives everything as well.
    static auto* client = new TLobbyClient();
    return *client;
}

}  // namespace orv
