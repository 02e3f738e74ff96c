// The lobby client against a stand-in server on an in-memory network: what it
// sends, how it takes each server message apart (lengths checked, slots
// mirrored, lists and proposal tables kept), the checks before any connection,
// and server.cfg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/net/address.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"
#include "game/lobby/lobby_client.h"
#include "game/lobby/protocol_messages.h"
#include "game/rules/duel_records.h"
#include "tests/support/test_folder.h"

namespace orv::test {
namespace {

const TServerKeyPair& Key() {
    static const TServerKeyPair key = GenerateServerKey();
    return key;
}

// The braces pick the vector's iterator-pair constructor, because a pointer does not convert to a
// byte: the result is the four bytes of b, not two elements.
std::vector<uint8_t> Int32(int32_t v) {
    uint8_t b[4];
    PutInt32(b, v);
    return {b, b + 4};
}

// The left side is taken by value and grown, so a message can be chained from its header bytes,
// Int32 fields and text in the order they travel.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds neither a length nor a closing zero: a text at the end of a message runs to the message's
// last byte.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The list message carries only a flag for being in a duel, never who the opponent is; the client
// has to work out the pairs itself.
struct TListed {
    int32_t id;
    const char* name;
    bool inDuel;
};

// Builds a well-formed list: a header with the receiver's own id and a one-byte count, then one
// fixed-size record per player. The count is narrowed to a byte, so keep lists to 255 players at
// most.
std::vector<uint8_t> PlayerList(int32_t ownId, const std::vector<TListed>& players) {
    std::vector<uint8_t> m(PlayerListHeader + players.size() * PlayerRecordWireSize, 0);
    m[0] = lobby_msg::PlayerList;
    PutInt32(&m[PlayerListOwnId], ownId);
    m[PlayerListCount] = static_cast<uint8_t>(players.size());
    for (size_t i = 0; i < players.size(); ++i)
        EncodeWirePlayer({players[i].id, players[i].name, 1, players[i].inDuel},
                         &m[PlayerListHeader + i * PlayerRecordWireSize]);
    return m;
}

// The client on an in-memory network with a stand-in server at 10.0.0.5:4996
// that keeps what it receives.
class TClientHarness {
public:
    explicit TClientHarness(TLobbyClientOptions extra = {}, bool keyAndAddress = true)
        : wire([this] { return now; }) {
        TNetworkOptions so;
        so.clock = [this] { return now; };
        so.acceptIncoming = true;
        so.identity = Key();
        // A Message event may stand for several waiting messages, so the queue is drained until it
        // is empty; received then holds whole messages in the order they were taken.
        so.listener = [this](const TNetEvent& e) {
            if (e.kind == TNetEventKind::Connected) serverConn = e.connection;
            if (e.kind == TNetEventKind::Message)
                while (auto m = server->TakeMessage(e.connection))
                    received.push_back(*m);
        };
        server = std::make_unique<TNetwork>(so);
        server->Open(wire.Open(MakeAddress(10, 0, 0, 5), 4996));
        TNetworkOptions co;
        co.clock = [this] { return now; };
        // The client needs a pointer to net and is therefore made after it. The listener captures
        // the harness and looks the client up when an event comes, which works as long as net is
        // stepped only after the constructor is done.
        co.listener = [this](const TNetEvent& e) { client->HandleNetEvent(e); };
        net = std::make_unique<TNetwork>(co);
        net->Open(wire.Open(MakeAddress(10, 0, 0, 9), 0));
        TLobbyClientOptions& o = extra;
        o.network = net.get();
        if (keyAndAddress) {
            o.serverAddress = "10.0.0.5:4996";
            o.serverKey = Key().publicKey;
        }
        // Only the bare file name is replaced, so a server.cfg that happens to lie in the working
        // folder cannot influence a test. A path set by a test, such as one in its own folder, is
        // kept.
        if (o.serverConfigPath == "server.cfg") o.serverConfigPath = "";
        // With the default hooks off, signals and message boxes end up in events and boxes, where
        // the tests can count them.
        o.useDefaultHooks = false;
        o.hooks.signal = [this](const std::string& name, TEventTag tag) {
            events.push_back({name, tag});
        };
        o.hooks.showMessage = [this](const std::string& text) { boxes.push_back(text); };
        client = std::make_unique<TLobbyClient>(o);
    }

    // Time moves only here, by 10 per pass, and the wire and both networks read the same clock.
    // Nothing travels between client and server unless a test loops.
    void Loop(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now += 10;
            server->Step();
            net->Step();
        }
    }
    // The condition is tested before each pass and once more at the end, so it may be called many
    // times and must not consume anything. With the default limit it gives up after 1000 passes,
    // which is 10000 on the test clock.
    bool LoopUntil(const std::function<bool()>& done, int most = 1000) {
        for (int i = 0; i < most && !done(); ++i)
            Loop();
        return done();
    }
    // If StartConnect refuses, no pass is run and the result is false. Otherwise it waits until
    // the client is connected and the server has reported a connection, so that serverConn is
    // usable too.
    bool Connect() {
        return client->StartConnect() &&
               LoopUntil([&] { return client->IsConnected() && serverConn != NoConnection; });
    }
    // Logs in as login with a 1-byte answer, the way the server accepts.
    void LogIn(const std::string& login) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test itself
        // carries on and will probably fail further down.
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(client->SendLogin(login, "secret1"));
        Deliver({lobby_msg::Login});
        client->FinishLogin();
        ASSERT_TRUE(client->LoggedIn());
        // Ten passes give the login record and the lobby requests time to arrive. Clearing
        // afterwards lets a test index received from its own first message.
        Loop(10);
        received.clear();
    }
    // Goes around the network and calls the client's dispatcher directly, so the effect is there
    // when the call returns, and tests of incoming messages need no connection.
    void Deliver(const std::vector<uint8_t>& m) { client->Dispatch(m.data(), m.size()); }

    int Count(const std::string& name) const {
        return static_cast<int>(std::count_if(
            events.begin(), events.end(), [&](const auto& e) { return SameText(e.first, name); }));
    }
    // Searches from the newest event backwards. The result -100 means that no such event was
    // signalled; none of the tests expects it as a real tag.
    TEventTag LastTag(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (SameText(it->first, name)) return it->second;
        return -100;
    }
    // Keeps the order of the client's list, since where a player stands in it is what several
    // tests check.
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const TChatPlayer& p : client->PlayersCopy())
            ids.push_back(p.id);
        return ids;
    }

    // Declared first because the clocks of the wire and of both networks read it.
    int64_t now = 1000000;
    // Must stay above server and net: members are destroyed in reverse order, so the wire outlives
    // the networks that were opened on it.
    TMemoryNetwork wire;
    std::unique_ptr<TNetwork> server;
    TConnectionId serverConn = NoConnection;
    std::vector<std::vector<uint8_t>> received;
    std::unique_ptr<TNetwork> net;
    // Declared after net, so it is destroyed first and its pointer to the network stays valid for
    // its whole life.
    std::unique_ptr<TLobbyClient> client;
    std::vector<std::pair<std::string, TEventTag>> events;
    std::vector<std::string> boxes;
};

// The answer to a login moves the state only from psWaiting, and FinishLogin then acts on the
// result. The test walks through an unasked answer, a refusal, a second attempt that is accepted,
// and a late answer.
TEST(LobbyClient, AnswersCountOnlyWhileSomebodyWaits) {
    TClientHarness h;
    h.Deliver({lobby_msg::Login});
    EXPECT_EQ(h.client->State(), psIdle);

    ASSERT_TRUE(h.Connect());
    ASSERT_TRUE(h.client->SendLogin("Ann", "secret1"));
    EXPECT_EQ(h.client->State(), psWaiting);
    // A bare type byte means accepted; anything after it is a refusal, with a code and then its
    // text. Here 7 and "no" become the box "Error 7: no".
    h.Deliver({lobby_msg::Login, 7, 'n', 'o'});
    EXPECT_EQ(h.client->State(), psRefused);
    h.client->FinishLogin();
    ASSERT_EQ(h.boxes.size(), 2u);  // "Connecting to server", then the refusal
    EXPECT_EQ(h.boxes[1], "Error 7: no");
    EXPECT_FALSE(h.client->LoggedIn());
    // FinishLogin on a refusal starts a disconnect that needs some passes to complete. The next
    // Connect is made only once it is over.
    ASSERT_TRUE(h.LoopUntil([&] { return !h.client->Disconnecting(); }));
    EXPECT_FALSE(h.client->IsConnected());

    ASSERT_TRUE(h.Connect());
    ASSERT_TRUE(h.client->SendLogin("Ann", "secret1"));
    h.Deliver({lobby_msg::Login});
    EXPECT_EQ(h.client->State(), psAccepted);
    h.client->FinishLogin();
    EXPECT_EQ(h.client->State(), psLoggedIn);
    EXPECT_TRUE(h.client->LoggedIn());
    EXPECT_EQ(h.Count("UI\\NEWGAME\\LOGGED"), 1);
    // The login record went out, then EnterLobby: 21 with 1, and 20.
    ASSERT_TRUE(h.LoopUntil(
        [&] { return h.received.size() >= 3 && h.received.back()[0] == lobby_msg::PlayerList; }));
    // Counted from the end, because received was not cleared and may still hold the login record
    // of the refused attempt.
    size_t n = h.received.size();
    EXPECT_EQ(h.received[n - 3][0], lobby_msg::Login);
    EXPECT_EQ(h.received[n - 3].size(), 1 + LoginRecordSize);
    EXPECT_EQ(h.received[n - 2], (std::vector<uint8_t>{lobby_msg::EnterLobby, 1}));
    EXPECT_EQ(h.received[n - 1], (std::vector<uint8_t>{lobby_msg::PlayerList}));
    // A late answer changes nothing.
    h.Deliver({lobby_msg::Login, 1, 'x'});
    EXPECT_EQ(h.client->State(), psLoggedIn);
}

// A full turn message has 11 bytes: type, kind, card and slot of four bytes each, and one last
// byte. Slots 1 to 6 and 7 to 12 change places on the way in, so 3 is stored as 9 and 9 as 3,
// while slot 0 comes out as 0 - 6 = -6.
TEST(LobbyClient, TurnDataIsCheckedAndMirroredToThisSide) {
    TClientHarness h;
    struct Case {
        int32_t card, slot;
        size_t size;
        bool taken;
        int32_t stored;
    };
    // The last three cases are each wrong in one way: a message one byte short, a card number of
    // 147, and a slot of 13. None of them may raise the event.
    for (Case c : {Case{25, 3, 11, true, 9}, Case{25, 9, 11, true, 3}, Case{4, 0, 11, true, -6},
                   Case{SkipCard, 0, 11, true, -6}, Case{25, 3, 10, false, 0},
                   Case{147, 1, 11, false, 0}, Case{25, 13, 11, false, 0}}) {
        SCOPED_TRACE(std::to_string(c.card) + " " + std::to_string(c.slot));
        std::vector<uint8_t> m =
            std::vector<uint8_t>{lobby_msg::Duel, dmTurn} + Int32(c.card) + Int32(c.slot);
        m.push_back(6);
        // Shrinking to 10 cuts off the last byte, the 6 added just before; at 11 nothing changes.
        m.resize(c.size);
        int before = h.Count("COMBAT\\TURNDATA");
        h.Deliver(m);
        EXPECT_EQ(h.Count("COMBAT\\TURNDATA") - before, c.taken ? 1 : 0);
        // A refused message leaves no new turn to compare, so the remaining checks apply to taken
        // ones only.
        if (!c.taken) continue;
        EXPECT_EQ(h.client->TurnData(), (TTurnData{c.card, c.stored, 6}));
        // TurnData can be read again and again, but TakeOpponentMove hands a move out once; the
        // second call below must find nothing.
        std::optional<TTurnData> move = h.client->TakeOpponentMove();
        ASSERT_TRUE(move);
        EXPECT_EQ(move->Slot, c.stored);  // no duel loaded: this side is player 0
        EXPECT_FALSE(h.client->TakeOpponentMove());
    }
    h.Deliver({lobby_msg::Duel, dmSurrender});
    EXPECT_EQ(h.Count("COMBAT\\SURRENDERED"), 1);
    h.Deliver(std::vector<uint8_t>{lobby_msg::Duel, dmChat} + Bytes("gg"));
    EXPECT_EQ(h.LastTag("COMBAT\\CHATMSG"), 2);
    EXPECT_EQ(h.client->ChatText(), "gg");
    // The byte after the type goes through unchanged as the event's tag, here 15.
    h.Deliver({lobby_msg::Timeout, 15});
    EXPECT_EQ(h.LastTag("COMBAT\\TIMEOUT"), 15);
}

// The tag of the add and cancel events is the entry's position in the table, counted from 1. An
// entry is identified by kind and player together, so player 7 can hold a duel proposal at 1 and a
// training proposal at 2.
TEST(LobbyClient, ProposalsAreKeptOncePerKindAndPlayer) {
    TClientHarness h;
    auto proposal = [](uint8_t type, uint8_t kind, int32_t id) {
        return std::vector<uint8_t>{type, kind} + Int32(id);
    };
    h.Deliver(proposal(lobby_msg::Propose, ProposeDuel, 7));
    EXPECT_EQ(h.LastTag("LOBBY\\ADDPROPOSAL"), 1);
    EXPECT_EQ(h.Count("SOUND\\PLAY\\CHALLENGED"), 1);
    h.Deliver(proposal(lobby_msg::Propose, ProposeDuel, 7));
    EXPECT_EQ(h.Count("LOBBY\\ADDPROPOSAL"), 1);
    h.Deliver(proposal(lobby_msg::Propose, ProposeTraining, 7));
    EXPECT_EQ(h.LastTag("LOBBY\\ADDPROPOSAL"), 2);
    // Any kind but 0 is a training: this one is already there.
    h.Deliver(proposal(lobby_msg::Propose, 9, 7));
    // Player id 0 is not accepted, and the next message stops after one byte of the id. Together
    // with the repeated training above, three messages leave the count at 2.
    h.Deliver(proposal(lobby_msg::Propose, ProposeDuel, 0));
    h.Deliver(std::vector<uint8_t>{lobby_msg::Propose, 0, 7});
    EXPECT_EQ(h.Count("LOBBY\\ADDPROPOSAL"), 2);
    EXPECT_EQ(h.client->IncomingProposal(2).kind, ProposeTraining);
    h.Deliver(proposal(lobby_msg::Cancel, ProposeDuel, 7));
    EXPECT_EQ(h.LastTag("LOBBY\\CANCELED"), 1);
    // The entry stays until the lobby frees it.
    EXPECT_FALSE(h.client->IncomingProposal(1).Free());
    // An index outside the table throws instead of returning some other entry.
    EXPECT_THROW(h.client->IncomingProposal(101), ERangeError);
}

// This player trades places with whoever stands first: 1, 2, 3, 4, 5 with own id 3 becomes 3, 2,
// 1, 4, 5, and nobody else moves. The two flagged as duelling, 2 and 4, become partners although
// they do not stand side by side.
TEST(LobbyClient, ThePlayerListPutsThisPlayerFirstAndPairsTheDuellists) {
    TClientHarness h;
    h.LogIn("cid");
    h.Deliver(PlayerList(3, {{1, "Ann", false},
                             {2, "Bob", true},
                             {3, "Cid", false},
                             {4, "Dan", true},
                             {5, "Eve", false}}));
    EXPECT_EQ(h.client->OwnPlayerId(), 3);
    EXPECT_EQ(h.Ids(), (std::vector<int32_t>{3, 2, 1, 4, 5}));
    std::vector<TChatPlayer> list = h.client->PlayersCopy();
    EXPECT_EQ(list[1].partner, 4);
    EXPECT_EQ(list[3].partner, 2);
    EXPECT_EQ(list[2].partner, 0);
    // A count that runs past the message is not taken.
    std::vector<uint8_t> cut = PlayerList(3, {{1, "Ann", false}, {2, "Bob", false}});
    // The header still announces two players, but the second record lacks its last byte. The whole
    // message is dropped and the earlier list of five stays.
    cut.resize(cut.size() - 1);
    h.Deliver(cut);
    EXPECT_EQ(h.Ids().size(), 5u);
}

// Both duellists are taken out and appended in the order the message names them, while the others
// keep their order: 10, 11, 12, 13, 14, 15 becomes 10, 11, 13, 15, 12, 14.
TEST(LobbyClient, DuelStartedMovesThePairToTheEnd) {
    TClientHarness h;
    h.LogIn("Me");
    h.Deliver(PlayerList(10, {{10, "Me", false},
                              {11, "P1", false},
                              {12, "A", false},
                              {13, "P3", false},
                              {14, "B", false},
                              {15, "P5", false}}));
    h.Deliver(std::vector<uint8_t>{lobby_msg::DuelStarted, 0} + Int32(12) + Int32(14));
    EXPECT_EQ(h.Ids(), (std::vector<int32_t>{10, 11, 13, 15, 12, 14}));
    std::vector<TChatPlayer> list = h.client->PlayersCopy();
    EXPECT_EQ(list[4].partner, 14);
    EXPECT_EQ(list[5].partner, 12);
    // Players who are not listed: nobody gets a partner.
    h.Deliver(std::vector<uint8_t>{lobby_msg::DuelStarted, 0} + Int32(98) + Int32(99));
    // Index 1 is player 11, who is free and must stay so; index 5 is player 14, whose partner from
    // the earlier message must survive.
    list = h.client->PlayersCopy();
    EXPECT_EQ(list[1].partner, 0);
    EXPECT_EQ(list[5].partner, 12);
}

// Free players stand before the duellists, and the tags of the enter and leave events are
// positions in the list counted from 0. The steps build on each other, so their order matters.
TEST(LobbyClient, PlayersEnterReturnAndLeave) {
    TClientHarness h;
    h.LogIn("Me");
    h.Deliver(PlayerList(
        10, {{10, "Me", false}, {11, "Ann", false}, {12, "Bob", true}, {13, "Cid", true}}));
    auto entered = [](int32_t id, const char* name) {
        std::vector<uint8_t> m(PlayerEnteredSize, 0);
        m[0] = lobby_msg::PlayerEntered;
        // The player record begins at offset 2, after the type and one more byte.
        EncodeWirePlayer({id, name, 2, false}, &m[2]);
        return m;
    };
    // A newcomer goes before the duellists.
    h.Deliver(entered(14, "Dan"));
    // Dan lands at index 2, just before the first duellist, and the event's tag reports that
    // index.
    EXPECT_EQ(h.Ids(), (std::vector<int32_t>{10, 11, 14, 12, 13}));
    EXPECT_EQ(h.LastTag("LOBBY\\USERENTERED"), 2);
    std::string name;
    ASSERT_TRUE(h.client->TakePlayerNotice(name));
    EXPECT_EQ(name, "Dan");
    // Someone already listed and free: no change, no event.
    h.Deliver(entered(11, "Ann"));
    EXPECT_EQ(h.Count("LOBBY\\USERENTERED"), 1);
    EXPECT_EQ(h.Ids().size(), 5u);
    // A duellist who comes back: both lose their partner.
    h.Deliver(entered(12, "Bob"));
    // Only Bob was announced, yet Cid must be released as well, or he would point to a partner who
    // is free again. Bob keeps his place and no second enter event is signalled.
    for (const TChatPlayer& p : h.client->PlayersCopy())
        EXPECT_EQ(p.partner, 0) << p.name;
    EXPECT_EQ(h.Count("LOBBY\\USERENTERED"), 1);
    // Leaving: the event carries the index before the removal.
    h.Deliver(std::vector<uint8_t>{lobby_msg::PlayerLeft, 0} + Int32(14));
    // Dan stood at index 2 when the message came, and a listener needs that index to remove the
    // matching row.
    EXPECT_EQ(h.LastTag("LOBBY\\USERLEFT"), 2);
    EXPECT_EQ(h.Ids(), (std::vector<int32_t>{10, 11, 12, 13}));
    ASSERT_TRUE(h.client->TakePlayerNotice(name));
    EXPECT_EQ(name, "Dan");
    // An id that is not in the list is ignored without an event.
    h.Deliver(std::vector<uint8_t>{lobby_msg::PlayerLeft, 0} + Int32(99));
    EXPECT_EQ(h.Count("LOBBY\\USERLEFT"), 1);
}

// Of the four messages two show a box. An Error needs more than its type byte, and a Notice counts
// as an error only when its second byte is 0, not 1. LastServerError keeps the text without the
// leading "Error: ".
TEST(LobbyClient, ServerErrorsShowABox) {
    TClientHarness h;
    h.Deliver(std::vector<uint8_t>{lobby_msg::Error, 7} + Bytes("bad"));
    h.Deliver({lobby_msg::Error});
    h.Deliver(std::vector<uint8_t>{lobby_msg::Notice, 1} + Bytes("news"));
    h.Deliver(std::vector<uint8_t>{lobby_msg::Notice, 0} + Bytes("x"));
    EXPECT_EQ(h.boxes, (std::vector<std::string>{"Error: 7: bad", "Error: 0: x"}));
    EXPECT_EQ(h.client->LastServerError(), "0: x");
}

// Follows a start message from the proposal to the first moves: the record supplies the cards,
// while names come from the login and the player list, and avatars from the message itself.
TEST(LobbyClient, TheStartMessageLoadsTheDuelForThisSide) {
    TClientHarness h;
    h.LogIn("Me");
    h.Deliver(PlayerList(10, {{10, "Me", false}, {5, "Rival", false}}));
    h.Deliver(std::vector<uint8_t>{lobby_msg::Propose, 0} + Int32(5));
    ASSERT_FALSE(h.client->IncomingProposal(1).Free());
    TRandomGenerator random(77);
    TDuel dealt;
    dealt.UseCompiledCatalogue(true);
    dealt.Create(random);
    // These names must differ from the login and the listed name, so that the checks below can
    // show that the client replaced them.
    dealt.Players[0].PlayerName.Set("ServerName0");
    dealt.Players[1].PlayerName.Set("ServerName1");
    auto record = BuildStartRecord(dealt, 1);
    // Before the record come the opponent's id 5, this side's avatar 3, the opponent's avatar 4
    // and one more byte, 15 bytes in all with type and second byte.
    std::vector<uint8_t> m = std::vector<uint8_t>{lobby_msg::DuelStart, 0} + Int32(5) + Int32(3) +
                             Int32(4) + std::vector<uint8_t>{0};
    m.insert(m.end(), record.begin(), record.end());
    // One byte less than the full length must be enough to have the message dropped.
    std::vector<uint8_t> shortOne(m.begin(), m.end() - 1);
    h.Deliver(shortOne);
    EXPECT_EQ(h.Count("LOBBY\\STARTGAME"), 0);
    h.Deliver(m);
    ASSERT_EQ(h.Count("LOBBY\\STARTGAME"), 1);
    std::optional<TOnlineDuel> od = h.client->OnlineDuel();
    ASSERT_TRUE(od);
    EXPECT_EQ(od->localPlayer, 1);
    EXPECT_EQ(od->opponentId, 5);
    EXPECT_EQ(od->duel.CurPlayer, 0);
    EXPECT_EQ(od->duel.Players[1].PlayerName.Str(), "Me");
    EXPECT_EQ(od->duel.Players[0].PlayerName.Str(), "Rival");
    EXPECT_EQ(od->duel.Players[1].Avatar, 3);
    EXPECT_EQ(od->duel.Players[0].Avatar, 4);
    EXPECT_EQ(od->duel.Players[0].Controller, RemoteController);
    EXPECT_EQ(od->duel.Players[1].Controller, HumanController);
    // The books of this side must arrive byte for byte as they were dealt.
    EXPECT_EQ(std::memcmp(od->duel.Players[1].Books, dealt.Players[1].Books,
                          sizeof dealt.Players[1].Books),
              0);
    // Starting the duel frees the proposal the same opponent had made, so it cannot be answered
    // afterwards.
    EXPECT_TRUE(h.client->IncomingProposal(1).Free());
    // This side is player 1: a move it receives is player 0's, on slots 1..6.
    h.Deliver(std::vector<uint8_t>{lobby_msg::Duel, dmTurn} + Int32(25) + Int32(2) +
              std::vector<uint8_t>{0});
    EXPECT_EQ(h.client->TakeOpponentMove()->Slot, 2);
    // And its own slots 7..12 travel as 1..6.
    h.client->SendTurn(25, 9, 4);
    // LogIn emptied received, so the first thing to arrive is this turn. Slot 9 leaves as 9 - 6 =
    // 3.
    ASSERT_TRUE(h.LoopUntil([&] { return !h.received.empty(); }));
    EXPECT_EQ(h.received.back(), (std::vector<uint8_t>{lobby_msg::Duel, dmTurn} + Int32(25) +
                                  Int32(3) + std::vector<uint8_t>{4}));
}

// A start record whose duel fails the record check (a Fire card in the Craft
// book) is a damaged message: dropped, no duel starts.
TEST(LobbyClient, AStartRecordThatFailsTheCheckStartsNoDuel) {
    TClientHarness h;
    h.LogIn("Me");
    TRandomGenerator random(77);
    TDuel dealt;
    dealt.UseCompiledCatalogue(true);
    dealt.Create(random);
    // The only change to an otherwise normal deal. The message below has its full length, so the
    // refusal can come only from checking the duel's content.
    dealt.Players[0].Books[5][3] = 1;
    auto record = BuildStartRecord(dealt, 0);
    std::vector<uint8_t> m = std::vector<uint8_t>{lobby_msg::DuelStart, 0} + Int32(5) + Int32(3) +
                             Int32(4) + std::vector<uint8_t>{0};
    m.insert(m.end(), record.begin(), record.end());
    h.Deliver(m);
    EXPECT_EQ(h.Count("LOBBY\\STARTGAME"), 0);
    EXPECT_FALSE(h.client->OnlineDuel());
}

// The proposal table has 100 places. Player 7 takes two and ids 100 to 197 the other 98, so the
// proposal to 500 gets 0, which means no entry.
TEST(LobbyClient, SendsAreBuiltAsTheServerReadsThem) {
    TClientHarness h;
    h.LogIn("Me");
    EXPECT_EQ(h.client->Propose(7, ProposeDuel), 1);
    EXPECT_EQ(h.client->Propose(7, ProposeDuel), 1);  // already made: nothing sent
    EXPECT_EQ(h.client->Propose(7, ProposeTraining), 2);
    for (int id = 100; id < 198; ++id)
        h.client->Propose(id, ProposeDuel);
    EXPECT_EQ(h.client->Propose(500, ProposeDuel), 0);
    h.client->CancelProposal(2);
    // Index 0 is what a refused proposal returns; cancelling it must send nothing.
    h.client->CancelProposal(0);
    h.client->SendChat("hi", "");
    h.client->SendChat("hi", "Bob");
    // The same call sends three kinds of message: no recipient goes to the lobby, a name makes a
    // private message, and this special recipient makes a duel chat.
    h.client->SendChat("hi", TLobbyClient::OpponentRecipient());
    h.client->SendSurrender();
    h.client->RequestPlayerInfo(5);
    // 100 proposals, one cancel, three chats, one surrender and one info request make 106. A
    // message sent for the repeated or refused proposal would shift the last six.
    ASSERT_TRUE(h.LoopUntil([&] { return h.received.size() >= 106; }));
    EXPECT_EQ(h.received[0], (std::vector<uint8_t>{lobby_msg::Propose, ProposeDuel} + Int32(7)));
    EXPECT_EQ(h.received[1],
              (std::vector<uint8_t>{lobby_msg::Propose, ProposeTraining} + Int32(7)));
    std::vector<std::vector<uint8_t>> tail(h.received.end() - 6, h.received.end());
    EXPECT_EQ(tail[0], (std::vector<uint8_t>{lobby_msg::Cancel, ProposeTraining} + Int32(7)));
    EXPECT_EQ(tail[1], (std::vector<uint8_t>{lobby_msg::Chat, 'h', 'i'}));
    // A zero byte separates the recipient from the text; the text itself has no end mark.
    EXPECT_EQ(tail[2], (std::vector<uint8_t>{lobby_msg::PrivateChat, 'B', 'o', 'b', 0, 'h', 'i'}));
    EXPECT_EQ(tail[3], (std::vector<uint8_t>{lobby_msg::Duel, dmChat, 'h', 'i'}));
    EXPECT_EQ(tail[4], (std::vector<uint8_t>{lobby_msg::Duel, dmSurrender}));
    EXPECT_EQ(tail[5], (std::vector<uint8_t>{lobby_msg::PlayerInfo} + Int32(5)));
    EXPECT_EQ(h.received.size(), 106u);
}

// Each case breaks one rule and must show that rule's box and nothing else. A new harness per case
// keeps boxes from carrying over, and ConnectionId proves that no connection was begun.
TEST(LobbyClient, AccountFieldsAreCheckedBeforeAnyConnection) {
    struct Case {
        const char *login, *password, *confirm, *box;
    };
    for (const Case& c :
         {Case{"ab", "secret1", "secret1", "Error: login should contain 3-25 characters."},
          Case{"a b", "secret1", "secret1", "Error: login contains unallowed character(s)."},
          Case{"Ann", "sec ret", "sec ret", "Error: password contains unallowed character(s)."},
          Case{"Ann", "abcd", "abcd", "Error: password should contain 5-30 characters."},
          Case{"Ann", "secret1", "secret2", "Error: password confirmation does not match."}}) {
        SCOPED_TRACE(c.box);
        TClientHarness h;
        TNewAccountFields f;
        f.login = c.login;
        f.password = c.password;
        f.confirm = c.confirm;
        h.client->CreateAccount(f);
        EXPECT_EQ(h.boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(h.client->ConnectionId(), NoConnection);
    }
    TClientHarness h;
    TNewAccountFields f;
    f.login = "Ann";
    // The limit itself: 30 characters pass and 31 do not, with the confirmation kept equal so that
    // only the length can decide.
    f.password = f.confirm = std::string(30, 'x');
    EXPECT_TRUE(h.client->CheckNewAccount(f));
    f.password = f.confirm = std::string(31, 'x');
    EXPECT_FALSE(h.client->CheckNewAccount(f));
}

// The two faults are reported differently: a password of 31 characters throws, a missing key shows
// a box and returns. In both cases no connection is begun.
TEST(LobbyClient, LongPasswordsAndMissingKeysStopTheLoginBeforeItConnects) {
    TClientHarness h;
    try {
        h.client->Login("Ann", std::string(31, 'x'));
        FAIL() << "the login went on";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Too long string!");
    }
    EXPECT_EQ(h.client->ConnectionId(), NoConnection);

    TLobbyClientOptions o;
    o.serverAddress = "10.0.0.5:4996";
    o.serverConfigPath = "";
    // The options give an address but no key, and passing false keeps the harness from adding one.
    TClientHarness noKey(o, false);
    noKey.client->Login("Ann", "secret1");
    EXPECT_EQ(noKey.boxes,
              std::vector<std::string>{"Error: server.cfg holds no key of the server"});
    EXPECT_EQ(noKey.client->ConnectionId(), NoConnection);
}

// The first line of the file is the address and the second the key. A file without a key line and
// one whose key has another form both count as having no key.
TEST(LobbyClient, ServerCfgNamesTheServerAndItsKey) {
    std::string dir = TestFolder();
    struct Case {
        std::string text;
        bool keyKnown;
    };
    for (const Case& c : {Case{"10.0.0.5:4996\n" + PublicKeyText(Key().publicKey) + "\n", true},
                          Case{"10.0.0.5\n", false}, Case{"10.0.0.5\nkey 10001 C0FFEE\n", false}}) {
        SCOPED_TRACE(c.text);
        WriteFile(dir + "/server.cfg", c.text);
        TLobbyClientOptions o;
        o.serverConfigPath = dir + "/server.cfg";
        // False leaves the file as the source of address and key; otherwise the harness would fill
        // in both and hide what was read.
        TClientHarness h(o, false);
        // Without the key no session can be sealed: nothing goes out.
        EXPECT_EQ(h.Connect(), c.keyKnown);
        // The address is kept as it stands in the first line, even when the key is missing.
        EXPECT_EQ(h.client->ServerAddress(), c.text.substr(0, c.text.find('\n')));
        if (c.keyKnown) {
            EXPECT_TRUE(h.client->SendLogin("Ann", "secret1"));
        } else {
            EXPECT_EQ(h.boxes.back(), "Error: server.cfg holds no key of the server");
            EXPECT_EQ(h.net->Stats().sentDatagrams, 0u);
        }
    }
    // No file: the default server.
    TLobbyClientOptions o;
    o.serverConfigPath = dir + "/missing.cfg";
    o.defaultServer = "10.0.0.5:4996";
    // With no file to read, the key has to come from the options, as the address comes from
    // defaultServer.
    o.serverKey = Key().publicKey;
    TClientHarness h(o, false);
    ASSERT_TRUE(h.Connect());
    EXPECT_EQ(h.client->ServerAddress(), "10.0.0.5:4996");
}

}  // namespace
}  // namespace orv::test
