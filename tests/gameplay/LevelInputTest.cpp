/*
 * Plays a real level through a GameSession on a virtual clock and checks what key and gamepad
 * input does to the cameras and the pause. Play builds the session, hooks the input sources into
 * the world's Input phase and starts the level; the tests then step frames until the script ends
 * or the level is ready. The script's keys and the `pad` callback write to the same InputState,
 * the script first. Rig() returns null until the level's camera exists, so the tests also use it
 * to tell when the level is loaded.
 */
#include "app/GameSession.hpp"
#include "app/ScriptHost.hpp"
#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "gameplay/CameraController.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Core::GameManager;
using Engine::GamepadButton;

/// The first level played headless, in the test's own process, as `busbay --headless --level
/// s1-01 --script ...` plays it; `pad` can hold gamepad buttons between the script's frames.
class LevelInputTest : public ::testing::Test {
protected:
    LevelInputTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        options.Level = "s1-01";
        App::MakeDataDir(options.DataDir);
    }
    // Released in reverse order of building: the player was built on the host, and the host on the
    // session's world. The static state goes last, since it outlives the fixture and would
    // otherwise carry over into the next test of the process.
    ~LevelInputTest() override {
        player.reset();
        host.reset();
        session.reset();
        GameManager::ResetStaticState();
        Engine::VehicleCameraRig::CameraChangeRequested = false;
    }

    // Has to return void, because ASSERT_TRUE leaves the function with a plain return when no
    // level can be chosen.
    void Play(const char* text) {
        script = Engine::InputScript::Parse(text);
        session = std::make_unique<App::GameSession>(options, clock);
        std::string problem;
        std::optional<App::LevelChoice> choice = session->ChooseLevel(options, problem);
        ASSERT_TRUE(choice) << problem;
        Engine::World& world = session->World();
        host = std::make_unique<App::ScriptHost>(world, session->Input(), session->Prefs());
        player = std::make_unique<Engine::ScriptPlayer>(script, *host);
        // Added before Start, so input is already flowing in the level's first frame. `pad` is
        // read anew each frame, which lets a test set or replace it after Play.
        world.AddFrameHook(Engine::FramePhase::Input, [this, &world] {
            player->Step(world.GetTime().RealTime);
            if (pad) {
                pad(session->Input());
            }
        });
        session->Start(choice);
    }
    /// Plays frames until the script has ended (or 10 s of play have passed).
    void PlayToTheEnd() {
        for (int frame = 0; frame < 600 && !player->Finished() && !session->World().IsQuitRequested();
             ++frame) {
            // The virtual clock moves by what is added here, so it must advance before the step
            // for the frame to have a length.
            clock.Advance(1.0 / 60.0);
            session->World().Step();
        }
    }
    Engine::VehicleCameraRig* Rig() {
        return Engine::FindObjectOfType<Engine::VehicleCameraRig>(session->World().ActiveScene());
    }
    /// The pad's `button` pressed once, in the frame after the first one in which `when` holds.
    void PressOnceWhen(GamepadButton button, std::function<bool()> when) {
        // The lambda is mutable so that `pressed` survives between frames. The held check comes
        // first: a press in one frame is released in the next, and `pressed` then blocks a second
        // one even if `when` still holds.
        pad = [this, button, when, pressed = false](Engine::InputState& input) mutable {
            if (input.IsGamepadButtonHeld(button)) {
                input.GamepadButtonUp(button);
            } else if (!pressed && when()) {
                input.SetGamepadConnected(true);
                input.GamepadButtonDown(button);
                pressed = true;
            }
        };
    }

    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    // Declared before the session that is built on it, so it is destroyed after it.
    Engine::VirtualClock clock;
    Engine::InputScript script;
    std::unique_ptr<App::GameSession> session;
    std::unique_ptr<App::ScriptHost> host;
    std::unique_ptr<Engine::ScriptPlayer> player;
    std::function<void(Engine::InputState&)> pad;
};

TEST_F(LevelInputTest, ScriptedVAndThePadsNorthButtonEachStepTheFollowCamerasMode) {
    bool tapped = false;
    PressOnceWhen(GamepadButton::North, [&] { return tapped; });
    Play("wait-scene 2\n+0.5 tap V\n+0.5 quit\n");
    std::vector<Engine::CameraMode> modes;
    // The handler below can be added once the rig exists, so the level is stepped up to that point
    // first; the script's tap comes later, after its +0.5 delay.
    for (int frame = 0; frame < 600 && !Rig(); ++frame) {
        clock.Advance(1.0 / 60.0);
        session->World().Step();
    }
    ASSERT_NE(Rig(), nullptr) << "the level is loaded";
    EXPECT_EQ(Rig()->CurrentMode(), Engine::CameraMode::SmoothFollow);
    // Records each change and also arms the pad: the tapped V moves SmoothFollow to MouseOrbit,
    // which sets `tapped`, and North then moves it on to LookAt.
    Rig()->ModeChanged.Add([&](Engine::CameraMode mode) {
        modes.push_back(mode);
        tapped = true;
    });
    PlayToTheEnd();
    EXPECT_EQ(modes,
              (std::vector<Engine::CameraMode>{Engine::CameraMode::MouseOrbit, Engine::CameraMode::LookAt}));
}

TEST_F(LevelInputTest, FivePressesOfCOverTheLevelsThreeCamerasLeaveTheThirdOneOnAndVGoesBackToTheRig) {
    // The final key-up keeps the script unfinished for a while after the fifth tap, so that tap
    // still gets its frames. There is no quit, because the test goes on stepping the world
    // afterwards.
    Play("wait-scene 2\n+0.5 tap C\n+0.1 tap C\n+0.1 tap C\n+0.1 tap C\n+0.1 tap C\n+0.3 up C\n");
    PlayToTheEnd();
    auto* controller =
        Engine::FindObjectOfType<Gameplay::CameraController>(session->World().ActiveScene());
    ASSERT_NE(controller, nullptr);
    // The index and the loop below assume three cameras: from camera 0, five presses go 1, 2, 0,
    // 1, 2.
    ASSERT_EQ(controller->CameraCount(), 3);
    EXPECT_EQ(controller->CurrentCamera(), 2) << "5 modulo 3";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(controller->CameraAt(i)->Enabled(), i == 2) << "camera " << i;
    }
    // Read while the rig's camera is off, to prove later that V switched back to it without also
    // stepping its mode.
    Engine::CameraMode mode = Rig()->CurrentMode();
    // V from the corner view comes back to the follow camera in the mode it had.
    int frames = 0;
    // Down in the first of the three frames and up in the others, which makes a single press.
    pad = [&frames](Engine::InputState& input) {
        if (frames++ == 0) {
            input.KeyDown(Engine::Key::V);
        } else {
            input.KeyUp(Engine::Key::V);
        }
    };
    for (int frame = 0; frame < 3; ++frame) {
        clock.Advance(1.0 / 60.0);
        session->World().Step();
    }
    EXPECT_EQ(controller->CurrentCamera(), 0);
    EXPECT_TRUE(Rig()->Enabled());
    EXPECT_EQ(Rig()->CurrentMode(), mode);
}

TEST_F(LevelInputTest, ThePadsStartPausesTheLevelOnceAndNeverResumes) {
    std::vector<bool> pauses;
    // Only what happens in the level counts (starting it unpauses once).
    Core::EventManager::Gameplay::PauseChanged.SubscribeCallable(this, 0, [&](bool p) {
        if (Rig()) {
            pauses.push_back(p);
        }
    });
    int presses = 0;
    double levelSince = -1.0;
    pad = [&](Engine::InputState& input) {
        // Start pressed twice in the level, a few frames apart.
        double now = session->World().GetTime().RealTime;
        if (Rig() && levelSince < 0.0) {
            levelSince = now;
        }
        if (input.IsGamepadButtonHeld(GamepadButton::Start)) {
            // Start is released in the frame after each press, so the second one is a new press
            // and not a longer hold. The presses come just after 0.5 s and 1.0 s in the level,
            // well before the script's quit.
            input.GamepadButtonUp(GamepadButton::Start);
        } else if (levelSince >= 0.0 && presses < 2 && now > levelSince + 0.5 + presses * 0.5) {
            input.SetGamepadConnected(true);
            input.GamepadButtonDown(GamepadButton::Start);
            ++presses;
        }
    };
    Play("wait-scene 2\n+2.5 quit\n");
    PlayToTheEnd();
    Core::EventManager::Gameplay::PauseChanged.UnsubscribeCallable(this, 0);
    // Proves that the second press was really sent, so the single recorded pause means it was
    // ignored.
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(GameManager::IsPaused());
    EXPECT_EQ(pauses, (std::vector<bool>{true})) << "Start while paused does nothing";
}

} // namespace
