/*
 * Plays levels headless inside the test process and checks what the HUD, its popups and the top
 * view show as game events arrive. EnterLevel builds a session, a script host and a script player,
 * then steps frames until a level has been up for one second. After that the tests raise events or
 * call GameManager directly, advance a virtual clock with Frame, and read the interface through
 * Shown, Drawn and Popups. GameManager keeps static state, so the destructor resets it once the
 * session is gone. The play-time format has a plain test that needs none of this.
 */
#include "app/GameSession.hpp"
#include "app/ScriptHost.hpp"
#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "harness/TempDir.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "progress/LevelData.hpp"
#include "ui/gameplay/LooseScreen.hpp"
#include "ui/gameplay/Overlay.hpp"
#include "ui/gameplay/PauseScreen.hpp"
#include "ui/gameplay/PlayTimeFormat.hpp"
#include "ui/gameplay/WinScreen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using Core::GameManager;
using Engine::CameraMode;
using UI::Gameplay::FormatPlayTime;
using UI::Gameplay::Overlay;

// Seconds are rounded before they are split into minutes: 59.5 becomes 60, its even neighbour, and
// reads 01:00, while 64.5 falls to 64 and reads 01:04. 6000 seconds are 100 minutes, so the
// minutes may take three digits.
TEST(PlayTimeFormatTest, RoundsHalvesToEvenAndDoesNotCapTheMinutes) {
    struct Case {
        double Seconds;
        const char* Text;
    } cases[] = {{0.5, "00:00"}, {1.5, "00:02"}, {2.5, "00:02"}, {59.5, "01:00"}, {60.4, "01:00"},
                 {64.5, "01:04"}, {65.5, "01:06"}, {6000.0, "100:00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPlayTime(c.Seconds), c.Text) << c.Seconds;
    }
}

/// A level played headless in the test's own process, with the game's own interface root (the
/// HUD as the start-up scene authors it).
class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        App::MakeDataDir(options.DataDir);
    }
    // The player refers to the host, and the host to the session's world, input and preferences,
    // so they go in that order. Resetting them here instead of leaving it to member destruction
    // lets the static state be reset last.
    ~OverlayTest() override {
        player.reset();
        host.reset();
        session.reset();
        GameManager::ResetStaticState();
    }

    /// Into `level` and a second of play (the HUD shown and its level started).
    void EnterLevel(const char* level = "s1-01") {
        options.Level = level;
        // Wrapping the literal in std::string compares characters, not pointers. The script's
        // second step waits for a log line that isn't written, so the script stays busy while the
        // test itself drives the game.
        script = Engine::InputScript::Parse("wait-scene " + std::string(level == std::string("s1-03") ? "3" : "2") +
                                            "\n+1 wait-log never-written --for 1000\n");
        session = std::make_unique<App::GameSession>(options, clock);
        std::string problem;
        std::optional<App::LevelChoice> choice = session->ChooseLevel(options, problem);
        ASSERT_TRUE(choice) << problem;
        Engine::World& world = session->World();
        host = std::make_unique<App::ScriptHost>(world, session->Input(), session->Prefs());
        player = std::make_unique<Engine::ScriptPlayer>(script, *host);
        // The hook reaches player through this at the time of each call, so player has to be set
        // before frames run. Real time is passed, so the script's clock doesn't depend on the
        // game's time scale.
        world.AddFrameHook(Engine::FramePhase::Input, [this, &world] { player->Step(world.GetTime().RealTime); });
        session->Start(choice);
        // 1200 frames are 20 virtual seconds, a limit that turns a level that doesn't load into a
        // failure instead of an endless loop.
        for (int frame = 0; frame < 1200 && !InLevelFor(1.0); ++frame) {
            Frame();
        }
        ASSERT_TRUE(InLevelFor(1.0)) << "the level is loaded";
        overlay = Engine::FindObjectOfType<Overlay>(session->World().PersistentScene());
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(overlay->IsVisible());
    }
    // Meant to be polled every frame: timing starts at the first call that finds a scene with
    // build index 2 or more, and a lower index resets it. If the level is first seen at 3.0 s, the
    // answer for one second turns true at 4.0 s.
    bool InLevelFor(double seconds) {
        if (session->World().ActiveScene().BuildIndex() < 2) {
            levelSince = -1.0;
            return false;
        }
        double now = session->World().GetTime().RealTime;
        if (levelSince < 0.0) {
            levelSince = now;
        }
        return now - levelSince >= seconds;
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the step, so each step finds 1/60 second more on it.
            clock.Advance(1.0 / 60.0);
            session->World().Step();
        }
    }
    // True for exactly one match that is active along with its parents; a path with no match or
    // with several gives false.
    bool Shown(const char* path) const {
        auto found = session->Ui().FindByPath(path);
        return found.size() == 1 && found[0]->ActiveInHierarchy();
    }
    Engine::GameObject& Object(const char* path) const {
        Engine::Transform* t = overlay->GetTransform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->GetGameObject();
    }
    // Asks whether the image is enabled, not whether its object is active, since a star that
    // wasn't earned keeps its object active.
    bool Drawn(const char* path) const { return Object(path).GetComponent<Engine::Image>()->Enabled(); }
    template <class T>
    T& Variable(Variables::VariableInstallId id) {
        return session->Container().Resolve<T>(id);
    }
    // Runs a frame first, so the answer reflects the event just raised. Each call therefore also
    // moves the clock on by 1/60 second.
    std::vector<std::string> Popups() {
        Frame();
        return session->Ui().VisiblePopups();
    }

    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    // Frame advances this clock by a fixed amount, so times can be checked by counting frames,
    // whatever the speed of the machine.
    Engine::VirtualClock clock;
    Engine::InputScript script;
    std::unique_ptr<App::GameSession> session;
    std::unique_ptr<App::ScriptHost> host;
    std::unique_ptr<Engine::ScriptPlayer> player;
    Overlay* overlay = nullptr;
    double levelSince = -1.0;
};

using Names = std::vector<std::string>;

TEST_F(OverlayTest, PausingShowsThePauseScreenAndResumingBringsTheGameplayObjectsBack) {
    EnterLevel();
    EXPECT_TRUE(Shown("Overlay/Status"));
    EXPECT_EQ(Popups(), Names{});
    GameManager::Instance()->Pause();
    EXPECT_EQ(Popups(), Names{"PauseScreen"});
    EXPECT_FALSE(Shown("Overlay/Status"));
    EXPECT_FALSE(Shown("Overlay/TopViewCorner"));
    GameManager::Instance()->UnPause();
    EXPECT_EQ(Popups(), Names{});
    EXPECT_TRUE(Shown("Overlay/Status"));
    EXPECT_TRUE(Shown("Overlay/TopView"));
}

TEST_F(OverlayTest, APauseWhileWonOrLostChangesNothingOnScreen) {
    EnterLevel();
    Core::EventManager::Gameplay::OnPlayerWon();
    EXPECT_EQ(Popups(), Names{"WinScreen"});
    EXPECT_FALSE(Shown("Overlay/Status"));
    GameManager::Instance()->Pause();
    EXPECT_EQ(Popups(), Names{"WinScreen"}) << "Escape after a win pauses, but the screen stays";
    GameManager::Instance()->UnPause();
    EXPECT_EQ(Popups(), Names{"WinScreen"});
    EXPECT_FALSE(Shown("Overlay/Status"));

    // Raising the level start by hand clears the win, so the loss can be tested in the same
    // session.
    Core::EventManager::Gameplay::OnLevelStarted();
    EXPECT_EQ(Popups(), Names{}) << "a level start hides the popups";
    EXPECT_TRUE(Shown("Overlay/Status"));
    Core::EventManager::Gameplay::OnPlayerLost();
    GameManager::Instance()->Pause();
    EXPECT_EQ(Popups(), Names{"LooseScreen"});
}

TEST_F(OverlayTest, TheParkingBarShowsOnlyWhileTheCountdownRunsStrictlyInsideItsLength) {
    EnterLevel();
    auto& timer = Variable<Variables::FloatVariable>(Variables::VariableInstallId::ParkingTimer);
    // The fills below are worked out from this length: with 2.25 s left, (3 - 2.25) / 3 = 0.25. At
    // 3.0 and 0.0 the fill is 0 and 1, yet the bar is hidden at both ends.
    ASSERT_EQ(timer.DefaultValue(), 3.0f);
    Engine::GameObject* bar = overlay->ParkingBar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        float Seconds;
        bool Shown;
        float Fill;
    } cases[] = {{3.0f, false, 0.0f}, {2.25f, true, 0.25f}, {0.0f, false, 1.0f}};
    for (const Case& c : cases) {
        // Calls the handler directly, so no bus has to be parked to count the timer down.
        overlay->ParkingTimerOnValueChanged(c.Seconds);
        EXPECT_EQ(bar->ActiveSelf(), c.Shown) << c.Seconds;
        EXPECT_FLOAT_EQ(overlay->ParkingProgressFiller()->FillAmount(), c.Fill) << c.Seconds;
    }
}

TEST_F(OverlayTest, TheWinScreenDrawsTheStarsKeptAndOffersTheNextLevelOnlyWhenThereIsOne) {
    EnterLevel("s1-05");
    // The amount is set before the win is raised. With 2 stars, Star0 and Star1 are drawn and
    // Star2 isn't.
    Variable<Variables::IntVariable>(Variables::VariableInstallId::LevelStarsAmount).SetValue(2);
    Core::EventManager::Gameplay::OnPlayerWon();
    Frame();
    EXPECT_TRUE(Drawn("WinScreen/Card/Stars/Star0"));
    EXPECT_TRUE(Drawn("WinScreen/Card/Stars/Star1"));
    EXPECT_FALSE(Drawn("WinScreen/Card/Stars/Star2"));
    EXPECT_TRUE(Object("WinScreen/Card/Stars/Star2").ActiveSelf()) << "not drawn, but its object stays";
    EXPECT_FALSE(Shown("WinScreen/NextLvlBtn")) << "s1-05 is the season's last level";
    EXPECT_TRUE(Shown("WinScreen/RestartBtn"));
}

TEST_F(OverlayTest, TheWinScreenOffersTheNextLevelWithinTheSeason) {
    EnterLevel("s1-01");
    Core::EventManager::Gameplay::OnPlayerWon();
    Frame();
    EXPECT_TRUE(Shown("WinScreen/NextLvlBtn"));
}

TEST_F(OverlayTest, TheTopViewShowsAndDrawsOnlyWhileTheRigIsAttachedOrFollowing) {
    EnterLevel();
    auto* rig = Engine::FindObjectOfType<Engine::VehicleCameraRig>(session->World().ActiveScene());
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(Shown("Overlay/TopView")) << "the level's first mode, smooth follow";
    // The counter keeps running from one check to the next, so the checks compare differences, not
    // totals.
    uint64_t before = Engine::RenderPipeline::TargetCameraRenders();
    Frame(4);
    EXPECT_EQ(Engine::RenderPipeline::TargetCameraRenders(), before + 2) << "drawn every other frame while shown";

    struct Case {
        CameraMode Mode;
        bool Shown;
    } cases[] = {{CameraMode::MouseOrbit, false}, {CameraMode::SmoothFollow, true}, {CameraMode::LookAt, false},
                 {CameraMode::Free, false}, {CameraMode::AttachTo, true}};
    for (const Case& c : cases) {
        rig->SetMode(c.Mode);
        // One frame lets the new mode reach the view before the counter is read. The two frames
        // after it hold exactly one drawing at every other frame, whichever of the two it falls
        // on.
        Frame();
        EXPECT_EQ(Shown("Overlay/TopView"), c.Shown) << static_cast<int>(c.Mode);
        uint64_t drawn = Engine::RenderPipeline::TargetCameraRenders();
        Frame(2);
        EXPECT_EQ(Engine::RenderPipeline::TargetCameraRenders() - drawn, c.Shown ? 1u : 0u)
            << static_cast<int>(c.Mode);
    }
    // The picture keeps its authored size headless.
    Engine::Camera* top = nullptr;
    // Finds the top view's camera by its target texture, the mark of a camera that draws into a
    // picture instead of the screen.
    for (const auto& root : session->World().ActiveScene().Roots()) {
        for (Engine::Camera* camera : root->GetComponentsInChildren<Engine::Camera>()) {
            if (camera->TargetTexture()) {
                top = camera;
            }
        }
    }
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->TargetTexture()->Width(), 240);
    EXPECT_EQ(top->TargetTexture()->Height(), 336);
}

TEST_F(OverlayTest, EscapeAndTheEastButtonAreNotTheInterfacesBackWhileTheHudIsShown) {
    EnterLevel();
    EXPECT_FALSE(session->Ui().Events().BackEnabled());
    overlay->HideInstant();
    EXPECT_TRUE(session->Ui().Events().BackEnabled()) << "the menus have their back again";
}

TEST_F(OverlayTest, GameplayUIOpenedComes300MsOfRealTimeAfterTheHudIsShown) {
    EnterLevel();
    int opened = 0;
    // Subscribed after EnterLevel, so openings raised while the level came up aren't counted.
    // Hiding and showing the HUD then starts a fresh wait.
    Core::EventManager::UI::GameplayUIOpened.SubscribeCallable(this, 0, [&] { ++opened; });
    overlay->HideInstant();
    overlay->ShowInstant();
    Frame(17);  // 283 ms
    EXPECT_EQ(opened, 0);
    // Twenty frames in total are 333 ms, past the 300 ms mark that seventeen didn't reach.
    Frame(3);
    EXPECT_EQ(opened, 1);
    // The callback holds a reference to the local counter, so it must be removed before the test
    // returns. Owner and key match those of the subscription.
    Core::EventManager::UI::GameplayUIOpened.UnsubscribeCallable(this, 0);
}

TEST_F(OverlayTest, ThePopupsButtonsCallTheGameManager) {
    EnterLevel();
    GameManager::Instance()->Pause();
    Frame();
    ASSERT_TRUE(GameManager::IsPaused());
    // Goes through the button itself, so the check covers its wiring as well as the state that
    // results.
    overlay->GetPauseScreen()->GetGameObject().GetTransform().Find("Card/Buttons/ContinueBtn")
        ->GetGameObject().GetComponent<Engine::Button>()->Click();
    EXPECT_FALSE(GameManager::IsPaused());
    EXPECT_EQ(Popups(), Names{});
}

} // namespace
