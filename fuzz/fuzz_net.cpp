// Fuzz target: datagrams and message assembly, between two real networks on
// an in-memory wire. The input is a list of steps: messages either way, hand-
// made datagrams from the peer, into the live session or from a stranger,
// passes of the loop, and payloads for a message assembler of its own. When no
// datagram touched the live session, every message arrives whole and in order.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/net/address.h"
#include "engine/net/datagram.h"
#include "engine/net/memory_network.h"
#include "engine/net/message_assembler.h"
#include "engine/net/network.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

using TMessages = std::deque<std::vector<uint8_t>>;

struct TSide {
    std::unique_ptr<TNetwork> net;
    TConnectionId conn = NoConnection;
    TNetAddress address;
    TMessages got;
};

constexpr int MostSteps = 64;

class TWire {
public:
    TWire() : wire_([this] { return now_; }), key_(GenerateKeyPair()) {
        Make(server_, MakeAddress(10, 0, 0, 1), 4996, true);
        Make(client_, MakeAddress(10, 0, 0, 2), 0, false);
        server_.conn = server_.net->CreateConnection(true);
        client_.conn = client_.net->CreateConnection(false);
        client_.net->Connect(client_.conn, server_.address, key_.publicKey);
        for (int i = 0; i < 200 && !(Connected(server_) && Connected(client_)); ++i)
            Loop();
        Require(Connected(server_) && Connected(client_), "two networks do not connect");
    }

    void Loop() {
        now_ += 10;
        server_.net->Step();
        client_.net->Step();
    }

    void Run(TInputReader& in) {
        for (int step = 0; step < MostSteps && !in.Empty(); ++step) {
            switch (in.U8() % 8) {
                case 0:
                    Send(client_, server_, in);
                    break;
                case 1:
                    Send(server_, client_, in);
                    break;
                case 2:
                    Inject(client_.address, server_.address, in.Piece());
                    tampered_ = true;
                    break;
                case 3:
                    IntoSession(client_.address, in);
                    tampered_ = true;
                    break;
                case 4:
                    Inject({MakeAddress(10, 0, 0, 66), 5000}, server_.address, in.Piece());
                    break;
                case 5:
                    IntoSession({MakeAddress(10, 0, 0, 66), 5000}, in);
                    tampered_ = true;
                    break;
                case 6:
                    for (int n = in.U8() % 64 + 1; n > 0; --n)
                        Loop();
                    break;
                default:
                    Assemble(in.Piece());
                    break;
            }
        }
    }

    // Without tampering every message arrives, whole and in order.
    void Check() {
        if (tampered_) return;
        for (int i = 0; i < 3000 && (!server_.got.empty() || !client_.got.empty()); ++i)
            Loop();
        Require(server_.got.empty() && client_.got.empty(), "messages of a sound link are lost");
    }

private:
    static bool Connected(const TSide& s) { return s.net->IsConnected(s.conn); }

    void Make(TSide& side, uint32_t address, uint16_t port, bool acceptAll) {
        TNetworkOptions o;
        o.clock = [this] { return now_; };
        o.listener = [this, &side](const TNetEvent& e) {
            if (e.kind == TNetEventKind::Message) Arrived(side, e.connection);
        };
        o.acceptIncoming = acceptAll;
        if (acceptAll) o.identity = key_;
        side.net = std::make_unique<TNetwork>(o);
        side.net->Open(wire_.Open(address, port));
        side.address = {address, side.net->LocalPort()};
    }

    // What a side sent that the other has yet to take, kept in the receiver's list.
    void Send(TSide& from, TSide& to, TInputReader& in) {
        const int delay = in.U8() % 40;
        const std::string piece = in.Piece();
        try {
            from.net->SendData(from.conn, piece.data(), piece.size(), delay);
            to.got.emplace_back(piece.begin(), piece.end());
        } catch (const TBaseException&) {
            // Too long, or the link is gone: refused with an error of ours.
        }
    }

    void Arrived(TSide& side, TConnectionId conn) {
        while (auto m = side.net->TakeMessage(conn)) {
            if (conn != side.conn || tampered_) continue;
            Require(!side.got.empty() && side.got.front() == *m,
                    "a message arrives that was not sent, or out of order");
            side.got.pop_front();
        }
    }

    void Inject(TNetAddress from, TNetAddress to, const std::string& bytes) {
        wire_.Inject({from, to, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }

    // A datagram with the live session's id and a number and kind of the input.
    void IntoSession(TNetAddress from, TInputReader& in) {
        TDatagramHeader h;
        const auto info = server_.net->Info(server_.conn);
        h.id = info ? info->localId : 0;
        h.number = in.U16();
        h.kind = in.U8() % 8;
        h.reserved = in.U8() & 1;
        const std::string payload = in.Piece();
        const std::vector<uint8_t> d =
            MakeDatagram(h, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        wire_.Inject({from, server_.address, d});
    }

    void Assemble(const std::string& payload) {
        const auto* p = reinterpret_cast<const uint8_t*>(payload.data());
        if (!assembler_.Check(p, payload.size()).empty()) {
            assembler_.Reset();
            return;
        }
        std::vector<std::vector<uint8_t>> out;
        assembler_.Feed(p, payload.size(), out);
        for (const auto& m : out)
            Require(m.size() <= MaxMessageSize, "an assembled message over the limit");
        Require(assembler_.PendingBytes() <= MaxMessageSize,
                "a message in progress over the limit");
    }

    int64_t now_ = 1000000;
    TMemoryNetwork wire_;
    TKeyPair key_;  // the server's
    TSide server_, client_;
    TMessageAssembler assembler_;
    bool tampered_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    TWire wire;
    wire.Run(in);
    wire.Check();
    return 0;
}
