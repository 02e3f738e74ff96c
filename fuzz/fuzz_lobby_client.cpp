// Fuzz target: the lobby client's message dispatch, the client connected to a
// stand-in server on an in-memory wire. The first byte chooses where the
// client stands (not connected, waiting for the login answer, logged in); the
// rest is a list of steps: a message to dispatch, or a call of the client.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/net/address.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"
#include "fuzz/fuzz_support.h"
#include "game/lobby/lobby_client.h"
#include "game/lobby/protocol_messages.h"
#include "game/lobby/protocol_password.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

// The pair is made once per process and shared by all inputs: the server takes it as its identity
// and the client is given its public half, so both ends must use this one function.
const TServerKeyPair& Key() {
    static const TServerKeyPair key = GenerateServerKey();
    return key;
}

// Bounds the work of one input; the loop also ends as soon as the input is used up.
constexpr int MostSteps = 48;

// Both networks read one hand-driven clock and share one in-memory wire, so time passes and
// datagrams are handled only when Loop runs. The lambdas capture this, so an object must stay
// where it was built.
class TClientSetup {
public:
    TClientSetup() : wire_([this] { return now_; }) {
        TNetworkOptions so;
        so.clock = [this] { return now_; };
        so.acceptIncoming = true;
        so.identity = Key();
        so.listener = [this](const TNetEvent& e) {
            if (e.kind == TNetEventKind::Message)
                while (server_->TakeMessage(e.connection)) {
                }
        };
        server_ = std::make_unique<TNetwork>(so);
        server_->Open(wire_.Open(MakeAddress(10, 0, 0, 5), 4996));
        TNetworkOptions co;
        co.clock = [this] { return now_; };
        // The client is looked up when an event arrives, not when the lambda is made, because it
        // can only be built after the network it is given.
        co.listener = [this](const TNetEvent& e) { client->HandleNetEvent(e); };
        net_ = std::make_unique<TNetwork>(co);
        net_->Open(wire_.Open(MakeAddress(10, 0, 0, 9), 0));
        TLobbyClientOptions o;
        o.network = net_.get();
        o.serverAddress = "10.0.0.5:4996";
        o.serverKey = Key().publicKey;
        o.serverConfigPath = "";
        o.useDefaultHooks = false;
        o.hooks.signal = [](const std::string&, TEventTag) {};
        o.hooks.showMessage = [](const std::string&) {};
        client = std::make_unique<TLobbyClient>(o);
    }

    // One round moves the clock by 10 and steps the server before the client, so Loop(5) lets 50
    // units pass.
    void Loop(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now_ += 10;
            server_->Step();
            net_->Step();
        }
    }

    // Gives the handshake at most 300 rounds, 3000 units of the clock, and reports false if the
    // client refuses to start or is still not connected by then.
    bool Connect() {
        if (!client->StartConnect()) return false;
        for (int i = 0; i < 300 && !client->IsConnected(); ++i)
            Loop();
        return client->IsConnected();
    }

    // Goes straight to the dispatcher, past the wire and the server.
    void Deliver(const std::vector<uint8_t>& m) { client->Dispatch(m.data(), m.size()); }

private:
    int64_t now_ = 1000000;
    TMemoryNetwork wire_;
    std::unique_ptr<TNetwork> server_;
    std::unique_ptr<TNetwork> net_;

public:
    std::unique_ptr<TLobbyClient> client;  // goes before the network it uses
};

// The caller passes op values from 200 to 255: 56 values, seven for each of the eight cases. For
// example 200 % 8 is 0 and takes an opponent's move.
void Call(TLobbyClient& c, uint8_t what, TInputReader& in) {
    switch (what % 8) {
        case 0:
            c.TakeOpponentMove();
            break;
        case 1: {
            std::string s;
            while (c.TakeChatText(s)) {
            }
            while (c.TakePlayerNotice(s)) {
            }
            break;
        }
        case 2:
            c.Propose(static_cast<int32_t>(in.U32()), in.U8());
            break;
        case 3:
            c.AcceptProposal(in.U8() % 102);
            break;
        case 4:
            c.RejectProposal(in.U8() % 102);
            break;
        case 5: {
            // Shifts the byte down by one so that -1 can occur: 0 becomes -1 and 255 becomes 254.
            // The slot lies between 0 and 13.
            const int32_t card = static_cast<int32_t>(in.U8()) - 1;
            c.SendTurn(card, in.U8() % 14, in.U8());
            break;
        }
        case 6:
            c.SendChat(in.Piece(), in.U8() & 1 ? TLobbyClient::OpponentRecipient() : "");
            break;
        default:
            c.SetAutoSearch(in.U8() & 1);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    TClientSetup setup;
    TLobbyClient& client = *setup.client;
    const uint8_t where = in.U8() % 3;
    // With 1 the setup stops after SendLogin and the client goes on waiting; only 2 also delivers
    // an answer.
    if (where >= 1) {
        Require(setup.Connect(), "the client does not connect to the stand-in server");
        Require(client.SendLogin("Fuzzer", "secret1"), "the login is not sent");
        if (where == 2) {
            // A message of the type byte alone serves as the answer. FinishLogin has to follow it
            // before LoggedIn can be checked.
            setup.Deliver({lobby_msg::Login});
            client.FinishLogin();
            Require(client.LoggedIn(), "the login answer does not log in");
            setup.Loop(5);
        }
    }
    for (int step = 0; step < MostSteps && !in.Empty(); ++step) {
        const uint8_t op = in.U8();
        bool started = false;
        if (op < 200) {
            const std::string m = in.Piece();
            // Dispatch stands outside any try block: whatever a message contains, an exception
            // that gets out of it ends the run as a finding.
            client.Dispatch(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            // The first byte is the message type. Only a duel start leads to the duel check below,
            // and an empty message has no type to look at.
            started = !m.empty() && static_cast<uint8_t>(m[0]) == lobby_msg::DuelStart;
        } else {
            try {
                Call(client, op, in);
            } catch (const TBaseException&) {
                // Refused with an error of ours (not connected, a bad argument).
            }
            // Calls are followed by one round so that what they sent can move; dispatched messages
            // leave the clock alone.
            setup.Loop();
        }
        Require(client.PlayersCopy().size() <= MaxListedPlayers + 1,
                "more players listed than a list holds");
        // A start message the client did not accept may leave no duel, and then there is nothing
        // to check. Otherwise each offered move is tried on a fresh copy, so that one move cannot
        // change whether the next is legal.
        if (auto od = started ? client.OnlineDuel() : std::nullopt) {
            Require(od->localPlayer == 0 || od->localPlayer == 1, "an online duel without a side");
            for (const TMove& m : od->duel.LegalMoves()) {
                TDuel tried = od->duel;
                try {
                    tried.MakeMove(m.Card, m.Slot);
                } catch (const EError& e) {
                    Require(false, "an online duel offers a move it refuses: " + e.Text());
                }
            }
        }
    }
    return 0;
}
