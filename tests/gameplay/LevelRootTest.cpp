/*
 * Runs LevelRoot in a small world with physics, preferences and assets kept in a temporary
 * directory, and checks how a level is set up, won, lost and paused. A test selects a level,
 * builds the scene and steps it, so that the controller starts and spawns the bus. It then steers
 * by setting the bus's velocity, raising hub events or writing the shared variables. Results are
 * read from the `events` log, the variables and the level's saved records. The hub, GameManager
 * and the current stores are static, so the fixture has to clear them.
 */
#include "gameplay/LevelRoot.hpp"
#include "audio/AudioData.hpp"
#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "core/BoolVariable.hpp"
#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/ServiceInitializer.hpp"
#include "core/VariableInstallId.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelSoundManager.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/saving/PrefsSaver.hpp"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

namespace {

using Core::EventManager;
using Core::GameManager;
using Gameplay::LevelObject;
using Gameplay::LevelRoot;
using ::testing::ElementsAre;
using Variables::VariableInstallId;

// A bus that keeps whatever speed the test gives it: no resistance, no hold brake.
const char* FREE_ROLLING_BUS = R"({"object": {"name": "Bus", "tag": "Player", "components": [
    {"type": "Rigidbody", "fields": {"Type": "Dynamic", "Mass": 12000}},
    {"type": "BoxCollider", "fields": {"Size": [2.5, 12]}},
    {"type": "VehicleBody", "fields": {"RollingResistance": 0, "DragArea": 0, "EngineBrakeForce": 0, "HoldSpeed": 0}},
    {"type": "VehicleParkingHolder", "fields": {"_carFront": "Front"}}],
  "children": [{"name": "Front", "transform": {"position": [0, 0, 6]}}]}})";

// Bindings, services and subscriptions are ready when the constructor ends; a test still has to
// select a level and build a scene before a bus exists.
class LevelRootTest : public Testing::WorldFixture {
protected:
    LevelRootTest() {
        // The files are written before the first lookup, which names them by path without the
        // extension: buses/bus.json is asked for as "buses/bus".
        dir.Write("templates/Bus.json", FREE_ROLLING_BUS);
        dir.Write("buses/bus.json",
                  R"({"type": "BusData", "fields": {"_vehicleTemplate": "templates/Bus"}})");
        for (const char* id : {"a", "b", "c"}) {
            dir.Write(std::string("levels/") + id + ".json",
                      std::string(R"({"type": "LevelData", "fields": {"_saveId": ")") + id +
                          R"(", "_sceneName": "L"}})");
        }
        Engine::PreferenceStore::SetCurrent(&prefs);
        Engine::AssetDatabase::SetCurrent(&assets);
        // These defaults are what starting a level puts into the variables, and the expectations
        // count on them: "stars 3" as the first event, and a countdown of 3 s.
        stars.LoadFields(Fields(R"({"_defaultValue": 3})"));
        parkingTimer.LoadFields(Fields(R"({"_defaultValue": 3.0})"));
        // Bound under ids, since two of the variables share a type and could not be told apart by
        // type alone.
        container.BindInstance(VariableInstallId::LevelStarsAmount, stars);
        container.BindInstance(VariableInstallId::LevelPlayTime, playTime);
        container.BindInstance(VariableInstallId::ParkingTimer, parkingTimer);
        // Components are injected from the container, so what they need must be bound before the
        // objects holding them are built.
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });

        auto& services = world.BeginConstruction("Services");
        services.AddComponent<Core::ServiceInitializer>();
        services.AddComponent<Services::DataSaving::PrefsSaver>();
        world.EndConstruction(services);
        // Lets the services start before any level does. It runs before the subscriptions below,
        // so nothing raised here gets into `events`.
        Step();

        GameManager::SelectedBus = &assets.Get<Data::BusData>("buses/bus");
        // The number with `this` is the key that the destructor unsubscribes with, so the two must
        // match; each subscription here has its own number.
        EventManager::Gameplay::PlayerWon.SubscribeCallable(this, 0, [this] { events.push_back("won"); });
        EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 1, [this] { events.push_back("lost"); });
        EventManager::Gameplay::LevelStarted.SubscribeCallable(this, 2,
                                                               [this] { events.push_back("started"); });
        stars.ValueChanged.SubscribeCallable(
            this, 3, [this](int s) { events.push_back("stars " + std::to_string(s)); });
        parkingTimer.ValueChanged.SubscribeCallable(this, 4, [this](float) { ++timerNotifications; });
    }
    // The hub outlives the fixture, so its handlers go first. The world is shut down while the
    // variables, physics and assets used by its objects still exist, as this class's members die
    // before the base's world. Last, the current stores are cleared, since they point at members
    // about to be destroyed.
    ~LevelRootTest() override {
        EventManager::Gameplay::PlayerWon.UnsubscribeCallable(this, 0);
        EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 1);
        EventManager::Gameplay::LevelStarted.UnsubscribeCallable(this, 2);
        world.Shutdown();
        GameManager::ResetStaticState();
        Engine::PreferenceStore::SetCurrent(nullptr);
        Engine::AssetDatabase::SetCurrent(nullptr);
    }

    // The parsed document is kept in the fixture so that it outlives this call, because the
    // returned fields are built on it.
    Engine::JsonFields Fields(const char* text) {
        jsonKeep.push_back(nlohmann::json::parse(text));
        return Engine::JsonFields(jsonKeep.back(), "test");
    }
    Data::LevelData& Level(const char* id) {
        return assets.Get<Data::LevelData>(std::string("levels/") + id);
    }

    /// A level scene: a camera rig, and under the controller one layout per level id, side by
    /// side 100 m apart, each with a bay (front zone 3 m deep) and a spawn point 1 m short of
    /// where the bus stands correctly parked.
    LevelRoot& BuildScene(const std::vector<const char*>& layouts) {
        auto& cameraObject = world.BeginConstruction("Camera");
        camera = &cameraObject.AddComponent<Engine::VehicleCameraRig>();
        world.EndConstruction(cameraObject);

        auto& root = world.BeginConstruction("Level");
        auto& controller = root.AddComponent<LevelRoot>();
        controller.SetCameraController(camera);
        float x = 0.0f;
        for (const char* id : layouts) {
            auto& layout = world.CreateGameObject(std::string("Layout-") + id, &root.GetTransform());
            layout.GetTransform().SetPosition({x, 0.0f, 0.0f});
            auto& levelObject = layout.AddComponent<LevelObject>();
            levelObject.SetLevelData(&Level(id));
            auto& spawn = world.CreateGameObject("Spawn", &layout.GetTransform());
            spawn.GetTransform().SetLocalPosition({0.0f, 0.0f, 39.0f});
            levelObject.SetSpawnPosition(&spawn.GetTransform());
            auto& bay = world.CreateGameObject("Bay", &layout.GetTransform());
            bay.GetTransform().SetLocalPosition({0.0f, 0.0f, 40.0f});
            auto& front = world.CreateGameObject("FrontZone", &bay.GetTransform());
            front.GetTransform().SetLocalPosition({0.0f, 0.0f, 5.5f});
            // A trigger, so the bay notices the bus without blocking it.
            bay.AddComponent<Engine::BoxCollider>().SetIsTrigger(true);
            bay.GetComponent<Engine::BoxCollider>()->SetSize({4.0f, 14.0f});
            bay.AddComponent<Gameplay::ParkingPlace>().SetFrontZone(&front.GetTransform(), {3.0f, 3.0f});
            x += 100.0f;
        }
        world.EndConstruction(root);
        return controller;
    }

    // Needs a spawned bus: call it after the step that starts the level, and not when that start
    // has failed.
    Engine::Rigidbody& BusBody(LevelRoot& root) {
        return *root.SpawnedPlayer()->GetGameObject().GetComponent<Engine::Rigidbody>();
    }
    /// Rolls the bus forward at `speed` m/s along its heading, held there every fixed step.
    void Roll(LevelRoot& root, float speed) {
        Engine::Rigidbody& body = BusBody(root);
        body.SetVelocity(body.Forward() * speed);
    }

    // Declared first because the stores below take its path, which also makes it the last of these
    // members to be destroyed.
    Testing::TempDir dir;
    Engine::PreferenceStore prefs{dir.Path() / "prefs.json"};
    Engine::AssetDatabase assets{dir.Path()};
    Engine::PhysicsWorld physics{world};
    Engine::DiContainer container;
    Variables::IntVariable stars;
    Variables::FloatVariable playTime;
    Variables::FloatVariable parkingTimer;
    Engine::VehicleCameraRig* camera = nullptr;
    std::vector<nlohmann::json> jsonKeep;
    std::vector<std::string> events;
    int timerNotifications = 0;
};

TEST_F(LevelRootTest, KeepsOnlyTheSelectedLayoutAndSpawnsTheBusAtItsSpawnPoint) {
    GameManager::SetSelectedLevel(&Level("b"));
    // The layouts stand at x = 0, 100 and 200, so a bus at x = 100 can only have come from b's
    // spawn point.
    LevelRoot& root = BuildScene({"a", "b", "c"});
    Step();
    ASSERT_NE(root.SpawnedPlayer(), nullptr);
    EXPECT_EQ(root.CurrentLevelObject()->Name(), "Layout-b");
    glm::vec3 at = root.SpawnedPlayer()->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.z, 39.0f);
    EXPECT_EQ(camera->Target(), &root.SpawnedPlayer()->GetTransform());
    EXPECT_EQ(world.ActiveScene().Find("Level/Layout-a"), nullptr) << "destroyed at the end of the frame";
    EXPECT_EQ(world.ActiveScene().Find("Level/Layout-c"), nullptr);
    EXPECT_THAT(events, ElementsAre("stars 3", "started"));
}

TEST_F(LevelRootTest, TwoLayoutsOfTheSelectedLevelAreKeptAndTheFirstIsPlayed) {
    GameManager::SetSelectedLevel(&Level("a"));
    // Here b is at 0 and the two a layouts are at 100 and 200, so x = 100 below identifies the
    // first match.
    LevelRoot& root = BuildScene({"b", "a", "a"});
    Step();
    EXPECT_EQ(root.CurrentLevelObject()->GetTransform().Position().x, 100.0f);
    EXPECT_NE(world.ActiveScene().Find("Level/Layout-a"), nullptr);
}

TEST_F(LevelRootTest, NoLayoutForTheSelectedLevelFailsWithoutABus) {
    GameManager::SetSelectedLevel(&Level("c"));
    LevelRoot& root = BuildScene({"a", "b"});
    // The failed start does not throw into the test: it ends up in the log, and the level is left
    // not playing and without a "started" event.
    Step();
    EXPECT_EQ(root.SpawnedPlayer(), nullptr);
    EXPECT_FALSE(root.IsPlaying());
    EXPECT_THAT(log.Errors(), ElementsAre("LevelRoot.Start failed on Level: No levels found on scene!"));
    EXPECT_THAT(events, ElementsAre("stars 3")) << "the variables were reset first";
}

// LevelRootTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ThresholdSpeedTest : public LevelRootTest, public ::testing::WithParamInterface<float> {};

TEST_P(ThresholdSpeedTest, StandingCorrectlyAtTheThresholdSpeedRunsTheCountdownToAWin) {
    GameManager::SetSelectedLevel(&Level("a"));
    LevelRoot& root = BuildScene({"a"});
    Step(3);
    ASSERT_TRUE(root.CurrentLevelObject()->CanBeParked());
    // The 3 s countdown takes about 180 frames at 60 a second, so 200 leaves some slack and still
    // ends the loop if the win never comes. At 0.05 m/s the bus drifts less than 0.2 m in that
    // time.
    for (int frame = 0; frame < 200 && root.IsPlaying(); ++frame) {
        Roll(root, GetParam());
        Step();
    }
    EXPECT_FALSE(root.IsPlaying());
    EXPECT_EQ(events.back(), "won");
    EXPECT_FALSE(root.SpawnedPlayer()->IsEnabled());
    EXPECT_FALSE(camera->IsEnabled());
    EXPECT_EQ(Level("a").GetRecordedStars(), 3);
    // The win comes a few frames at most beyond the 3 s countdown, which rounds to 3.
    EXPECT_EQ(Level("a").GetBestTime(), 3);
}

INSTANTIATE_TEST_SUITE_P(ForwardAndBackward, ThresholdSpeedTest, ::testing::Values(0.05f, -0.05f));

TEST_F(LevelRootTest, RollingOffResetsTheCountdownOnceWithOneNotification) {
    GameManager::SetSelectedLevel(&Level("a"));
    LevelRoot& root = BuildScene({"a"});
    Step(3);
    // 120 frames are 2 s, taking the countdown from 3 to about 1; the tolerance of 0.05 s covers
    // the frames already counted while the level was starting.
    for (int frame = 0; frame < 120; ++frame) {
        Roll(root, 0.0f);
        Step();
    }
    EXPECT_NEAR(parkingTimer.Value(), 1.0f, 0.05f);
    // Each counted frame so far has notified too, so the count starts over here to catch the reset
    // alone.
    timerNotifications = 0;
    // Half a second at 0.2 m/s moves the bus just 0.1 m, so it is the speed and not the place that
    // resets the countdown.
    for (int frame = 0; frame < 30; ++frame) {
        Roll(root, 0.2f);
        Step();
    }
    EXPECT_EQ(parkingTimer.Value(), 3.0f);
    EXPECT_EQ(timerNotifications, 1) << "reset once, then left alone while rolling";
}

TEST_F(LevelRootTest, TheWinFrameRoundsThePlayTimeHalfToEven) {
    for (auto [played, recorded] : {std::pair{12.25f, 12}, std::pair{13.25f, 14}}) {
        // Each round plays its own level, so the best time saved in the first cannot affect the
        // second.
        const char* id = played == 12.25f ? "a" : "b";
        GameManager::SetSelectedLevel(&Level(id));
        LevelRoot& root = BuildScene({id});
        Step(3);
        ASSERT_TRUE(root.CurrentLevelObject()->CanBeParked());
        // The last frame adds a quarter of a second to both: 12.5 s and 13.5 s played at the win.
        playTime.SetValue(played);
        // Exactly the length of the coming frame: 0.25 - 0.25 = 0, which wins in that frame.
        parkingTimer.SetValue(0.25f);
        Roll(root, 0.0f);
        // One long frame made by hand, since Step() would advance by the usual sixtieth of a
        // second. Quarters are exact in floating point, so the sums 12.5 and 13.5 are true ties.
        clock.Advance(0.25);
        world.Step();
        EXPECT_EQ(events.back(), "won");
        EXPECT_EQ(Level(id).GetBestTime(), recorded) << played + 0.25f;
        // Clears the scene for the next round. Destruction waits for the end of the frame, so root
        // can still be asked for its bus two lines down, and the Step then carries it out.
        Engine::Destroy(root.GetGameObject());
        Engine::Destroy(camera->GetGameObject());
        Engine::Destroy(root.SpawnedPlayer()->GetGameObject());
        Step();
        // The time scale is static, so it is put back to 1 for the next round to run at full
        // speed.
        Engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(LevelRootTest, AWinWithFewerStarsThanRecordedKeepsTheBestTimeButStillAnnounces) {
    Data::LevelData& level = Level("a");
    ASSERT_TRUE(level.TrySetRecordedStars(3));
    level.SetBestTime(50);
    GameManager::SetSelectedLevel(&level);
    LevelRoot& root = BuildScene({"a"});
    Step(3);
    // One hit leaves two stars, fewer than the three on record. The win takes about 3 s, far
    // better than 50, yet the saved time must stay, because it goes with the better star count.
    EventManager::Gameplay::OnPlayerCollided();
    for (int frame = 0; frame < 200 && root.IsPlaying(); ++frame) {
        Roll(root, 0.0f);
        Step();
    }
    EXPECT_EQ(events.back(), "won");
    EXPECT_EQ(level.GetRecordedStars(), 3);
    EXPECT_EQ(level.GetBestTime(), 50);
}

TEST_F(LevelRootTest, EveryCollisionCostsAStarAndTheLastLosesBeforeAnythingElse) {
    GameManager::SetSelectedLevel(&Level("a"));
    LevelRoot& root = BuildScene({"a"});
    Step(3);
    // Drops the "stars 3" and "started" entries of the level's start, so the list below holds the
    // effects of the hits alone.
    events.clear();
    EventManager::Gameplay::OnPlayerCollided();
    // No frame is stepped between the hits: each is handled inside the call that raises it, and
    // the star change is announced before the loss.
    EventManager::Gameplay::OnPlayerCollided();
    EXPECT_TRUE(root.IsPlaying());
    EventManager::Gameplay::OnPlayerCollided();
    EXPECT_THAT(events, ElementsAre("stars 2", "stars 1", "stars 0", "lost"));
    EXPECT_FALSE(root.IsPlaying());
    EXPECT_FALSE(root.SpawnedPlayer()->IsEnabled());
}

/// A level with its sound manager: a mixer whose "SoundMute" attenuates the Effects group, and
/// a 0.6 s collision warning.
class LevelRootSoundTest : public LevelRootTest {
protected:
    // The base constructor has already run, so these bindings join the same container, and they
    // must be there before the sound manager is built. One clip serves as both warning and ambient
    // sound; Warnings() stays correct because it asks the collision source alone.
    LevelRootSoundTest() {
        mixer.LoadFields(Engine::JsonFields(mixerJson, "mixer.json"));
        container.BindInstance(mixer);
        container.BindInstance(Data::MixerGroupId::Effects, *mixer.FindGroup("Effects"));
        container.BindInstance(Data::AudioId::CollisionWarning, warning);
        container.BindInstance(Data::AudioId::Ambient, warning);
        container.BindInstance(VariableInstallId::AmbientEnabled, ambientEnabled);
        auto& object = world.BeginConstruction("LevelSound");
        sound = &object.AddComponent<Gameplay::LevelSoundManager>();
        world.EndConstruction(object);
    }
    // The scene goes first: its sources play the clip below and listen to the switch.
    ~LevelRootSoundTest() override { world.Shutdown(); }

    size_t Warnings() const { return sound->CollisionWarningSource()->OneShotCount(); }
    float SoundMute() const {
        // Starts at a value that no test expects, so a result that was never written cannot pass
        // for a mute.
        float dB = 999.0f;
        mixer.GetFloat("SoundMute", dB);
        return dB;
    }

    nlohmann::json mixerJson = nlohmann::json::parse(R"({"groups": [{"name": "Master"},
        {"name": "Effects", "parent": "Master"}], "exposed": [{"name": "SoundMute", "group": "Effects"}]})");
    Engine::AudioMixer mixer;
    Engine::AudioClip warningClip{"warning", 0.6};
    // Holds the address of the clip above, which is therefore declared first and destroyed later.
    Data::AudioData warning{&warningClip, 1.0f};
    Variables::BoolVariable ambientEnabled;
    Gameplay::LevelSoundManager* sound = nullptr;
};

TEST_F(LevelRootSoundTest, EveryCollisionSoundsTheWarningTheLosingOneAfterTheMute) {
    GameManager::SetSelectedLevel(&Level("a"));
    LevelRoot& root = BuildScene({"a"});
    root.SetSoundManager(sound);
    Step(3);
    std::string atLoss;
    // Uses key 9, apart from the fixture's own handler on this event, and takes its snapshot in
    // the middle of the losing hit: the mute is already at -80 while the third warning has yet to
    // start.
    EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 9, [this, &atLoss] {
        atLoss = "mute " + std::to_string(int(SoundMute())) + ", warnings " + std::to_string(Warnings());
    });
    EventManager::Gameplay::OnPlayerCollided();
    EventManager::Gameplay::OnPlayerCollided();
    EXPECT_EQ(Warnings(), 2u);
    EventManager::Gameplay::OnPlayerCollided();
    // The handler writes to the local `atLoss`, so it must be gone before the test returns.
    EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 9);
    EXPECT_EQ(atLoss, "mute -80, warnings 2") << "muted first, the warning not yet started";
    EXPECT_EQ(Warnings(), 3u) << "then the losing hit's warning starts";
}

TEST_F(LevelRootTest, ThePauseTurnsTheCameraOffAndOnAndHoldsTheCountdown) {
    GameManager::SetSelectedLevel(&Level("a"));
    LevelRoot& root = BuildScene({"a"});
    Step(3);
    // One second standing still, which brings the countdown down to about 2, clearly different
    // from both the full value and zero.
    for (int frame = 0; frame < 60; ++frame) {
        Roll(root, 0.0f);
        Step();
    }
    float held = parkingTimer.Value();
    EventManager::Gameplay::OnPauseChanged(true);
    // Set by the test itself, next to the event it raises. With a scale of 0 the frames have no
    // length, so the 120 steps below subtract nothing from the countdown.
    Engine::Time::SetTimeScale(0.0f);
    EXPECT_FALSE(camera->IsEnabled());
    Step(120);
    EXPECT_EQ(parkingTimer.Value(), held) << "held, not reset";
    Engine::Time::SetTimeScale(1.0f);
    EventManager::Gameplay::OnPauseChanged(false);
    EXPECT_TRUE(camera->IsEnabled());
    Step();
    // A single frame after the pause already lowers the value, so the countdown goes on from where
    // it was held.
    EXPECT_LT(parkingTimer.Value(), held);
}

} // namespace
