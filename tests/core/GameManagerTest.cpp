/*
 * Checks the game manager's pause and time rules by themselves, with empty scenes and no
 * interface. Tests load a scene by build index, press Escape through the input state or raise a
 * gameplay event, and then read the static pause flag, the time scale and the recorded pause
 * announcements. Pausing and the end of a level both stop time, but they are kept apart as
 * separate states.
 */
#include "core/GameManager.hpp"
#include "core/EventManager.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"

#include <gtest/gtest.h>

namespace {

using Core::EventManager;
using Core::GameManager;

class GameManagerTest : public Testing::WorldFixture {
protected:
    GameManagerTest() {
        world.Scenes().SetBuildList({"Startup", "Menu", "Level"});
        world.Scenes().SetSceneBuilder([](Engine::World&, Engine::Scene&) {});
        Engine::Input::SetState(&input);
        auto& object = world.BeginConstruction("GameManager");
        manager = &object.AddComponent<GameManager>();
        world.EndConstruction(object);
        EventManager::Gameplay::PauseChanged.SubscribeCallable(
            this, 1, [this](bool paused) { pauses.push_back(paused); });
    }
    ~GameManagerTest() override {
        // Removes the callable from the static event before the vector it writes to is gone. Owner
        // and number must be the same as in the subscription.
        EventManager::Gameplay::PauseChanged.UnsubscribeCallable(this, 1);
        world.Shutdown();
        GameManager::ResetStaticState();
    }

    void Load(int buildIndex) {
        world.Scenes().LoadScene(buildIndex);
        Frame();
    }
    // The world steps first, so it sees a key pressed just before; the input state then moves on
    // to a new frame.
    void Frame() {
        Step();
        input.BeginFrame();
    }
    void PressEscape() {
        input.KeyDown(Engine::Key::Escape);
        Frame();
        // Released after the frame, so a second call is a fresh press and not a key still held.
        input.KeyUp(Engine::Key::Escape);
    }

    Engine::InputState input;
    GameManager* manager = nullptr;
    std::vector<bool> pauses;
};

TEST_F(GameManagerTest, EscapePausesOnlyInALevelAndNeverResumes) {
    Load(1);
    PressEscape();
    EXPECT_FALSE(GameManager::IsPaused()) << "the menu scene is no level";
    EXPECT_TRUE(pauses.empty());

    Load(2);
    EXPECT_TRUE(manager->IsPlaying());
    PressEscape();
    EXPECT_TRUE(GameManager::IsPaused());
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    // A real second press, which rules out a toggle: the game stays paused and no further
    // announcement is made.
    PressEscape();
    EXPECT_TRUE(GameManager::IsPaused());
    EXPECT_EQ(pauses, (std::vector<bool>{true})) << "Escape while paused does nothing";
}

TEST_F(GameManagerTest, PauseAndUnPauseAnnounceEveryCall) {
    manager->Pause();
    // The game is already paused here, yet listeners are told again, so they must cope with a
    // repeated value.
    manager->Pause();
    manager->UnPause();
    EXPECT_EQ(pauses, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(GameManagerTest, WinOrLossStopsTimeWithoutPausing) {
    for (void (*end)() : {&EventManager::Gameplay::OnPlayerWon, &EventManager::Gameplay::OnPlayerLost}) {
        Load(2);
        // The round before leaves time stopped. Without this the second round could pass on that
        // leftover zero.
        Engine::Time::SetTimeScale(1.0f);
        end();
        EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
        EXPECT_FALSE(GameManager::IsPaused());
        EXPECT_TRUE(pauses.empty());
    }
}

TEST_F(GameManagerTest, EscapeAfterAWinPausesAndUnPauseRestartsTime) {
    Load(2);
    EventManager::Gameplay::OnPlayerWon();
    // The win has not ended play as far as Escape is concerned, so the pause goes through as
    // usual.
    PressEscape();
    EXPECT_TRUE(GameManager::IsPaused());
    EXPECT_EQ(pauses, (std::vector<bool>{true}));
    manager->UnPause();
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "although the level has ended";
}

TEST_F(GameManagerTest, SurvivesSceneLoadsAndLeavingALevelStopsPlaying) {
    Load(2);
    Load(1);
    // The manager is the same object after two scene changes, not one created anew.
    EXPECT_EQ(GameManager::Instance(), manager);
    EXPECT_FALSE(manager->IsPlaying());
}

} // namespace
