// Cost of the network loop on a server with many connections, on the
// in-memory network (no system calls), every datagram sealed: idle links with their keep-alives,
// and links that each carry a small message every 100 ms both ways (past
// about 1000 links the server's replies wait for the 8192-byte send budget).
//   orv_net_bench --benchmark_filter=Server
#include <benchmark/benchmark.h>

#include "engine/net/address.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"

namespace orv {
namespace {

struct TFarm {
    int64_t now = 1000000;
    TMemoryNetwork wire{[this] { return now; }};
    TKeyPair key = GenerateKeyPair();
    TNetwork server;
    TNetwork clients;
    std::vector<TConnectionId> serverSide, clientSide;

    static TNetworkOptions Options(TFarm* f, bool acceptAll) {
        TNetworkOptions o;
        o.clock = [f] { return f->now; };
        o.acceptIncoming = acceptAll;
        if (acceptAll) o.identity = f->key;
        o.listener = [f, acceptAll](const TNetEvent& e) {
            if (acceptAll && e.kind == TNetEventKind::Connected)
                f->serverSide.push_back(e.connection);
        };
        return o;
    }

    explicit TFarm(int links) : server(Options(this, true)), clients(Options(this, false)) {
        server.Open(wire.Open(MakeAddress(10, 0, 0, 1), 4996));
        clients.Open(wire.Open(MakeAddress(10, 0, 0, 2), 0));
        for (int i = 0; i < links; ++i) {
            clientSide.push_back(clients.CreateConnection(false));
            clients.Connect(clientSide.back(), {MakeAddress(10, 0, 0, 1), 4996}, key.publicKey);
        }
        while (static_cast<int>(serverSide.size()) < links)
            Loop();
    }

    void Loop() {
        now += 10;
        server.Step();
        clients.Step();
    }
};

void BM_ServerStepIdle(benchmark::State& state) {
    TFarm farm(static_cast<int>(state.range(0)));
    for (int i = 0; i < 500; ++i)
        farm.Loop();  // into the keep-alive rhythm
    for (auto _ : state) {
        farm.now += 10;
        farm.server.Step();
        state.PauseTiming();
        farm.clients.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ServerStepIdle)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_ServerStepTraffic(benchmark::State& state) {
    TFarm farm(static_cast<int>(state.range(0)));
    uint8_t move[11] = {0, 1, 5, 0, 0, 0, 3, 0, 0, 0, 1};
    int64_t messages = 0;
    size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A tenth of the links send each loop: every link once per 100 ms.
        for (size_t k = 0; k < farm.clientSide.size() / 10; ++k) {
            size_t i = (turn + k) % farm.clientSide.size();
            farm.clients.SendData(farm.clientSide[i], move, sizeof move, 20);
            farm.server.SendData(farm.serverSide[i], move, sizeof move, 20);
        }
        turn += farm.clientSide.size() / 10;
        farm.now += 10;
        farm.clients.Step();
        state.ResumeTiming();
        farm.server.Step();
        state.PauseTiming();
        for (TConnectionId id : farm.serverSide) {
            while (farm.server.TakeMessage(id))
                ++messages;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(messages);  // messages the server received
}
BENCHMARK(BM_ServerStepTraffic)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
