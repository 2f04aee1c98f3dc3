/*
 * Plays a headless game session on a virtual clock and checks what a tap of H does to the scene. A
 * test sets a flag, the hook on the input phase turns it into a key press, and the stepped world
 * reacts. The result is read back from the scene by object name. The fixture runs frames until the
 * bus has spawned, so the test body starts inside the level.
 */
#include "autopilot/RouteHint.hpp"

#include "app/GameSession.hpp"
#include "core/GameManager.hpp"
#include "gameplay/LevelRoot.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/ShapeRenderer.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The second level played in the test's own process; the test taps keys between frames.
class RouteHintTest : public ::testing::Test {
protected:
    // The world must have its hook before the session starts, and the data directory is made
    // before the session that is given it. A failed level choice is reported with its reason, but
    // does not stop the constructor.
    RouteHintTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        options.Level = "s1-02";
        App::MakeDataDir(options.DataDir);
        session = std::make_unique<App::GameSession>(options, clock);
        std::string problem;
        auto choice = session->ChooseLevel(options, problem);
        EXPECT_TRUE(choice) << problem;
        // Keys go in during the frame's input, as a script's do.
        session->World().AddFrameHook(Engine::FramePhase::Input, [this] {
            Engine::InputState& input = session->Input();
            // A held key is released before a new tap is looked at, so a press lasts one frame. A
            // tap asked for while H is down waits for the following frame.
            if (input.IsKeyHeld(Engine::Key::H)) {
                input.KeyUp(Engine::Key::H);
            } else if (tap) {
                input.KeyDown(Engine::Key::H);
                tap = false;
            }
        });
        session->Start(choice);
        // Into the level, its bus spawned.
        for (int frame = 0; frame < 600 && !(Root() && Root()->SpawnedPlayer()); ++frame) {
            Frame();
        }
    }
    // The session goes first, while the clock and log it may use are still alive. The static state
    // it leaves in the process is reset after that, so another test starts fresh.
    ~RouteHintTest() override {
        session.reset();
        Core::GameManager::ResetStaticState();
        Engine::VehicleCameraRig::CameraChangeRequested = false;
    }
    void Frame() {
        clock.Advance(1.0 / 60.0);
        session->World().Step();
    }
    void TapH() {
        // The first frame presses H and the second releases it, so the next call finds the key up
        // and makes a new press.
        tap = true;
        Frame();
        Frame();
    }
    Gameplay::LevelRoot* Root() {
        return Engine::FindObjectOfType<Gameplay::LevelRoot>(session->World().Scenes().ActiveScene());
    }
    /// The hint's line in the scene, or null.
    Engine::ShapeRenderer* Line() {
        // Needs a live level root, as the result of Root() is used without a null check.
        for (auto* shape : Root()->GetGameObject().GetComponentsInChildren<Engine::ShapeRenderer>()) {
            if (shape->GetGameObject().Name() == "RouteHint") {
                return shape;
            }
        }
        return nullptr;
    }

    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    Engine::VirtualClock clock;
    std::unique_ptr<App::GameSession> session;
    bool tap = false;
};

TEST_F(RouteHintTest, HShowsALineFromTheBusIntoTheBayAndHidesItAgain) {
    ASSERT_TRUE(Root() && Root()->SpawnedPlayer());
    EXPECT_EQ(Line(), nullptr) << "nothing is drawn before H";
    TapH();
    Engine::ShapeRenderer* line = Line();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Kind(), Engine::ShapeKind::Line);
    EXPECT_LT(line->Layer(),
              Root()->SpawnedPlayer()->GetGameObject().GetComponent<Engine::ShapeRenderer>()->Layer())
        << "under the bus";
    // From the bus standing at its spawn point (x 80) to the bay's far end (x 89 to 103, z 30 to 34).
    ASSERT_GE(line->Points().size(), 2u);
    EXPECT_NEAR(line->Points().front().x, 80.0f, 0.5f);
    glm::vec2 end = line->Points().back();
    EXPECT_GT(end.x, 89.0f);
    EXPECT_LT(end.x, 103.0f);
    EXPECT_GT(end.y, 30.0f);
    EXPECT_LT(end.y, 34.0f);

    TapH();
    EXPECT_EQ(Line(), nullptr);
}

} // namespace
