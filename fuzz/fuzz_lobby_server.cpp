// Fuzz target: the lobby server fed by logged-in players, a peer that never
// logs in and strangers, on an in-memory wire with a clock of its own. Two
// players on the real client code log in; the input is a list of steps: raw
// messages from any of them, datagrams of strangers or into a player's
// session, the clients' own calls (proposals, legal moves of their duel, chat,
// profiles) and time passing.
#include <sodium.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/net/address.h"
#include "engine/net/datagram.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"
#include "fuzz/fuzz_support.h"
#include "game/lobby/lobby_client.h"
#include "game/lobby/protocol_password.h"
#include "game/lobby/protocol_records.h"
#include "game/rules/duel_records.h"
#include "server/lobby_server.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

// One pair for the whole process: the server is built with it, and the two players and the raw
// peer connect with its public half.
const TServerKeyPair& Key() {
    static const TServerKeyPair key = GenerateServerKey();
    return key;
}

// Hashing runs at libsodium's minimum cost on one thread, because every input creates two accounts
// and logs both in before its first step.
TServerConfig Config() {
    TServerConfig c;
    c.hash.opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    c.hash.memoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    c.hash.threads = 1;
    c.turnSeconds = 20;
    c.loginSeconds = 5;
    return c;
}

constexpr int MostSteps = 48;

// The client is declared after its network and so is destroyed before it. The duel is a copy kept
// on this side: Move plays the player's own moves on it and Follow the opponent's.
struct TPlayer {
    std::string login;
    std::unique_ptr<TNetwork> net;
    std::unique_ptr<TLobbyClient> client;
    std::optional<TDuel> duel;  // as this side plays it
    int local = 0;
    int32_t opponent = 0;
    // Together with opponent it tells a new start from the duel already followed.
    uint32_t startSeed = 0;  // of the duel followed
};

class TLobby {
public:
    // The server comes first, then the raw peer, then the players, since every wait runs Loop,
    // which steps the server and raw_ without a null check. The store starts empty for each input,
    // which Join relies on when it creates the same two logins again.
    TLobby() : wire_([this] { return now_; }), store_(":memory:") {
        server_ = std::make_unique<TLobbyServer>(
            Config(), Key(), store_, wire_.Open(ServerIp(), 4996), [this] { return now_; });
        TNetworkOptions o;
        o.clock = [this] { return now_; };
        // Answers to the raw peer are taken and dropped so that they do not pile up.
        o.listener = [this](const TNetEvent& e) {
            if (e.kind == TNetEventKind::Message)
                while (raw_->TakeMessage(e.connection)) {
                }
        };
        raw_ = std::make_unique<TNetwork>(o);
        raw_->Open(wire_.Open(MakeAddress(10, 0, 2, 1), 0));
        rawConn_ = raw_->CreateConnection(false);
        raw_->Connect(rawConn_, {ServerIp(), 4996}, Key().publicKey);
        LoopUntil([this] { return raw_->IsConnected(rawConn_); });
        for (const char* login : {"Alpha", "Bravo"}) {
            // The player is in the list before Join runs, because Join waits with Loop and Loop
            // steps only listed players. It is held by pointer, so its address stays valid for its
            // listener when the list grows. The list's size, 1 and then 2, gives each its own host
            // number.
            players_.push_back(std::make_unique<TPlayer>());
            Join(*players_.back(), login, static_cast<uint8_t>(players_.size()));
        }
    }

    // The top bit of op picks the player and op % 10 the step. For example 135 gives player 1,
    // Bravo, and step 5, a move. Each step ends with a round, both duel copies brought up to date
    // and the server's counts checked.
    void Run(TInputReader& in) {
        for (int step = 0; step < MostSteps && !in.Empty(); ++step) {
            const uint8_t op = in.U8();
            TPlayer& p = *players_[op >> 7];
            switch (op % 10) {
                case 0:
                    SendRaw(*p.net, p.client->ConnectionId(), in.Piece());
                    break;
                case 1:
                    SendRaw(*raw_, rawConn_, in.Piece());
                    break;
                case 2:
                    // The sender's host and port come from the input, so the datagram belongs to
                    // no connection set up here unless the bytes happen to match one.
                    wire_.Inject({{MakeAddress(10, 0, 3, in.U8()), in.U16()},
                                  {ServerIp(), 4996},
                                  Bytes(in.Piece())});
                    break;
                case 3:
                    IntoSession(p, in);
                    break;
                case 4:
                    Propose(p, in);
                    break;
                case 5:
                    Move(p, in);
                    break;
                case 6:
                    Talk(p, in);
                    break;
                case 7:
                    // Jumps the clock by up to 655350 units at once, with no rounds in between, so
                    // that the server meets its time limits in one step.
                    now_ += static_cast<int64_t>(in.U16()) * 10;
                    Loop();
                    break;
                case 8:
                    if (in.U8() & 1)
                        p.client->SendSurrender();
                    else
                        p.client->SetAutoSearch(true);
                    break;
                default:
                    // Passes 1 to 32 ordinary rounds, 10 to 320 units, in contrast to the single
                    // jump above.
                    Loop(in.U8() % 32 + 1);
                    break;
            }
            Loop();
            // Must come after the round and before the next step: Move picks from the copy and
            // needs the opponent's latest move in it.
            for (auto& player : players_)
                Follow(*player);
            const TServerStats stats = server_->Stats();
            Require(stats.loggedIn <= stats.sessions, "more players logged in than connected");
            Require(stats.duels <= 1, "more duels than two players can play");
        }
    }

private:
    static uint32_t ServerIp() { return MakeAddress(10, 0, 0, 1); }
    static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

    // The server is stepped first, then the players, then the raw peer, all at the same time on
    // the clock.
    void Loop(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now_ += 10;
            server_->Step();
            for (auto& p : players_)
                p->net->Step();
            raw_->Step();
        }
    }

    // The hasher works on a thread of its own, in real time.
    bool LoopUntil(const std::function<bool()>& done, int most = 2000) {
        // Two limits apply: the number of rounds and ten seconds of real time. The second is
        // needed because rounds are not counted while a password is being hashed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < most && std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            // While a job is pending the thread sleeps briefly and i stays put, so a slow hasher
            // does not use up the rounds. The simulated clock still moves by 10 each time.
            if (server_->Stats().passwordJobs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            else
                ++i;
            Loop();
        }
        // Asks once more, since the last round may have fulfilled the condition.
        return done();
    }

    // Takes a player from nothing to logged in: create the account, let that connection close,
    // connect again and log in. The order matters, as the login needs the account and the second
    // connection needs the first to be gone.
    void Join(TPlayer& p, const std::string& login, uint8_t host) {
        p.login = login;
        TNetworkOptions o;
        o.clock = [this] { return now_; };
        TPlayer* self = &p;
        // Reaches the client through the player when an event comes, because the client does not
        // exist yet. It is made before the first round runs.
        o.listener = [self](const TNetEvent& e) { self->client->HandleNetEvent(e); };
        p.net = std::make_unique<TNetwork>(o);
        p.net->Open(wire_.Open(MakeAddress(10, 0, 1, host), 0));
        TLobbyClientOptions c;
        c.network = p.net.get();
        c.serverAddress = "10.0.0.1:4996";
        c.serverKey = Key().publicKey;
        c.serverConfigPath = "";
        c.useDefaultHooks = false;
        c.hooks.signal = [](const std::string&, TEventTag) {};
        c.hooks.showMessage = [](const std::string&) {};
        p.client = std::make_unique<TLobbyClient>(c);
        TLobbyClient& client = *p.client;
        const std::string password = "Pw-" + login;
        TNewAccountFields f;
        f.login = login;
        f.password = f.confirm = password;
        f.email = login + "@example.org";
        Require(client.CheckNewAccount(f), "a sound new account is refused by the client");
        Require(Connect(client), "a player does not connect");
        client.SendNewAccount(f);
        // The answer has to wait for the hasher, so the state is polled until it leaves psWaiting;
        // a refusal also ends the wait and is caught by the next check.
        LoopUntil([&] { return client.State() != psWaiting; });
        Require(client.State() == psAccepted, "a new account is not created");
        client.FinishNewAccount();
        // Waits for the disconnection to finish before StartConnect is called again.
        LoopUntil([&] { return !client.Disconnecting(); });
        Require(Connect(client), "a player does not connect again");
        client.SendLogin(login, password);
        LoopUntil([&] { return client.State() != psWaiting; });
        client.FinishLogin();
        Require(client.LoggedIn(), "a player does not log in");
        LoopUntil([&] { return client.PlayersCopy().size() >= 1; });
    }

    // False means either that the client would not start or that LoopUntil reached one of its
    // limits.
    bool Connect(TLobbyClient& client) {
        if (!client.StartConnect()) return false;
        return LoopUntil([&] { return client.IsConnected(); });
    }

    // Sends through the player's network directly, so the client neither builds nor checks the
    // message and the server sees the bytes as they are in the input.
    void SendRaw(TNetwork& net, TConnectionId conn, const std::string& m) {
        try {
            net.SendData(conn, m.data(), m.size(), 10);
        } catch (const TBaseException&) {
            // Not connected any more, or too long: refused by the sender's network.
        }
    }

    // A datagram into the player's session with the server.
    void IntoSession(TPlayer& p, TInputReader& in) {
        const auto info = p.net->Info(p.client->ConnectionId());
        TDatagramHeader h;
        // The id comes from the live connection, while number, kind (0 to 7) and payload come from
        // the input. Without connection info the id is 0.
        h.id = info ? info->remoteId : 0;
        h.number = in.U16();
        h.kind = in.U8() % 8;
        const std::string payload = in.Piece();
        wire_.Inject(
            {info ? info->remote : TNetAddress{},
             {ServerIp(), 4996},
             MakeDatagram(h, reinterpret_cast<const uint8_t*>(payload.data()), payload.size())});
    }

    // Compares addresses, so p must be the object held in players_ and not a copy of it.
    int32_t OtherId(const TPlayer& p) {
        const TPlayer& other = &p == players_[0].get() ? *players_[1] : *players_[0];
        return other.client->OwnPlayerId();
    }

    void Propose(TPlayer& p, TInputReader& in) {
        // The low two bits choose the action and bit 2 the kind of proposal, independently: 0
        // proposes a duel and 4 a training. Proposal numbers are kept to 1 to 3, so that they
        // often meet a real one.
        const uint8_t what = in.U8();
        switch (what % 4) {
            case 0:
                p.client->Propose(OtherId(p), what & 4 ? ProposeTraining : ProposeDuel);
                break;
            case 1:
                p.client->AcceptProposal(1 + in.U8() % 3);
                break;
            case 2:
                p.client->RejectProposal(1 + in.U8() % 3);
                break;
            default:
                p.client->CancelProposal(1 + in.U8() % 3);
                break;
        }
    }

    // A legal move of the player's duel when it is its turn.
    void Move(TPlayer& p, TInputReader& in) {
        // Read before the checks, so the step uses up one byte whether or not a move can be made.
        const uint8_t pick = in.U8();
        if (!p.duel || p.duel->CurPlayer != p.local || p.duel->Winner >= 0) return;
        const std::vector<TMove> moves = p.duel->LegalMoves();
        if (moves.empty()) return;
        const TMove& m = moves[pick % moves.size()];
        // The turn data must be worked out from the duel as it stands before the move, hence
        // before MakeMove below.
        const TTurnData t = TurnDataForMove(*p.duel, m.Card, m.Slot);
        p.client->SendTurn(m.Card, m.Slot, t.Power);
        // The own move is played on the copy at once; Follow adds only what TakeOpponentMove
        // yields.
        p.duel->MakeMove(m.Card, m.Slot);
    }

    void Talk(TPlayer& p, TInputReader& in) {
        const uint8_t what = in.U8();
        switch (what % 4) {
            case 0:
                p.client->SendChat(in.Piece(), what & 4 ? TLobbyClient::OpponentRecipient() : "");
                break;
            case 1:
                // Bravo is a real login, and is the sender's own name when the second player
                // talks; Nobody is no player's login.
                p.client->SendChat(in.Piece(), what & 4 ? "Bravo" : "Nobody");
                break;
            case 2: {
                std::string record = in.Take(ProfileSize);
                // The input may run out inside the record, and the decoder gets no length, so the
                // missing bytes are filled with zeros.
                record.resize(ProfileSize, '\0');
                p.client->UpdateProfile(
                    DecodeProfile(reinterpret_cast<const uint8_t*>(record.data())));
                break;
            }
            default:
                // Asks either for the other player or for an arbitrary 32-bit id, which need not
                // belong to anyone.
                p.client->RequestPlayerInfo(what & 4 ? OtherId(p) : static_cast<int32_t>(in.U32()));
                break;
        }
    }

    // Keeps the player's copy of its duel: a new start, and the opponent's moves.
    void Follow(TPlayer& p) {
        if (auto od = p.client->OnlineDuel()) {
            // Only a first duel, another seed or another opponent replaces the copy. Otherwise it
            // is kept, so that moves already played on it are not lost.
            if (!p.duel || od->duel.Seed != p.startSeed || od->opponentId != p.opponent) {
                p.duel = od->duel;
                p.local = od->localPlayer;
                p.opponent = od->opponentId;
                p.startSeed = od->duel.Seed;
            }
        }
        // Runs after the start is taken up, so that moves are played on the new duel. All waiting
        // moves are taken, and those that come with no duel to follow are dropped.
        while (auto m = p.client->TakeOpponentMove()) {
            if (!p.duel) continue;
            // The server is expected to check a move before passing it on, so even raw messages
            // sent in a player's name must not bring an illegal one here.
            Require(p.duel->IsLegalMove(m->Card, m->Slot),
                    "the server passes on a move the duel refuses");
            p.duel->MakeMove(m->Card, m->Slot);
        }
    }

    // Declared first because the wire, the server and the networks read it through their lambdas.
    // Members are destroyed in reverse order, so the networks and the server go before the store,
    // the wire and the clock.
    int64_t now_ = 1000000;
    TMemoryNetwork wire_;
    TAccountStore store_;
    std::unique_ptr<TLobbyServer> server_;
    std::vector<std::unique_ptr<TPlayer>> players_;
    std::unique_ptr<TNetwork> raw_;
    TConnectionId rawConn_ = NoConnection;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    // A new lobby for each input, so that accounts, duels and time do not carry over; only the key
    // pair is kept.
    TLobby lobby;
    lobby.Run(in);
    return 0;
}
