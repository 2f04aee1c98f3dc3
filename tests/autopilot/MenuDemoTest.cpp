/*
 * Runs the whole game on its menu and watches the autopilot's demo there: what it parks, what it
 * logs and what it leaves alone. The fixture's tests call Sit, which builds a session on a virtual
 * clock and steps it at 60 frames a second, then look at the demo component, the filtered log
 * lines and the gameplay events recorded meanwhile. The last test runs the built program twice
 * instead and compares the preference files left behind.
 */
#include "autopilot/MenuDemo.hpp"

#include "app/GameSession.hpp"
#include "app/HeadlessGame.hpp"
#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "gameplay/LevelObject.hpp"
#include "harness/RunProgram.hpp"
#include "harness/StillMenuAssets.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "progress/LevelData.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Core::EventManager;

/// The game started on the menu in the test's own process, on a virtual clock.
class MenuDemoTest : public ::testing::Test {
protected:
    MenuDemoTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        App::MakeDataDir(options.DataDir);
        // The events are static and the callbacks capture this, so the destructor takes each one
        // off again with the same owner and number.
        EventManager::Gameplay::LevelStarted.SubscribeCallable(this, 0,
                                                               [this] { events.push_back("started"); });
        EventManager::Gameplay::PlayerWon.SubscribeCallable(this, 1, [this] { events.push_back("won"); });
        EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 2, [this] { events.push_back("lost"); });
        EventManager::Gameplay::PlayerCollided.SubscribeCallable(this, 3,
                                                                 [this] { events.push_back("hit"); });
    }
    ~MenuDemoTest() override {
        EventManager::Gameplay::LevelStarted.UnsubscribeCallable(this, 0);
        EventManager::Gameplay::PlayerWon.UnsubscribeCallable(this, 1);
        EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 2);
        EventManager::Gameplay::PlayerCollided.UnsubscribeCallable(this, 3);
        // Statics outlive the session, so they are put back by hand for the next test, once the
        // session is gone.
        session.reset();
        Core::GameManager::ResetStaticState();
        Engine::VehicleCameraRig::CameraChangeRequested = false;
    }

    /// Starts the game and steps `seconds` of frames; `each` runs before every frame's input.
    void Sit(double seconds, const std::function<void(Engine::InputState&)>& each = {}) {
        session = std::make_unique<App::GameSession>(options, clock);
        Engine::World& world = session->World();
        if (each) {
            // Added before Start, so the hook is there from the first stepped frame. It copies
            // `each`, but what `each` itself captures by reference must outlive the session.
            world.AddFrameHook(Engine::FramePhase::Input, [this, each] { each(session->Input()); });
        }
        session->Start(std::nullopt);
        // 70 s makes 4200 frames. The clock moves before each step, so a frame sees its own time.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            clock.Advance(1.0 / 60.0);
            world.Step();
        }
    }

    Autopilot::MenuDemo* Demo() {
        // Null if the active scene has no demo. The object belongs to the session's world, so the
        // pointer is good only until the session is reset.
        return Engine::FindObjectOfType<Autopilot::MenuDemo>(session->World().Scenes().ActiveScene());
    }

    /// The demo's lines of the log, in order.
    std::vector<std::string> DemoLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Infos()) {
            if (line.find("Menu demo:") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    Engine::VirtualClock clock;
    std::unique_ptr<App::GameSession> session;
    std::vector<std::string> events;
};

// The autopilot parks the three layouts one after the other and goes round again, on its own bus:
// nothing of a level happens meanwhile, and keys held on the menu do not change a thing of it.
TEST_F(MenuDemoTest, ParksEveryLayoutInTurnAndGoesRoundWhateverKeysAreHeld) {
    struct Case {
        const char* Name;
        std::vector<Engine::Key> Held;
    };
    const Case cases[] = {{"no keys", {}}, {"driving keys held", {Engine::Key::W, Engine::Key::D}}};
    std::vector<std::string> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only this run's lines may be counted, or the second run would show six.
        log.Clear();
        Sit(70.0, [&c](Engine::InputState& input) {
            for (Engine::Key key : c.Held) {
                // Presses a key only while it is not yet held, so it is one long hold and not a
                // new press each frame.
                if (!input.IsKeyHeld(key)) {
                    input.KeyDown(key);
                }
            }
        });
        Autopilot::MenuDemo* demo = Demo();
        ASSERT_NE(demo, nullptr);
        ASSERT_TRUE(demo->IsRunning());
        std::vector<std::string> lines = DemoLines();
        ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
        EXPECT_THAT(lines[0], ::testing::HasSubstr("s1-01 parked"));
        EXPECT_THAT(lines[1], ::testing::HasSubstr("s1-02 parked"));
        EXPECT_THAT(lines[2], ::testing::HasSubstr("s1-03 parked"));
        EXPECT_EQ(demo->LayoutsParked(), 3);
        ASSERT_NE(demo->CurrentLayout(), nullptr);
        EXPECT_EQ(demo->CurrentLayout()->LevelData()->SaveId(), "s1-01") << "round again";
        ASSERT_NE(demo->Bus(), nullptr);
        EXPECT_NE(demo->Bus()->GetGameObject().Tag(), "Player");
        EXPECT_TRUE(events.empty()) << ::testing::PrintToString(events);
        // The line count was asserted above, so `first` is empty in the first run alone; the run
        // with keys held is compared with it.
        if (first.empty()) {
            first = lines;
        } else {
            EXPECT_EQ(lines, first) << "the same drive, to the tenth of a second";
        }
        // Done here because Sit builds the new session before the assignment frees the old one,
        // and two would otherwise exist at once.
        session.reset();
        Core::GameManager::ResetStaticState();
    }
}

TEST_F(MenuDemoTest, TurnedOffItLeavesTheStillLot) {
    Testing::TempDir copy;
    options.Assets = Testing::StillMenuAssets(copy);
    Sit(3.0);
    Autopilot::MenuDemo* demo = Demo();
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->IsRunning());
    EXPECT_EQ(demo->Bus(), nullptr);
    Engine::Scene& menu = session->World().Scenes().ActiveScene();
    EXPECT_TRUE(menu.Find("Lot")->ActiveSelf());
    // The layouts are expected to be inactive, so the search has to return inactive objects too,
    // or the loop would check nothing.
    for (Gameplay::LevelObject* layout :
         demo->GetGameObject().GetComponentsInChildren<Gameplay::LevelObject>(true)) {
        EXPECT_FALSE(layout->GetGameObject().ActiveSelf()) << layout->GetGameObject().Name();
    }
    EXPECT_TRUE(DemoLines().empty());
}

// Sitting on the menu with the demo leaves the player's data exactly as sitting there without it:
// no record, no achievement counted but the time played, which both runs count alike.
TEST(MenuDemoRun, LeavesTheSaveAndTheAchievementsAsTheStillMenuDoes) {
    Testing::TempDir scratch;
    std::filesystem::path still = Testing::StillMenuAssets(scratch);
    std::string prefs[2];
    const std::string assets[2] = {BUSBAY_SOURCE_ASSETS, still.string()};
    for (int i = 0; i < 2; ++i) {
        // A folder for each run, so the second does not start from the first one's save.
        std::filesystem::path data = scratch.Path() / ("data" + std::to_string(i));
        auto run = Testing::RunBusbay(
            {"--assets", assets[i], "--data-dir", data.string(), "--headless", "--seconds", "70"},
            scratch.Path());
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        // The demo must have logged in run 0 and not in run 1; otherwise the comparison below
        // would set two like runs side by side.
        EXPECT_EQ(run.Err.find("Menu demo:") != std::string::npos, i == 0) << run.Err;
        std::ifstream in(data / "prefs.json", std::ios::binary);
        prefs[i] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A missing file reads as an empty string, and two of those would compare equal.
    EXPECT_FALSE(prefs[0].empty());
    EXPECT_EQ(prefs[0], prefs[1]);
}

} // namespace
