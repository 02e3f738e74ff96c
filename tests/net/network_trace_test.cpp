// The per-datagram trace (log group 6) keeps private messages out of the log:
// a private message's bytes show in no dump of the sender, first sending or
// resend, alone or sharing a datagram; a receiver with dumpReceived off shows
// none of what arrives. Normal messages are still dumped.
#include <gtest/gtest.h>

#include <regex>

#include "engine/core/log.h"
#include "engine/net/datagram.h"
#include "net_harness.h"
#include "tests/support/logged_bytes.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

using test::LoggedBytes;
using test::LogText;
using test::ShowsAnyRun;
using test::TNetHarness;

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> m(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : m) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return m;
}

int Matches(const std::string& text, const std::string& pattern) {
    std::regex re(pattern);
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// A fresh log in the test's folder with the network trace on, as the game runs.
struct TScratchLog {
    TScratchLog() {
        StartLog(test::TestFolder() + "/Game.log");
        SetLogMode(2, "6");
    }
    ~TScratchLog() { StopLog(); }
};

TEST(NetTrace, PrivateMessagesNeverShowOnTheSendingSide) {
    struct Case {
        const char* what;
        size_t before, secret, after;  // message sizes; 0: no such message
        int dropFirst;                 // data datagrams of the client lost first
        int withheldSends;             // "Sending with conn" lines without a dump
    } cases[] = {
        {"alone", 0, 40, 0, 0, 1},
        {"behind a normal message in one datagram", 40, 40, 0, 0, 1},
        {"ahead of a normal message in one datagram", 0, 40, 40, 0, 1},
        {"over three datagrams", 0, 3000, 0, 0, 3},
        {"resent twice", 0, 40, 0, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScratchLog log;
        // The receiver must not dump either, or it would show what the sender hid.
        TNetHarness h(false, false);
        TConnectionId s, cl;
        h.Connect(s, cl);
        ASSERT_TRUE(h.client.net->IsConnected(cl));
        int dropped = 0;
        h.wire.SetFilter([&](TMemoryDatagram& d) {
            bool data = d.data.size() > DatagramHeaderSize && d.data[6] == DgData;
            if (d.from == h.client.address && data && dropped < c.dropFirst) {
                ++dropped;
                return false;
            }
            return true;
        });

        std::vector<uint8_t> before = Pattern(c.before, 1), secret = Pattern(c.secret, 2),
                             after = Pattern(c.after, 3), control = Pattern(40, 4);
        std::vector<std::vector<uint8_t>> sent, got;
        auto send = [&](const std::vector<uint8_t>& m, TSendFlags flags) {
            if (m.empty()) return;
            h.client.net->SendData(cl, m.data(), m.size(), 20, flags);
            sent.push_back(m);
        };
        auto deliver = [&] {
            return h.LoopUntil([&] {
                while (auto m = h.server.net->TakeMessage(s))
                    got.push_back(*m);
                return got.size() == sent.size();
            });
        };
        send(before, SendNormal);
        send(secret, SendPrivate);
        send(after, SendNormal);
        ASSERT_TRUE(deliver());
        // A normal message on its own datagram, after the private one.
        send(control, SendNormal);
        ASSERT_TRUE(deliver());
        EXPECT_EQ(got, sent);
        EXPECT_EQ(dropped, c.dropFirst);

        std::string text = LogText();
        std::vector<uint8_t> logged = LoggedBytes(text);
        EXPECT_FALSE(ShowsAnyRun(logged, secret));
        std::string size = std::to_string(c.secret);
        EXPECT_EQ(Matches(text, "outgoing message, conn \\d+ size " + size + "\r\n\\(" + size +
                                    " bytes withheld\\)"),
                  1);
        EXPECT_EQ(Matches(text, "Sending with conn: [^\r]*\r\n\\(\\d+ bytes withheld\\)"),
                  c.withheldSends);
        // Normal messages are still dumped, also beside a private one.
        EXPECT_TRUE(ShowsAnyRun(logged, control));
        EXPECT_EQ(ShowsAnyRun(logged, before), c.before > 0);
        EXPECT_EQ(ShowsAnyRun(logged, after), c.after > 0);
    }
}

TEST(NetTrace, AReceiverWithDumpReceivedOffShowsNothingThatArrives) {
    for (bool dumpReceived : {true, false}) {
        SCOPED_TRACE(dumpReceived ? "dumped" : "withheld");
        TScratchLog log;
        TNetHarness h(false, dumpReceived);
        TConnectionId s, c;
        h.Connect(s, c);
        ASSERT_TRUE(h.client.net->IsConnected(c));
        // Private, so that only the receiver could show it.
        std::vector<uint8_t> secret = Pattern(40, 5);
        h.client.net->SendData(c, secret.data(), secret.size(), 20, SendPrivate);
        ASSERT_TRUE(h.LoopUntil([&] { return h.server.net->TakeMessage(s).has_value(); }));
        // A data datagram for a session the server does not know.
        std::vector<uint8_t> stray = Pattern(24, 6);
        h.wire.Inject({h.client.address, h.server.address,
                       MakeDatagram({0x5A5A0FFF, 9, DgData, 0}, stray.data(), stray.size())});
        h.Loop(2);

        std::string text = LogText();
        std::vector<uint8_t> logged = LoggedBytes(text);
        EXPECT_EQ(ShowsAnyRun(logged, secret), dumpReceived);
        EXPECT_EQ(ShowsAnyRun(logged, stray), dumpReceived);
        int withheld = dumpReceived ? 0 : 1;
        EXPECT_EQ(Matches(text, "received from conn: \\d+ size 44\r\n\\(44 bytes withheld\\)"),
                  withheld);
        EXPECT_EQ(
            Matches(text, "message received from conn [^\r]* size 40\r\n\\(40 bytes withheld\\)"),
            withheld);
        EXPECT_EQ(Matches(text,
                          "no connection \\d+ for packet 9 size 32 from [^\r]*\r\n\\(32 "
                          "bytes withheld\\)"),
                  withheld);
    }
}

}  // namespace
}  // namespace orv
