/*
 * Checks that the hub's events are wired to the right raising functions. Each event is wrapped in
 * a record of closures, so events with and without an argument go through the same loop. The
 * fixture pairs record i with probe i, subscribes them all, and a raise through one record must
 * then show up in that probe alone.
 */
#include "core/EventManager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::EventManager;

// Counts the calls of one hub event and keeps the arguments it was given.
struct Probe {
    int Calls = 0;
    std::vector<bool> Arguments;

    void OnEvent() { ++Calls; }
    void OnFlag(bool value) {
        ++Calls;
        Arguments.push_back(value);
    }
};

// Hides the event's signature behind closures. Raise accepts a flag in both cases, and TakesFlag
// tells the test whether the flag is expected to arrive.
struct HubEvent {
    std::string Name;
    std::function<void(Probe&)> Subscribe;
    std::function<void(Probe&)> Unsubscribe;
    // Raises through the event's `On` operation with `flag` when it takes one.
    std::function<void(bool flag)> Raise;
    bool TakesFlag;
};

// The closures keep a reference to the event, so it must outlive the record; the hub's static
// events do. The flag given to Raise is dropped here.
HubEvent Plain(std::string name, Core::Event<>& event, void (*raise)()) {
    return {std::move(name), [&event](Probe& p) { event.Subscribe(&p, &Probe::OnEvent); },
            [&event](Probe& p) { event.Unsubscribe(&p, &Probe::OnEvent); }, [raise](bool) { raise(); },
            false};
}

HubEvent Flag(std::string name, Core::Event<bool>& event, void (*raise)(bool)) {
    return {std::move(name), [&event](Probe& p) { event.Subscribe(&p, &Probe::OnFlag); },
            [&event](Probe& p) { event.Unsubscribe(&p, &Probe::OnFlag); }, raise, true};
}

// An event missing from this list is not covered by the test.
std::vector<HubEvent> AllEvents() {
    return {
        Flag("ApplicationFocus", EventManager::ApplicationFocus, &EventManager::OnApplicationFocus),
        Plain("LevelStarted", EventManager::Gameplay::LevelStarted, &EventManager::Gameplay::OnLevelStarted),
        Flag("PauseChanged", EventManager::Gameplay::PauseChanged, &EventManager::Gameplay::OnPauseChanged),
        Plain("PlayerLost", EventManager::Gameplay::PlayerLost, &EventManager::Gameplay::OnPlayerLost),
        Plain("PlayerWon", EventManager::Gameplay::PlayerWon, &EventManager::Gameplay::OnPlayerWon),
        Plain("PlayerCollided", EventManager::Gameplay::PlayerCollided,
              &EventManager::Gameplay::OnPlayerCollided),
        Plain("MainMenuOpened", EventManager::UI::MainMenuOpened, &EventManager::UI::OnMainMenuOpened),
        Plain("GameplayUIOpened", EventManager::UI::GameplayUIOpened, &EventManager::UI::OnGameplayUIOpened),
        Flag("AdVisibilityChanged", EventManager::Ads::AdVisibilityChanged,
             &EventManager::Ads::OnAdVisibilityChanged),
    };
}

// One probe on every hub event; the fixture unsubscribes them, as owners must, so the process-wide
// lists are left as they were found.
struct EventManagerTest : testing::Test {
    std::vector<HubEvent> Events = AllEvents();
    // Sized from Events, so it must be declared after it. Subscriptions hold the addresses of
    // these elements, so the vector must not grow or shrink between SetUp and TearDown.
    std::vector<Probe> Probes = std::vector<Probe>(Events.size());

    void SetUp() override {
        for (size_t i = 0; i < Events.size(); ++i) {
            Events[i].Subscribe(Probes[i]);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < Events.size(); ++i) {
            Events[i].Unsubscribe(Probes[i]);
        }
    }
};

TEST_F(EventManagerTest, EachRaiseReachesOnlyItsOwnEventWithItsArgumentUnchanged) {
    for (size_t raised = 0; raised < Events.size(); ++raised) {
        SCOPED_TRACE(Events[raised].Name);
        for (Probe& probe : Probes) {
            // Assigning in place resets the counts but keeps the address, so the subscription
            // stays valid.
            probe = Probe{};
        }

        // Both values are sent, so a raise that passes a constant or an inverted flag is caught.
        Events[raised].Raise(true);
        Events[raised].Raise(false);

        for (size_t i = 0; i < Events.size(); ++i) {
            // Two raises give the matching probe 2 calls and leave the others at 0. A raising
            // function wired to a neighbour's event fails on both sides.
            EXPECT_EQ(Probes[i].Calls, i == raised ? 2 : 0) << Events[i].Name;
        }
        if (Events[raised].TakesFlag) {
            EXPECT_EQ(Probes[raised].Arguments, (std::vector<bool>{true, false}));
        }
    }
}

} // namespace
