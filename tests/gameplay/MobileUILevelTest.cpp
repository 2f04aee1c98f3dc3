/*
 * Plays a whole level from a short input script and checks what the on-screen controls did to the
 * bus, the camera and the pause state. Play() builds the session, the script's host and its player
 * in that order, then steps the world on a virtual clock until the script ends. An input hook
 * feeds the script to the UI in each frame, and the bus's first pose is kept as the reference for
 * the checks afterwards.
 */
#include "app/GameSession.hpp"
#include "app/ScriptHost.hpp"
#include "core/GameManager.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

/// The first level played headless in the test's own process, as `busbay --headless --level
/// s1-01 --script ...` plays it, with the bus's pose looked at after the script.
class MobileUILevelTest : public ::testing::Test {
protected:
    MobileUILevelTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        options.Level = "s1-01";
        App::MakeDataDir(options.DataDir);
    }
    ~MobileUILevelTest() override {
        // Torn down from user to used: the player refers to the host, and the host to the
        // session's world and input. The static state is cleared last, once nothing of the session
        // is left, because it would otherwise carry over into the next test.
        player.reset();
        host.reset();
        session.reset();
        Core::GameManager::ResetStaticState();
        Engine::VehicleCameraRig::CameraChangeRequested = false;
    }

    /// Plays `text` to its end, noting the bus's pose once the level is in.
    void Play(const char* text) {
        script = Engine::InputScript::Parse(text);
        session = std::make_unique<App::GameSession>(options, clock);
        std::string problem;
        std::optional<App::LevelChoice> choice = session->ChooseLevel(options, problem);
        ASSERT_TRUE(choice) << problem;
        Engine::World& world = session->World();
        host = std::make_unique<App::ScriptHost>(world, session->Input(), session->Prefs());
        player = std::make_unique<Engine::ScriptPlayer>(script, *host);
        world.AddFrameHook(Engine::FramePhase::Input, [this, &world] {
            // The script acts first, so that a press it makes is handled by the UI in the same
            // frame. It is timed by RealTime, and the pause test still has a 0.2 s wait to get
            // through after its click on the pause button.
            player->Step(world.GetTime().RealTime);
            session->Ui().ProcessInput();
        });
        session->Start(choice);
        // 1200 frames are 20 s of virtual time, a limit that turns a script that never finishes
        // into a failed assertion below.
        for (int frame = 0; frame < 1200 && !player->Finished() && !world.IsQuitRequested(); ++frame) {
            clock.Advance(1.0 / 60.0);
            world.Step();
            // The empty optional marks the pose as not yet taken, so only the first frame with a
            // bus in the scene records it.
            if (!startForward && Bus()) {
                startForward = Bus()->GetTransform().Forward();
                startPosition = Bus()->GetTransform().Position();
            }
        }
        ASSERT_TRUE(player->Finished());
    }
    Engine::VehicleBody* Bus() {
        return Engine::FindObjectOfType<Engine::VehicleBody>(session->World().ActiveScene());
    }
    Engine::VehicleCameraRig* Rig() {
        return Engine::FindObjectOfType<Engine::VehicleCameraRig>(session->World().ActiveScene());
    }

    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    Engine::VirtualClock clock;
    Engine::InputScript script;
    std::unique_ptr<App::GameSession> session;
    std::unique_ptr<App::ScriptHost> host;
    std::unique_ptr<Engine::ScriptPlayer> player;
    std::optional<glm::vec3> startForward;
    glm::vec3 startPosition{0.0f};
};

TEST_F(MobileUILevelTest, TwoFingersHoldTheThrottleAndTheLeftButtonAtOnce) {
    Play("wait-scene 2\n+0.5 touch 2\n+0.1 press MobileUI/ThrottleBtn\npress MobileUI/LeftBtn\n+1.5 quit\n");
    ASSERT_NE(Bus(), nullptr);
    ASSERT_TRUE(startForward);
    glm::vec3 forward = Bus()->GetTransform().Forward();
    glm::vec3 travelled = Bus()->GetTransform().Position() - startPosition;
    EXPECT_GT(glm::dot(travelled, *startForward), 1.0f) << "the bus drove forward";
    // Turning left (anticlockwise seen from above, y up) swings the nose towards -right.
    glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), *startForward);
    // For a start heading of (0, 0, 1), right is (1, 0, 0). With level headings the dot product is
    // the sine of the turn, so -0.05 asks for about 3 degrees to the left.
    EXPECT_LT(glm::dot(forward, right), -0.05f) << "and turned left on the way";
    ASSERT_NE(Engine::MobileDriveInput::VehicleSlot, nullptr);
    EXPECT_FLOAT_EQ(Engine::MobileDriveInput::VehicleSlot->Forward, 1.0f);
    EXPECT_FLOAT_EQ(Engine::MobileDriveInput::VehicleSlot->Steer, -1.0f);
}

TEST_F(MobileUILevelTest, TheHudsCameraAndPauseButtonsTakeMouseClicksWithoutTouch) {
    Play("wait-scene 2\n+0.5 click MobileUI/CameraSwitchBtn\n+0.2 click MobileUI/PauseBtn\n+0.2 quit\n");
    ASSERT_NE(Rig(), nullptr);
    EXPECT_EQ(Rig()->CurrentMode(), Engine::CameraMode::MouseOrbit);
    EXPECT_TRUE(Core::GameManager::IsPaused());
    EXPECT_EQ(Engine::MobileDriveInput::VehicleSlot, nullptr) << "no touch: the keys drive alone";
}

} // namespace
