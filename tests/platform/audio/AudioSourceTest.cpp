/*
 * Plays clips through an AudioSource, steps the world a sixtieth of a second at a time, and checks
 * what the source reports and which voices the backend still holds. Clip lengths are chosen so
 * that the frame counts can be worked out by hand. The later fixtures build on the earlier ones:
 * first a mixer file, then a scene whose source is written in JSON, then scene fields that must be
 * refused. The pause, the time scale and the backend are reached through static calls, so a test
 * that changes the pause or the scale has it back to normal at its end.
 */
#include "AudioFixture.hpp"

#include "platform/assets/ObjectBuilder.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"

namespace {

using AudioTest::AudioFixture;
using Engine::AudioClip;
using Engine::AudioListener;
using Engine::AudioSource;

class AudioSourceTest : public AudioFixture {
protected:
    // 60 frames long, and `blip` is 15; the frame counts in the tests below follow from these two
    // lengths.
    AudioClip second{"test/second", 1.0};
    AudioClip blip{"test/blip", 0.25};
};

class ClipLengthTest : public AudioFixture, public ::testing::WithParamInterface<double> {};

TEST_P(ClipLengthTest, ClipPlaysForExactlyItsLengthAtSixtyFramesASecond) {
    AudioClip clip("test/clip", GetParam());
    AudioSource& source = MakeSource(&clip);
    Step();
    source.Play();
    // A length that isn't a whole number of frames ends on the frame that passes it: 0.08 s is 4.8
    // frames, so the clip still plays after 4 (0.067 s) and is over after 5.
    int frames = FramesFor(GetParam());
    Step(frames - 1);
    EXPECT_TRUE(source.IsPlaying()) << "one frame before the end";
    EXPECT_NEAR(source.Time(), (frames - 1) / 60.0, 1e-9);
    Step();
    EXPECT_FALSE(source.IsPlaying()) << "at the end";
    // An ended source goes back to 0 and doesn't stay at the clip's length, so the position alone
    // can't tell an ended clip from one that hasn't moved yet.
    EXPECT_EQ(source.Time(), 0.0);
    EXPECT_EQ(Backend().VoiceCount(), 0u) << "an ended voice is forgotten";
}

// 0.08 falls between two frames, and 96.0 takes 5760 steps, enough for a rounding error that
// builds up per frame to shift the end.
INSTANTIATE_TEST_SUITE_P(Lengths, ClipLengthTest, ::testing::Values(1.0, 0.08, 0.5, 2.0, 96.0));

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWrapsItsPosition) {
    AudioSource& source = MakeSource(&blip);
    source.SetLoop(true);
    source.Play();
    // Ten seconds are 40 whole passes of the 0.25 s clip, so only the tenth is left as the
    // position.
    Step(60 * 10 + 6); // ten seconds and a tenth
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.1, 1e-6);
    source.SetLoop(false);
    // The pass stands at 0.1 s of 0.25, so the 0.15 s that remain bring it exactly to its end.
    Step(FramesFor(0.15));
    EXPECT_FALSE(source.IsPlaying()) << "a loop turned off ends with the clip it is in";
}

TEST_F(AudioSourceTest, StopEndsTheClipAndTheOneShots) {
    AudioSource& source = MakeSource(&second);
    source.Play();
    source.PlayOneShot(&blip);
    // 10 frames are 0.17 s, short of the one-shot's 0.25, so it is Stop that ends it and not its
    // own length.
    Step(10);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.OneShotCount(), 0u);
    EXPECT_EQ(source.Time(), 0.0);
    EXPECT_EQ(Backend().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayRestartsTheClipFromItsStart) {
    AudioSource& source = MakeSource(&second);
    source.Play();
    Step(30);
    source.Play();
    EXPECT_EQ(source.Time(), 0.0);
    // 30 + 59 frames are more than the clip's 60, so it can still be playing only if the second
    // Play began it afresh. The single voice shows that the old one was replaced, not left to play
    // underneath.
    Step(59);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(Backend().VoiceCount(), 1u);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainClip) {
    AudioSource& source = MakeSource(&second);
    source.SetVolume(0.5f);
    source.Play();
    source.PlayOneShot(&blip, 0.5f);
    Step(6);
    // Without a scale the one-shot gets the source's volume as it is, 0.5, where the first got 0.5
    // × 0.5.
    source.PlayOneShot(&blip);
    EXPECT_EQ(source.OneShotCount(), 2u);
    EXPECT_TRUE(source.IsPlaying());
    // An ASSERT, since the lines after it index the list. The main clip's voice comes first, then
    // the one-shots in the order they were started.
    ASSERT_EQ(Backend().Voices().size(), 3u);
    EXPECT_FLOAT_EQ(Backend().Voices()[1].Gain, 0.25f) << "volume × volume scale";
    EXPECT_FLOAT_EQ(Backend().Voices()[2].Gain, 0.5f);

    // 9 more frames: the first one-shot reaches its 15th, the second, started 6 frames later, only
    // its 9th.
    Step(FramesFor(0.25) - 6);
    EXPECT_EQ(source.OneShotCount(), 1u) << "the first one-shot has run out, the second not yet";
    Step(6);
    EXPECT_EQ(source.OneShotCount(), 0u);
    EXPECT_TRUE(source.IsPlaying()) << "one-shots leave the main clip alone";
}

TEST_F(AudioSourceTest, GlobalPauseFreezesEverySourceAndTheyGoOnAfter) {
    AudioSource& music = MakeSource(&second, "Music");
    AudioSource& effects = MakeSource(&second, "Effects");
    music.Play();
    effects.PlayOneShot(&blip);
    Step(6);
    AudioListener::SetPause(true);
    // Ten times the length of the longest clip here, so a voice that still ran in the pause would
    // be long over.
    Step(600);
    EXPECT_TRUE(music.IsPlaying()) << "a paused clip has not run out";
    EXPECT_NEAR(music.Time(), 0.1, 1e-9);
    EXPECT_EQ(effects.OneShotCount(), 1u);
    effects.Play();
    Step(60);
    EXPECT_EQ(effects.Time(), 0.0) << "a clip started in the pause waits at its start";

    AudioListener::SetPause(false);
    // `music` had 6 frames before the pause, so these bring it to 59 of its 60 and the next Step
    // ends it. `effects` began in the pause and counts only the 54 frames after it.
    Step(53);
    EXPECT_TRUE(music.IsPlaying());
    Step();
    EXPECT_FALSE(music.IsPlaying()) << "ends a second of unpaused play after it started";
    EXPECT_NEAR(effects.Time(), 54 / 60.0, 1e-9);
}

TEST_F(AudioSourceTest, SoundIgnoresTheTimeScale) {
    AudioSource& source = MakeSource(&second);
    source.Play();
    Engine::Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_NEAR(source.Time(), 0.5, 1e-9);
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(AudioSourceTest, DisablingOrDeactivatingStopsAndPlayOnAwakePlaysOnEachEnable) {
    AudioSource& source = MakeSource(&second);
    source.SetPlayOnAwake(true);
    EXPECT_FALSE(source.IsPlaying()) << "the first play waits for Start";
    Step();
    EXPECT_TRUE(source.IsPlaying());
    Step(20);

    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    // No Step is needed this time: once the source has been through its Start, enabling plays at
    // once, and from the beginning, not from the 20 frames it had reached.
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0);

    source.GetGameObject().SetActive(false);
    EXPECT_EQ(Backend().VoiceCount(), 0u);
    // Play on an inactive object is refused with a log line and doesn't throw; the object's name
    // in that line is the one MakeSource gives by default.
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.Contains("Can't play a disabled audio source on 'Speaker'"));
}

TEST_F(AudioSourceTest, DestroyingTheObjectStopsItsSound) {
    AudioSource& source = MakeSource(&second);
    source.Play();
    source.PlayOneShot(&blip);
    // The checks from here on ask the backend alone, because `source` refers to a component that
    // goes away with its object.
    Engine::Destroy(source.GetGameObject());
    Step();
    EXPECT_EQ(Backend().VoiceCount(), 0u);
    Step(); // the frame step must not reach the freed source
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
    AudioSource& source = MakeSource(nullptr);
    source.Play();
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Backend().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PauseBelongsToTheRunAndEndsWithItsWorld) {
    {
        Engine::VirtualClock clock;
        Engine::World run(clock);
        // The pause is set while the inner world is the one attached, so it must go when that
        // world does, both in the listener and in the backend.
        AudioListener::SetPause(true);
        EXPECT_EQ(AudioListener::AttachedWorld(), &run);
    }
    EXPECT_FALSE(AudioListener::IsPaused());
    EXPECT_FALSE(AudioListener::Backend().IsPaused());
    // The listener doesn't fall back to the fixture's own world, which is still alive here.
    EXPECT_EQ(AudioListener::AttachedWorld(), nullptr);
}

TEST_F(AudioSourceTest, BackendCannotBeSwappedUnderPlayingVoices) {
    AudioSource& source = MakeSource(&second);
    source.Play();
    EXPECT_THROW(AudioListener::SetBackend(nullptr), std::logic_error);
    // With no voice left the backend may be replaced; the new one must take over a pause set
    // before it existed.
    source.Stop();
    AudioListener::SetPause(true);
    AudioListener::SetBackend(std::make_unique<Engine::HeadlessAudioBackend>());
    EXPECT_TRUE(AudioListener::Backend().IsPaused()) << "the pause carries over";
    AudioListener::SetPause(false);
}

// Gains and the mixer ----------------------------------------------------------------------------

class AudioSourceMixerTest : public AudioSourceTest {
protected:
    AudioSourceMixerTest() {
        // Effects hangs below Sounds, and Sounds below Master, so a change to the exposed
        // `sounds_volume` is also heard by a source that plays into Effects.
        dir.Write("audio/GameMixer.json", R"({"type":"AudioMixer","fields":{
          "groups":[{"name":"Master"},{"name":"Sounds","parent":"Master"},{"name":"Effects","parent":"Sounds"}],
          "exposed":[{"name":"sounds_volume","group":"Sounds"},{"name":"SoundMute","group":"Effects"}]}})");
    }
    // Each call must give the same mixer: the tests set a value through one call and expect it in
    // a group found through another.
    Engine::AudioMixer& Mixer() { return assets.Get<Engine::AudioMixer>("audio/GameMixer"); }
};

TEST_F(AudioSourceMixerTest, EffectiveGainIsVolumeTimesGroupGainTimesMute) {
    AudioSource& source = MakeSource(&second);
    source.SetOutputGroup(Mixer().FindGroup("Effects"));
    source.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.5f);
    // −20 dB is a factor of 10^(−20/20) = 0.1, and it reaches Effects from its parent: 0.5 × 0.1 =
    // 0.05.
    Mixer().SetFloat("sounds_volume", -20.0f);
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.05f);
    source.SetMute(true);
    EXPECT_EQ(source.EffectiveGain(), 0.0f);
    source.SetVolume(3.0f);
    EXPECT_EQ(source.Volume(), 1.0f) << "volumes are held between 0 and 1";
}

TEST_F(AudioSourceMixerTest, MixerChangesReachPlayingVoicesByTheNextFrame) {
    AudioSource& source = MakeSource(&second);
    source.SetOutputGroup(Mixer().FindGroup("Effects"));
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(&second, 0.5f);
    // −80 dB is a factor of 0.0001: very quiet but not zero, so the one-shot's scale of 0.5 can
    // still be seen in its gain.
    Mixer().SetFloat("SoundMute", -80.0f);
    Step();
    EXPECT_NEAR(Backend().Voices()[0].Gain, 1e-4f, 1e-7f);
    EXPECT_NEAR(Backend().Voices()[1].Gain, 0.5e-4f, 1e-7f);
    // Takes the loop past the clip's one second. The one-shot of the same clip runs out meanwhile,
    // which is why only the first voice is checked afterwards.
    Step(60);
    EXPECT_TRUE(source.IsPlaying()) << "a muted loop plays on silently";
    // Clearing gives the group back its authored level; the mixer file sets none for Effects, and
    // the gain returns to 1.
    Mixer().ClearFloat("SoundMute");
    Step();
    EXPECT_FLOAT_EQ(Backend().Voices()[0].Gain, 1.0f);
}

// Authored sources ------------------------------------------------------------------------------

class AuthoredSourceTest : public AudioSourceMixerTest {
protected:
    AuthoredSourceTest() {
        dir.Write("sounds/alarm.json", R"({"type":"AudioClip","fields":{"length":4}})");
        dir.Write("scenes/build.json", R"({"scenes":["Lot"]})");
        // The list is read from scenes/build.json, so that file has to be written first. Scene 0
        // in it is `Lot`.
        world.Scenes().SetBuildList(assets.BuildList());
        world.Scenes().SetSceneBuilder(
            [this](Engine::World& w, Engine::Scene& s) { Engine::ObjectBuilder::BuildScene(w, s, assets); });
    }
    // `fields` is a whole JSON object, braces included. It lands at
    // /objects/0/components/0/fields, the path that the malformed cases expect in their errors.
    void WriteLot(const std::string& fields) {
        dir.Write("scenes/Lot.json",
                  R"({"objects":[{"name":"Car","components":[{"type":"AudioSource","fields":)" + fields +
                      "}]}]}");
    }
    void LoadLot() {
        // The scene isn't there yet when this returns; the Step completes it at the end of its
        // frame. Call WriteLot before this.
        world.Scenes().LoadScene(0);
        Step();
    }
};

TEST_F(AuthoredSourceTest, FieldsComeFromTheSceneAndPlayOnAwakePlaysAtStart) {
    WriteLot(R"({"clip":"sounds/alarm","volume":0.8,"loop":true,"playOnAwake":true,
                 "outputGroup":"Effects","mute":true})");
    LoadLot();
    auto* source = world.ActiveScene().Find("Car")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    // Compares addresses: the source must hold the database's own clip, not another one with the
    // same length.
    EXPECT_EQ(source->Clip(), &assets.Get<AudioClip>("sounds/alarm"));
    EXPECT_FLOAT_EQ(source->Volume(), 0.8f);
    EXPECT_TRUE(source->Loop());
    EXPECT_TRUE(source->Mute());
    EXPECT_EQ(source->OutputGroup(), Mixer().FindGroup("Effects"));
    EXPECT_FALSE(source->IsPlaying()) << "the scene completed at the end of the frame; Start comes next";
    Step();
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AuthoredSourceTest, GroupOfAnotherMixerIsNamedWithTheMixerId) {
    dir.Write("audio/Other.json", R"({"type":"AudioMixer","fields":{"groups":[{"name":"Horns"}]}})");
    // A bare group name is looked up in audio/GameMixer; here all before the last slash is the id
    // of the mixer to look in.
    WriteLot(R"({"outputGroup":"audio/Other/Horns"})");
    LoadLot();
    auto* source = world.ActiveScene().Find("Car")->GetComponent<AudioSource>();
    EXPECT_EQ(source->OutputGroup(), assets.Get<Engine::AudioMixer>("audio/Other").FindGroup("Horns"));
}

struct BadSource {
    const char* Name;
    const char* Fields;
    const char* Pointer;
    // Only a part of the error's text, looked for with find, so the wording around it may change.
    const char* Expected;
};

class MalformedSourceTest : public AuthoredSourceTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(MalformedSourceTest, NamesTheSceneFileAndTheField) {
    WriteLot(GetParam().Fields);
    try {
        LoadLot();
        // FAIL returns from the test and throws nothing, so the handler below sees only what
        // loading threw.
        FAIL() << "loaded a malformed source";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "scenes/Lot.json");
        EXPECT_EQ(e.Pointer, GetParam().Pointer);
        EXPECT_NE(e.Expected.find(GetParam().Expected), std::string::npos) << e.what();
    }
}

// A volume of 1.5 in a scene is an error, while SetVolume quietly holds 3.0 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSourceTest,
    ::testing::Values(
        BadSource{"UnknownGroup", R"({"outputGroup":"Sirens"})", "/objects/0/components/0/fields/outputGroup",
                  "a group of the mixer audio/GameMixer (Master, Sounds, Effects), not \"Sirens\""},
        BadSource{"VolumeAboveOne", R"({"volume":1.5})", "/objects/0/components/0/fields/volume",
                  "a volume from 0 to 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
