// The kept layer of what stands still: drawn again only when it has to be, and the picture it
// gives is the one of drawing everything every frame.
#include "app/StillWorld.hpp"
#include "app/DesktopGame.hpp"
#include "gameplay/presentation/WorldPainter.hpp"

#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/backends/sfml/SfmlRenderDevice.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/PixelBuffer.hpp"
#include "platform/render/ShapeRenderer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Tests the cached layer of motionless shapes in two ways. The change tests paint a small world
// through the layer, alter one thing and compare the layer's running build count. The picture
// tests play each catalogued level twice with the same scripted input, once with the layer and
// once without, and compare the last frames pixel by pixel. Both need a display; the check is a
// macro because GTEST_SKIP returns from the function it stands in, which must be the test or its
// SetUp.
#define SKIP_WITHOUT_DISPLAY()                                                                               \
    if (!App::DesktopGame::DisplayAvailable()) {                                                             \
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";                                              \
    }

class StillWorldTest : public Testing::WorldFixture {
public:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        // Created here and not with the fixture, so that no device is made when the display check
        // above has skipped the test.
        device.emplace();
        image = device->CreateImage(320, 180, 0);
        Shape("Lot", {0.0f, 0.0f}, Engine::ShapeVisual::Ground, {30.0f, 20.0f}).SetLayer(0);
        pose.ViewHeight = 20.0f;
    }
    // Places a shape on the ground plane: the second coordinate of `at` becomes world z, and y
    // stays 0. The returned reference lets the caller change the layer, as the lot does, or reach
    // the object to add a body or move it.
    Engine::ShapeRenderer& Shape(const std::string& name, glm::vec2 at, Engine::ShapeVisual visual,
                                 glm::vec2 size) {
        auto& object = world.CreateGameObject(name);
        object.GetTransform().SetPosition({at.x, 0.0f, at.y});
        auto& shape = object.AddComponent<Engine::ShapeRenderer>();
        shape.SetVisual(visual);
        shape.SetSize(size);
        shape.SetLayer(2);
        return shape;
    }
    /// One frame's world drawn through the layer; the times the layer has been drawn.
    uint64_t Frame() {
        still.Paint(painter, world, pose, {320, 180});
        still.Draw(*device, image, pose);
        // The count is cumulative and never reset here, so a test compares totals: 1 after the
        // first frame, 2 once a change has forced another build.
        return still.Builds();
    }

    std::optional<Engine::Sfml::SfmlRenderDevice> device;
    Engine::DeviceImageId image = Engine::NO_DEVICE_IMAGE;
    Gameplay::WorldPainter painter;
    App::StillWorld still;
    Engine::ViewPose pose;
};

struct Change {
    const char* Name;
    // Gets the whole fixture, so a change may alter the pose, add shapes or even paint frames of
    // its own.
    std::function<void(StillWorldTest&)> Apply;
    bool DrawsAgain;
};

class StillWorldChangeTest : public StillWorldTest, public ::testing::WithParamInterface<Change> {};

TEST_P(StillWorldChangeTest, TheLayerIsDrawnAgainOnlyWhenItWouldLookDifferent) {
    ASSERT_EQ(Frame(), 1u);
    // Shows that an unchanged frame costs no build; otherwise a second build after the change
    // could not be put down to the change.
    ASSERT_EQ(Frame(), 1u) << "the same view of the same world";
    GetParam().Apply(*this);
    EXPECT_EQ(Frame(), GetParam().DrawsAgain ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillWorldChangeTest,
    ::testing::Values(
        Change{"ViewTurns", [](StillWorldTest& t) { t.pose.Heading = 135.0f; }, false},
        Change{"ViewMovesALittle", [](StillWorldTest& t) { t.pose.Focus += glm::vec2(1.5f, -1.0f); }, false},
        Change{"ViewLeavesTheLayer", [](StillWorldTest& t) { t.pose.Focus += glm::vec2(12.0f, 0.0f); }, true},
        Change{"ScaleChanges", [](StillWorldTest& t) { t.pose.ViewHeight = 20.5f; }, true},
        Change{"ACarIsParked",
               [](StillWorldTest& t) {
                   // No body is added, so the car counts as part of the still world and its
                   // appearance has to bring the total to 2.
                   t.Shape("Car", {4.0f, 2.0f}, Engine::ShapeVisual::Car, {1.9f, 4.6f});
               },
               true},
        Change{"SomethingWithABodyMoves",
               [](StillWorldTest& t) {
                   auto& crate = t.Shape("Crate", {4.0f, 2.0f}, Engine::ShapeVisual::Plain, {1.0f, 1.0f});
                   crate.GetGameObject().AddComponent<Engine::Rigidbody>();
                   // Paints the crate at its first place, so that the next frame sees a move and
                   // not a new object. The result is dropped, but a build here would still show:
                   // the final total would be 2 instead of the expected 1.
                   t.Frame();
                   crate.GetTransform().SetPosition({5.0f, 0.0f, 2.0f});
               },
               false},
        Change{"TheBusDrives",
               [](StillWorldTest& t) {
                   // A bus without a body is a parked one, part of the still world; the one
                   // that drives has its body.
                   auto& bus = t.Shape("Bus", {0.0f, 0.0f}, Engine::ShapeVisual::Bus, {2.5f, 12.0f});
                   bus.GetGameObject().AddComponent<Engine::Rigidbody>();
                   t.Frame();
                   // The bus was already painted at z 0, so this tests movement alone: 3 units
                   // forward must leave the total at 1.
                   bus.GetTransform().SetPosition({0.0f, 0.0f, 3.0f});
               },
               false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct ShippedLevel {
    std::string Id;
    /// The build index of its scene.
    size_t Scene = 0;
};

/// Every level the catalogue lists.
std::vector<ShippedLevel> ShippedLevels() {
    std::filesystem::path assets = BUSBAY_SOURCE_ASSETS;
    // Asset ids are paths without the extension: "scenes/build" is read from scenes/build.json
    // under the assets. A file that is absent or malformed makes the parse throw.
    auto read = [&](const std::string& id) {
        return nlohmann::json::parse(std::ifstream(assets / (id + ".json")));
    };
    std::vector<std::string> scenes = read("scenes/build")["scenes"];
    std::vector<ShippedLevel> ids;
    nlohmann::json collection = read("installers/CollectionInstaller");
    for (const auto& season : collection["fields"]["_levelSeasons"]) {
        nlohmann::json levels = read(season.get<std::string>())["fields"]["_levels"];
        for (const auto& level : levels) {
            nlohmann::json fields = read(level.get<std::string>())["fields"];
            auto scene = std::find(scenes.begin(), scenes.end(), fields["_sceneName"].get<std::string>());
            // The position in the build list is the build index, so the first scene listed gets 0.
            // A name not in the list would give the list's size, one past the last index.
            ids.push_back({fields["_saveId"], static_cast<size_t>(scene - scenes.begin())});
        }
    }
    return ids;
}

class StillWorldPictureTest : public ::testing::TestWithParam<ShippedLevel> {
protected:
    /// The level in the smallest window on the virtual clock, the bus driven forward and turning
    /// for a second (so the view moves and turns), its last frame.
    Engine::PixelBuffer LastFrame(bool layer, uint64_t& builds) {
        // Times count from the moment the level's scene is reached: keys down at 0.3 s, up at 1.3
        // s, quit at 1.5 s. Both runs get the same script, so their last frames show the same
        // moment.
        Engine::InputScript script =
            Engine::InputScript::Parse("wait-scene " + std::to_string(GetParam().Scene) +
                                       "\n+0.3 down W\ndown D\n+1 up W\nup D\n+0.2 quit\n");
        App::Options options;
        options.Assets = BUSBAY_SOURCE_ASSETS;
        // Each run has its own data folder, so the second does not start from anything the first
        // one saved.
        options.DataDir = scratch.Path() / (layer ? "layer" : "all");
        std::filesystem::create_directories(options.DataDir);
        options.Level = GetParam().Id;
        options.FixedFrames = true;
        options.WindowWidth = App::Options::MIN_WINDOW_SIDE;
        options.WindowHeight = App::Options::MIN_WINDOW_SIDE;
        options.CacheStillWorld = layer;
        App::DesktopGame game(options, script);
        // Normally the script's quit makes Step return false; the limit of 1800 frames, 30 s at 60
        // a second, stops a run that never reaches its scene.
        for (int frame = 0; frame < 60 * 30 && game.Step(); ++frame) {
        }
        builds = game.Profile().StillWorldBuilds;
        return game.LastFrame();
    }
    Testing::TempDir scratch;
};

TEST_P(StillWorldPictureTest, DrawnThroughTheLayerTheLevelLooksAsDrawnWhole) {
    SKIP_WITHOUT_DISPLAY();
    uint64_t builds = 0;
    Engine::PixelBuffer whole = LastFrame(false, builds);
    // This and the check for at least one build below prove that the two runs really took
    // different paths; otherwise the comparison could be of two identical drawings.
    EXPECT_EQ(builds, 0u);
    Engine::PixelBuffer layered = LastFrame(true, builds);
    EXPECT_GE(builds, 1u);
    // The sizes must match before the loop, which indexes both pictures by the length of the
    // first.
    ASSERT_EQ(layered.Width, whole.Width);
    ASSERT_EQ(layered.Height, whole.Height);
    // Filtering the turned layer softens the shapes' edges by a shade; nothing else may differ.
    size_t off = 0;
    int worst = 0;
    for (size_t i = 0; i < whole.Pixels.size(); ++i) {
        const Engine::Pixel& a = whole.Pixels[i];
        const Engine::Pixel& b = layered.Pixels[i];
        // A pixel's difference is that of its worst colour channel: (100, 100, 100) against (110,
        // 130, 95) gives 10, 30 and 5, so 30, which is over 24 and counts as off.
        int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        worst = std::max(worst, d);
        off += d > 24 ? 1 : 0;
    }
    // The layer is drawn upright and turned with the view, so fine detail (the asphalt's grain,
    // worn paint, thin lines) is resampled once more than when drawn whole.
    EXPECT_LT(static_cast<double>(off), 0.03 * static_cast<double>(whole.Pixels.size()))
        << off << " pixels differ by more than 24, the worst by " << worst;
}

INSTANTIATE_TEST_SUITE_P(Levels, StillWorldPictureTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) {
                             std::string name = info.param.Id;
                             // Test names in gtest may hold only letters, digits and underscores,
                             // so "s1-02" becomes "s1_02".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
