/*
 * Follows the game manager through whole transitions between menu and level, together with the
 * screen manager, the loading screen and the scene manager. Tests start a transition, step the
 * world until the fade or load has got far enough, and then look at the scenes loaded, the pause
 * state and the time scale. Focus changes and finished scene loads are recorded in vectors, which
 * tests clear to leave out their own preparation. Scene indices follow the build list, so 1 is the
 * menu and 2 the level.
 */
#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "ui/UIFixture.hpp"
#include "ui/gameplay/Overlay.hpp"
#include "ui/popups/LoadingScreen.hpp"

#include <gtest/gtest.h>

namespace {

using Core::EventManager;
using Core::GameManager;

/// The persistent interface (loading screen, HUD) and the game manager, injected from its
/// bindings, over the build list Startup, Menu, Level.
class GameFlowTest : public UITest::UIFixture {
protected:
    // Assets are written and the database and input state set before any object is built, because
    // the interface and the game manager are created against them. The closing step lets the new
    // objects run a first frame.
    GameFlowTest() {
        // Both levels name the same scene, so which of them is being played shows in the selected
        // level and not in the scene index.
        dir.Write("levels/a.json", R"({"type":"LevelData","fields":{"_saveId":"a","_sceneName":"Level"}})");
        dir.Write("levels/b.json", R"({"type":"LevelData","fields":{"_saveId":"b","_sceneName":"Level"}})");
        dir.Write("seasons/s.json",
                  R"({"type":"LevelsSeasonData","fields":{"_levels":["levels/a","levels/b"]}})");
        Engine::Input::SetState(&input);
        Engine::AssetDatabase::SetCurrent(&assets);
        BuildRoot(R"({"name":"Loading","components":[{"type":"CanvasGroup"},
                        {"type":"LoadingScreen","fields":{"_showOnStart":true}}]},
                     {"name":"Hud","components":[{"type":"Overlay"}]})",
                  R"({"_loadingScreen":"UI/Loading","_overlay":"UI/Hud"})");
        auto& object = world.BeginConstruction("GameManager");
        gameManager = &object.AddComponent<GameManager>();
        world.EndConstruction(object);
        loading = &Screen<UI::Popups::LoadingScreen>("Loading");
        EventManager::ApplicationFocus.SubscribeCallable(this, 0, [this](bool f) { focus.push_back(f); });
        world.Scenes().SceneLoaded.Add([this](int index) { loaded.push_back(index); });
        Step();
    }
    ~GameFlowTest() override {
        // The event is static and outlives the fixture, so the callable that captures this must
        // go.
        EventManager::ApplicationFocus.UnsubscribeCallable(this, 0);
        // The world is shut down while the asset database is still set and the fixture's members
        // still exist.
        world.Shutdown();
        Engine::AssetDatabase::SetCurrent(nullptr);
        GameManager::ResetStaticState();
    }

    Data::LevelData& Level(const char* id) {
        return assets.Get<Data::LevelData>(std::string("levels/") + id);
    }

    /// Into the level scene, with the HUD up and the loading screen gone.
    void EnterLevel() {
        world.Scenes().LoadScene(2);
        Step();
        // Forgets the load just made, so a later entry in the list comes from the action under
        // test.
        loaded.clear();
    }

    Engine::InputState input;
    GameManager* gameManager = nullptr;
    UI::Popups::LoadingScreen* loading = nullptr;
    std::vector<bool> focus;
    std::vector<int> loaded;
};

TEST_F(GameFlowTest, LosingFocusInALevelPausesUnlessTheLoadingScreenIsFullyShown) {
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        bool Pauses;
    };
    const Case cases[] = {
        {"loading screen fully shown", [this] { manager->ShowScreenInstant(*loading); }, false},
        {"loading screen fading in",
         [this] {
             // With false the screen is not fully shown at once. Five steps later the fade is
             // still running, and that partial state must not hold back the pause.
             manager->ShowScreenInstant(*loading, false);
             Step(5);
         },
         true},
        {"the HUD", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EnterLevel();
        c.Arrange();
        // Drops whatever the arranging step may have raised.
        focus.clear();
        world.SetFocus(false);
        EXPECT_EQ(GameManager::IsPaused(), c.Pauses);
        EXPECT_EQ(focus, (std::vector<bool>{false})) << "raised all the same";
        world.SetFocus(true);
        EXPECT_EQ(GameManager::IsPaused(), c.Pauses) << "regaining focus leaves the pause as it was";
        EXPECT_EQ(focus, (std::vector<bool>{false, true}));
        // Undoes the pause and waits for a running screen switch to end, so the next case does not
        // meet a busy screen manager.
        gameManager->UnPause();
        StepUntil([&] { return manager->CanBeShown(); });
    }
}

TEST_F(GameFlowTest, StartLevelFadesTheLoadingScreenInThenLoadsTheLevelAsynchronously) {
    Data::LevelData& level = Level("a");
    world.Scenes().LoadScene(1);
    Step();
    loaded.clear();
    // Starts from stopped time, as after a pause, so the check for 1 below proves that StartLevel
    // sets it.
    Engine::Time::SetTimeScale(0.0f);
    gameManager->StartLevel(&level);
    EXPECT_EQ(GameManager::SelectedLevel(), &level);
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "the fade needs time to run";
    Step(10);
    EXPECT_FALSE(world.Scenes().IsLoading()) << "not before the loading screen is fully shown";
    // The load begins once the fade is complete, and the loading screen must still be covering the
    // view at that moment.
    StepUntil([&] { return world.Scenes().IsLoading(); });
    EXPECT_TRUE(loading->IsVisible());
    StepUntil([&] { return !loaded.empty(); });
    EXPECT_EQ(loaded, (std::vector<int>{2}));
    EXPECT_TRUE(gameManager->IsPlaying());
    EXPECT_TRUE(Screen<UI::Gameplay::Overlay>("Hud").IsVisible())
        << "the loading screen hands over to the HUD";
}

TEST_F(GameFlowTest, StartLevelRefusedByTheScreenManagerSelectsTheLevelAndLoadsNothing) {
    // Leaves the screen manager in a switch, so the request made by StartLevel is turned down with
    // the error checked below.
    manager->ShowScreenInstant(Screen<UI::Gameplay::Overlay>("Hud"), true);
    gameManager->StartLevel(&Level("b"));
    // The selection is made even though the screen is refused.
    EXPECT_EQ(GameManager::SelectedLevel(), &Level("b"));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Can't show screen for now"}));
    // Gives a load that was merely delayed time to show up.
    Step(120);
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(world.Scenes().IsLoading());
}

TEST_F(GameFlowTest, RestartWhileASwitchIsUnderWayLogsTheRefusalAndStillReloadsTheLevel) {
    EnterLevel();
    // Puts a switch under way. Unlike StartLevel, a restart does not depend on its own screen
    // request being accepted.
    manager->ShowScreenInstant(*loading, false);
    gameManager->RestartCurrentLevel();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Can't show screen for now"}));
    StepUntil([&] { return !loaded.empty(); });
    EXPECT_EQ(loaded, (std::vector<int>{2}));
}

TEST_F(GameFlowTest, OpenMenuAfterAWinRunsTheFadeAndThenLoadsTheMenuAtOnce) {
    EnterLevel();
    EventManager::Gameplay::OnPlayerWon();
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    // The win has already stopped time and this adds a pause, so opening the menu has to undo
    // both.
    gameManager->Pause();
    gameManager->OpenMenu();
    int frames = StepUntil([&] { return !loaded.empty(); });
    // StepUntil returns the number of frames it ran. Multiplied by the frame length that is the
    // duration of the fade, half a second give or take three frames.
    EXPECT_NEAR(frames * FRAME, 0.5, 3 * FRAME);
    EXPECT_EQ(loaded, (std::vector<int>{1}));
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(GameFlowTest, TheNextLevelIsTheOneAfterTheSelectedLevelInItsSeason) {
    (void)assets.Get<Data::LevelsSeasonData>("seasons/s").Levels();
    manager->ShowScreenInstant(Screen<UI::Gameplay::Overlay>("Hud"));
    gameManager->StartLevel(&Level("a"));
    // StartNextLevel asks for the loading screen again, so the first switch has to be over before
    // it is called.
    StepUntil([&] { return manager->CanBeShown(); });
    gameManager->StartNextLevel();
    EXPECT_EQ(GameManager::SelectedLevel(), &Level("b"));
    // The previous call moved the selection to b, which has no successor in the season list of a
    // and b.
    EXPECT_THROW(gameManager->StartNextLevel(), std::logic_error) << "b is the season's last level";
}

} // namespace
