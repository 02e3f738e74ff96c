/*
 * Drives the event manager through its public calls: handlers and links are bound to names, Signal
 * and SignalDelayed raise events, and ProcessQueuedEvents runs what waits for the calling thread.
 * Bindings outlive a test body, so the fixture resets the manager before and after each test.
 * Handlers leave their traces in shared lists or counters, and the tests then compare order, tags
 * and threads. Limits and failures are also checked through the log, which is read back from a
 * file, and delays pass on a manual clock instead of by waiting.
 */
#include "engine/events/event_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/lock.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"

namespace orv {
namespace {

// One handler call as delivered. The label is needed because several handlers can receive the same
// name and tag.
struct TCall {
    std::string name;
    TEventTag tag;
    std::string who;  // which handler
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears bindings and queues that anything run earlier in this process may have left.
        ResetEventManager();
        const char* tmp = std::getenv("ORV_TEST_TMP");
        // One log per test: ctest runs the tests of this binary in parallel.
        logFile_ = std::string(tmp ? tmp : ".") + "/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        // The folder has to exist before StartLog opens a file in it.
        std::system(("mkdir -p '" + std::string(tmp ? tmp : ".") + "'").c_str());
        StartLog(logFile_);
        SetLogMode(2, "*");
    }
    void TearDown() override {
        // The recorders hold a pointer to this fixture, so their bindings must go before it is
        // destroyed.
        ResetEventManager();
        StopLog();
    }

    // Flushes first, since the file is read through a stream of its own. The text covers the whole
    // test so far, not just the latest step.
    std::string LogText() {
        FlushLog();
        std::ifstream in(logFile_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A handler that records its calls under a label.
    TEventProc Recorder(const std::string& who) {
        // The label is copied into the handler, while the calls go to the fixture's list through
        // this. The list is not locked, so a recorder fits only tests that run their handlers in
        // one thread.
        return [this, who](const std::string& name, TEventTag tag) {
            calls.push_back({name, tag, who});
        };
    }

    std::vector<TCall> calls;
    std::string logFile_;
};

// A binding matches when its name, ignoring case, is the whole event name or its leading parts up
// to a backslash.
TEST_F(EventManagerTest, HandlerReceivesEventsBelowItsNameWithTheNameAsRaised) {
    AddEventHandler("Mouse", Recorder("mouse"), EventImmediate);
    AddEventHandler("mouse\\btndown", Recorder("btndown"), EventImmediate);
    AddEventHandler("Engine\\", Recorder("engine"), EventImmediate);  // binds "ENGINE"
    AddEventHandler("MouseX", Recorder("mousex"), EventImmediate);

    Signal("Mouse\\BtnDown\\Left", 0x12345);
    ASSERT_EQ(calls.size(), 2u);
    // Longest prefix first; each gets the whole name in the case it was raised.
    EXPECT_EQ(calls[0].who, "btndown");
    EXPECT_EQ(calls[1].who, "mouse");
    for (const TCall& c : calls) {
        EXPECT_EQ(c.name, "Mouse\\BtnDown\\Left");
        EXPECT_EQ(c.tag, 0x12345);
    }

    calls.clear();
    Signal("ENGINE\\Cmd\\Exit");
    Signal("Mousey");  // neither "Mouse" nor "MouseX": prefixes end at "\"
    // Two events were raised but one call arrived: "Mousey" reached nobody.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, "engine");
    EXPECT_EQ(calls[0].name, "ENGINE\\Cmd\\Exit");
}

TEST_F(EventManagerTest, NewestHandlerFirstAndDuplicateBindingsIgnored) {
    // Static, because the handlers below capture nothing and TPlain::Handler is a plain function;
    // neither could reach a local variable otherwise.
    static std::vector<std::string>* order;
    order = new std::vector<std::string>;
    struct TPlain {
        static void Handler(const std::string&, TEventTag) { order->push_back("plain"); }
    };
    // This handler and the next share a name but are different functions without a key, so both
    // stay bound.
    AddEventHandler(
        "A", [](const std::string&, TEventTag) { order->push_back("first"); }, EventImmediate);
    AddEventHandler(
        "A", [](const std::string&, TEventTag) { order->push_back("second"); }, EventImmediate);
    AddEventHandler("A", &TPlain::Handler, EventImmediate);
    AddEventHandler("a", &TPlain::Handler, EventImmediate);  // same function, same name
    AddEventHandler("A\\", &TPlain::Handler, EventQueued);   // even in another mode
    int key;
    // With a key, the key and the name decide what counts as a duplicate. "keyed again" has other
    // code but the same key and name, so it is ignored. Only the address of key matters; its value
    // is never read.
    AddEventHandler(
        "A", [](const std::string&, TEventTag) { order->push_back("keyed"); }, EventImmediate,
        &key);
    AddEventHandler(
        "A", [](const std::string&, TEventTag) { order->push_back("keyed again"); }, EventImmediate,
        &key);

    Signal("A");
    EXPECT_EQ(*order, (std::vector<std::string>{"keyed", "plain", "second", "first"}));
    // Nothing was queued, which shows that the EventQueued binding of the plain handler was
    // dropped and did not replace the immediate one.
    EXPECT_EQ(ProcessQueuedEvents(), 0);
    delete order;
}

TEST_F(EventManagerTest, LinksPassTheirTagOrTheRaisedOne) {
    struct Case {
        TEventTag linkTag;
        TEventTag expected;
    };
    // A link tag of 5 is passed on as 5, and -1 stands for the raised tag, here 1. Zero is an
    // ordinary tag and arrives as 0.
    for (Case c : {Case{5, 5}, Case{-1, 1}, Case{0, 0}}) {
        // Without the reset, the handler and link of the previous case would fire as well and
        // spoil the count.
        ResetEventManager();
        calls.clear();
        AddEventHandler("B", Recorder("b"), EventImmediate);
        Link("A", "B", c.linkTag);
        Signal("A\\X", 1);  // an event below the source
        ASSERT_EQ(calls.size(), 1u) << c.linkTag;
        // The target is raised under its own name; the "\X" below the source is not carried over.
        EXPECT_EQ(calls[0].name, "B");
        EXPECT_EQ(calls[0].tag, c.expected) << c.linkTag;
    }
}

TEST_F(EventManagerTest, DuplicateLinksEachFireAndUnlinkRemovesOnlyThatPair) {
    AddEventHandler("B", Recorder("b"), EventImmediate);
    AddEventHandler("C", Recorder("c"), EventImmediate);
    Link("A", "B", 1);
    // Link names ignore case too, so this is a second A to B link. It is kept, unlike a duplicate
    // handler.
    Link("a", "b", 2);
    Link("A", "C", 3);
    Link("A\\Sub", "B", 4);

    Signal("A\\Sub");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].tag, 4);  // from A\SUB, then the newest link of A first
    EXPECT_EQ(calls[1].tag, 3);
    EXPECT_EQ(calls[2].tag, 2);
    EXPECT_EQ(calls[3].tag, 1);

    calls.clear();
    // Removes both A to B links, tags 1 and 2, in one call. The link from A\Sub has the same
    // target but another source, so it stays.
    Unlink("a", "B");
    Signal("A\\Sub");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].tag, 4);
    EXPECT_EQ(calls[1].tag, 3);
}

TEST_F(EventManagerTest, LinkLoopsTerminateAndAreLogged) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> links;
        std::string raised;
    };
    // The links to A\B loop although the names differ: A\B lies below A, so raising it triggers
    // the links of A again.
    const Case cases[] = {
        {{{"A", "A"}}, "A"},
        {{{"A", "B"}, {"B", "A"}}, "A"},
        {{{"A", "A\\B"}}, "A"},
        {{{"A", "A\\B"}}, "A\\B"},
        {{{"A", "A"}, {"A", "A"}, {"A", "B"}, {"B", "A"}}, "A"},  // branching loops
    };
    for (const Case& c : cases) {
        ResetEventManager();
        int count = 0;
        AddEventHandler(
            "A", [&](const std::string&, TEventTag) { ++count; }, EventImmediate);
        for (const auto& [from, to] : c.links)
            Link(from, to);
        Signal(c.raised);
        // The handler must run for the raise itself, but the exact number of repeats is left open.
        // The upper bound catches branching loops that multiply before they are cut.
        EXPECT_GE(count, 1) << c.raised;
        EXPECT_LE(count, 8) << c.raised;
    }
    EXPECT_NE(LogText().find("EventMan: link loop cut, not raised: A"), std::string::npos);
}

TEST_F(EventManagerTest, LongLinkChainIsCutAndLogged) {
    std::vector<int> reached;
    auto name = [](int i) { return std::string(1, 'L').append(std::to_string(i)); };
    // Links L0 to L1 and so on up to L21, longer than the limit and without a loop, so that only
    // the depth can stop it.
    for (int i = 0; i <= 20; ++i) {
        AddEventHandler(
            name(i), [&reached, i](const std::string&, TEventTag) { reached.push_back(i); },
            EventImmediate);
        Link(name(i), name(i + 1));
    }
    Signal("L0");
    // L0 is raised directly and takes no link, hence the + 1: with L17 the first name refused, L0
    // to L16 make 17 calls.
    ASSERT_EQ(reached.size(), static_cast<size_t>(MaxLinkDepth) + 1);
    EXPECT_EQ(reached.back(), MaxLinkDepth);
    EXPECT_NE(LogText().find("EventMan: link chain too deep, not raised: L17"), std::string::npos);
}

TEST_F(EventManagerTest, HandlersRunWithoutTheLockAndMayBindRaiseAndLink) {
    bool lockFree = true;
    // Looks for the manager's lock in the lock dump while a handler is running. A handler called
    // under the lock would clear the flag.
    auto checkLock = [&] {
        if (LockDumpText().find("EventMan LOCKED") != std::string::npos) lockFree = false;
    };
    AddEventHandler("Later", Recorder("later"), EventImmediate);
    AddEventHandler(
        "Start",
        [&](const std::string&, TEventTag) {
            checkLock();
            AddEventHandler(
                "Inner",
                [&](const std::string& name, TEventTag tag) {
                    checkLock();
                    calls.push_back({name, tag, "inner"});
                },
                EventImmediate);
            Signal("Inner", 9);
            // The links of Start are looked up after its handlers have run, so one added here
            // still counts for the event in progress.
            Link("Start", "Later", 4);  // followed in this same raise
        },
        EventImmediate);
    // Checks the same for the queued path, where ProcessQueuedEvents makes the call.
    AddEventHandler(
        "Start", [&](const std::string&, TEventTag) { checkLock(); }, EventQueued);

    Signal("Start");
    ProcessQueuedEvents();
    EXPECT_TRUE(lockFree);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, "inner");
    EXPECT_EQ(calls[0].tag, 9);
    EXPECT_EQ(calls[1].who, "later");
    EXPECT_EQ(calls[1].tag, 4);
}

// Queued handlers belong to the thread that bound them, here the test's main thread, whichever
// thread raises the event.
TEST_F(EventManagerTest, QueuedHandlersRunInTheBindingThreadOnlyWhenItProcesses) {
    const TThreadId control = CurrentThreadId();
    std::vector<std::pair<std::string, TThreadId>> ran;
    AddEventHandler(
        "UI\\MainMenu",
        [&](const std::string& name, TEventTag) {
            ran.push_back({name, CurrentThreadId()});
        },
        EventQueued);
    // Zero means "not run yet". It is atomic because the raising thread reads it too.
    std::atomic<TThreadId> ownThreadRanIn{0};
    AddEventHandler(
        "Own", [&](const std::string&, TEventTag) { ownThreadRanIn = CurrentThreadId(); },
        EventOwnThread);

    TThreadId frame = 0;
    std::thread frameThread([&] {
        frame = CurrentThreadId();
        Signal("UI\\MainMenu\\Play\\Click", 3);
        Signal("Own");
        EXPECT_EQ(ownThreadRanIn.load(), 0u);  // queued: raised from another thread
    });
    frameThread.join();
    EXPECT_TRUE(ran.empty());

    // Both events were waiting in this thread's queue: one for the queued handler and one for the
    // EventOwnThread handler, which was raised from elsewhere.
    EXPECT_EQ(ProcessQueuedEvents(), 2);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].first, "UI\\MainMenu\\Play\\Click");
    EXPECT_EQ(ran[0].second, control);
    EXPECT_EQ(ownThreadRanIn.load(), control);

    // Cleared so that the next check cannot pass on the value of the earlier run.
    ownThreadRanIn = 0;
    Signal("Own");  // from the binding thread: at once
    EXPECT_EQ(ownThreadRanIn.load(), control);
    // The direct call must not leave a queued copy behind as well.
    EXPECT_EQ(ProcessQueuedEvents(), 0);
    EXPECT_NE(frame, control);
}

TEST_F(EventManagerTest, ManyThreadsRaiseWhileOneProcesses) {
    std::atomic<int> received{0};
    AddEventHandler(
        "Work", [&](const std::string&, TEventTag) { ++received; }, EventQueued);
    std::atomic<int> immediate{0};
    // Runs in the sending threads, several at a time, so its counter must be atomic.
    AddEventHandler(
        "Work", [&](const std::string&, TEventTag) { ++immediate; }, EventImmediate);
    constexpr int Threads = 4, PerThread = 25;  // 100: never more than the ring holds
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t) {
        senders.emplace_back([] {
            for (int i = 0; i < PerThread; ++i)
                Signal("Work\\Item", i);
        });
    }
    // Processing goes on while the senders still raise. The loop ends only when all 100 have
    // arrived, so the total must stay within what the ring holds: a pushed-out event would keep it
    // spinning.
    while (received < Threads * PerThread) {
        ProcessQueuedEvents();
        std::this_thread::yield();
    }
    for (auto& s : senders)
        s.join();
    // Once the senders are done, one more pass would deliver anything queued twice and push the
    // count above 100.
    ProcessQueuedEvents();
    EXPECT_EQ(received.load(), Threads * PerThread);
    EXPECT_EQ(immediate.load(), Threads * PerThread);
}

TEST_F(EventManagerTest, RingHolds127AndTheNextPushesOutTheOldest) {
    std::vector<TEventTag> overflowTags;
    AddEventHandler(
        "Error", [&](const std::string&, TEventTag tag) { overflowTags.push_back(tag); },
        EventImmediate);
    std::vector<TEventTag> got;
    AddEventHandler(
        "Q", [&](const std::string&, TEventTag tag) { got.push_back(tag); }, EventQueued);

    for (int i = 1; i < QueueRing; ++i)
        Signal("Q", i);  // 127 waiting
    EXPECT_TRUE(overflowTags.empty());
    Signal("Q", QueueRing);  // the 128th
    ASSERT_EQ(overflowTags.size(), 1u);
    // The overflow event carries the thread's id as its tag. It reaches this handler because its
    // name begins with "Error".
    EXPECT_EQ(static_cast<TThreadId>(overflowTags[0]), CurrentThreadId());
    EXPECT_NE(LogText().find("EventMan: thread queue overflow, event: Q, handler: "),
              std::string::npos);

    // At most 100 per call, in order, the oldest gone.
    EXPECT_EQ(ProcessQueuedEvents(), MaxProcessedPerCall);
    // 127 were waiting and the first call took 100, so 27 remain.
    EXPECT_EQ(ProcessQueuedEvents(), QueueRing - 1 - MaxProcessedPerCall);
    ASSERT_EQ(got.size(), static_cast<size_t>(QueueRing - 1));
    // Tag 1 was pushed out, so position 0 holds tag 2 and position 126 holds tag 128.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], static_cast<TEventTag>(i + 2));
}

TEST_F(EventManagerTest, DelayedEventsWaitForTheClock) {
    TManualClock clock(5000);
    AddEventHandler("Timer", Recorder("now"), EventImmediate);
    AddEventHandler("Timer", Recorder("queued"), EventQueued);
    AddEventHandler("Linked", Recorder("linked"), EventQueued);
    Link("Timer", "Linked", 8);

    // Immediate handlers do not wait for the delay. Links are followed at once too, but their
    // queued handlers are held back as long as those of the event itself.
    SignalDelayed("Timer\\Tick", 1000, 7);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].who, "now");

    // The events are due at 6000. At 5999 nothing may run; one step later both entries do.
    clock.Advance(999);
    EXPECT_EQ(ProcessQueuedEvents(), 0);
    clock.Advance(1);
    EXPECT_EQ(ProcessQueuedEvents(), 2);
    ASSERT_EQ(calls.size(), 3u);
    std::vector<std::string> who{calls[1].who, calls[2].who};
    std::sort(who.begin(), who.end());  // delayed entries run in no set order
    EXPECT_EQ(who, (std::vector<std::string>{"linked", "queued"}));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(calls[i].tag, calls[i].who == "linked" ? 8 : 7);
    }
    // An entry runs once and then gives up its slot.
    EXPECT_EQ(ProcessQueuedEvents(), 0);
}

TEST_F(EventManagerTest, DelayedListReportsFromThe16thAndDropsThe17th) {
    TManualClock clock(100);
    int overflows = 0;
    AddEventHandler(
        "Error\\EventMan\\QueueOverflow", [&](const std::string&, TEventTag) { ++overflows; },
        EventImmediate);
    std::vector<TEventTag> got;
    AddEventHandler(
        "D", [&](const std::string&, TEventTag tag) { got.push_back(tag); }, EventQueued);

    // Fills 15 of the 16 slots, the most that passes without a report.
    for (int i = 1; i <= DelayedSlots - 1; ++i)
        SignalDelayed("D", 10, i);
    EXPECT_EQ(overflows, 0);
    SignalDelayed("D", 10, 16);  // reported, still stored
    EXPECT_EQ(overflows, 1);
    SignalDelayed("D", 10, 17);  // reported and dropped
    EXPECT_EQ(overflows, 2);
    const std::string log = LogText();
    EXPECT_NE(log.find("EventMan: thread delayed queue overflow, event: D, handler: "),
              std::string::npos);
    EXPECT_NE(log.find("EventMan: delayed event dropped: D"), std::string::npos);

    clock.Advance(10);
    // The clock now stands at 110, when all 16 stored entries fall due together. The 17th was
    // never stored.
    EXPECT_EQ(ProcessQueuedEvents(), DelayedSlots);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), static_cast<size_t>(DelayedSlots));
    EXPECT_EQ(got.back(), 16);
}

TEST_F(EventManagerTest, RemoveEventHandlersUnbindsAndDropsWhatWasQueued) {
    TManualClock clock(100);
    int owner;
    AddEventHandler("A", Recorder("gone"), EventQueued, &owner);
    AddEventHandler("B\\C", Recorder("gone"), EventImmediate, &owner);
    AddEventHandler("A", Recorder("stays"), EventQueued);
    // Each raise queues one entry for each of the two queued handlers of A, so entries of the
    // removed owner are waiting in the queue and in the delayed list.
    Signal("A", 1);
    Signal("A", 2);
    SignalDelayed("A", 5, 3);

    RemoveEventHandlers(&owner);
    Signal("B\\C");
    clock.Advance(5);
    // Two queued and one delayed entry of the remaining handler. The tags 1, 2, 3 checked below
    // also show that the queue is served before the delayed list.
    EXPECT_EQ(ProcessQueuedEvents(), 3);
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].who, "stays");
        EXPECT_EQ(calls[i].tag, static_cast<TEventTag>(i + 1));
    }
}

TEST_F(EventManagerTest, LimitsOnNamesAndImmediateHandlers) {
    const std::string longName = "Long\\" + std::string(200, 'x');
    AddEventHandler(longName, Recorder("long"), EventImmediate);  // cut to 127 too
    // The name has 205 characters. Binding and event are cut at the same length, so they still
    // match, and the handler gets the cut name.
    Signal(longName, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, longName.substr(0, MaxEventName));

    int called = 0;
    // Binds ten more than may run. They have no key, so they do not count as duplicates, and one
    // raise calls just the permitted number.
    for (int i = 0; i < MaxImmediatePerName + 10; ++i) {
        AddEventHandler(
            "Many", [&](const std::string&, TEventTag) { ++called; }, EventImmediate);
    }
    Signal("Many");
    EXPECT_EQ(called, MaxImmediatePerName);
}

TEST_F(EventManagerTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    AddEventHandler("X", Recorder("older"), EventImmediate);
    // Bound last, so it runs first: the recorder is reached only if the exception is caught
    // between the two handlers.
    AddEventHandler(
        "X", [](const std::string&, TEventTag) { throw std::runtime_error("boom"); },
        EventImmediate);
    Signal("X");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(LogText().find("Error in event handler for X: boom"), std::string::npos);
}

}  // namespace
}  // namespace orv
