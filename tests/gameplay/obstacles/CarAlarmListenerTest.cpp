/*
 * Checks a car alarm from the hit on its collision detector to the siren and the two blinking
 * lights. Hit feeds the bus's nose to the detector directly, the alarm reacts to the detector, and
 * the tests read the lights, the audio source and the voices of the headless backend. Frames are a
 * sixtieth of a second, so a blink delay of 0.5 s is 30 steps.
 */
#include "gameplay/GameplayFixture.hpp"

#include "gameplay/obstacles/CarAlarmListener.hpp"
#include "gameplay/obstacles/CollisionDetector.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/backends/headless/HeadlessAudioBackend.hpp"
#include "platform/engine/Time.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/render/Light.hpp"

#include <gmock/gmock.h>

namespace GameplayTest {
namespace {

using Gameplay::Obstacles::CollisionDetector;

/// A parked car whose own detector sets off its alarm: a looping siren ("Alarm") and two lights
/// authored one on ("Left") and one off ("Right"), blinking every half second.
constexpr const char* CAR = R"({"name":"Car","components":[
    {"type":"BoxCollider","fields":{"Size":[2,4]}},
    {"type":"CollisionDetector"},
    {"type":"CarAlarmListener","fields":{"_lightsDelay":0.5,"_detectorToListen":"","_audioSource":"Alarm",
                                         "_lights":["Left","Right"]}}],
  "children":[{"name":"Alarm","components":[{"type":"AudioSource","fields":{"loop":true}}]},
              {"name":"Left","components":[{"type":"Light"}]},
              {"name":"Right","components":[{"type":"Light","enabled":false}]}]})";

// Every test starts with a car that has run one frame and has not been hit.
class CarAlarmListenerTest : public GameplayFixture {
protected:
    CarAlarmListenerTest() {
        car = &Build(CAR);
        siren = &Get<Engine::AudioSource>(*car, "Alarm");
        siren->SetClip(&clip);
        left = &Get<Engine::Light>(*car, "Left");
        right = &Get<Engine::Light>(*car, "Right");
        nose = &Get<Engine::BoxCollider>(Build(BusDescription()), "Nose");
        Step();
    }

    void Hit() { Get<CollisionDetector>(*car).OnCollisionEnter(HitBy(*nose)); }
    /// "on/off" of the left and the right light.
    std::string Lights() const {
        return std::string(left->Enabled() ? "on" : "off") + "/" + (right->Enabled() ? "on" : "off");
    }
    // The cast to a reference throws std::bad_cast if another backend is in use, so a wrong setup
    // cannot pass unnoticed.
    static const Engine::HeadlessAudioBackend& Backend() {
        return dynamic_cast<const Engine::HeadlessAudioBackend&>(Engine::AudioListener::Backend());
    }

    Engine::AudioClip clip{"test/siren", 2.0};
    Engine::GameObject* car = nullptr;
    Engine::AudioSource* siren = nullptr;
    Engine::Light* left = nullptr;
    Engine::Light* right = nullptr;
    Engine::Collider* nose = nullptr;
};

TEST_F(CarAlarmListenerTest, FirstHitSoundsTheAlarmAndBlinksTheLightsInOppositionOnScaledTime) {
    EXPECT_FALSE(siren->IsPlaying());

    Hit();
    EXPECT_TRUE(siren->IsPlaying());
    EXPECT_EQ(Lights(), "off/on") << "the first switch is at the moment of the hit";

    // 29 frames are one short of the delay; the next Step completes 0.5 s and switches both
    // lights.
    Step(29);
    EXPECT_EQ(Lights(), "off/on");
    Step();
    EXPECT_EQ(Lights(), "on/off");
    Step(30);
    EXPECT_EQ(Lights(), "off/on");

    Engine::Time::SetTimeScale(0.0f);
    RunFor(2.0);
    EXPECT_EQ(Lights(), "off/on") << "paused: no blinking";
    Engine::Time::SetTimeScale(1.0f);
    // The pause added nothing to the delay, so a full 30 frames are needed after it.
    Step(30);
    EXPECT_EQ(Lights(), "on/off");
}

TEST_F(CarAlarmListenerTest, SecondHitRestartsNeitherTheSoundNorTheBlinking) {
    Hit();
    ASSERT_EQ(Backend().Voices().size(), 1u);
    Engine::VoiceId voice = Backend().Voices()[0].Id;
    // Switches fall at 0, 0.5 and so on up to 3.0 s, so 3.25 s lies midway, 15 frames before the
    // next one.
    RunFor(3.25); // past the detector's cooldown, between two blinks
    std::string lights = Lights();

    Hit();
    EXPECT_EQ(playerCollided, 2) << "the hit itself counts";
    EXPECT_EQ(Lights(), lights) << "no second blinking routine switched them";
    ASSERT_EQ(Backend().Voices().size(), 1u);
    EXPECT_EQ(Backend().Voices()[0].Id, voice) << "the siren was not started again";

    Step(15); // the next blink of the one routine
    EXPECT_NE(Lights(), lights);
    // This is 3.75 s, where the one routine has nothing to do until 4.0. A second routine started
    // at 3.25 s would switch the lights back here.
    Step(15);
    EXPECT_NE(Lights(), lights);
}

// Each description drops one reference and keeps the other, so the pointer in the message shows
// which one stopped the build, before any hit.
TEST_F(CarAlarmListenerTest, MissingPartsFailTheLoadWithTheirPointer) {
    std::string noDetector = CAR;
    // 22 is the length of the text being replaced and has to change with it, or the JSON breaks.
    // The same count fits the audio source field below.
    noDetector.replace(noDetector.find(R"("_detectorToListen":"")"), 22, R"("_detectorToListen":null)");
    EXPECT_THAT([&] { Build(noDetector); }, ::testing::ThrowsMessage<Engine::AssetError>(
                                                ::testing::HasSubstr("/fields/_detectorToListen")));

    std::string noSource = CAR;
    noSource.replace(noSource.find(R"("_audioSource":"Alarm")"), 22, R"("_audioSource":null   )");
    EXPECT_THAT([&] { Build(noSource); },
                ::testing::ThrowsMessage<Engine::AssetError>(::testing::HasSubstr("/fields/_audioSource")));
}

} // namespace
} // namespace GameplayTest
