/*
 * Checks how linear volumes turn into mixer decibels, and how the settings service keeps two
 * volume variables, the preference store and the mixer in step. The parameterized test calls the
 * static conversion directly, with no service. The fixture's tests call Start with the text of a
 * preference file, in some cases change a variable, and read the result back from the store and
 * the mixer.
 */
#include "audio/UserSettingsManager.hpp"

#include "core/FloatVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "harness/TempDir.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

using Services::UserSettingsManager;
using ::testing::ElementsAre;
using Variables::VariableInstallId;

/// A mixer whose two volume groups are authored at −3 dB, so a cleared override is told apart
/// from 0 dB.
nlohmann::json MixerJson() {
    return nlohmann::json::parse(R"({"groups": [{"name": "Master"},
        {"name": "Music", "parent": "Master", "volume": -3},
        {"name": "Sounds", "parent": "Master", "volume": -3}],
      "exposed": [{"name": "music_volume", "group": "Music"}, {"name": "sounds_volume", "group": "Sounds"}]})");
}

float Parameter(const Engine::AudioMixer& mixer, const char* name) {
    // 999 is no level a case expects, so a failed lookup cannot pass for a result. The check is an
    // EXPECT because ASSERT needs a function that returns void.
    float dB = 999.0f;
    EXPECT_TRUE(mixer.GetFloat(name, dB));
    return dB;
}

struct VolumeCase {
    const char* Name;
    float Value;
    // Between 0 and 1 this is 20 * log10(Value): 0.5 gives -6.0206 and 0.1 gives -20. The
    // logarithm has no finite value at 0 or below, where -80 stands for silence, and from 1 up the
    // override is cleared and the authored -3 shows.
    float ExpectedDb;
};

class MixerVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(MixerVolumeTest, LinearVolumeBecomesTheMixersAttenuation) {
    nlohmann::json json = MixerJson();
    Engine::AudioMixer mixer;
    mixer.LoadFields(Engine::JsonFields(json, "mixer.json"));
    // Without it the full-volume cases would read -3 even if nothing had been cleared.
    mixer.SetFloat("music_volume", 7.0f); // an override left by an earlier change
    UserSettingsManager::SetMixerVolumeParameter(mixer, "music_volume", GetParam().Value);
    EXPECT_NEAR(Parameter(mixer, "music_volume"), GetParam().ExpectedDb, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Volumes, MixerVolumeTest,
                         ::testing::Values(VolumeCase{"ZeroIsSilence", 0.0f, -80.0f},
                                           VolumeCase{"BelowZeroIsSilence", -0.25f, -80.0f},
                                           VolumeCase{"HalfIsAbout6dBDown", 0.5f, -6.0206f},
                                           VolumeCase{"ATenthIs20dBDown", 0.1f, -20.0f},
                                           VolumeCase{"FullClearsTheOverride", 1.0f, -3.0f},
                                           VolumeCase{"AboveFullClearsTheOverride", 1.5f, -3.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

/// The service in a container of its own: the mixer above, the two volume variables with
/// defaults 0.8 (music) and 1 (sounds), and a preference store in a scratch folder.
class UserSettingsManagerTest : public ::testing::Test {
protected:
    UserSettingsManagerTest() {
        mixer.LoadFields(Engine::JsonFields(mixerJson, "mixer.json"));
        musicDefault = nlohmann::json{{"_defaultValue", 0.8}};
        soundsDefault = nlohmann::json{{"_defaultValue", 1.0}};
        musicVolume.LoadFields(Engine::JsonFields(musicDefault, "music.json"));
        soundsVolume.LoadFields(Engine::JsonFields(soundsDefault, "sounds.json"));
        container.BindInstance(mixer);
        container.BindInstance(VariableInstallId::MusicVolume, musicVolume);
        container.BindInstance(VariableInstallId::SoundsVolume, soundsVolume);
        container.BindService<UserSettingsManager>();
    }
    ~UserSettingsManagerTest() override {
        // The service is disposed while its store is still current. The static pointer is cleared
        // next because the store dies with the fixture and the pointer would be left dangling.
        container.Dispose();
        Engine::PreferenceStore::SetCurrent(nullptr);
    }

    /// Starts the service on a store that holds `stored` (a JSON object) beforehand.
    void Start(const std::string& stored) {
        // The order matters: the file is written before the store opens it, and the store is made
        // current before the service starts and looks for stored volumes.
        dir.Write("prefs.json", stored);
        prefs.emplace(dir.Path() / "prefs.json");
        Engine::PreferenceStore::SetCurrent(&*prefs);
        container.Start();
    }

    Engine::EngineContext context;
    Engine::LogCapture log;
    Testing::TempDir dir;
    std::optional<Engine::PreferenceStore> prefs;
    nlohmann::json mixerJson = MixerJson();
    nlohmann::json musicDefault;
    nlohmann::json soundsDefault;
    Engine::AudioMixer mixer;
    Variables::FloatVariable musicVolume;
    Variables::FloatVariable soundsVolume;
    Engine::DiContainer container;
};

TEST_F(UserSettingsManagerTest, WithNothingStoredTheDefaultsAreAppliedAndStored) {
    Start("{}");
    EXPECT_FLOAT_EQ(musicVolume.Value(), 0.8f);
    EXPECT_FLOAT_EQ(soundsVolume.Value(), 1.0f);
    // The fallback of -1 lies outside the volume range, so a key that was never stored fails the
    // check.
    EXPECT_FLOAT_EQ(prefs->GetFloat("music_volume", -1.0f), 0.8f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("sounds_volume", -1.0f), 1.0f);
    EXPECT_NEAR(Parameter(mixer, "music_volume"), 20.0f * std::log10(0.8f), 1e-5);
    EXPECT_FLOAT_EQ(Parameter(mixer, "sounds_volume"), -3.0f) << "full volume keeps the authored level";
    EXPECT_THAT(log.Infos(), ElementsAre("User settings manager initialized"));
}

TEST_F(UserSettingsManagerTest, StoredVolumesWinOverTheDefaultsAndSurviveARestart) {
    // A stored 0 must count as a value and not as missing: it gives -80, while falling back to the
    // default 0.8 would give about -1.94.
    Start(R"({"music_volume": 0, "sounds_volume": 0.5})");
    EXPECT_FLOAT_EQ(musicVolume.Value(), 0.0f);
    EXPECT_FLOAT_EQ(Parameter(mixer, "music_volume"), -80.0f);
    EXPECT_NEAR(Parameter(mixer, "sounds_volume"), -6.0206f, 1e-4);
    // Opens the same file afresh: had the default been written over the stored volume, this would
    // read 1 and not 0.5.
    Engine::PreferenceStore reread(dir.Path() / "prefs.json");
    EXPECT_FLOAT_EQ(reread.GetFloat("sounds_volume", -1.0f), 0.5f);
}

TEST_F(UserSettingsManagerTest, EveryChangeIsStoredAndAppliedUntilDisposal) {
    Start("{}");
    // No frame or tick follows, so the change has to reach the store and the mixer within SetValue
    // itself.
    soundsVolume.SetValue(0.1f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("sounds_volume", -1.0f), 0.1f);
    EXPECT_NEAR(Parameter(mixer, "sounds_volume"), -20.0f, 1e-4);

    container.Dispose();
    soundsVolume.SetValue(0.5f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("sounds_volume", -1.0f), 0.1f) << "no longer listening";
    EXPECT_THAT(log.Infos(),
                ElementsAre("User settings manager initialized", "User settings manager disposed"));
}

} // namespace
