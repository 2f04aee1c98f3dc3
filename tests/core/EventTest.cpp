/*
 * Pins down the contract of the event type: call order, matching on removal, changes made during a
 * notification, exceptions, null arguments and use from several threads. Most tests subscribe
 * small probes that write into one shared log, raise a value and compare the whole log, so that
 * order and repetition are checked together. The threaded test counts calls in an atomic instead,
 * since the log is a plain vector.
 */
#include "core/Event.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Core::Event;

// Records every call it receives into a log shared by all probes of a test, so the order across
// listeners is visible.
struct Probe {
    std::string Name;
    // Points into the fixture and is not owned. The fixture declares its log before the probes
    // that take its address.
    std::vector<std::string>* Log;

    void OnValue(int value) { Log->push_back(Name + ":" + std::to_string(value)); }
    void OnOther(int value) { Log->push_back(Name + " other:" + std::to_string(value)); }
    void OnConst(int value) const { Log->push_back(Name + " const:" + std::to_string(value)); }
};

struct EventTest : testing::Test {
    Event<int> Changed;
    std::vector<std::string> Log;
    Probe A{"a", &Log};
    Probe B{"b", &Log};
    Probe C{"c", &Log};

    // Clears the log, raises once and hands over what was written, leaving the log empty, so each
    // result holds the calls of a single notification. If a listener throws, nothing is returned
    // and the entries stay in Log.
    std::vector<std::string> RaiseAndTake(int value) {
        Log.clear();
        Changed.Raise(value);
        return std::exchange(Log, {});
    }
};

using Calls = std::vector<std::string>;

TEST_F(EventTest, ListenersRunInSubscriptionOrderWithTheArgument) {
    // The order b, a, c differs from the order in which the probes are declared, so a result
    // sorted by name or address would not pass unnoticed.
    Changed.Subscribe(&B, &Probe::OnValue);
    Changed.Subscribe(&A, &Probe::OnValue);
    Changed.Subscribe(&C, &Probe::OnConst);

    EXPECT_EQ(RaiseAndTake(7), (Calls{"b:7", "a:7", "c const:7"}));
    EXPECT_EQ(Changed.ListenerCount(), 3u);
}

TEST_F(EventTest, RaisingWithNoListenersDoesNothing) {
    EXPECT_NO_THROW(Changed.Raise(1));

    // A list that has been emptied again must behave like one that was never used.
    Changed.Subscribe(&A, &Probe::OnValue);
    Changed.Unsubscribe(&A, &Probe::OnValue);
    EXPECT_EQ(Changed.ListenerCount(), 0u);
    EXPECT_TRUE(RaiseAndTake(2).empty());

    Event<> bare;
    EXPECT_NO_THROW(bare.Raise());
}

TEST_F(EventTest, DoubleSubscriptionRunsTwiceAndOneUnsubscribeLeavesOne) {
    // The same pair is stored twice, not merged, so subscriptions and removals have to be balanced
    // by the owner.
    Changed.Subscribe(&A, &Probe::OnValue);
    Changed.Subscribe(&A, &Probe::OnValue);
    EXPECT_EQ(RaiseAndTake(1), (Calls{"a:1", "a:1"}));

    Changed.Unsubscribe(&A, &Probe::OnValue);
    EXPECT_EQ(RaiseAndTake(2), (Calls{"a:2"}));
}

TEST_F(EventTest, UnsubscribeRemovesTheMostRecentMatchingListener) {
    Changed.Subscribe(&A, &Probe::OnValue);
    Changed.Subscribe(&B, &Probe::OnValue);
    Changed.Subscribe(&A, &Probe::OnValue);

    Changed.Unsubscribe(&A, &Probe::OnValue);

    // Had the first one gone, b would now run first.
    EXPECT_EQ(RaiseAndTake(3), (Calls{"a:3", "b:3"}));
}

TEST_F(EventTest, UnsubscribeMatchesOwnerAndHandlerTogether) {
    Changed.Subscribe(&A, &Probe::OnValue);
    // The three listeners differ in owner and in handler, so a match on one of the two alone would
    // remove something below.
    Changed.Subscribe(&B, &Probe::OnOther);
    Changed.Subscribe(&C, &Probe::OnConst);

    // Neither pair was subscribed: nothing changes.
    Changed.Unsubscribe(&A, &Probe::OnOther);
    Changed.Unsubscribe(&B, &Probe::OnValue);
    EXPECT_EQ(RaiseAndTake(1), (Calls{"a:1", "b other:1", "c const:1"}));

    Changed.Unsubscribe(&B, &Probe::OnOther);
    // Subscribed through a plain pointer and removed through a const one: the constness of the
    // pointer plays no part in the match.
    Changed.Unsubscribe(static_cast<const Probe*>(&C), &Probe::OnConst);
    EXPECT_EQ(RaiseAndTake(2), (Calls{"a:2"}));
}

// Unsubscribes itself from inside its own handler, the way a one-shot listener does.
struct OneShot {
    Event<int>* Source;
    std::vector<std::string>* Log;

    void OnValue(int value) {
        Log->push_back("once:" + std::to_string(value));
        // Changes the list while it is being walked, which is the case under test.
        Source->Unsubscribe(this, &OneShot::OnValue);
    }
};

TEST_F(EventTest, SelfUnsubscriptionTakesEffectFromTheNextNotification) {
    OneShot once{&Changed, &Log};
    Changed.Subscribe(&once, &OneShot::OnValue);
    Changed.Subscribe(&A, &Probe::OnValue);

    // The listener after the one that removed itself must still run in this notification; it would
    // be skipped if removal shifted the list under the walk.
    EXPECT_EQ(RaiseAndTake(1), (Calls{"once:1", "a:1"}));
    EXPECT_EQ(RaiseAndTake(2), (Calls{"a:2"}));
}

// Subscribes another probe from inside its handler.
struct Recruiter {
    Event<int>* Source;
    Probe* Recruit;

    // Adds one more subscription each time it is called, as duplicates are kept.
    void OnValue(int) { Source->Subscribe(Recruit, &Probe::OnValue); }
};

TEST_F(EventTest, SubscriptionDuringANotificationIsFirstCalledInTheNextOne) {
    Recruiter recruiter{&Changed, &B};
    Changed.Subscribe(&recruiter, &Recruiter::OnValue);
    Changed.Subscribe(&A, &Probe::OnValue);

    EXPECT_EQ(RaiseAndTake(1), (Calls{"a:1"}));
    // Leaves the recruit as the sole addition. If the recruiter stayed, the next raise would add b
    // once more.
    Changed.Unsubscribe(&recruiter, &Recruiter::OnValue);
    EXPECT_EQ(RaiseAndTake(2), (Calls{"a:2", "b:2"}));
}

// Placed between two probes to show where a notification stops: a is called, b is not.
struct Thrower {
    void OnValue(int) { throw std::runtime_error("listener failed"); }
};

TEST_F(EventTest, AThrowingListenerEndsTheNotificationAndReachesTheRaiser) {
    Thrower thrower;
    Changed.Subscribe(&A, &Probe::OnValue);
    Changed.Subscribe(&thrower, &Thrower::OnValue);
    Changed.Subscribe(&B, &Probe::OnValue);

    EXPECT_THROW(Changed.Raise(4), std::runtime_error);
    // Reads the log directly, because RaiseAndTake would have thrown before returning it.
    EXPECT_EQ(Log, (Calls{"a:4"}));
    // The list itself is untouched by the failure.
    EXPECT_EQ(Changed.ListenerCount(), 3u);
}

struct Base {
    std::vector<std::string>* Log;
    int Padding = 0;
    void OnBase(int value) { Log->push_back("base:" + std::to_string(value)); }
};
// Being the first base and not empty, it normally puts Base at a different address from the start
// of Derived.
struct Other {
    int Field = 0;
};
struct Derived : Other, Base {};

TEST_F(EventTest, ABaseClassHandlerRunsOnTheDerivedOwner) {
    Derived derived;
    derived.Log = &Log;
    // The owner is passed as a Derived pointer with a handler of Base. The event has to adjust the
    // pointer for the call, or the handler would read its log pointer from the wrong place, and it
    // has to find the same pair again on removal.
    Changed.Subscribe(&derived, &Base::OnBase);
    EXPECT_EQ(RaiseAndTake(5), (Calls{"base:5"}));

    Changed.Unsubscribe(&derived, &Base::OnBase);
    EXPECT_EQ(Changed.ListenerCount(), 0u);
}

TEST_F(EventTest, CallablesAreKeyedByOwnerAndHandle) {
    // The owner serves as a key by its address, so a local int is enough.
    int owner = 0;
    Changed.SubscribeCallable(&owner, 1, [this](int v) { Log.push_back("one:" + std::to_string(v)); });
    Changed.SubscribeCallable(&owner, 2, [this](int v) { Log.push_back("two:" + std::to_string(v)); });
    Changed.Subscribe(&A, &Probe::OnValue);
    EXPECT_EQ(RaiseAndTake(1), (Calls{"one:1", "two:1", "a:1"}));

    Changed.UnsubscribeCallable(&A, 1); // another owner: no-op
    Changed.UnsubscribeCallable(&owner, 1);
    EXPECT_EQ(RaiseAndTake(2), (Calls{"two:2", "a:2"}));
}

// The engine's notifications subscribe by handle: each Add gets its own, and a handle never
// removes another's listener, nor one an owner subscribed with the same number.
TEST_F(EventTest, HandlesFromAddRemoveOnlyTheirOwnCallable) {
    int owner = 0;
    const int first = Changed.Add([this](int v) { Log.push_back("first:" + std::to_string(v)); });
    // Uses the number just handed out by Add, but with an owner. Remove(first) must later take
    // away the unowned callable and leave this one, which is why "owned" survives below.
    Changed.SubscribeCallable(&owner, first, [this](int v) { Log.push_back("owned:" + std::to_string(v)); });
    const int second = Changed.Add([this](int v) { Log.push_back("second:" + std::to_string(v)); });
    EXPECT_NE(first, second);
    EXPECT_EQ(RaiseAndTake(1), (Calls{"first:1", "owned:1", "second:1"}));

    Changed.Remove(first);
    // An offset of 100 gives a number that neither call to Add returned.
    Changed.Remove(second + 100); // never given: no-op
    EXPECT_EQ(Changed.Count(), 2u);
    EXPECT_EQ(RaiseAndTake(2), (Calls{"owned:2", "second:2"}));
}

TEST_F(EventTest, NullOwnerOrHandlerIsAContractError) {
    Probe* noOwner = nullptr;
    void (Probe::*noHandler)(int) = nullptr;
    // Takes the failing call as a closure and checks both the exception type and part of its text.
    // An exception of another type is not caught here and fails the test through the framework.
    auto expectMessage = [](auto&& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "expected an exception mentioning " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    };
    expectMessage([&] { Changed.Subscribe(noOwner, &Probe::OnValue); }, "owner can't be null");
    expectMessage([&] { Changed.Subscribe(&A, noHandler); }, "handler can't be null");
    expectMessage([&] { Changed.Unsubscribe(noOwner, &Probe::OnValue); }, "owner can't be null");
    expectMessage([&] { Changed.SubscribeCallable(&A, 0, nullptr); }, "callable can't be null");
    // The rejected calls must leave nothing half added.
    EXPECT_EQ(Changed.ListenerCount(), 0u);
}

TEST_F(EventTest, ClearDropsEveryListener) {
    Changed.Subscribe(&A, &Probe::OnValue);
    Changed.Subscribe(&B, &Probe::OnValue);
    Changed.Clear();
    EXPECT_EQ(Changed.ListenerCount(), 0u);
    EXPECT_TRUE(RaiseAndTake(1).empty());
}

// Copies share one total through the pointer. Relaxed order is enough, because the total is read
// after the threads are joined or on the raising thread itself.
struct Counter {
    std::atomic<int>* Calls;
    void OnValue(int) { Calls->fetch_add(1, std::memory_order_relaxed); }
};

// Every thread subscribes its own owners, then unsubscribes every other one, while the main thread
// keeps raising. No change may be lost to a concurrent one.
TEST(EventConcurrencyTest, SubscriptionsFromManyThreadsAreNeverLost) {
    constexpr int THREADS = 8;
    constexpr int OWNERS_PER_THREAD = 64;
    Event<int> changed;
    std::atomic<int> calls{0};
    // Built in full before the threads start, so the addresses used as owners never move.
    std::vector<std::vector<Counter>> owners(THREADS,
                                             std::vector<Counter>(OWNERS_PER_THREAD, Counter{&calls}));
    std::atomic<bool> done{false};

    // Raises during the changes, so that notifications overlap with subscribing and unsubscribing.
    std::thread raiser([&] {
        while (!done.load()) {
            changed.Raise(0);
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&, t] {
            for (Counter& owner : owners[t]) {
                changed.Subscribe(&owner, &Counter::OnValue);
            }
            // Removes indices 0, 2, 4 and so on: 32 of the 64 owners of each thread.
            for (int i = 0; i < OWNERS_PER_THREAD; i += 2) {
                changed.Unsubscribe(&owners[t][i], &Counter::OnValue);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // The raiser is stopped after the workers have finished, so it runs alongside all their
    // changes.
    done = true;
    raiser.join();

    // 8 threads with 64 owners make 512 subscriptions, and half of them, 256, remain.
    EXPECT_EQ(changed.ListenerCount(), static_cast<size_t>(THREADS * OWNERS_PER_THREAD / 2));
    // Safe to reset now that the raiser has been joined; the single raise below then counts each
    // remaining listener once.
    calls = 0;
    changed.Raise(0);
    EXPECT_EQ(calls.load(), THREADS * OWNERS_PER_THREAD / 2);
    // Exactly the odd owners remain: removing them all empties the list.
    for (auto& perThread : owners) {
        for (int i = 1; i < OWNERS_PER_THREAD; i += 2) {
            changed.Unsubscribe(&perThread[i], &Counter::OnValue);
        }
    }
    EXPECT_EQ(changed.ListenerCount(), 0u);
}

} // namespace
