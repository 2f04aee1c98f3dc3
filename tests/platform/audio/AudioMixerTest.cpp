/*
 * Checks the mixer's volume arithmetic and the rules for its description files. Groups form a tree
 * whose decibel volumes add up from a group to its root, and exposed parameters set a group's
 * volume by name at run time. The tests load a mixer from JSON, change parameters and read the
 * effect back through gains and volumes. One test uses the game's own mixer, and the malformed
 * descriptions must fail while loading.
 */
#include "platform/audio/AudioMixer.hpp"

#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using Engine::AudioMixer;

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixer& Load(const std::string& fields) {
        dir.Write("audio/Mixer.json", R"({"type":"AudioMixer","fields":)" + fields + "}");
        return assets.Get<AudioMixer>("audio/Mixer");
    }
    // Three groups in a row: Master at -6 dB, Sounds with no volume and so at 0, Effects at -3.
    // The parameter SoundMute controls Effects, not Sounds, which the tests below depend on.
    AudioMixer& Chain() {
        return Load(R"({"groups":[{"name":"Master","volume":-6},{"name":"Sounds","parent":"Master"},
                                  {"name":"Effects","parent":"Sounds","volume":-3}],
                        "exposed":[{"name":"master","group":"Master"},{"name":"sounds_volume","group":"Sounds"},
                                   {"name":"SoundMute","group":"Effects"}]})");
    }

    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
};

TEST(DecibelsToGain, FollowsTenToTheDbOverTwenty) {
    struct Case {
        float Db;
        float Gain;
    };
    for (Case c : {Case{0.0f, 1.0f}, Case{-6.0206f, 0.5f}, Case{-20.0f, 0.1f}, Case{-80.0f, 1e-4f},
                   Case{20.0f, 10.0f}}) {
        // The tolerance scales with the expected gain. A fixed one of 1e-4 would let -80 dB pass
        // with a gain of 0.
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.Db), c.Gain, c.Gain * 1e-4f) << c.Db << " dB";
    }
}

// Gains multiply where decibels add: -6 + 0 - 3 = -9 dB. Setting Sounds to -20 gives -6 - 20 - 3 =
// -29.
TEST_F(AudioMixerTest, GroupGainMultipliesAlongTheParentChain) {
    AudioMixer& mixer = Chain();
    auto* effects = mixer.FindGroup("Effects");
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->Parent(), mixer.FindGroup("Sounds"));
    EXPECT_NEAR(effects->Gain(), AudioMixer::DecibelsToGain(-9.0f), 1e-6f);
    ASSERT_TRUE(mixer.SetFloat("sounds_volume", -20.0f));
    EXPECT_NEAR(effects->Gain(), AudioMixer::DecibelsToGain(-29.0f), 1e-6f);
    EXPECT_NEAR(mixer.FindGroup("Master")->Gain(), AudioMixer::DecibelsToGain(-6.0f), 1e-6f)
        << "a parent is not touched by its child";
    // Takes the place of the group's own -3 dB: -6 - 20 - 80 = -106 dB, a gain of about 5e-6.
    ASSERT_TRUE(mixer.SetFloat("SoundMute", -80.0f));
    EXPECT_LT(effects->Gain(), 1e-5f);
}

TEST_F(AudioMixerTest, ExposedParametersSetGetAndClearBackToTheAuthoredValue) {
    AudioMixer& mixer = Chain();
    float dB = 99.0f;
    ASSERT_TRUE(mixer.GetFloat("master", dB));
    EXPECT_EQ(dB, -6.0f) << "starts at the group's authored volume";
    ASSERT_TRUE(mixer.SetFloat("master", -12.5f));
    ASSERT_TRUE(mixer.GetFloat("master", dB));
    EXPECT_EQ(dB, -12.5f);
    EXPECT_EQ(mixer.FindGroup("Master")->VolumeDb(), -12.5f);
    ASSERT_TRUE(mixer.ClearFloat("master"));
    ASSERT_TRUE(mixer.GetFloat("master", dB));
    EXPECT_EQ(dB, -6.0f);
    // Sorted by character code, not in the order of the file, so the capital S comes before the
    // lower-case names.
    EXPECT_EQ(mixer.ExposedParameters(), (std::vector<std::string>{"SoundMute", "master", "sounds_volume"}));
}

TEST_F(AudioMixerTest, UnknownNamesAndNonNumbersAreRefusedAndChangeNothing) {
    AudioMixer& mixer = Chain();
    float dB = 7.0f;
    EXPECT_FALSE(mixer.SetFloat("music_volume", -10.0f));
    EXPECT_FALSE(mixer.GetFloat("music_volume", dB));
    EXPECT_EQ(dB, 7.0f);
    EXPECT_FALSE(mixer.ClearFloat("music_volume"));
    EXPECT_FALSE(mixer.SetFloat("Effects", -10.0f)) << "a group name is not a parameter";
    // Not-a-number has to be refused outright, since ordered comparisons with it are false and a
    // plain range limit could let it through.
    EXPECT_FALSE(mixer.SetFloat("SoundMute", std::nanf("")));
    EXPECT_EQ(mixer.FindGroup("Effects")->VolumeDb(), -3.0f);
}

// At run time a value out of range is pulled to the nearest limit, whereas in a file it is an
// error, as the VolumeOutOfRange case shows.
TEST_F(AudioMixerTest, ValuesAreHeldBetweenMinusEightyAndTwentyDb) {
    AudioMixer& mixer = Chain();
    float dB = 0.0f;
    mixer.SetFloat("SoundMute", -200.0f);
    mixer.GetFloat("SoundMute", dB);
    EXPECT_EQ(dB, AudioMixer::MIN_DB);
    mixer.SetFloat("SoundMute", 100.0f);
    mixer.GetFloat("SoundMute", dB);
    EXPECT_EQ(dB, AudioMixer::MAX_DB);
}

TEST(GameMixer, HasTheGroupsAndParametersTheGameUses) {
    Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    auto& mixer = assets.Get<AudioMixer>(AudioMixer::DEFAULT_ID);
    for (const char* group : {"Master", "Music", "Sounds", "Effects"}) {
        EXPECT_NE(mixer.FindGroup(group), nullptr) << group;
    }
    EXPECT_EQ(mixer.ExposedParameters(),
              (std::vector<std::string>{"SoundMute", "music_volume", "sounds_volume"}));
    // Muting the level's effects leaves the music alone, and the sounds volume reaches the effects.
    mixer.SetFloat("SoundMute", -80.0f);
    mixer.SetFloat("sounds_volume", -6.0f);
    EXPECT_EQ(mixer.FindGroup("Music")->Gain(), 1.0f);
    // -6 for Sounds plus -80 for Effects, with Master at 0: this fails if the game's mixer moves
    // Effects out from under Sounds or gives Master another volume.
    EXPECT_NEAR(mixer.FindGroup("Effects")->Gain(), AudioMixer::DecibelsToGain(-86.0f), 1e-9f);
}

struct BadMixer {
    const char* Name;
    const char* Fields;
    const char* Pointer;
    const char* Expected;
};

class MalformedMixerTest : public AudioMixerTest, public ::testing::WithParamInterface<BadMixer> {};

TEST_P(MalformedMixerTest, NamesTheFilePointerAndWhatWasExpected) {
    try {
        Load(GetParam().Fields);
        FAIL() << "loaded a malformed mixer";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "audio/Mixer.json");
        EXPECT_EQ(e.Pointer, GetParam().Pointer);
        EXPECT_NE(e.Expected.find(GetParam().Expected), std::string::npos) << e.what();
    }
}

// A parent must be listed before its children, which also rules out cycles. Group names are
// unique, and a group takes at most one parameter; for both rules the pointer names the later of
// the two entries that clash.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMixerTest,
    ::testing::Values(
        BadMixer{"NoGroups", R"({})", "/fields/groups", "one or more mixer groups"},
        BadMixer{"ParentListedLater", R"({"groups":[{"name":"Music","parent":"Master"},{"name":"Master"}]})",
                 "/fields/groups/0/parent", "a group listed before \"Music\", not \"Master\""},
        BadMixer{"GroupTwice", R"({"groups":[{"name":"Master"},{"name":"Master"}]})", "/fields/groups/1/name",
                 "\"Master\" comes twice"},
        BadMixer{"VolumeOutOfRange", R"({"groups":[{"name":"Master","volume":-90}]})",
                 "/fields/groups/0/volume", "from -80 to 20"},
        BadMixer{"ParameterOnUnknownGroup",
                 R"({"groups":[{"name":"Master"}],"exposed":[{"name":"music_volume","group":"Music"}]})",
                 "/fields/exposed/0/group", "not \"Music\""},
        BadMixer{
            "TwoParametersOneGroup",
            R"({"groups":[{"name":"Master"}],"exposed":[{"name":"a","group":"Master"},{"name":"b","group":"Master"}]})",
            "/fields/exposed/1/group", "\"a\" controls \"Master\""}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
