// Worker tasks: slots, results, time-outs without killing, late results ignored.
#include "engine/host/async_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/events/event_manager.h"

namespace orv {
namespace {

// A task that waits until the test lets it finish (or it is told to stop) and returns its value.
struct TGate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool stopSeen = false;
    int32_t value = 7;

    void Open() {
        {
            std::lock_guard g(lock);
            open = true;
        }
        changed.notify_all();
    }
};

int32_t WaitForGate(intptr_t parameter, const TAsyncStop& stop) {
    auto* gate = reinterpret_cast<TGate*>(parameter);
    std::unique_lock g(gate->lock);
    while (!gate->open) {
        if (stop.Requested()) gate->stopSeen = true;
        gate->changed.wait_for(g, std::chrono::milliseconds(1));
    }
    return gate->value;
}

int32_t Fails(intptr_t, const TAsyncStop&) {
    throw EError("no server");
}

// Polls (real time) until the condition holds; the tasks' threads finish by themselves.
template <typename F>
bool Eventually(F&& condition) {
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

class AsyncTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddEventHandler(
            "engine\\thread\\done",
            [this](const std::string& name, TEventTag tag) {
                std::lock_guard g(lock_);
                done_.emplace_back(name, tag);
            },
            EventImmediate, this);
        AddEventHandler(
            "Error\\Thread TimeOut", [this](const std::string&, TEventTag) { ++timeOuts_; },
            EventImmediate, this);
    }
    void TearDown() override { RemoveEventHandlers(this); }
    std::vector<std::pair<std::string, intptr_t>> Done() {
        std::lock_guard g(lock_);
        return done_;
    }

    TManualClock clock_{5000};
    std::mutex lock_;
    std::vector<std::pair<std::string, intptr_t>> done_;
    std::atomic<int> timeOuts_{0};
};

TEST_F(AsyncTasksTest, ResultsArriveAndUnknownIdsAreMinusTwo) {
    TGate gate;  // before the tasks: their threads use it until they end
    TAsyncTasks tasks;
    const int32_t id = tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&gate), "AI", 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(tasks.Result(id), 0);  // running
    EXPECT_EQ(tasks.Result(99), AsyncUnknown);
    gate.Open();
    // The result is there before the task's thread raises its done event.
    ASSERT_TRUE(Eventually([&] { return tasks.Result(id) == 7 && !Done().empty(); }));
    const auto done = Done();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, "engine\\thread\\done\\" + FunctionAddressText(WaitForGate));
    EXPECT_EQ(done[0].second, 7);
    // A task that raises has failed: its result never reads as "still running".
    const int32_t failing = tasks.Run(Fails, 0, "loginproc", 0);
    ASSERT_TRUE(Eventually([&] { return tasks.Result(failing) == AsyncFailed; }));
}

TEST_F(AsyncTasksTest, WithoutATimeLimitATaskNeverTimesOut) {
    TGate gate;  // before the tasks: their threads use it until they end
    TAsyncTasks tasks;
    const int32_t id = tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&gate), "", 0);
    clock_.Advance(int64_t{1} << 40);
    tasks.Watchdog();
    EXPECT_EQ(tasks.Result(id), 0);
    EXPECT_EQ(timeOuts_, 0);
    gate.Open();
    ASSERT_TRUE(Eventually([&] { return tasks.Result(id) == 7; }));
}

TEST_F(AsyncTasksTest, ATaskPastItsTimeIsToldToStopReportedFailedAndItsLateResultIgnored) {
    TGate gate;  // before the tasks: their threads use it until they end
    TAsyncTasks tasks;
    const int32_t id = tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&gate), "AI", 2.5);
    clock_.Advance(2499);
    tasks.Watchdog();
    EXPECT_EQ(tasks.Result(id), 0);
    clock_.Advance(1);
    tasks.Watchdog();
    EXPECT_EQ(tasks.Result(id), AsyncFailed);
    EXPECT_EQ(timeOuts_, 1);
    ASSERT_EQ(Done().size(), 1u);
    EXPECT_EQ(Done()[0].second, AsyncFailed);
    // The thread was not killed: it sees the request, and what it returns later changes nothing.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard g(gate.lock);
        return gate.stopSeen;
    }));
    gate.Open();
    const int32_t next = tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&gate), "AI", 0);
    ASSERT_TRUE(Eventually([&] { return tasks.Result(next) == 7; }));
    tasks.Watchdog();
    EXPECT_EQ(tasks.Result(id), AsyncFailed);
    EXPECT_EQ(Done().size(), 2u);  // the second task's only
}

TEST_F(AsyncTasksTest, SixteenSlotsAndTheOldestFinishedOneIsReused) {
    TGate gates[AsyncSlots];
    TGate extra;
    TAsyncTasks tasks;
    int32_t ids[AsyncSlots];
    for (int i = 0; i < AsyncSlots; ++i)
        ids[i] = tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&gates[i]), "", 0);
    EXPECT_THROW(
        {
            try {
                tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&extra), "", 0);
            } catch (const EError& e) {
                EXPECT_EQ(e.Text(), "Can't start new thread - no free handles!");
                throw;
            }
        },
        EError);
    // Tasks 5 and 2 end, in that order: the next task takes 5's slot, the one after 2's.
    gates[5].Open();
    ASSERT_TRUE(Eventually([&] { return tasks.Result(ids[5]) == 7; }));
    clock_.Advance(10);
    gates[2].Open();
    ASSERT_TRUE(Eventually([&] { return tasks.Result(ids[2]) == 7; }));
    extra.Open();
    const int32_t a = tasks.Run(WaitForGate, reinterpret_cast<intptr_t>(&extra), "", 0);
    EXPECT_EQ(tasks.Result(ids[5]), AsyncUnknown);  // its slot holds the new task
    EXPECT_EQ(tasks.Result(ids[2]), 7);
    ASSERT_TRUE(Eventually([&] { return tasks.Result(a) == 7; }));
    for (TGate& g : gates)
        g.Open();
}

}  // namespace
}  // namespace orv
