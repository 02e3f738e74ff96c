// The lobby server against clients on the real client code and raw clients,
// on an in-memory network with a simulated clock: accounts and logins, the
// lobby lists, chat and profiles, proposals, the online duel with its checks,
// the turn timer and the stored results.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <regex>

#include "engine/core/log.h"
#include "engine/net/datagram.h"
#include "game/lobby/protocol_messages.h"
#include "tests/server/lobby_harness.h"
#include "tests/support/logged_bytes.h"

namespace orv::test {
namespace {

// Builds the box text for errors that arrive after login. Refused logins and refused new accounts
// show "Error " without this first colon, so those tests put their text together themselves and
// would not match this form.
std::string ErrorBox(uint8_t code) {
    return "Error: " + std::to_string(code) + ": " + LobbyErrorText(code);
}

// The whole text has to be equal, so a box with the right code but a different prefix does not
// count.
bool HasBox(const TClientSide& s, const std::string& text) {
    return std::find(s.boxes.begin(), s.boxes.end(), text) != s.boxes.end();
}

// Writes straight to the database file over a second connection, beside the one the store holds.
// An UPDATE that matches no row also ends in SQLITE_DONE, so a misspelt login would pass here and
// only show up later in the test.
void SetLevel(const std::string& dbPath, const std::string& login, int level) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE accounts SET level = ? WHERE login = ?", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, level);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    sqlite3_bind_text(st, 2, login.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Ann proposes to Bob, Bob accepts; both have their start messages.
void StartDuel(TLobbyHarness& h, TClientSide& ann, TClientSide& bob, uint8_t kind = ProposeDuel) {
    // The id is looked up under the fixed name "Bob", so the second side must be that player and
    // must already be in the first one's list. Callers wait for that before they call this helper.
    ann.client->Propose(ann.IdOf("Bob"), kind);
    // The counters run on through a test, so this wait is meant for Bob's first proposal; an
    // earlier one would satisfy it at once. A failed ASSERT here leaves this helper but not the
    // test that called it.
    ASSERT_TRUE(h.LoopUntil([&] { return bob.Count("LOBBY\\ADDPROPOSAL") > 0; }));
    // The tag of the event is the number under which Bob's client keeps the proposal, and that
    // number is what accepting needs.
    bob.client->AcceptProposal(static_cast<int>(bob.LastTag("LOBBY\\ADDPROPOSAL")));
    ASSERT_TRUE(h.LoopUntil(
        [&] { return ann.Count("LOBBY\\STARTGAME") > 0 && bob.Count("LOBBY\\STARTGAME") > 0; }));
}

// Each side in turn plays a legal move, n moves in all (both copies of the
// duel kept as the clients keep them).
void PlayMoves(TLobbyHarness& h, TClientSide& a, TClientSide& b, int n) {
    // The copies are taken at the start and advanced here move by move. Each gets its own side's
    // moves directly and the opponent's as they come off the network, so the two stay in step only
    // if the server passes on the right card and slot.
    TDuel peers[2] = {a.client->OnlineDuel()->duel, b.client->OnlineDuel()->duel};
    TClientSide* sides[2] = {&a, &b};
    int local[2] = {a.client->OnlineDuel()->localPlayer, b.client->OnlineDuel()->localPlayer};
    for (int turn = 0; turn < n; ++turn) {
        // Finds which side holds the player to move. With local = {1, 0} and CurPlayer 0, the
        // first side does not match, so m is 1 and the second side plays. Reading peers[0] is
        // enough because both copies have made the same moves by now.
        int m = peers[0].CurPlayer == local[0] ? 0 : 1;
        TMove move = peers[m].LegalMoves().front();
        // The turn data is worked out before MakeMove, since it describes the move on the board as
        // it stands. Its Slot, not the one in the legal move, is then used both for the own copy
        // and for the message.
        TTurnData t = TurnDataForMove(peers[m], move.Card, move.Slot);
        peers[m].MakeMove(move.Card, t.Slot);
        sides[m]->client->SendTurn(move.Card, t.Slot, t.Power);
        std::optional<TTurnData> got;
        // The assignment inside the condition keeps the move that ended the wait. Waiting for its
        // arrival before the next turn also means a side has seen the previous move before it
        // answers.
        ASSERT_TRUE(h.LoopUntil(
            [&] { return (got = sides[1 - m]->client->TakeOpponentMove()).has_value(); }));
        peers[1 - m].MakeMove(got->Card, got->Slot);
    }
}

// The side whose player is to move, and the other.
std::pair<TClientSide*, TClientSide*> MoverAndOther(TClientSide& a, TClientSide& b) {
    // The optional is read without a test, so the duel must have started. Only the first side's
    // copy is asked, as both copies name the same current player.
    std::optional<TOnlineDuel> da = a.client->OnlineDuel();
    bool aMoves = da->duel.CurPlayer == da->localPlayer;
    return aMoves ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
}

// Runs through creation, storage and login on one server. The accepted account from the first step
// is what the later refusals and lookups are measured against.
TEST(LobbyServer, AccountsAndLogins) {
    TLobbyHarness h;
    TClientSide& c = h.AddClient();
    ASSERT_EQ(h.Create(c, "Ann", "secret1"), psAccepted);
    // Names are unique without regard to case.
    EXPECT_EQ(h.Create(c, "ann", "secret2"), psRefused);
    // The client keeps the error as code and text without a prefix; the box adds "Error " in front
    // of it.
    EXPECT_EQ(c.client->LastServerError(),
              std::to_string(leNameTaken) + ": " + LobbyErrorText(leNameTaken));
    EXPECT_TRUE(HasBox(c, "Error " + c.client->LastServerError()));

    // Only an Argon2id hash is stored; the password is nowhere in the file.
    std::optional<TAccount> ann = h.store.FindByLogin("ANN");
    ASSERT_TRUE(ann);
    // With a start position of 0, rfind can only match at the very beginning, so this is a prefix
    // test that does not search the rest of the hash.
    EXPECT_EQ(ann->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(ann->profile.email, "Ann@example.org");
    EXPECT_EQ(ReadFile(h.folder + "/lobby.db").find("secret1"), std::string::npos);

    struct Case {
        const char* login;
        const char* password;
        bool ok;
    };
    // A wrong password and an unknown login must give the same code, so the answer does not tell
    // which names have an account. The last case shows that the login ignores case while the right
    // password is still needed.
    for (const Case& k : {Case{"Ann", "wrong-1", false}, Case{"Nobody", "secret1", false},
                          Case{"aNN", "secret1", true}}) {
        SCOPED_TRACE(k.login);
        // A new client is used for each try, so that its state and boxes come from this login
        // alone.
        TClientSide& s = h.AddClient();
        EXPECT_EQ(h.Login(s, k.login, k.password), k.ok);
        if (!k.ok) {
            EXPECT_EQ(s.client->State(), psRefused);
            EXPECT_TRUE(HasBox(
                s, "Error " + std::to_string(leWrongLogin) + ": " + LobbyErrorText(leWrongLogin)));
        }
    }
}

TEST(LobbyServer, NoPasswordReachesTheWireOrTheLog) {
    TLobbyHarness h;
    // The client's and the server's lines share this process's log; the
    // network trace is on, as the game always has it.
    StartLog(h.folder + "/Game.log");
    SetLogMode(2, "6");
    // The destructor stops the log even when an ASSERT leaves the test early. As it is declared
    // after the harness, it is destroyed first, and the log is closed while the harness still
    // exists.
    struct TStopLog {
        ~TStopLog() { StopLog(); }
    } stopLog;
    std::vector<uint8_t> wire;  // every datagram, end to end
    // The filter sees datagrams in both directions and copies their bytes; returning true lets
    // them go on to the receiver, so the login below still works.
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        wire.insert(wire.end(), d.data.begin(), d.data.end());
        return true;
    });
    TClientSide& c = h.AddClient();
    ASSERT_EQ(h.Create(c, "Ann", "secret1"), psAccepted);
    ASSERT_TRUE(h.Login(c, "Ann", "secret1"));
    c.client->SendChat("hello everybody", "");
    h.Loop(30);
    // Takes the filter off before the captured bytes are examined, so nothing more is added to
    // them.
    h.wire.SetFilter({});

    // Sealed: neither the password nor any other text is there in the clear.
    const std::vector<uint8_t> password = {'s', 'e', 'c', 'r', 'e', 't', '1'};
    for (const std::string& clear :
         {std::string("secret1"), std::string("Ann@example.org"), std::string("hello everybody")})
        EXPECT_EQ(std::search(wire.begin(), wire.end(), clear.begin(), clear.end()), wire.end())
            << clear;
    std::string text = LogText();
    // The trace writes message contents as hex, as the "0A " below shows. A text search alone
    // would miss a password dumped that way, so the log is also searched as bytes, with runs of
    // four so that a part of the password counts as well.
    std::vector<uint8_t> logged = LoggedBytes(text);
    EXPECT_FALSE(ShowsAnyRun(logged, password, 4));
    EXPECT_EQ(text.find("secret1"), std::string::npos);
    // The trace was on, and what is not secret is still dumped.
    EXPECT_TRUE(std::regex_search(text, std::regex("outgoing message, conn \\d+ size 1\r\n0A ")));
    // The messages with secrets must still leave their size in the trace, with a note in place of
    // the contents. The sizes are literal, so a change to the length of these messages has to be
    // followed here.
    EXPECT_NE(text.find("size 151\r\n(151 bytes withheld)"), std::string::npos);
    EXPECT_NE(text.find("size 226\r\n(226 bytes withheld)"), std::string::npos);
}

// Uses a raw side because the requests have to reach the server malformed. One connection serves
// for all the cases, which also shows that a refusal does not close it.
TEST(LobbyServer, RefusesWhatTheClientWouldNeverSend) {
    TLobbyHarness h;
    TRawSide& raw = h.AddRaw();
    struct Case {
        std::vector<uint8_t> message;
        uint8_t answerType, code;
    };
    // Starts from a valid login so that the password field is the only thing wrong with it.
    std::vector<uint8_t> noZero = LoginMessage("Eve", "secret1");
    {
        // A block whose password has no end: unscrambled, filled, scrambled again.
        ScrambleLoginRecord(noZero.data() + 1);
        // The password field takes bytes 60 to 91 of the record, which are bytes 61 to 92 of the
        // message. Filling all 32 with 'x' leaves no room for the closing zero, and the server
        // must notice that instead of reading on into the next field.
        std::fill(noZero.begin() + 1 + 60, noZero.begin() + 1 + 92, 'x');
        ScrambleLoginRecord(noZero.data() + 1);
    }
    std::vector<Case> cases = {
        {NewAccountMessage("ab", "secret1"), lobby_msg::NewAccount, leBadName},
        {NewAccountMessage("a b", "secret1"), lobby_msg::NewAccount, leBadName},
        {NewAccountMessage("Eve", "abc"), lobby_msg::NewAccount, leBadPassword},
        {NewAccountMessage("Eve", "pass word"), lobby_msg::NewAccount, leBadPassword},
        {std::vector<uint8_t>(100, lobby_msg::NewAccount), lobby_msg::NewAccount, leDamagedRequest},
        {noZero, lobby_msg::Login, leDamagedRequest},
        // Not scrambled: the markers are wrong.
        {std::vector<uint8_t>(1 + LoginRecordSize, lobby_msg::Login), lobby_msg::Login,
         leOldClient},
    };
    for (const Case& k : cases) {
        // Clearing first makes got[0] the answer to this case and not one left from the case
        // before.
        raw.got.clear();
        raw.Send(k.message);
        ASSERT_TRUE(h.LoopUntil([&] { return !raw.got.empty(); }));
        // An answer repeats the type of the request and, when it is a refusal, adds the error
        // code. An accepted login is answered by the type byte alone, so two bytes are needed
        // before the code can be read.
        ASSERT_GE(raw.got[0].size(), 2u);
        EXPECT_EQ(raw.got[0][0], k.answerType);
        EXPECT_EQ(raw.got[0][1], k.code);
    }
    EXPECT_EQ(h.store.AccountCount(), 0);
    // Lobby messages before a login are not answered at all.
    raw.got.clear();
    raw.Send({lobby_msg::PlayerList});
    raw.Send({lobby_msg::Chat, 'h', 'i'});
    // Silence cannot be waited for, so the network runs a fixed number of steps in which an answer
    // would have arrived.
    h.Loop(50);
    EXPECT_TRUE(raw.got.empty());
}

TEST(LobbyServer, LookupDigestsLimitWhichClientsMayLogIn) {
    TServerConfig config = FastServerConfig();
    // Adds the digest of a made-up table, which the table behind the raw side's login message does
    // not match.
    config.lookupDigests.push_back(LookupTableDigest({1, 2, 3}));
    TLobbyHarness h(config);
    TRawSide& raw = h.AddRaw();
    raw.Send(LoginMessage("Ann", "secret1"));
    ASSERT_TRUE(h.LoopUntil([&] { return !raw.got.empty(); }));
    ASSERT_GE(raw.got[0].size(), 2u);
    EXPECT_EQ(raw.got[0][0], lobby_msg::Login);
    // No account named Ann exists on this server, yet the answer is the mismatch and not a wrong
    // login. The digest is therefore checked before the account.
    EXPECT_EQ(raw.got[0][1], leDataMismatch);
}

TEST(LobbyServer, PlayersSeeEachOtherComeAndGo) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
    // One notice only: Ann is told of Bob, and her own entry into the lobby does not count as one.
    EXPECT_EQ(ann.Count("LOBBY\\USERENTERED"), 1);
    std::string name;
    ASSERT_TRUE(ann.client->TakePlayerNotice(name));
    EXPECT_EQ(name, "Bob");
    // Own entry first in each list, with the own id.
    for (TClientSide* s : {&ann, &bob}) {
        // Works on a copy of the list. Both clients must hold two entries, whichever of them came
        // in first, and a new account starts at level 1.
        std::vector<TChatPlayer> list = s->client->PlayersCopy();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].id, s->client->OwnPlayerId());
        EXPECT_EQ(list[0].name, s->client->OwnLogin());
        EXPECT_EQ(list[0].level, 1);
    }
    bob.client->Logout();
    ASSERT_TRUE(h.LoopUntil([&] { return !ann.Lists("Bob"); }));
    EXPECT_EQ(ann.Count("LOBBY\\USERLEFT"), 1);
}

TEST(LobbyServer, ASecondLoginEndsTheFirstSession) {
    TLobbyHarness h;
    TClientSide& first = h.Player("Ann");
    TClientSide& watcher = h.Player("Cid");
    TClientSide& second = h.AddClient();
    // The harness gives its players the password "Pw-" and their name, so this logs in to the
    // account the first client is using.
    ASSERT_TRUE(h.Login(second, "Ann", "Pw-Ann"));
    ASSERT_TRUE(h.LoopUntil([&] { return first.client->State() == psBroken; }));
    EXPECT_TRUE(HasBox(first, ErrorBox(leLoggedInElsewhere)));
    EXPECT_FALSE(first.client->LoggedIn());
    // Gives the list changes time to reach the watcher before they are counted.
    h.Loop(20);
    std::vector<TChatPlayer> list = watcher.client->PlayersCopy();
    // The old entry must be gone and the new one present. Two entries would mean the first session
    // was left in the lobby, none that the second was removed along with it.
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                            [](const TChatPlayer& p) { return p.name == "Ann"; }),
              1);
    EXPECT_EQ(watcher.Count("LOBBY\\USERLEFT"), 1);
    EXPECT_TRUE(second.client->LoggedIn());
}

TEST(LobbyServer, ChatCarriesTheTrueSenderAndNoControlBytes) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
    // The explicit length is needed because the text has a zero inside, where an ordinary string
    // constructor would stop. The 24 bytes are an attempt to pass as Ann and to bring in control
    // codes.
    bob.client->SendChat(std::string("Ann\0pay me \x01LINK=1\x01"
                                     "here\x01",
                                     24),
                         "");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\ADDSTRING") > 0; }));
    // The server drops the zero and the three \x01 bytes, which leaves 20, and the client's text
    // has "Bob" and a zero before them, which makes 24 again. The "Ann" that Bob wrote is now
    // plain text after the true sender.
    EXPECT_EQ(ann.client->ChatText(), std::string("Bob\0Annpay me LINK=1here", 24));
    EXPECT_EQ(ann.LastTag("LOBBY\\ADDSTRING"), lobby_msg::Chat);
    EXPECT_EQ(bob.Count("LOBBY\\ADDSTRING"), 0);  // no echo to the sender

    // The recipient's name is matched without regard to case. A private message raises the combat
    // chat event as well as the lobby one, and the tag tells it from public chat.
    bob.client->SendChat("psst", "ann");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("Combat\\ChatMsg") > 0; }));
    EXPECT_EQ(ann.client->ChatText(), std::string("Bob\0psst", 8));
    EXPECT_EQ(ann.LastTag("LOBBY\\ADDSTRING"), lobby_msg::PrivateMessage);

    bob.client->SendChat("hello", "Nobody");
    ASSERT_TRUE(h.LoopUntil([&] { return HasBox(bob, ErrorBox(lePlayerOffline)); }));

    // A flood is cut: five at once, then one a second.
    h.Loop(600);
    int before = ann.Count("LOBBY\\ADDSTRING");
    for (int i = 0; i < 10; ++i)
        bob.client->SendChat("spam " + std::to_string(i), "");
    // This run has to stay shorter than a second of simulated time, or a sixth message would be
    // let through.
    h.Loop(30);
    EXPECT_EQ(ann.Count("LOBBY\\ADDSTRING") - before, 5);
}

TEST(LobbyServer, ProfilesAreChangedByTheirOwnerAndHideTheEmail) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
    // The ids of the lobby serve as account ids too, which is why they can be passed to the store
    // below.
    int32_t annId = ann.client->OwnPlayerId(), bobId = bob.client->OwnPlayerId();

    TProfile p;
    p.portrait = 3;
    p.email = "bob@example.org";
    // The literal is split because 'B' is a hex digit: written in one piece, \x01B would be read
    // as the single character 0x1B.
    p.fullName =
        "Bob \x01"
        "Builder";
    p.age = 300;
    p.about = "hi";
    bob.client->UpdateProfile(p);
    // No event is awaited for a profile change, so a few steps are run to let the message arrive.
    h.Loop(10);
    // The message names no account, so it can only change the sender's own.
    EXPECT_EQ(h.store.FindById(annId)->profile.fullName, "");
    TProfile stored = h.store.FindById(bobId)->profile;
    // The control byte is removed before storing, and the age of 300 is brought down to the limit
    // of 150 instead of the whole profile being refused.
    EXPECT_EQ(stored.fullName, "Bob Builder");
    EXPECT_EQ(stored.age, 150);
    EXPECT_EQ(stored.portrait, 3);

    ann.client->RequestPlayerInfo(bobId);
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\PLAYERINFO") > 0; }));
    TPlayerInfo seen = ann.client->PlayerInfo();
    EXPECT_EQ(seen.login, "Bob");
    EXPECT_EQ(seen.fullName, "Bob Builder");
    EXPECT_EQ(seen.email, "");  // never shown to others
    // The owner asks with the same request as anyone else, so the server decides by comparing the
    // asker with the profile's account whether the email is sent.
    bob.client->RequestPlayerInfo(bobId);
    ASSERT_TRUE(h.LoopUntil([&] { return bob.Count("LOBBY\\PLAYERINFO") > 0; }));
    EXPECT_EQ(bob.client->PlayerInfo().email, "bob@example.org");

    ann.client->RequestPlayerInfo(9999);
    ASSERT_TRUE(h.LoopUntil([&] { return HasBox(ann, ErrorBox(leNoSuchPlayer)); }));
}

TEST(LobbyServer, ProposalsOnlyBetweenFreePlayers) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    TClientSide& cid = h.Player("Cid");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Cid") && bob.Lists("Cid"); }));

    // Rejected and cancelled proposals reach the other side.
    int own = cid.client->Propose(cid.IdOf("Ann"), ProposeTraining);
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\ADDPROPOSAL") == 1; }));
    ann.client->RejectProposal(static_cast<int>(ann.LastTag("LOBBY\\ADDPROPOSAL")));
    ASSERT_TRUE(h.LoopUntil([&] { return cid.Count("LOBBY\\REJECTED") == 1; }));
    EXPECT_EQ(cid.LastTag("LOBBY\\REJECTED"), own);
    cid.client->CancelProposal(own);
    own = cid.client->Propose(cid.IdOf("Ann"), ProposeTraining);
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\ADDPROPOSAL") == 2; }));
    cid.client->CancelProposal(own);
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\CANCELED") == 1; }));
    // As the lobby does: the withdrawn entry is freed.
    ann.client->RejectProposal(static_cast<int>(ann.LastTag("LOBBY\\CANCELED")));

    // A rated duel needs close levels; a training does not.
    SetLevel(h.folder + "/lobby.db", "Cid", 13);
    TClientSide& cid2 = h.AddClient();
    ASSERT_TRUE(h.Login(cid2, "Cid", "Pw-Cid"));
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Cid"); }));
    ann.client->Propose(ann.IdOf("Cid"), ProposeDuel);
    ASSERT_TRUE(h.LoopUntil([&] { return HasBox(ann, ErrorBox(leLevelsApart)); }));

    // Cid waits on Ann; when Ann starts a duel with Bob, Cid's proposal is rejected.
    cid2.client->Propose(cid2.IdOf("Ann"), ProposeTraining);
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("LOBBY\\ADDPROPOSAL") == 3; }));
    StartDuel(h, ann, bob);
    ASSERT_TRUE(h.LoopUntil([&] { return cid2.Count("LOBBY\\REJECTED") == 1; }));
    // The third player sees the pair at the end of its list.
    std::vector<TChatPlayer> list = cid2.client->PlayersCopy();
    // Cid's own entry comes first, so the pair takes places 1 and 2, and each of the two names the
    // other as its partner.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].partner, list[2].id);
    EXPECT_EQ(list[2].partner, list[1].id);
    // Nobody can propose to a player in a duel.
    cid2.client->Propose(cid2.IdOf("Bob"), ProposeTraining);
    ASSERT_TRUE(h.LoopUntil([&] { return HasBox(cid2, ErrorBox(lePlayerBusy)); }));
}

// The real client accepts by the number of a proposal it holds, so a raw side is needed to accept
// one that was never made. It creates an account and logs in first, because lobby messages before
// a login get no answer.
TEST(LobbyServer, AcceptWithoutAProposalIsRefused) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TRawSide& raw = h.AddRaw();
    raw.Send(NewAccountMessage("Mal", "secret1"));
    ASSERT_TRUE(h.LoopUntil([&] { return raw.OfType(lobby_msg::NewAccount).size() == 1; }));
    raw.Send(LoginMessage("Mal", "secret1"));
    ASSERT_TRUE(h.LoopUntil([&] { return raw.OfType(lobby_msg::Login).size() == 1; }));
    ASSERT_EQ(raw.OfType(lobby_msg::Login)[0].size(), 1u);
    raw.Send({lobby_msg::EnterLobby, 1});
    std::vector<uint8_t> accept{lobby_msg::Accept, ProposeDuel};
    int32_t annId = ann.client->OwnPlayerId();
    // The id is sent as four bytes with the lowest first: an id of 258 would go out as 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        accept.push_back(static_cast<uint8_t>(annId >> (8 * i)));
    raw.Send(accept);
    ASSERT_TRUE(h.LoopUntil([&] { return !raw.OfType(lobby_msg::Error).empty(); }));
    EXPECT_EQ(raw.OfType(lobby_msg::Error)[0][1], leNoProposal);
    EXPECT_EQ(ann.Count("LOBBY\\STARTGAME"), 0);
    EXPECT_TRUE(raw.OfType(lobby_msg::DuelStart).empty());
}

TEST(LobbyServer, EachPlayerGetsItsOwnBooksAndBothPeersAgree) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
    StartDuel(h, ann, bob);
    // Both duels are copied out as they stand before a move, so the comparisons below are about
    // what the server dealt.
    TOnlineDuel a = *ann.client->OnlineDuel(), b = *bob.client->OnlineDuel();
    EXPECT_NE(a.localPlayer, b.localPlayer);
    EXPECT_EQ(a.opponentId, bob.client->OwnPlayerId());
    EXPECT_EQ(a.duel.CurPlayer, 0);
    EXPECT_EQ(b.duel.CurPlayer, 0);
    for (const TOnlineDuel* d : {&a, &b}) {
        const TDuelPlayer& own = d->duel.Players[d->localPlayer];
        const TDuelPlayer& other = d->duel.Players[1 - d->localPlayer];
        // A client is given its own cards but not the opponent's. It sees them as empty places,
        // and an opponent's card becomes known when it is played.
        int ownCards = 0, otherCards = 0;
        for (int bk = 1; bk <= BookCount; ++bk)
            for (int i = 1; i < BookSize; ++i) {
                ownCards += own.Books[bk][i] != 0;
                otherCards += other.Books[bk][i] != 0;
            }
        EXPECT_GT(ownCards, 20);
        EXPECT_EQ(otherCards, 0);
        EXPECT_EQ(other.Controller, RemoteController);
    }
    EXPECT_EQ(a.duel.Players[a.localPlayer].PlayerName.Str(), "Ann");
    EXPECT_EQ(a.duel.Players[1 - a.localPlayer].PlayerName.Str(), "Bob");
    // Both hold the same board, powers and generator.
    for (int s = 1; s <= SlotCount; ++s)
        EXPECT_EQ(a.duel.Slots[s], b.duel.Slots[s]);
    // The generator has to be equal as well as the board, or the first random result would make
    // the two copies drift apart.
    EXPECT_EQ(a.duel.Seed, b.duel.Seed);
    for (int pl = 0; pl < 2; ++pl)
        for (int bk = 1; bk <= BookCount; ++bk)
            EXPECT_EQ(a.duel.Players[pl].Powers[bk], b.duel.Players[pl].Powers[bk]);
    // Both left auto-search and proposals behind; the lists show the pair.
    EXPECT_TRUE(ann.client->IncomingProposal(1).Free());
}

TEST(LobbyServer, MovesPassOnWithTheServersOwnFigures) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
    StartDuel(h, ann, bob);
    TDuel peers[2] = {ann.client->OnlineDuel()->duel, bob.client->OnlineDuel()->duel};
    TClientSide* sides[2] = {&ann, &bob};
    int local[2] = {ann.client->OnlineDuel()->localPlayer, bob.client->OnlineDuel()->localPlayer};
    // Four moves: each side plays its most expensive card it can, and a slot
    // card travels with its slot from both sides.
    for (int turn = 0; turn < 4; ++turn) {
        int m = peers[0].CurPlayer == local[0] ? 0 : 1;
        TDuel& own = peers[m];
        // Keeps the last legal move that is not a skip. If skipping is the sole choice, the move
        // stays as TMove{} leaves it.
        TMove move;
        for (const TMove& c : own.LegalMoves())
            if (c.Card != SkipCard) move = c;
        TTurnData t = TurnDataForMove(own, move.Card, move.Slot);
        own.MakeMove(move.Card, t.Slot);
        sides[m]->client->SendTurn(move.Card, t.Slot, t.Power);
        TClientSide& other = *sides[1 - m];
        std::optional<TTurnData> got;
        ASSERT_TRUE(
            h.LoopUntil([&] { return (got = other.client->TakeOpponentMove()).has_value(); }));
        EXPECT_EQ(got->Card, move.Card);
        // The slot is compared only for a card that uses one. For the others the server is free in
        // what it sends there.
        if (t.Slot != 0) {
            EXPECT_EQ(got->Slot, t.Slot);
        }
        EXPECT_EQ(got->Power, t.Power);
        peers[1 - m].MakeMove(got->Card, got->Slot);
        // An ASSERT, because once the boards differ, the moves that follow would be chosen from
        // different positions and their failures would mean nothing.
        for (int s = 1; s <= SlotCount; ++s)
            ASSERT_EQ(peers[0].Slots[s], peers[1].Slots[s]) << "turn " << turn << " slot " << s;
    }
}

TEST(LobbyServer, AFaultyMoveLosesTheDuel) {
    struct Case {
        const char* name;
        bool byMover;
        // The card and slot (as the sender's duel numbers them) to send.
        std::function<TMove(const TDuel&, int local)> move;
        uint8_t code;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"out of turn", false, [](const TDuel&, int) { return TMove{}; }, leNotYourTurn,
         "out of turn"},
        {"card not in the books", true,
         [](const TDuel& d, int local) {
             // Looks for the first spell that none of the player's books holds. A spell is sent
             // with slot 0, so the card not being held is the one thing wrong with the move.
             for (int card = 1; card <= LastCardId; ++card) {
                 bool held = false;
                 for (int bk = 1; bk <= BookCount; ++bk)
                     for (int i = 0; i < BookSize; ++i)
                         held = held || d.Players[local].Books[bk][i] == card;
                 if (!held && d.Info(card).Kind == ckSpell) return TMove{card, 0};
             }
             return TMove{SkipCard, 0};
         },
         leIllegalMove, "illegal move"},
        {"creature on the other side", true,
         [](const TDuel& d, int local) {
             for (const TMove& m : d.LegalMoves())
                 if (m.Slot != 0) return TMove{m.Card, (1 - local) * 6 + 1};
             return TMove{SkipCard, 0};
         },
         leIllegalMove, "illegal move"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TLobbyHarness h;
        TClientSide& ann = h.Player("Ann");
        TClientSide& bob = h.Player("Bob");
        ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
        StartDuel(h, ann, bob);
        auto [mover, other] = MoverAndOther(ann, bob);
        // In the first case the side that must wait does the sending; in the other two it is the
        // one whose turn it is.
        TClientSide& offender = k.byMover ? *mover : *other;
        TClientSide& opponent = k.byMover ? *other : *mover;
        TOnlineDuel od = *offender.client->OnlineDuel();
        TMove m = k.move(od.duel, od.localPlayer);
        if (k.byMover) {
            // The two searches return SkipCard when they find nothing. Sending that would test
            // something else, so the test stops here with a message instead.
            ASSERT_NE(m.Card, SkipCard) << "no such move in this deal";
        }
        offender.client->SendTurn(m.Card, m.Slot, 0);
        ASSERT_TRUE(h.LoopUntil([&] { return opponent.Count("COMBAT\\SURRENDERED") == 1; }));
        // The two sides learn of the result by different events: the opponent as if the offender
        // had surrendered, the offender by a timeout event whose tag says that it lost.
        ASSERT_TRUE(h.LoopUntil([&] { return offender.Count("COMBAT\\TIMEOUT") == 1; }));
        EXPECT_EQ(offender.LastTag("COMBAT\\TIMEOUT"), TimeoutYouLost);
        EXPECT_TRUE(HasBox(offender, ErrorBox(k.code)));
        EXPECT_EQ(opponent.Count("COMBAT\\TURNDATA"), 0);  // nothing was passed on
        std::vector<TDuelResult> duels = h.store.Duels();
        ASSERT_EQ(duels.size(), 1u);
        EXPECT_EQ(duels[0].reason, k.reason);
        // The stored winner is an index into the two players, not an account id. The refused move
        // must not be in the move count either.
        EXPECT_EQ(duels[0].players[duels[0].winner], opponent.client->OwnPlayerId());
        EXPECT_EQ(duels[0].moveCount, 0);
    }
}

TEST(LobbyServer, TheTurnTimerWarnsAndThenDecides) {
    TServerConfig config = FastServerConfig();
    config.turnSeconds = 20;
    TLobbyHarness h(config);
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
    StartDuel(h, ann, bob);
    // Simulated milliseconds, read once both start messages are in. The server's timer has begun
    // slightly earlier, which the margin of 300 below allows for together with delivery.
    int64_t start = h.now;
    auto [mover, other] = MoverAndOther(ann, bob);
    ASSERT_TRUE(h.LoopUntil([&] { return mover->Count("COMBAT\\TIMEOUT") == 1; }));
    EXPECT_EQ(mover->LastTag("COMBAT\\TIMEOUT"), TimeoutWarning);
    // With 20 seconds for a turn, the warning comes 5 seconds in, while 15 are left. It goes to
    // the player who has to move, and the same event with another tag later brings the loss.
    EXPECT_NEAR(static_cast<double>(h.now - start), 5000, 300);
    ASSERT_TRUE(h.LoopUntil([&] { return mover->Count("COMBAT\\TIMEOUT") == 2; }));
    EXPECT_EQ(mover->LastTag("COMBAT\\TIMEOUT"), TimeoutYouLost);
    EXPECT_NEAR(static_cast<double>(h.now - start), 20000, 300);
    // The waiting side hears nothing until the turn has run out, so its first timeout event is
    // already the result.
    ASSERT_TRUE(h.LoopUntil([&] { return other->Count("COMBAT\\TIMEOUT") == 1; }));
    EXPECT_EQ(other->LastTag("COMBAT\\TIMEOUT"), TimeoutOpponentLost);
    std::vector<TDuelResult> duels = h.store.Duels();
    ASSERT_EQ(duels.size(), 1u);
    EXPECT_EQ(duels[0].reason, "timeout");
    EXPECT_EQ(duels[0].players[duels[0].winner], other->client->OwnPlayerId());
}

TEST(LobbyServer, SurrenderLeavingAndBrokenLinksDecideTheDuel) {
    enum Way { Surrender, Leave, Silence };
    struct Case {
        Way way;
        const char* reason;
    };
    for (const Case& k :
         {Case{Surrender, "surrender"}, Case{Leave, "left"}, Case{Silence, "link"}}) {
        SCOPED_TRACE(k.reason);
        TLobbyHarness h;
        TClientSide& ann = h.Player("Ann");
        TClientSide& bob = h.Player("Bob");
        ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob"); }));
        StartDuel(h, ann, bob);
        PlayMoves(h, ann, bob, 2);  // both have moved: the duel counts
        if (k.way == Surrender) bob.client->SendSurrender();
        if (k.way == Leave) bob.client->EnterLobby();
        // Nothing is sent in this case, so the server has to find out by itself that the link is
        // gone. That takes much longer than a message, hence the larger limit in the wait below.
        if (k.way == Silence) bob.silent = true;
        ASSERT_TRUE(h.LoopUntil([&] { return ann.Count("COMBAT\\SURRENDERED") == 1; }, 6000));
        std::vector<TDuelResult> duels = h.store.Duels();
        ASSERT_EQ(duels.size(), 1u);
        EXPECT_EQ(duels[0].reason, k.reason);
        EXPECT_EQ(duels[0].players[duels[0].winner], ann.client->OwnPlayerId());
        // Rated: one win for Ann, one loss for Bob.
        EXPECT_TRUE(duels[0].counted);
        EXPECT_EQ(h.store.FindByLogin("Ann")->wins, 1);
        EXPECT_EQ(h.store.FindByLogin("Bob")->losses, 1);
    }
}

TEST(LobbyServer, RatedDuelsCountWhenBothMovedAndSoManyADayForTwoAccounts) {
    TServerConfig config = FastServerConfig();
    config.ratedPerPairDay = 2;
    TLobbyHarness h(config);
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    TClientSide& cat = h.Player("Cat");
    ASSERT_TRUE(h.LoopUntil([&] { return ann.Lists("Bob") && ann.Lists("Cat"); }));
    // One duel: the duel is given up (from either side) after `moves` moves.
    auto duel = [&](TClientSide& a, TClientSide& b, int moves, uint8_t kind) {
        size_t before = h.store.Duels().size();
        int started[2] = {a.Count("LOBBY\\STARTGAME"), b.Count("LOBBY\\STARTGAME")};
        int proposals = b.Count("LOBBY\\ADDPROPOSAL");
        a.client->Propose(b.client->OwnPlayerId(), kind);
        ASSERT_TRUE(h.LoopUntil([&] { return b.Count("LOBBY\\ADDPROPOSAL") > proposals; }));
        b.client->AcceptProposal(static_cast<int>(b.LastTag("LOBBY\\ADDPROPOSAL")));
        ASSERT_TRUE(h.LoopUntil([&] {
            return a.Count("LOBBY\\STARTGAME") > started[0] &&
                   b.Count("LOBBY\\STARTGAME") > started[1];
        }));
        PlayMoves(h, a, b, moves);
        b.client->SendSurrender();
        // The result has to be stored before the caller looks at the last duel.
        ASSERT_TRUE(h.LoopUntil([&] { return h.store.Duels().size() == before + 1; }));
        // Both return to the lobby and get some steps to arrive there; a player still in a duel
        // would be refused as busy at the next proposal.
        a.client->EnterLobby();
        b.client->EnterLobby();
        h.Loop(30);
    };
    // The steps depend on their order, since the limit of two rated duels is used up along the
    // way. The third and fourth fill it for Ann and Bob whoever proposes, the fifth is over it,
    // and the duel with Cat has its own count.
    struct Step {
        TClientSide* a;
        TClientSide* b;
        int moves;
        uint8_t kind;
        bool counted;
    } steps[] = {
        {&ann, &bob, 0, ProposeDuel, false},  // given up at once
        {&ann, &bob, 1, ProposeDuel, false},  // only one has moved
        {&ann, &bob, 2, ProposeDuel, true},
        {&bob, &ann, 3, ProposeDuel, true},   // the same two, the other way round
        {&ann, &bob, 2, ProposeDuel, false},  // their third of the day
        {&ann, &cat, 2, ProposeDuel, true},   // another pair
        {&ann, &bob, 2, ProposeTraining, true},
    };
    for (const Step& st : steps) {
        duel(*st.a, *st.b, st.moves, st.kind);
        EXPECT_EQ(h.store.Duels().back().counted, st.counted) << st.moves;
    }
    // Two, although three duels of this pair are marked as counted: the training at the end does
    // not go into the rated number.
    EXPECT_EQ(h.store.CountedDuelsBetween(h.store.FindByLogin("Ann")->id,
                                          h.store.FindByLogin("Bob")->id, 0),
              2);
    // Ann won twice over Bob (once in each order) and once over Cat.
    EXPECT_EQ(h.store.FindByLogin("Ann")->wins, 2);
    EXPECT_EQ(h.store.FindByLogin("Bob")->wins, 1);
    EXPECT_EQ(h.store.FindByLogin("Bob")->losses, 1);
}

TEST(LobbyServer, AutoSearchPairsTwoSearchers) {
    TLobbyHarness h;
    TClientSide& ann = h.Player("Ann");
    TClientSide& bob = h.Player("Bob");
    ann.client->SetAutoSearch(true);
    // One searcher alone must go on waiting, so some steps are run to show that no duel starts
    // before the second joins.
    h.Loop(20);
    EXPECT_EQ(ann.Count("LOBBY\\STARTGAME"), 0);
    bob.client->SetAutoSearch(true);
    ASSERT_TRUE(h.LoopUntil(
        [&] { return ann.Count("LOBBY\\STARTGAME") == 1 && bob.Count("LOBBY\\STARTGAME") == 1; }));
    for (TClientSide* s : {&ann, &bob}) {
        // The start of the duel ends the search on both sides. Each client is told once, and its
        // own flag has to follow.
        EXPECT_EQ(s->Count("LOBBY\\AUTOSEARCHOFF"), 1);
        EXPECT_FALSE(s->client->AutoSearch());
    }
}

}  // namespace
}  // namespace orv::test
