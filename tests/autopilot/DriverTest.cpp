#include "autopilot/Driver.hpp"

#include "app/GameSession.hpp"
#include "app/HeadlessGame.hpp"
#include "core/GameManager.hpp"
#include "gameplay/LevelRoot.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// A level played in the test's own process by the autopilot, with the test free to push the
/// bus about between frames.
class DriverTest : public ::testing::Test {
protected:
    DriverTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        App::MakeDataDir(options.DataDir);
    }
    ~DriverTest() override {
        driver.reset();
        session.reset();
        Core::GameManager::ResetStaticState();
        Engine::VehicleCameraRig::CameraChangeRequested = false;
    }

    /// Plays `level` with bus 0 until it ends or 90 s have passed; `meddle` runs before every
    /// frame's input.
    void Play(const char* level, std::function<void(Engine::VehicleBody&)> meddle) {
        options.Level = level;
        session = std::make_unique<App::GameSession>(options, clock);
        std::string problem;
        auto choice = session->ChooseLevel(options, problem);
        ASSERT_TRUE(choice) << problem;
        Engine::World& world = session->World();
        driver = std::make_unique<Autopilot::Driver>(world, session->Input());
        world.AddFrameHook(Engine::FramePhase::Input, [&] {
            auto* root = Engine::FindObjectOfType<Gameplay::LevelRoot>(world.Scenes().ActiveScene());
            if (root && root->SpawnedPlayer()) {
                meddle(*root->SpawnedPlayer());
            }
            driver->Step();
        });
        session->Start(choice);
        for (int frame = 0; frame < 90 * 60 && !session->Summary().Result && !driver->Failed(); ++frame) {
            clock.Advance(1.0 / 60.0);
            world.Step();
        }
    }

    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    Engine::VirtualClock clock;
    std::unique_ptr<App::GameSession> session;
    std::unique_ptr<Autopilot::Driver> driver;
};

TEST_F(DriverTest, AfterAForcedHitItPlansAgainFromWhereTheBusStandsAndStillWins) {
    bool pushed = false;
    Play("s1-01", [&](Engine::VehicleBody& bus) {
        Engine::Transform& t = bus.GetTransform();
        // Halfway up the straight lot, the bus is thrown forwards past the bay, its nose into
        // the end wall.
        if (!pushed && t.Position().z > 16.0) {
            pushed = true;
            t.SetPosition({t.Position().x, t.Position().y, 51.05f - 6.0f});
        }
    });
    ASSERT_TRUE(pushed);
    ASSERT_FALSE(driver->Failed()) << driver->Problem();
    EXPECT_GE(driver->Plans(), 2);
    App::RunSummary summary = session->Summary();
    EXPECT_EQ(summary.Result, "won");
    EXPECT_EQ(summary.Stars, 2) << "the hit costs one star, and only the hit";
}

} // namespace
