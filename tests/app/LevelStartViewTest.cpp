// Every shipped level as a player meets it: the first frame shows the bus and the whole bay, and
// the bay turns green only for a bus that stands inside its lines, the bay's way.
#include "app/GameSession.hpp"
#include "core/GameManager.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "gameplay/vehicle/VehicleParkingHolder.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Screen.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Core::GameManager;

// Takes an asset id, which is the path under the assets folder without its ".json". A missing file
// leaves the stream unreadable, so the parse throws and no empty object comes back.
nlohmann::json ReadAsset(const std::string& id) {
    std::ifstream in(std::string(BUSBAY_SOURCE_ASSETS) + "/" + id + ".json");
    return nlohmann::json::parse(in);
}

/// Every level of every season the catalogue lists.
std::vector<std::string> ShippedLevels() {
    // The catalogue names seasons and the seasons name levels, both by asset id, so each step
    // reads one more file. The `_saveId` inside the level's file is collected, not the asset id,
    // because that is what Enter passes on as the level option.
    std::vector<std::string> levels;
    nlohmann::json collection = ReadAsset("installers/CollectionInstaller");
    for (const auto& season : collection["fields"]["_levelSeasons"]) {
        nlohmann::json listed = ReadAsset(season.get<std::string>());
        for (const auto& level : listed["fields"]["_levels"]) {
            levels.push_back(ReadAsset(level.get<std::string>())["fields"]["_saveId"]);
        }
    }
    return levels;
}

// Counts the buses in the same installer file that lists the seasons, so a bus added there gets
// its placement cases with no change here.
int BusCount() {
    return static_cast<int>(ReadAsset("installers/CollectionInstaller")["fields"]["_buses"].size());
}

/// A level played headless in the test's own process, up to the first frame the bus is in it.
class LevelStart : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so the session goes while the clock and the
    // scratch folder it was given still exist. The static state would otherwise carry over into
    // the next test of this process.
    ~LevelStart() override {
        session.reset();
        GameManager::ResetStaticState();
    }

    // Builds the session, starts the chosen level and steps it until the camera rig has a target,
    // then fills the pointers below. The tests call it first, as root, rig, layout and place are
    // null until then.
    void Enter(const std::string& level, int bus = 0, glm::ivec2 screen = {1280, 720}) {
        App::Options options;
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        options.Level = level;
        options.Bus = bus;
        App::MakeDataDir(options.DataDir);
        session = std::make_unique<App::GameSession>(options, clock);
        // Set before Start and the first Step, so the frames stepped below already run at this
        // size.
        Engine::Screen::SetSize(screen.x, screen.y);
        std::string problem;
        std::optional<App::LevelChoice> choice = session->ChooseLevel(options, problem);
        ASSERT_TRUE(choice) << problem;
        session->Start(choice);
        // Gives up after 1200 frames of 1/60 s, which is 20 s of game time. The root and the rig
        // are looked up again after each step because the active scene can change while the level
        // loads; the rig is sought once there is a level root.
        for (int frame = 0; frame < 1200 && !(rig && rig->Target()); ++frame) {
            clock.Advance(1.0 / 60.0);
            session->World().Step();
            root = Engine::FindObjectOfType<Gameplay::LevelRoot>(session->World().ActiveScene());
            rig = root ? Engine::FindObjectOfType<Engine::VehicleCameraRig>(session->World().ActiveScene())
                       : nullptr;
        }
        ASSERT_TRUE(rig && rig->Target()) << level << ": the bus never came";
        layout = root->CurrentLevelObject();
        ASSERT_NE(layout, nullptr);
        place = layout->GetParkingPlace();
        ASSERT_NE(place, nullptr);
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(1.0 / 60.0);
            session->World().Step();
        }
    }

    Testing::TempDir scratch;
    Engine::VirtualClock clock;
    std::unique_ptr<App::GameSession> session;
    // These four are plain pointers into the session's scene, filled by Enter. They must not be
    // used once the session has been reset.
    Gameplay::LevelRoot* root = nullptr;
    Engine::VehicleCameraRig* rig = nullptr;
    Gameplay::LevelObject* layout = nullptr;
    Gameplay::ParkingPlace* place = nullptr;
};

// One level at one screen size, in pixels.
struct StartCase {
    std::string Level;
    glm::ivec2 Screen;
};

class StartViewTest : public LevelStart, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartViewTest, TheFirstFrameShowsTheBusAndTheWholeBay) {
    const StartCase& c = GetParam();
    Enter(c.Level, 0, c.Screen);
    // The view's rectangle on the ground: around the focus, the heading at the top.
    float height = rig->ViewHeight();
    // The width follows from the screen's shape: at 1280x720 a view 18 m high is 32 m wide.
    float width = height * static_cast<float>(c.Screen.x) / static_cast<float>(c.Screen.y);
    float heading = glm::radians(rig->Heading());
    // The second component of these vectors holds the world's z. Heading 0 gives up (0, 1) and
    // right (1, 0); heading 90 gives up (1, 0) and right (0, -1).
    glm::vec2 up{std::sin(heading), std::cos(heading)};
    glm::vec2 right{up.y, -up.x};
    glm::vec2 centre{rig->Focus().x, rig->Focus().z};
    // Measures the point from the focus along the view's own two axes, so it holds for a turned
    // camera too. The point's height is ignored, and a point exactly on the edge counts as shown.
    auto onScreen = [&](glm::vec3 p) {
        glm::vec2 d = glm::vec2(p.x, p.z) - centre;
        return std::abs(glm::dot(d, right)) <= width * 0.5f && std::abs(glm::dot(d, up)) <= height * 0.5f;
    };
    std::vector<glm::vec3> corners = Gameplay::LevelRoot::BayCorners(*layout);
    // Without this check an empty list would skip the loop below and pass.
    ASSERT_EQ(corners.size(), 4u);
    for (glm::vec3 corner : corners) {
        EXPECT_TRUE(onScreen(corner)) << c.Level << " at " << c.Screen.x << "x" << c.Screen.y
                                      << ": the bay's corner at x " << corner.x << ", z " << corner.z
                                      << " is off the screen";
    }
    // The bus is judged by two points, its front and its own position, not by its whole outline.
    const auto& bus = root->SpawnedPlayer()->GetGameObject();
    auto* front = bus.GetComponentInChildren<Gameplay::Vehicle::VehicleParkingHolder>();
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(onScreen(front->CarFront())) << c.Level << ": the bus's front is off the screen";
    EXPECT_TRUE(onScreen(bus.GetTransform().Position())) << c.Level << ": the bus is off the screen";
}

// Both sizes have the shape 16:9, so a level is tried at two resolutions with the same
// proportions.
std::vector<StartCase> StartCases() {
    std::vector<StartCase> cases;
    for (const std::string& level : ShippedLevels()) {
        cases.push_back({level, {1280, 720}});
        cases.push_back({level, {1920, 1080}});
    }
    return cases;
}

// GoogleTest wants names of letters, digits and underscores, so the dashes of a level id are
// replaced: "s1-01" at 1280x720 becomes "s1_01_720". The screen's height is enough to tell the two
// sizes apart.
INSTANTIATE_TEST_SUITE_P(Shipped, StartViewTest, ::testing::ValuesIn(StartCases()), [](const auto& info) {
    std::string name = info.param.Level + "_" + std::to_string(info.param.Screen.y);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// One level with one bus, the bus given by its index from 0.
struct BayCase {
    std::string Level;
    int Bus;
};

class BayPlacementTest : public LevelStart, public ::testing::WithParamInterface<BayCase> {
protected:
    /// Puts the bus down still, its centre line `across` metres to the bay's right of the bay's,
    /// its front point `along` metres ahead of the front zone's centre, turned `degrees` from the
    /// bay's way; then a few frames for the bay to see it.
    bool PlacedAt(float across, float along, float degrees = 0.0f) {
        Engine::VehicleBody& bus = *root->SpawnedPlayer();
        auto* holder = bus.GetGameObject().GetComponentInChildren<Gameplay::Vehicle::VehicleParkingHolder>();
        Engine::Transform& bay = place->GetTransform();
        Engine::Transform& zone = *place->FrontCenter();
        glm::vec3 forward = bay.Forward();
        // A quarter turn of the forward direction on the ground: forward (0, 0, 1) gives (1, 0,
        // 0), the bay's right. A positive `across` therefore moves the bus to the right.
        glm::vec3 sideways{forward.z, 0.0f, -forward.x};
        float yaw = bay.EulerAngles().y + degrees;
        Engine::Transform& t = bus.GetTransform();
        // The turn comes before the offset is measured. Turning the bus afterwards would swing its
        // front point away from the wanted spot.
        t.SetEulerAngles({0.0f, yaw, 0.0f});
        // Where the front point stands from the bus's own position, turned as the bus is now.
        glm::vec3 frontOffset = holder->CarFront() - t.Position();
        glm::vec3 frontAt = zone.Position() + sideways * across + forward * along;
        // Works back from the front point to the bus's position: with a front 6 m ahead of that
        // position, the bus is put 6 m behind `frontAt`.
        t.SetPosition(frontAt - frontOffset);
        // Speed left from before would carry the bus away from its pose during the frames stepped
        // below.
        if (auto* body = bus.GetGameObject().GetComponent<Engine::Rigidbody>()) {
            body->SetVelocity(glm::vec3(0.0f));
            body->SetAngularVelocity(0.0f);
        }
        Frame(3);
        return place->CanBeParked();
    }

    /// The bus's length over its solid colliders, front to back.
    float BusLength() const {
        const Engine::GameObject& bus = root->SpawnedPlayer()->GetGameObject();
        glm::vec3 forward = bus.GetTransform().Forward();
        // The range starts inside out, so the first point sets both ends. With no solid collider
        // it stays so and the result is minus infinity.
        float low = std::numeric_limits<float>::infinity();
        float high = -low;
        for (Engine::Collider* collider : bus.GetComponentsInChildren<Engine::Collider>()) {
            Engine::ColliderShape shape;
            if (collider->IsTrigger() || !collider->WorldShape(shape)) {
                continue;
            }
            for (int i = 0; i < shape.PointCount; ++i) {
                glm::vec2 p = shape.Points[static_cast<size_t>(i)];
                // The shape's points are flat, with the world's z in `y`. Projecting them on the
                // bus's forward direction measures the length whatever way the bus is turned:
                // points from 3 to 15 along it give 12 m.
                float along = p.x * forward.x + p.y * forward.z;
                low = std::min(low, along);
                high = std::max(high, along);
            }
        }
        return high - low;
    }
};

TEST_P(BayPlacementTest, OnlyABusInsideTheLinesIsPlaced) {
    const BayCase& c = GetParam();
    Enter(c.Level, c.Bus);
    // Every bus is 2.55 m wide.
    const float halfWidth = 2.55f * 0.5f;
    // Measured on the spawned bus, so it must follow Enter; the shift over the front and back
    // lines then fits each bus.
    const float halfLength = BusLength() * 0.5f;
    struct Pose {
        const char* What;
        float Across, Along, Degrees;
        bool Placed;
    };
    // The first pose is the one that must be accepted, which keeps a bay that refuses everything
    // from passing. A sideways shift is 1.275 m, half the bus's width. Each pose is set from the
    // bay and not from the pose before it.
    const Pose poses[] = {
        {"standing in the bay", 0.0f, 0.0f, 0.0f, true},
        {"half over the right line", halfWidth, 0.0f, 0.0f, false},
        {"half over the left line", -halfWidth, 0.0f, 0.0f, false},
        {"half out over the front line", 0.0f, halfLength, 0.0f, false},
        {"half out over the back line", 0.0f, -halfLength, 0.0f, false},
        {"slanted across the lines", 0.0f, 0.0f, 20.0f, false},
        {"slanted the other way", 0.0f, 0.0f, -20.0f, false},
    };
    for (const Pose& pose : poses) {
        EXPECT_EQ(PlacedAt(pose.Across, pose.Along, pose.Degrees), pose.Placed)
            << c.Level << ", bus " << c.Bus << ": " << pose.What;
    }
}

// Pairs each level with each bus: 3 levels and 4 buses would make 12 cases.
std::vector<BayCase> BayCases() {
    std::vector<BayCase> cases;
    for (const std::string& level : ShippedLevels()) {
        for (int bus = 0; bus < BusCount(); ++bus) {
            cases.push_back({level, bus});
        }
    }
    return cases;
}

// Dashes are replaced as in the names above: level "s1-01" with bus 2 becomes "s1_01_bus2".
INSTANTIATE_TEST_SUITE_P(Shipped, BayPlacementTest, ::testing::ValuesIn(BayCases()), [](const auto& info) {
    std::string name = info.param.Level + "_bus" + std::to_string(info.param.Bus);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
