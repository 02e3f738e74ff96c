/*
 * Runs the lobby: admits connections, logs players in against stored accounts, relays chat and
 * proposals and pairs searchers for duels. Step drives it: the network's listener queues events,
 * HandleEvent turns them into sessions and messages, HandleMessage dispatches by the session's
 * phase, then FinishJobs collects password results and CloseDueSessions drops sessions that are
 * done. A session goes from Fresh through Checking to LoggedIn and ends in Closing; a check that
 * does not end in a login returns it to Fresh. sessions_ is keyed by connection, while online_ and
 * byName_ lead to it from an account id and a name, so they must change together.
 */
#include "server/lobby_server.h"

#include <algorithm>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/net/address.h"
#include "engine/net/network.h"
#include "game/lobby/lobby_client.h"
#include "game/lobby/protocol_messages.h"
#include "server/server_log.h"

namespace orv {
namespace {

constexpr int64_t CloseGraceMs = 3000;  // a closing session's last messages may take this long
constexpr int64_t StatsEveryMs = 60000;
constexpr int64_t SummaryEveryMs = 60000;  // the log's "similar lines suppressed"
constexpr int FailuresPerSession = 3;      // failed logins before the session is closed
// Failed logins that cost nothing: few for an account, more for an address,
// behind which several people may sit.
constexpr TThrottleRule AccountRule{3};
constexpr TThrottleRule AddressRule{10};

// Folds any byte other than ProposeDuel into ProposeTraining, so an unknown kind from a client
// cannot start a rated duel and equal proposals get equal keys in proposals_.
uint8_t NormalKind(uint8_t kind) {
    return kind == ProposeDuel ? ProposeDuel : ProposeTraining;
}

void AppendInt32(std::vector<uint8_t>& m, int32_t v) {
    uint8_t b[4];
    PutInt32(b, v);
    m.insert(m.end(), b, b + 4);
}

// Builds six bytes: type, kind and, from offset 2, the account id of the side the news comes from.
// The proposal handlers read the id of the other side at the same offset.
std::vector<uint8_t> KindAndId(uint8_t type, uint8_t kind, int32_t id) {
    std::vector<uint8_t> m{type, kind};
    AppendInt32(m, id);
    return m;
}

// A profile text as the server keeps it: no control bytes, cut to its width.
std::string CleanField(const std::string& s, size_t width) {
    // Cleaned first and cut afterwards, so the width applies to the text that is really kept.
    return CutText(CleanChatText(s), width);
}

// Brings a client's profile into range before it is stored. A portrait outside 1 to 999 falls back
// to 1, while an age moves to the nearest limit, so 200 becomes 150.
TProfile CleanProfile(TProfile p) {
    if (p.portrait < 1 || p.portrait > 999) p.portrait = 1;
    p.age = std::clamp(p.age, 0, 150);
    p.email = CleanField(p.email, 31);
    p.fullName = CleanField(p.fullName, 31);
    p.location = CleanField(p.location, 31);
    p.about = CleanField(p.about, 63);
    return p;
}

}  // namespace

TLobbyServer::TLobbyServer(const TServerConfig& config, const TServerKeyPair& key,
                           TAccountStore& store, std::unique_ptr<TDatagramSocket> socket,
                           TNetClock clock)
    : config_(config),
      store_(store),
      clock_(std::move(clock)),
      accountThrottle_(AccountRule),
      addressThrottle_(AddressRule) {
    hasher_ = std::make_unique<TPasswordHasher>(config_.hash);
    TNetworkOptions o;
    o.clock = clock_;
    // Events are only queued here; Step handles them once network_->Step() has returned, so a
    // handler that calls the network does not run inside its step. The lambda holds this, so the
    // server object must not move while network_ lives.
    o.listener = [this](const TNetEvent& e) { events_.push_back(e); };
    o.acceptIncoming = true;
    o.sendBudget = config_.sendBudget;
    // Logins and new accounts carry passwords.
    o.dumpReceived = false;
    o.identity = key;
    o.maxPerAddress = config_.perAddress;
    // The setting is in KB, the option in bytes: 256 becomes 262144. The cast comes first so that
    // the shift is done in size_t.
    o.sendQueueLimit = static_cast<size_t>(config_.sendQueueKB) << 10;
    network_ = std::make_unique<TNetwork>(o);
    network_->Open(std::move(socket));
}

TLobbyServer::~TLobbyServer() = default;

int64_t TLobbyServer::Now() const {
    // An empty clock_ means real time. Timeouts and throttles ask here, so a supplied clock drives
    // them together with the network; Run paces itself by TickCount regardless.
    return clock_ ? clock_() : TickCount();
}

uint16_t TLobbyServer::Port() const {
    return network_->LocalPort();
}

TServerStats TLobbyServer::Stats() const {
    // The running counters live in stats_; current sizes are filled into a copy when asked for.
    // sessions_ also holds guests and closing sessions, so it can be larger than online_.
    TServerStats s = stats_;
    s.sessions = sessions_.size();
    s.loggedIn = online_.size();
    s.duels = duels_.size();
    s.passwordJobs = hasher_->Pending();
    return s;
}

// ---------------------------------------------------------------------------
// The loop

void TLobbyServer::Step() {
    network_->Step();
    std::vector<TNetEvent> events;
    // Takes the queue away before handling it, so events raised by a handler land in the emptied
    // events_ and wait for the next Step instead of growing the vector being walked.
    events.swap(events_);
    for (const TNetEvent& e : events) {
        // One try for each event: a failure does not cost the events behind it.
        try {
            HandleEvent(e);
        } catch (const std::exception& ex) {
            ServerLog("Error while handling a network event: " + ExceptionMessage(ex));
        }
    }
    // These three share one try, so when FinishJobs throws, the timers and the closing wait for
    // the next Step.
    try {
        FinishJobs();
        CheckTimers();
        CloseDueSessions();
    } catch (const std::exception& ex) {
        ServerLog("Error in the server loop: " + ExceptionMessage(ex));
    }
    if (Now() >= nextSummary_) {
        FlushLogSummaries();
        nextSummary_ = Now() + SummaryEveryMs;
    }
}

void TLobbyServer::Run(const std::atomic<bool>& stop) {
    int64_t nextStats = TickCount() + StatsEveryMs;
    while (!stop) {
        int64_t start = TickCount();
        Step();
        if (start >= nextStats) {
            TServerStats s = Stats();
            ServerLog("Stats: " + std::to_string(s.sessions) + " connections, " +
                      std::to_string(s.loggedIn) + " logged in, " + std::to_string(s.duels) +
                      " duels, " + std::to_string(s.messagesIn) + " messages in, " +
                      std::to_string(s.messagesOut) + " out");
            nextStats = start + StatsEveryMs;
        }
        // Sleeps only for the rest of the pass: if LoopSleepMs were 10, a pass of 4 ms would be
        // followed by 6 ms of sleep and one of 15 ms by none.
        int64_t spent = TickCount() - start;
        if (spent < LoopSleepMs) SleepMs(LoopSleepMs - spent);
    }
    DisconnectAll();
    // The loop has ended, so this gives the network one more turn after the disconnects.
    Step();
}

void TLobbyServer::DisconnectAll() {
    // EndSession changes the session and the side tables but erases nothing from sessions_, so
    // this walk stays valid.
    for (auto& [conn, s] : sessions_) {
        if (s.phase == TSession::LoggedIn) EndSession(s, "server stops");
        network_->Disconnect(conn, false);
    }
}

void TLobbyServer::HandleEvent(const TNetEvent& e) {
    switch (e.kind) {
        case TNetEventKind::Connected: {
            TSession s;
            s.conn = e.connection;
            s.since = Now();
            std::optional<TConnectionInfo> info = network_->Info(e.connection);
            // Sessions without connection info share address 0 and with it one guest count.
            s.address = info ? info->remote.address : 0;
            // A reference into guests_, so the increment below changes the stored count; a new
            // address starts at 0. With a limit of 4, the fourth guest finds 3 and gets in, the
            // fifth finds 4 and is refused.
            int& guests = guests_[s.address];
            if (guests >= config_.guestsPerAddress) {
                // The address holds its share of sessions that have not logged in.
                ++stats_.guestsRefused;
                ServerLog("Session refused: " + AddressText(s.address) + " has " +
                          std::to_string(guests) + " sessions not logged in");
                network_->Disconnect(e.connection, true);
                break;
            }
            ++guests;
            s.guest = true;
            sessions_[e.connection] = s;
            break;
        }
        case TNetEventKind::Message: {
            auto it = sessions_.find(e.connection);
            if (it == sessions_.end()) {
                // A connection without a session, such as one refused above, still has its
                // messages taken, and they are thrown away.
                while (network_->TakeMessage(e.connection)) {
                }
                break;
            }
            TSession& s = it->second;
            // The phase is tested before each message, so nothing more is taken once handling one
            // has put the session into Closing.
            while (s.phase != TSession::Closing) {
                std::optional<std::vector<uint8_t>> m = network_->TakeMessage(e.connection);
                if (!m) break;
                ++stats_.messagesIn;
                // Caught for each message: a failing one is dropped and the loop goes on with the
                // next.
                try {
                    // HandleMessage reads m[0] and the chat handlers compute n - 1 without a test,
                    // so an empty message has to stop here.
                    if (!m->empty()) HandleMessage(s, m->data(), m->size());
                } catch (const std::exception& ex) {
                    ServerLog("Error in a message from " +
                              (s.login.empty() ? "a guest" : LogText(s.login)) + ": " +
                              ExceptionMessage(ex));
                }
            }
            break;
        }
        case TNetEventKind::Closed:
        case TNetEventKind::Broken: {
            auto it = sessions_.find(e.connection);
            if (it != sessions_.end()) {
                // Must come before the erase: EndSession needs the session to inform the opponent
                // and the lobby and to give back its guest place.
                EndSession(it->second,
                           e.kind == TNetEventKind::Closed ? "logged out" : "link broken");
                sessions_.erase(it);
            }
            // Done for connections without a session too, so refused ones are cleared away as
            // well.
            network_->DestroyConnection(e.connection);
            break;
        }
        case TNetEventKind::Error:
            ServerLog("Network: " + e.text);
            break;
        default:
            break;
    }
}

// Counts and logs, but sends nothing to the client; Error and Answer are the ones that reply. The
// login stays empty until CompleteLogin, hence "a guest".
void TLobbyServer::Refuse(TSession& s, const std::string& why) {
    ++stats_.refused;
    LogLine("Refused from " + (s.login.empty() ? "a guest" : LogText(s.login)) + ": " + why);
}

// Spends one request of this kind from the session's budget. Once the budget is used up the
// request is dropped without a reply, so callers simply do nothing on false.
bool TLobbyServer::Allowed(TSession& s, TRequestKind kind) {
    if (s.budget.Take(kind, Now())) return true;
    ++stats_.throttled;
    LogLine("Over its budget, dropped: a request of kind " + std::to_string(kind) + " from " +
            LogText(s.login));
    return false;
}

// Gives back the session's place among its address's guests. CompleteLogin and EndSession both
// call it, and the flag makes the second call do nothing, so a place is not returned twice. An
// entry that reaches zero is erased to keep guests_ from growing with old addresses.
void TLobbyServer::Unguest(TSession& s) {
    if (!s.guest) return;
    s.guest = false;
    auto it = guests_.find(s.address);
    if (it != guests_.end() && --it->second <= 0) guests_.erase(it);
}

std::string TLobbyServer::AddressOf(const TSession& s) const {
    return AddressText(s.address);
}

void TLobbyServer::HandleMessage(TSession& s, const uint8_t* m, size_t n) {
    // The phase decides before the type does. Refusing messages during Checking keeps a session to
    // one password job, as a second would overwrite s.job and orphan the first result.
    switch (s.phase) {
        case TSession::Fresh:
            if (m[0] == lobby_msg::Login)
                HandleLogin(s, m, n);
            else if (m[0] == lobby_msg::NewAccount)
                HandleNewAccount(s, m, n);
            else
                Refuse(s, "message " + std::to_string(m[0]) + " before a login");
            return;
        case TSession::Checking:
            Refuse(s, "message while the password is checked");
            return;
        case TSession::Closing:
            return;
        case TSession::LoggedIn:
            break;
    }
    switch (m[0]) {
        case lobby_msg::Duel:
            HandleDuelMessage(s, m, n);
            break;
        case lobby_msg::PlayerInfo:
            if (Allowed(s, rkPlayerInfo)) HandlePlayerInfo(s, m, n);
            break;
        case lobby_msg::Profile:
            if (Allowed(s, rkProfile)) HandleProfile(s, m, n);
            break;
        case lobby_msg::PlayerList:
            // Tested before Allowed, so a request that is refused anyway uses up no budget.
            if (!s.inLobby)
                Refuse(s, "player list outside the lobby");
            else if (Allowed(s, rkPlayerList))
                SendPlayerList(s);
            break;
        // Not metered here: HandleEnterLobby and the two chat handlers call Allowed themselves,
        // after the tests that can end the request for free.
        case lobby_msg::EnterLobby:
            HandleEnterLobby(s);
            break;
        case lobby_msg::Chat:
            HandleChat(s, m, n);
            break;
        case lobby_msg::PrivateChat:
            HandlePrivateChat(s, m, n);
            break;
        case lobby_msg::Propose:
            if (Allowed(s, rkProposal)) HandlePropose(s, m, n);
            break;
        case lobby_msg::Accept:
            HandleAccept(s, m, n);
            break;
        case lobby_msg::Reject:
            HandleReject(s, m, n);
            break;
        case lobby_msg::Cancel:
            if (Allowed(s, rkProposal)) HandleCancel(s, m, n);
            break;
        case lobby_msg::SearchOn:
            if (Allowed(s, rkSearch)) HandleSearch(s, true);
            break;
        case lobby_msg::SearchOff:
            if (Allowed(s, rkSearch)) HandleSearch(s, false);
            break;
        default:
            Refuse(s, "message type " + std::to_string(m[0]));
            break;
    }
}

// ---------------------------------------------------------------------------
// Logging in and new accounts

void TLobbyServer::Answer(TSession& s, uint8_t type, uint8_t code) {
    // Code 0 is success and sends the type byte alone. Any other code follows as the second byte,
    // with its text running to the end of the message without a terminator.
    std::vector<uint8_t> m{type};
    if (code != 0) {
        m.push_back(code);
        std::string text = LobbyErrorText(code);
        m.insert(m.end(), text.begin(), text.end());
    }
    Send(s, m);
}

// For requests that fail after login. It has the layout of a failed Answer but its own type, and
// it counts as refused like Refuse does, only that the client learns why.
void TLobbyServer::Error(TSession& s, uint8_t code) {
    std::vector<uint8_t> m{lobby_msg::Error, code};
    std::string text = LobbyErrorText(code);
    m.insert(m.end(), text.begin(), text.end());
    Send(s, m);
    ++stats_.refused;
}

// Does the cheap tests first and ends by queuing a password job, which FinishJobs completes when
// its result is there. Each early return leaves the phase at Fresh, so the client may try again on
// the same connection.
void TLobbyServer::HandleLogin(TSession& s, const uint8_t* m, size_t n) {
    // The decoder is given no length, so the size, type byte included, must be right before it
    // runs.
    if (n != 1 + LoginRecordSize) return Answer(s, lobby_msg::Login, leDamagedRequest);
    TLoginRecord r;
    if (!DecodeLoginRecord(m + 1, r)) return Answer(s, lobby_msg::Login, leOldClient);
    // An empty list switches this test off; otherwise the client's digest must be among those
    // configured.
    if (!config_.lookupDigests.empty() &&
        std::find(config_.lookupDigests.begin(), config_.lookupDigests.end(), r.lookupDigest) ==
            config_.lookupDigests.end())
        return Answer(s, lobby_msg::Login, leDataMismatch);
    std::optional<std::string> password = PasswordFromBlock(r.block);
    if (!password) {
        Refuse(s, "login with a damaged password block");
        return Answer(s, lobby_msg::Login, leDamagedRequest);
    }
    // After failures the account and the address wait before they may try
    // again; a try meanwhile costs no hashing.
    const int64_t now = Now();
    // The longer wait counts: 2 s for the account and 5 s for the address make 5 s. Names are
    // keyed in upper case, as in FinishJobs, so another spelling does not get a new count.
    const int64_t wait = std::max(accountThrottle_.WaitMs(UpperCase(r.login), now),
                                  addressThrottle_.WaitMs(AddressOf(s), now));
    if (wait > 0) {
        ++stats_.loginsDelayed;
        // Rounded up to whole seconds: 1200 ms is logged as 2 s, and 1 ms as 1 s instead of 0.
        ServerLog("Login of " + LogText(r.login) + " from " + AddressOf(s) +
                  " refused: " + std::to_string((wait + 999) / 1000) + " s to wait after failures");
        return Answer(s, lobby_msg::Login, leTooManyTries);
    }
    std::optional<TAccount> account;
    // A malformed name skips the lookup but not the hashing below, and is treated like an unknown
    // one.
    if (IsValidLoginName(r.login)) account = store_.FindByLogin(r.login);
    // An unknown name is checked against a made-up hash, so it answers as
    // slowly as a wrong password does.
    // The first try for an account that exists, from an address and for an
    // account with no failures behind them, goes ahead of the guessers.
    const bool urgent = account && !checking_.count(account->id) &&
                        accountThrottle_.Clean(UpperCase(r.login), now) &&
                        addressThrottle_.Clean(AddressOf(s), now);
    std::optional<uint64_t> job =
        hasher_->Verify(std::move(*password), account ? account->passwordHash : "", urgent);
    // Nothing has been changed so far, so the session is still Fresh when the hasher takes no job.
    // The bookkeeping below must stay behind this return.
    if (!job) return Answer(s, lobby_msg::Login, leBusy);
    // Counts the checks under way for the account. FinishJobs takes this one off through the
    // account id kept in jobs_, even when the session is gone by then.
    if (account) ++checking_[account->id];
    s.phase = TSession::Checking;
    s.job = *job;
    s.jobType = lobby_msg::Login;
    s.jobLogin = r.login;
    // 0 stands for no such account; FinishJobs then refuses the login whatever the hash result
    // says.
    s.accountId = account ? account->id : 0;
    jobs_[*job] = {s.conn, s.accountId};
}

void TLobbyServer::HandleNewAccount(TSession& s, const uint8_t* m, size_t n) {
    if (n != 1 + NewAccountRecordSize) return Answer(s, lobby_msg::NewAccount, leDamagedRequest);
    TNewAccountRecord r = DecodeNewAccountRecord(m + 1);
    if (!IsValidLoginName(r.login)) return Answer(s, lobby_msg::NewAccount, leBadName);
    std::optional<std::string> password = PasswordFromBlock(r.block);
    if (!password) {
        Refuse(s, "new account with a damaged password block");
        return Answer(s, lobby_msg::NewAccount, leDamagedRequest);
    }
    if (!IsValidPassword(*password)) return Answer(s, lobby_msg::NewAccount, leBadPassword);
    // Saves the hashing for a name already in use. CreateAccount has the last word, since another
    // session may take the name while this job runs.
    if (store_.FindByLogin(r.login)) return Answer(s, lobby_msg::NewAccount, leNameTaken);
    if (newAccounts_.Count(AddressOf(s), Now()) >= config_.accountsPerHour) {
        ++stats_.accountsRefused;
        ServerLog("New account " + LogText(r.login) + " from " + AddressOf(s) +
                  " refused: the address's accounts for the hour are made");
        return Answer(s, lobby_msg::NewAccount, leTooManyAccounts);
    }
    TProfile profile;
    profile.portrait = r.portrait;
    profile.email = r.email;
    profile.fullName = r.fullName;
    profile.age = r.age;
    profile.location = r.location;
    // Only the first account counted for an address, with no failed logins behind that address,
    // may go ahead of other jobs.
    const bool urgent =
        newAccounts_.Count(AddressOf(s), Now()) == 0 && addressThrottle_.Clean(AddressOf(s), Now());
    std::optional<uint64_t> job = hasher_->Hash(std::move(*password), urgent);
    if (!job) return Answer(s, lobby_msg::NewAccount, leBusy);
    // Counted when the job is accepted, not when the account exists; otherwise several sessions of
    // one address could pass the limit while their hashes are pending.
    newAccounts_.Add(AddressOf(s), Now());
    s.phase = TSession::Checking;
    s.job = *job;
    s.jobType = lobby_msg::NewAccount;
    s.jobLogin = r.login;
    s.jobProfile = CleanProfile(profile);
    // Account 0 tells FinishJobs that there is no count in checking_ to take back.
    jobs_[*job] = {s.conn, 0};
}

// Leads each finished hash back to its session by job number. The session may be gone or already
// on another job, so it is touched only if both its phase and s.job still match.
void TLobbyServer::FinishJobs() {
    std::vector<THashResult> results = hasher_->Take();
    for (THashResult& r : results) {
        auto job = jobs_.find(r.job);
        if (job == jobs_.end()) continue;
        auto it = sessions_.find(job->second.conn);
        // Released before the session is tested: the check is over even if the client left, and a
        // leftover count would keep later logins of the account from being urgent.
        if (job->second.account != 0) {
            auto c = checking_.find(job->second.account);
            if (c != checking_.end() && --c->second <= 0) checking_.erase(c);
        }
        jobs_.erase(job);
        // The client went away meanwhile.
        if (it == sessions_.end() || it->second.phase != TSession::Checking ||
            it->second.job != r.job)
            continue;
        TSession& s = it->second;
        s.job = 0;
        if (r.busy) {
            // It gave way to a more urgent job.
            s.phase = TSession::Fresh;
            s.accountId = 0;
            // Not a failed login, so neither the throttles nor s.failures are touched.
            Answer(s, s.jobType, leBusy);
            continue;
        }
        if (s.jobType == lobby_msg::NewAccount) {
            CompleteNewAccount(s, r);
            continue;
        }
        std::optional<TAccount> account;
        // Read afresh by id, so CompleteLogin works with the account as it is stored now and not
        // as it was when the check began.
        if (r.ok && s.accountId) account = store_.FindById(s.accountId);
        // A wrong password and an unknown name share this branch: both get the same answer and
        // both count against the name and the address.
        if (!account) {
            s.phase = TSession::Fresh;
            s.accountId = 0;
            accountThrottle_.Failed(UpperCase(s.jobLogin), Now());
            addressThrottle_.Failed(AddressOf(s), Now());
            ServerLog("Login refused: " + LogText(s.jobLogin) + " from " + AddressOf(s));
            Answer(s, lobby_msg::Login, leWrongLogin);
            // The answer is sent before the third failure closes the session; CloseSession leaves
            // it time to go out.
            if (++s.failures >= FailuresPerSession) CloseSession(s, "failed logins");
            continue;
        }
        // Only the account's failures are cleared. The address keeps its own, so one good login
        // does not wipe out failures made from there on other accounts.
        accountThrottle_.Succeeded(UpperCase(s.jobLogin));
        CompleteLogin(s, *account);
    }
}

void TLobbyServer::CompleteLogin(TSession& s, const TAccount& account) {
    // An account the operator banned is refused as a wrong login, at each new login.
    if (store_.IsBanned(account.id)) {
        s.phase = TSession::Fresh;
        s.accountId = 0;
        ServerLog("Login refused: " + account.login + " is banned");
        return Answer(s, lobby_msg::Login, leWrongLogin);
    }
    // An account has one logged-in session at a time. The older one is ended first, which settles
    // its duel and proposals and removes its online_ and byName_ entries before the new ones are
    // written. It stays in sessions_ as Closing, so s remains valid.
    if (TSession* old = SessionOf(account.id); old && old != &s) {
        Error(*old, leLoggedInElsewhere);
        CloseSession(*old, "logged in elsewhere");
    }
    Unguest(s);
    s.phase = TSession::LoggedIn;
    s.accountId = account.id;
    // The session keeps copies of the login, level and portrait, so lobby messages can be built
    // without asking the store.
    s.login = account.login;
    s.level = account.level;
    s.portrait = account.profile.portrait;
    s.budget.Reset(Now());
    online_[account.id] = s.conn;
    byName_[UpperCase(account.login)] = account.id;
    Answer(s, lobby_msg::Login, 0);
    std::optional<TConnectionInfo> info = network_->Info(s.conn);
    ServerLog("Login: " + LogText(s.login) + (info ? " from " + AddressText(info->remote) : ""));
}

void TLobbyServer::CompleteNewAccount(TSession& s, const THashResult& r) {
    // Fresh whatever the outcome: making an account does not log in, so the client sends Login
    // next, and its time to do so still counts from the connect.
    s.phase = TSession::Fresh;
    if (!r.ok) return Answer(s, lobby_msg::NewAccount, leBusy);
    std::optional<int32_t> id = store_.CreateAccount(s.jobLogin, r.hash, s.jobProfile);
    if (!id) return Answer(s, lobby_msg::NewAccount, leNameTaken);
    ServerLog("New account: " + LogText(s.jobLogin) + " from " + AddressOf(s));
    Answer(s, lobby_msg::NewAccount, 0);
}

// ---------------------------------------------------------------------------
// The lobby

std::vector<uint8_t> TLobbyServer::EnteredMessage(const TSession& s) const {
    std::vector<uint8_t> m(PlayerEnteredSize, 0);
    m[0] = lobby_msg::PlayerEntered;
    // The player record starts at offset 2 and byte 1 stays 0. The last field is the flag
    // SendPlayerList sets for players listed as a pair.
    EncodeWirePlayer({s.accountId, s.login, s.level, false}, &m[2]);
    return m;
}

void TLobbyServer::HandleEnterLobby(TSession& s) {
    // Already there: nothing changes and nobody needs to hear of it. Coming
    // back from a duel is never dropped (duels are bounded by the proposals
    // that start them).
    if (s.inLobby && s.duelId == 0) return;
    if (s.duelId == 0 && !Allowed(s, rkEnterLobby)) return;
    int player = 0;
    // RunningDuel fills in this session's index, so 1 - player is the opponent: when player 0
    // leaves, player 1 is told and recorded as the winner.
    if (TServerDuel* d = RunningDuel(s, &player)) {
        // Leaving a running duel gives it up.
        if (TSession* o = SessionOf(d->accounts[1 - player]))
            Send(*o, {lobby_msg::Duel, dmSurrender});
        FinishDuel(d->id, 1 - player, "left");
    }
    s.duelId = 0;
    s.opponentId = 0;
    s.inLobby = true;
    SendToLobby(EnteredMessage(s), &s);
}

void TLobbyServer::SendPlayerList(TSession& s) {
    std::vector<TWirePlayer> list;
    list.push_back({s.accountId, s.login, s.level, false});
    std::vector<const TSession*> pairs;
    for (const auto& [id, conn] : online_) {
        // at() relies on EndSession removing the online_ entry before the session itself is
        // erased; a stale entry would throw here.
        const TSession* p = &sessions_.at(conn);
        if (p == &s || !p->inLobby) continue;
        const TSession* o = p->duelId ? SessionOf(p->opponentId) : nullptr;
        // A pair needs both players in the lobby under the same duel. Someone whose opponent is
        // not there is listed singly.
        if (o && o->duelId == p->duelId && o->inLobby) {
            // The pair is met twice, once from each side, and kept from the lower id: for 7 and 12
            // it is noted at 7 and passed over at 12.
            if (p->accountId < o->accountId) pairs.push_back(p);
        } else if (list.size() < MaxListedPlayers) {
            list.push_back({p->accountId, p->login, p->level, false});
        }
    }
    for (const TSession* p : pairs) {
        // Pairs follow the single players and go in whole; with one place left, neither of the two
        // is listed.
        if (list.size() + 2 > MaxListedPlayers) break;
        const TSession* o = SessionOf(p->opponentId);
        list.push_back({p->accountId, p->login, p->level, true});
        list.push_back({o->accountId, o->login, o->level, true});
    }
    std::vector<uint8_t> m(PlayerListHeader + list.size() * PlayerRecordWireSize, 0);
    m[0] = lobby_msg::PlayerList;
    PutInt32(&m[PlayerListOwnId], s.accountId);
    // The count travels in one byte, so MaxListedPlayers must not go above 255.
    m[PlayerListCount] = static_cast<uint8_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        EncodeWirePlayer(list[i], &m[PlayerListHeader + i * PlayerRecordWireSize]);
    Send(s, m);
}

void TLobbyServer::HandlePlayerInfo(TSession& s, const uint8_t* m, size_t n) {
    // One type byte and a four-byte id. The answer comes from the store, so players who are
    // offline can be looked up too.
    if (n < 5) return Refuse(s, "short player info request");
    int32_t id = GetInt32(m + 1);
    std::optional<TAccount> a = store_.FindById(id);
    if (!a) return Error(s, leNoSuchPlayer);
    TPlayerInfo info;
    info.id = a->id;
    info.login = a->login;
    info.portrait = a->profile.portrait;
    // The e-mail address is shown to its owner only.
    if (a->id == s.accountId) info.email = a->profile.email;
    info.fullName = a->profile.fullName;
    info.age = a->profile.age;
    info.location = a->profile.location;
    info.about = a->profile.about;
    info.secondFigure = a->wins;
    info.level = a->level;
    auto record = EncodePlayerInfo(info);
    std::vector<uint8_t> out{lobby_msg::PlayerInfo};
    out.insert(out.end(), record.begin(), record.end());
    Send(s, out);
}

void TLobbyServer::HandleProfile(TSession& s, const uint8_t* m, size_t n) {
    if (n < 1 + ProfileSize) return Refuse(s, "short profile");
    // The message names no account: it always changes the sender's own.
    TProfile p = CleanProfile(DecodeProfile(m + 1));
    store_.UpdateProfile(s.accountId, p);
    // Keeps the session's copy in step with the store; otherwise it would hold the old portrait
    // until the next login.
    s.portrait = p.portrait;
}

void TLobbyServer::HandleChat(TSession& s, const uint8_t* m, size_t n) {
    if (!s.inLobby) return Refuse(s, "chat outside the lobby");
    std::string text = CleanChatText(std::string(reinterpret_cast<const char*>(m + 1), n - 1));
    // The budget is asked last, so a line that is empty after cleaning costs nothing.
    if (text.empty() || !Allowed(s, rkChat)) return;
    // The sender part is the server's: nobody speaks in another's name.
    std::vector<uint8_t> out{lobby_msg::Chat};
    out.insert(out.end(), s.login.begin(), s.login.end());
    out.push_back(0);
    out.insert(out.end(), text.begin(), text.end());
    SendToLobby(out, &s);
}

void TLobbyServer::HandlePrivateChat(TSession& s, const uint8_t* m, size_t n) {
    // The layout is type, recipient, a zero byte, then text to the end: "bob", 0, "hi" makes n =
    // 7, with a name of 3 bytes and a text of 2. The search is bounded by n, as the zero may be
    // absent.
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(m + 1, 0, n - 1));
    if (!zero) return Refuse(s, "private message without a recipient");
    std::string name(reinterpret_cast<const char*>(m + 1), zero - (m + 1));
    std::string text =
        CleanChatText(std::string(reinterpret_cast<const char*>(zero + 1), m + n - (zero + 1)));
    // Spent before the name is looked up, so messages to players who are offline use the budget as
    // well.
    if (text.empty() || !Allowed(s, rkChat)) return;
    TSession* to = SessionByName(name);
    if (!to) return Error(s, lePlayerOffline);
    std::vector<uint8_t> out{lobby_msg::PrivateMessage};
    out.insert(out.end(), s.login.begin(), s.login.end());
    out.push_back(0);
    out.insert(out.end(), text.begin(), text.end());
    Send(*to, out);
}

// ---------------------------------------------------------------------------
// Proposals and auto-search

void TLobbyServer::HandlePropose(TSession& s, const uint8_t* m, size_t n) {
    if (n < ProposalMessageSize) return Refuse(s, "short proposal");
    uint8_t kind = NormalKind(m[1]);
    int32_t target = GetInt32(m + 2);
    if (!s.inLobby || s.duelId) return Error(s, leNotNow);
    TSession* t = SessionOf(target);
    if (!t || !t->inLobby) return Error(s, lePlayerOffline);
    if (t == &s) return Error(s, leNotNow);
    if (t->duelId) return Error(s, lePlayerBusy);
    // Levels matter for rated duels only; trainings may be proposed across any gap.
    if (kind == ProposeDuel && !LevelsClose(s.level, t->level)) return Error(s, leLevelsApart);
    // The limit is for each proposer, over both kinds together. A cancelled or rejected proposal
    // frees its place.
    size_t made = std::count_if(proposals_.begin(), proposals_.end(), [&](const TProposalKey& k) {
        return std::get<0>(k) == s.accountId;
    });
    if (made >= static_cast<size_t>(MaxProposals)) return Error(s, leNotNow);
    // insert reports whether the key was new, so a repeated proposal does not reach the target a
    // second time.
    if (!proposals_.insert({s.accountId, target, kind}).second) return;  // made before
    Send(*t, KindAndId(lobby_msg::Propose, kind, s.accountId));
}

void TLobbyServer::HandleAccept(TSession& s, const uint8_t* m, size_t n) {
    if (n < ProposalMessageSize) return Refuse(s, "short accept");
    uint8_t kind = NormalKind(m[1]);
    int32_t proposer = GetInt32(m + 2);
    // Keys run proposer, target, kind. The sender stands second here, so only the player a
    // proposal was made to can accept it.
    TProposalKey key{proposer, s.accountId, kind};
    if (!proposals_.count(key)) return Error(s, leNoProposal);
    TSession* p = SessionOf(proposer);
    // The conditions from HandlePropose are tested again, because either side may have left,
    // started a duel or changed level since. A proposal that no longer holds is erased along with
    // the error.
    if (!p || !p->inLobby) {
        proposals_.erase(key);
        return Error(s, lePlayerOffline);
    }
    if (p->duelId || s.duelId) {
        proposals_.erase(key);
        return Error(s, lePlayerBusy);
    }
    if (kind == ProposeDuel && !LevelsClose(s.level, p->level)) {
        proposals_.erase(key);
        return Error(s, leLevelsApart);
    }
    StartDuel(*p, s, kind);
}

void TLobbyServer::HandleReject(TSession& s, const uint8_t* m, size_t n) {
    if (n < ProposalMessageSize) return Refuse(s, "short reject");
    uint8_t kind = NormalKind(m[1]);
    int32_t proposer = GetInt32(m + 2);
    // erase returns how many keys went, so a reject without a matching proposal ends here and the
    // other player hears nothing.
    if (!proposals_.erase({proposer, s.accountId, kind})) return;
    if (TSession* p = SessionOf(proposer))
        Send(*p, KindAndId(lobby_msg::Reject, kind, s.accountId));
}

void TLobbyServer::HandleCancel(TSession& s, const uint8_t* m, size_t n) {
    if (n < ProposalMessageSize) return Refuse(s, "short cancel");
    uint8_t kind = NormalKind(m[1]);
    int32_t target = GetInt32(m + 2);
    // The mirror of HandleReject: the sender is the proposer, so it stands first in the key and
    // can withdraw only its own proposals.
    if (!proposals_.erase({s.accountId, target, kind})) return;
    if (TSession* t = SessionOf(target)) Send(*t, KindAndId(lobby_msg::Cancel, kind, s.accountId));
}

void TLobbyServer::DropProposalsOf(int32_t a, int32_t b) {
    // A b of 0 means a alone. For a = 5, the proposal 5 to 8 sends Cancel to 8, and 9 to 5 sends
    // Reject to 9. With b = 8 as well, 5 to 8 goes without a message, since both are involved.
    auto involved = [&](int32_t id) { return id == a || (b != 0 && id == b); };
    for (auto it = proposals_.begin(); it != proposals_.end();) {
        auto [proposer, target, kind] = *it;
        if (!involved(proposer) && !involved(target)) {
            ++it;
            continue;
        }
        // Whoever else waited on it learns that it is gone.
        if (involved(proposer) && !involved(target)) {
            if (TSession* t = SessionOf(target))
                Send(*t, KindAndId(lobby_msg::Cancel, kind, proposer));
        } else if (involved(target) && !involved(proposer)) {
            if (TSession* p = SessionOf(proposer))
                Send(*p, KindAndId(lobby_msg::Reject, kind, target));
        }
        it = proposals_.erase(it);
    }
}

void TLobbyServer::StopSearching(TSession& s, bool tell) {
    // s.searching mirrors membership in searchers_, and the two change together here and in
    // HandleSearch. tell is for a search the client did not end itself.
    if (!s.searching) return;
    s.searching = false;
    std::erase(searchers_, s.accountId);
    if (tell) Send(s, {lobby_msg::SearchOff});
}

void TLobbyServer::HandleSearch(TSession& s, bool on) {
    if (!on) return StopSearching(s, false);
    if (!s.inLobby || s.duelId) {
        // Tells the client that its search is not on after all.
        Send(s, {lobby_msg::SearchOff});
        return;
    }
    // A repeated SearchOn keeps its place in the list but looks for an opponent again.
    if (!s.searching) {
        s.searching = true;
        searchers_.push_back(s.accountId);
    }
    // The list is in order of joining, so the one waiting longest within reach is taken. The
    // return right after StartDuel matters: the walk could not go on if players were removed from
    // searchers_.
    for (int32_t id : searchers_) {
        TSession* other = SessionOf(id);
        if (!other || other == &s || other->duelId) continue;
        if (!LevelsClose(s.level, other->level)) continue;
        StartDuel(*other, s, ProposeDuel);
        return;
    }
}

// ---------------------------------------------------------------------------
// Sessions

void TLobbyServer::LeaveLobby(TSession& s) {
    // Makes PlayerLeft go out once for each stay, however often this is called.
    if (!s.inLobby) return;
    s.inLobby = false;
    std::vector<uint8_t> m{lobby_msg::PlayerLeft, 0};
    AppendInt32(m, s.accountId);
    SendToLobby(m, &s);
}

void TLobbyServer::EndSession(TSession& s, const std::string& why) {
    // Ends the player's part in the lobby but leaves the entry in sessions_ for the caller or
    // CloseDueSessions to erase. A second call finds Closing, skips this block and changes nothing
    // more.
    if (s.phase == TSession::LoggedIn) {
        int player = 0;
        if (TServerDuel* d = RunningDuel(s, &player)) {
            if (TSession* o = SessionOf(d->accounts[1 - player]))
                Send(*o, {lobby_msg::Duel, dmSurrender});
            FinishDuel(d->id, 1 - player, "link");
        }
        StopSearching(s, false);
        DropProposalsOf(s.accountId, 0);
        LeaveLobby(s);
        auto it = online_.find(s.accountId);
        // The account may already be online through another connection. Only the session that
        // online_ points to may remove the entries, or the other one could no longer be found.
        if (it != online_.end() && it->second == s.conn) {
            online_.erase(it);
            byName_.erase(UpperCase(s.login));
        }
        ServerLog("Logout: " + LogText(s.login) + " (" + why + ")");
    }
    Unguest(s);
    s.phase = TSession::Closing;
}

void TLobbyServer::CloseSession(TSession& s, const std::string& why) {
    // The player is out at once, but the connection stays open for up to CloseGraceMs so that
    // messages already queued can leave. CloseDueSessions does the disconnecting.
    EndSession(s, why);
    s.closeAt = Now() + CloseGraceMs;
}

void TLobbyServer::CloseDueSessions() {
    int64_t now = Now();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        TSession& s = it->second;
        // Time runs from the connect and only Fresh sessions are tested, so a password check is
        // not cut short. CloseSession sets Closing, so the same pass goes on to the queue test
        // below.
        if (s.phase == TSession::Fresh && now - s.since > config_.loginSeconds * 1000LL)
            CloseSession(s, "no login");
        if (s.phase != TSession::Closing) {
            ++it;
            continue;
        }
        std::optional<TConnectionInfo> info = network_->Info(s.conn);
        // Ends when the connection is gone, its queue is empty or the grace time is over,
        // whichever comes first. Later events for it find no session.
        if (!info || info->queuedDatagrams == 0 || now >= s.closeAt) {
            network_->Disconnect(s.conn, true);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------
// Sending

void TLobbyServer::Send(TConnectionId conn, const std::vector<uint8_t>& m) {
    // A link that is down must not break off the handler or a message to the whole lobby, so
    // EWarning ends here; other exceptions pass on to the caller.
    try {
        network_->SendData(conn, m.data(), m.size(), LobbySendDelayMs);
        ++stats_.messagesOut;
    } catch (const EWarning&) {
        // The link went down; its event follows.
    }
}

void TLobbyServer::Send(const TSession& s, const std::vector<uint8_t>& m) {
    Send(s.conn, m);
}

void TLobbyServer::SendToLobby(const std::vector<uint8_t>& m, const TSession* except,
                               const TSession* except2) {
    for (const auto& [id, conn] : online_) {
        const TSession& s = sessions_.at(conn);
        // Exclusion goes by the session's address, so a null pointer leaves nobody out.
        if (&s == except || &s == except2 || !s.inLobby) continue;
        Send(conn, m);
    }
}

TLobbyServer::TSession* TLobbyServer::SessionOf(int32_t accountId) {
    // Null when the account is not online, which callers must test. The pointer must not be kept
    // beyond the session's erase from sessions_.
    auto it = online_.find(accountId);
    if (it == online_.end()) return nullptr;
    auto s = sessions_.find(it->second);
    return s == sessions_.end() ? nullptr : &s->second;
}

TLobbyServer::TSession* TLobbyServer::SessionByName(const std::string& login) {
    // Keyed in upper case as CompleteLogin stores it, so a recipient's name matches in any case.
    auto it = byName_.find(UpperCase(login));
    return it == byName_.end() ? nullptr : SessionOf(it->second);
}

}  // namespace orv
