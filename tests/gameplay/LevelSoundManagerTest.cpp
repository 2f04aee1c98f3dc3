/*
 * Checks how a level's sound manager drives its ambient and warning sources and the mixer's
 * exposed "SoundMute" level. The fixture owns the mixer, clips and ambient switch, binds them in a
 * container and has the world inject them into components. A test calls Build(), then raises
 * static gameplay events, flips the switch or plays warnings, and reads back the sources and the
 * mute in decibels. Because the mixer belongs to the fixture, a mute left by one manager is still
 * there when the next is built.
 */
#include "gameplay/LevelSoundManager.hpp"

#include "audio/AudioData.hpp"
#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "core/BoolVariable.hpp"
#include "core/EventManager.hpp"
#include "core/VariableInstallId.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace {

using Core::EventManager;
using Gameplay::LevelSoundManager;

/// The game's mixer layout: the level's effects under "SoundMute", the interface beside them.
const char* MIXER = R"({"groups": [{"name": "Master"}, {"name": "Sounds", "parent": "Master"},
    {"name": "Effects", "parent": "Sounds"}, {"name": "Interface", "parent": "Sounds"}],
  "exposed": [{"name": "sounds_volume", "group": "Sounds"}, {"name": "SoundMute", "group": "Effects"}]})";

/// A level's sound manager, injected from a container with the mixer above, a 0.6 s warning
/// and a 4 s ambient clip, and the ambient switch.
class LevelSoundManagerTest : public Testing::WorldFixture {
protected:
    LevelSoundManagerTest() {
        mixer.LoadFields(Engine::JsonFields(mixerJson, "mixer.json"));
        container.BindInstance(mixer);
        container.BindInstance(Data::MixerGroupId::Effects, *mixer.FindGroup("Effects"));
        container.BindInstance(Data::AudioId::CollisionWarning, warning);
        container.BindInstance(Data::AudioId::Ambient, ambient);
        container.BindInstance(Variables::VariableInstallId::AmbientEnabled, ambientEnabled);
        container.Start();
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });
    }
    // The inherited world outlives this class's members, so it is shut down here, while the mixer,
    // clips and switch that its components were given still exist.
    ~LevelSoundManagerTest() override { world.Shutdown(); }

    /// A level's sound object, built as a scene builds it; its first frame has run.
    LevelSoundManager& Build() {
        auto& object = world.BeginConstruction("LevelSound");
        auto& manager = object.AddComponent<LevelSoundManager>();
        world.EndConstruction(object);
        Step();
        return manager;
    }

    float SoundMute() const {
        // No test expects 999, so a parameter the mixer fails to write shows up as a mismatch
        // instead of passing as 0.
        float dB = 999.0f;
        mixer.GetFloat("SoundMute", dB);
        return dB;
    }

    void SetAmbientDefault(bool on) {
        nlohmann::json fields = {{"_defaultValue", on}};
        ambientEnabled.LoadFields(Engine::JsonFields(fields, "ambient.json"));
    }

    // Members are constructed in this order: the clips exist before the audio data takes their
    // addresses, and the container, declared last, is destroyed before the objects bound in it.
    nlohmann::json mixerJson = nlohmann::json::parse(MIXER);
    Engine::AudioMixer mixer;
    Engine::AudioClip warningClip{"warning", 0.6};
    Engine::AudioClip ambientClip{"ambient", 4.0};
    Data::AudioData warning{&warningClip, 0.9f};
    Data::AudioData ambient{&ambientClip, 0.6f};
    Variables::BoolVariable ambientEnabled;
    Engine::DiContainer container;
};

TEST_F(LevelSoundManagerTest, TheAmbientLoopPlaysFromCreationThroughTheEffectsGroup) {
    SetAmbientDefault(true);
    LevelSoundManager& manager = Build();
    Engine::AudioSource* loop = manager.AmbientSource();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Clip(), &ambientClip);
    EXPECT_FLOAT_EQ(loop->Volume(), 0.6f);
    EXPECT_TRUE(loop->Loop());
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(loop->OutputGroup(), mixer.FindGroup("Effects"));
    Engine::AudioSource* warn = manager.CollisionWarningSource();
    EXPECT_EQ(warn->OutputGroup(), mixer.FindGroup("Effects"));
    EXPECT_FALSE(warn->Loop());
    EXPECT_FALSE(warn->IsPlaying());
    // At 60 frames a second this is 5 s, one past the clip's 4 s, so a source that played once
    // would have stopped.
    Step(300);
    EXPECT_TRUE(loop->IsPlaying()) << "5 s in, round the 4 s loop";
}

TEST_F(LevelSoundManagerTest, TheAmbientSwitchAuthoredOffSetsTheLoopUpButNeverStartsIt) {
    SetAmbientDefault(false);
    LevelSoundManager& manager = Build();
    Engine::AudioSource* loop = manager.AmbientSource();
    EXPECT_EQ(loop->Clip(), &ambientClip);
    EXPECT_FALSE(loop->IsPlaying());

    // The loop starts inside this call, with no frame run in between, so its time can be compared
    // with exactly 0.0 below.
    ambientEnabled.SetValue(true);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(loop->Time(), 0.0);
    ambientEnabled.SetValue(false);
    EXPECT_FALSE(loop->IsPlaying());
}

TEST_F(LevelSoundManagerTest, PauseAndTheEndMuteTheEffectsAndTheNextLevelClearsTheMute) {
    SetAmbientDefault(true);
    mixer.SetFloat("SoundMute", -80.0f); // left by the previous level's end
    LevelSoundManager* manager = &Build();
    EXPECT_EQ(SoundMute(), 0.0f) << "cleared before the first frame";

    struct Step {
        const char* What;
        std::function<void()> Raise;
        float Expected;
    };
    // The rows run in order and each starts from the mute the previous one left. The resume after
    // the win brings the level back to 0, so that the loss has a change to make.
    const Step steps[] = {
        {"paused", [] { EventManager::Gameplay::OnPauseChanged(true); }, -80.0f},
        {"resumed", [] { EventManager::Gameplay::OnPauseChanged(false); }, 0.0f},
        {"won", [] { EventManager::Gameplay::OnPlayerWon(); }, -80.0f},
        {"resumed after the win", [] { EventManager::Gameplay::OnPauseChanged(false); }, 0.0f},
        {"lost", [] { EventManager::Gameplay::OnPlayerLost(); }, -80.0f},
    };
    for (const Step& step : steps) {
        step.Raise();
        EXPECT_EQ(SoundMute(), step.Expected) << step.What;
    }
    EXPECT_TRUE(manager->AmbientSource()->IsPlaying()) << "the loop plays on, silently";
    // -80 dB is a factor of 10^(-80/20) = 0.0001, applied to the ambient clip's own volume of 0.6:
    // quiet, but not a stopped source.
    EXPECT_NEAR(manager->AmbientSource()->EffectiveGain(), 0.0001f * 0.6f, 1e-8);

    Engine::Destroy(manager->GetGameObject());
    Step();
    EventManager::Gameplay::OnPauseChanged(true);
    EXPECT_EQ(SoundMute(), -80.0f) << "unchanged: the destroyed manager no longer listens";
    manager = &Build();
    EXPECT_EQ(SoundMute(), 0.0f) << "the next level starts heard";
}

TEST_F(LevelSoundManagerTest, CollisionWarningsPlayOnceEachAndMayOverlap) {
    LevelSoundManager& manager = Build();
    manager.PlayCollisionWarning();
    // The second warning starts 0.2 s after the first. The next 30 frames bring the first to 0.7
    // s, past its 0.6 s, and the second to 0.5 s; the last 12 bring the second to 0.7 s, so none
    // is left.
    Step(12);
    manager.PlayCollisionWarning();
    EXPECT_EQ(manager.CollisionWarningSource()->OneShotCount(), 2u);
    Step(30);
    EXPECT_EQ(manager.CollisionWarningSource()->OneShotCount(), 1u) << "the first ended after 0.6 s";
    Step(12);
    EXPECT_EQ(manager.CollisionWarningSource()->OneShotCount(), 0u);
}

} // namespace
