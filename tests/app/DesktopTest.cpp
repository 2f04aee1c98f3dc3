#include "app/DesktopGame.hpp"

#include "app/GameSession.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "harness/RunProgram.hpp"
#include "harness/StillMenuAssets.hpp"
#include "harness/TempDir.hpp"
#include "platform/backends/sfml/SfmlScreenshot.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/PixelBuffer.hpp"
#include "platform/render/ViewPose.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>

namespace {

using ::testing::HasSubstr;

class DesktopProgramTest : public ::testing::Test {
protected:
    Testing::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir", DataDir()});
        return Testing::RunBusbay(args, scratch.Path());
    }
    /// Runs with the menu's demo off: the menu stands over the still lot.
    Testing::ProgramResult RunStill(std::vector<std::string> args) {
        if (stillAssets.empty()) {
            stillAssets = Testing::StillMenuAssets(stillCopy);
        }
        args.insert(args.begin(), {"--assets", stillAssets.string(), "--data-dir", DataDir()});
        return Testing::RunBusbay(args, scratch.Path());
    }
    std::string DataDir() const { return (scratch.Path() / "data").string(); }

    Testing::TempDir scratch;
    Testing::TempDir stillCopy;
    std::filesystem::path stillAssets;
};

/// DISPLAY unset for the scope (programs started meanwhile inherit that), restored after.
class NoDisplay {
public:
    NoDisplay() {
        if (const char* display = std::getenv("DISPLAY")) {
            _saved = display;
        }
        unsetenv("DISPLAY");
    }
    ~NoDisplay() {
        if (_saved) {
            setenv("DISPLAY", _saved->c_str(), 1);
        }
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    std::optional<std::string> _saved;
};

TEST_F(DesktopProgramTest, WithoutADisplayTheWindowRefusesWithCode2AndSaysWhatToDo) {
    NoDisplay none;
    auto r = Run({"--seconds", "1"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_THAT(r.Err, HasSubstr("no display found: set DISPLAY, or run with --headless"));
    EXPECT_TRUE(r.Out.empty()) << r.Out;
    // Headless runs need none.
    EXPECT_EQ(Run({"--headless", "--seconds", "0.1"}).ExitCode, 0);
}

struct BadWindowRun {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

class BadWindowFlagTest : public DesktopProgramTest, public ::testing::WithParamInterface<BadWindowRun> {};

TEST_P(BadWindowFlagTest, ExitsWithCode2AndSaysWhy) {
    auto r = Run(GetParam().Args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_THAT(r.Err, HasSubstr(GetParam().Message));
    EXPECT_TRUE(r.Out.empty()) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadWindowFlagTest,
    ::testing::Values(
        BadWindowRun{"SizeNotANumber", {"--size", "big"}, "--size needs WIDTHxHEIGHT"},
        BadWindowRun{"SizeOneSide", {"--size", "1280"}, "--size needs WIDTHxHEIGHT"},
        BadWindowRun{"SizeZero", {"--size", "0x720"}, "--size needs WIDTHxHEIGHT"},
        BadWindowRun{"SizeTooLarge", {"--size", "20000x720"}, "--size needs WIDTHxHEIGHT"},
        BadWindowRun{"SizeBelowTheSmallestWindow",
                     {"--size", "960x360"},
                     "--size '960x360' is smaller than the smallest window, 540x540"},
        BadWindowRun{"SizeNegative", {"--size", "1280x-720"}, "--size needs WIDTHxHEIGHT"},
        BadWindowRun{"FullscreenAndWindowed", {"--fullscreen", "--windowed"}, "--windowed"},
        BadWindowRun{"ScreenshotHeadless", {"--headless", "--screenshot", "x.png"}, "--screenshot"},
        BadWindowRun{"FixedFramesHeadless", {"--headless", "--fixed-frames"}, "--fixed-frames"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Under a display (CI runs these under xvfb-run) ------------------------------------------------

#define SKIP_WITHOUT_DISPLAY()                                                                               \
    if (!App::DesktopGame::DisplayAvailable()) {                                                             \
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";                                              \
    }

TEST_F(DesktopProgramTest, ALevelRendersAndItsLastFrameIsWrittenAsPng) {
    SKIP_WITHOUT_DISPLAY();
    auto shot = scratch.Path() / "frame.png";
    auto r = Run({"--fixed-frames", "--size", "960x540", "--level", "s1-01", "--seconds", "2", "--screenshot",
                  shot.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.LastLine(), HasSubstr(R"("level":"s1-01")"));
    Engine::PixelBuffer image;
    ASSERT_TRUE(Engine::Sfml::LoadImage(shot, image)) << "no PNG at " << shot;
    EXPECT_EQ(image.Width, 960);
    EXPECT_EQ(image.Height, 540);
    std::set<uint32_t> colours;
    for (const auto& p : image.Pixels) {
        colours.insert(static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b);
    }
    EXPECT_GT(colours.size(), 10u) << "a level is more than a flat picture";
}

TEST_F(DesktopProgramTest, AWaitThatGivesUpEndsTheWindowedRunWithCode3AndItsSummary) {
    SKIP_WITHOUT_DISPLAY();
    scratch.Write("wait.txt", "+0.5 wait-log never-ever --for 1\nquit\n");
    auto r = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir", DataDir(), "--fixed-frames",
                                 "--size", "540x540", "--script", (scratch.Path() / "wait.txt").string()},
                                scratch.Path(), Testing::HANG_GUARD_SECONDS);
    EXPECT_EQ(r.ExitCode, 3) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("script:1: still waiting for a log line containing 'never-ever' after 1 s"));
    EXPECT_THAT(r.LastLine(), HasSubstr(R"("seconds":1.5)"));
}

// On the system clock, a frame that would look like the last one is not drawn: the menu at rest
// (its demo off) costs no drawing. (On the virtual clock every frame is drawn, for the tests above.)
TEST_F(DesktopProgramTest, TheMenuAtRestIsNotDrawnAgain) {
    SKIP_WITHOUT_DISPLAY();
    auto r = RunStill({"--size", "960x540", "--seconds", "2.5", "--profile"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::smatch m;
    std::regex skipped(R"((\d+) frames drawn, (\d+) unchanged ones skipped)");
    ASSERT_TRUE(std::regex_search(r.Err, m, skipped)) << r.Err;
    EXPECT_GT(std::stoi(m[2].str()), 0) << m[0];
    EXPECT_EQ(nlohmann::json::parse(r.LastLine())["screen"], "MainMenu");
}

// Moving the focus on the menu changes only the interface: those frames show the kept picture
// of the lot under the new interface, and what is shown still has the interface over it.
TEST_F(DesktopProgramTest, MovingTheFocusOnTheMenuDrawsOnlyTheInterfaceAgain) {
    SKIP_WITHOUT_DISPLAY();
    scratch.Write("focus.txt", "wait-scene 1\n+0.8 tap Down\n+0.3 tap Up\n+0.3 quit\n");
    auto shot = scratch.Path() / "focus.png";
    auto r = RunStill({"--size", "1280x720", "--profile", "--script", (scratch.Path() / "focus.txt").string(),
                       "--screenshot", shot.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::smatch m;
    std::regex over(R"((\d+) drawn over the last picture of the world)");
    ASSERT_TRUE(std::regex_search(r.Err, m, over)) << r.Err;
    EXPECT_GT(std::stoi(m[1].str()), 0) << m[0];
    Engine::PixelBuffer image;
    ASSERT_TRUE(Engine::Sfml::LoadImage(shot, image)) << "no PNG at " << shot;
    Engine::Pixel p = image.At(440, 317);
    EXPECT_NEAR(p.r, 255, 6) << "the Play button, in the accent colour";
    EXPECT_NEAR(p.g, 201, 6);
    EXPECT_NEAR(p.b, 51, 6);
}

struct ScreenButtonCase {
    const char* Name;
    const char* Script;
    /// A point inside the screen's Play button, clear of its icon and label, in pixels of a
    /// 1280 x 720 window (the layout's 1920 x 1080 reference times 2/3).
    int X, Y;
};

class DesktopScreenButtonTest : public DesktopProgramTest,
                                public ::testing::WithParamInterface<ScreenButtonCase> {};

// The screens drawn in a real window: the primary button shows in the theme's accent colour.
TEST_P(DesktopScreenButtonTest, ThePlayButtonIsDrawnInTheAccentColour) {
    SKIP_WITHOUT_DISPLAY();
    scratch.Write("screen.txt", GetParam().Script);
    auto shot = scratch.Path() / "screen.png";
    auto r = Run({"--fixed-frames", "--size", "1280x720", "--script",
                  (scratch.Path() / "screen.txt").string(), "--screenshot", shot.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Engine::PixelBuffer image;
    ASSERT_TRUE(Engine::Sfml::LoadImage(shot, image)) << "no PNG at " << shot;
    ASSERT_EQ(image.Width, 1280);
    Engine::Pixel p = image.At(GetParam().X, GetParam().Y);
    // #ffc933
    EXPECT_NEAR(p.r, 255, 6);
    EXPECT_NEAR(p.g, 201, 6);
    EXPECT_NEAR(p.b, 51, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DesktopScreenButtonTest,
    ::testing::Values(ScreenButtonCase{"MainMenu", "wait-scene 1\n+0.7 quit\n", 440, 317},
                      ScreenButtonCase{"PreparationScreen",
                                       "wait-scene 1\n+0.7 click MainMenu/PlayBtn\n+0.3 quit\n", 1173, 633}),
    [](const auto& info) { return std::string(info.param.Name); });

// The HUD's star (top left) while playing, and the win screen's three stars, drawn in the accent
// colour in a real window (960 x 540: the layout's reference times 1/2).
TEST_F(DesktopProgramTest, TheHudAndTheWinScreenShowTheStars) {
    SKIP_WITHOUT_DISPLAY();
    auto accent = [](Engine::Pixel p) {
        // #ffc933
        return std::abs(p.r - 255) <= 8 && std::abs(p.g - 201) <= 8 && std::abs(p.b - 51) <= 8;
    };
    struct Shot {
        const char* Script;
        std::vector<std::pair<int, int>> Stars;
    } shots[] = {{"wait-scene 2\n+1 quit\n", {{46, 40}}},
                 {"wait-scene 2\n+0.5 down W\n+2.95 up W\n+16 quit\n", {{390, 207}, {480, 207}, {570, 207}}}};
    for (const Shot& shot : shots) {
        scratch.Write("level.txt", shot.Script);
        auto png = scratch.Path() / "level.png";
        auto r = Run({"--fixed-frames", "--size", "960x540", "--level", "s1-01", "--script",
                      (scratch.Path() / "level.txt").string(), "--screenshot", png.string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        Engine::PixelBuffer image;
        ASSERT_TRUE(Engine::Sfml::LoadImage(png, image)) << "no PNG at " << png;
        ASSERT_EQ(image.Width, 960);
        for (auto [x, y] : shot.Stars) {
            Engine::Pixel p = image.At(x, y);
            EXPECT_TRUE(accent(p)) << shot.Script << " at " << x << "," << y << ": " << int(p.r) << " "
                                   << int(p.g) << " " << int(p.b);
        }
    }
}

/// The first level in a window on the virtual clock, stepped in the test's own process.
class DesktopLevelTest : public ::testing::Test {
protected:
    void Open(const Engine::InputScript& script) {
        App::Options options;
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        // The program makes the data folder before the game starts; the volumes are written at once.
        std::filesystem::create_directories(options.DataDir);
        options.Level = "s1-01";
        options.FixedFrames = true;
        game.emplace(options, script);
    }
    /// Steps until `done` holds; false if the run ends or `frames` pass first.
    bool StepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (!game->Step()) {
                return false;
            }
            if (done()) {
                return true;
            }
        }
        return false;
    }
    Engine::World& World() { return game->Session().World(); }
    Gameplay::ParkingPlace& Bay() {
        auto* place = Engine::FindObjectOfType<Gameplay::ParkingPlace>(World().ActiveScene());
        EXPECT_NE(place, nullptr);
        return *place;
    }
    Engine::VehicleBody* Bus() {
        auto* root = Engine::FindObjectOfType<Gameplay::LevelRoot>(World().ActiveScene());
        return root ? root->SpawnedPlayer() : nullptr;
    }
    /// The last frame's pixel on the bay's left painted line, beside the bus, half-way along.
    Engine::Pixel BayLinePixel() {
        Engine::Transform* marking = Bay().GetTransform().Find("Marking");
        EXPECT_NE(marking, nullptr);
        glm::vec3 world = marking->TransformPoint({-1.725f, 0.0f, 0.0f});
        glm::vec2 at = Engine::WorldToPixel(game->LastPose(), game->PictureSize(), {world.x, world.z});
        Engine::PixelBuffer frame = game->LastFrame();
        int x = static_cast<int>(std::floor(at.x));
        int y = static_cast<int>(std::floor(at.y));
        EXPECT_TRUE(x >= 0 && y >= 0 && x < frame.Width && y < frame.Height) << x << ", " << y;
        return frame.At(std::clamp(x, 0, frame.Width - 1), std::clamp(y, 0, frame.Height - 1));
    }
    static void ExpectColour(Engine::Pixel p, Engine::Color expected) {
        Engine::Pixel e = Engine::Pixel::FromColor(expected);
        EXPECT_NEAR(p.r, e.r, 3);
        EXPECT_NEAR(p.g, e.g, 3);
        EXPECT_NEAR(p.b, e.b, 3);
    }

    Testing::TempDir scratch;
    std::optional<App::DesktopGame> game;
};

TEST_F(DesktopLevelTest, TheBayShowsItsVisitedColourWhileTheBusStandsInItTurnedAway) {
    SKIP_WITHOUT_DISPLAY();
    Engine::InputScript none;
    Open(none);
    ASSERT_TRUE(StepUntil([&] { return Bus() != nullptr; }, 300)) << "the level has started";
    auto* body = Bus()->GetGameObject().GetComponent<Engine::Rigidbody>();
    glm::vec3 bay = Bay().GetTransform().Position();
    body->MovePosition({bay.x, 0.0f, bay.z});
    body->MoveRotation(Engine::EulerToQuat({0.0f, 180.0f, 0.0f}));
    ASSERT_TRUE(StepUntil([&] { return Bay().ParkingHolder() != nullptr; }, 30)) << "the bus is in the bay";
    StepUntil([] { return false; }, 30);
    EXPECT_FALSE(Bay().CanBeParked());
    ExpectColour(BayLinePixel(), {1.0f, 0.92156863f, 0.015686275f, 1.0f});
}

TEST_F(DesktopLevelTest, TheBayShowsItsReadyColourOnceTheBusIsParked) {
    SKIP_WITHOUT_DISPLAY();
    auto script =
        Engine::InputScript::Load(std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/park-s1-01.txt");
    Open(script);
    ASSERT_TRUE(StepUntil([&] { return Bus() != nullptr; }, 300)) << "the level has started";
    // The countdown runs while it is ready; the picture is sampled before the level is won.
    ASSERT_TRUE(StepUntil([&] { return Bay().ParkingHolder() && Bay().CanBeParked(); }, 60 * 20));
    StepUntil([] { return false; }, 5);
    ASSERT_TRUE(Bay().CanBeParked());
    ExpectColour(BayLinePixel(), {0.0f, 1.0f, 0.0f, 1.0f});
}

/// The menu (and a popup over it) in a window on the virtual clock, stepped in the test's own
/// process: the window's picture, with the interface's shades drawn into the world, against the
/// picture drawn straight.
struct WindowShadeCase {
    const char* Name;
    const char* Script;
};

class DesktopWindowShadeTest : public ::testing::TestWithParam<WindowShadeCase> {};

TEST_P(DesktopWindowShadeTest, TheWindowShowsTheMenuAsDrawnStraightWithinALevelOrTwo) {
    SKIP_WITHOUT_DISPLAY();
    Testing::TempDir scratch;
    App::Options options;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.DataDir = scratch.Path() / "data";
    std::filesystem::create_directories(options.DataDir);
    options.FixedFrames = true;
    options.WindowWidth = 1280;
    options.WindowHeight = 720;
    Engine::InputScript script = Engine::InputScript::Parse(GetParam().Script);
    App::DesktopGame game(options, script);
    for (int i = 0; i < 60 * 5 && game.Step(); ++i) {
    }
    Engine::PixelBuffer straight = game.LastFrame();
    Engine::PixelBuffer window = game.WindowFrame();
    ASSERT_EQ(window.Width, straight.Width);
    ASSERT_EQ(window.Height, straight.Height);
    int off = 0;
    int most = 0;
    for (size_t i = 0; i < straight.Pixels.size(); ++i) {
        const Engine::Pixel& a = straight.Pixels[i];
        const Engine::Pixel& b = window.Pixels[i];
        int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        most = std::max(most, d);
        off += d > 2;
    }
    // A few pixels where a world triangle is cut at the side's edge may fall the other way.
    EXPECT_LE(off, 40) << "the most any pixel is off by: " << most;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DesktopWindowShadeTest,
    ::testing::Values(WindowShadeCase{"Menu", "wait-scene 1\n"},
                      WindowShadeCase{"SettingsPopup", "wait-scene 1\n+1 click MainMenu/SettingsBtn\n"},
                      WindowShadeCase{"QuitPopup", "wait-scene 1\n+1 click MainMenu/QuitBtn\n"}),
    [](const ::testing::TestParamInfo<WindowShadeCase>& info) { return std::string(info.param.Name); });

} // namespace
