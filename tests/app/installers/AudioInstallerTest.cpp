/*
 * Loads the shipped audio installer into an empty container and checks what can be resolved from
 * it and how two mixer parameters act on its groups. Broken installer files are then written to a
 * scratch folder, and loading them must fail with an error that names the place. The current asset
 * database is global state: both fixtures of work set it before loading and put it back to null
 * before their database goes away.
 */
#include "app/installers/AudioInstaller.hpp"

#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/EngineContext.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Data::AudioData;
using Data::AudioId;
using Data::MixerGroupId;

/// The game's own audio assets, with the sounds the build made.
class ShippedAudioTest : public ::testing::Test {
protected:
    // The folder of generated sounds and the current database are set first, so both are in place
    // when the installer and the assets it refers to are loaded.
    ShippedAudioTest() {
        Engine::AudioClip::SetGeneratedFolder(BUSBAY_GENERATED_ASSETS);
        Engine::AssetDatabase::SetCurrent(&assets);
        assets.Get<Installers::AudioInstaller>("installers/AudioInstaller").InstallBindings(container);
    }
    // The destructor's body runs before the members are destroyed, so the global pointer is
    // cleared while the database still exists.
    ~ShippedAudioTest() override {
        Engine::AssetDatabase::SetCurrent(nullptr);
        Engine::AudioClip::SetGeneratedFolder({});
    }

    // Declared first, so the context is built before the database and the container and outlives
    // them both.
    Engine::EngineContext context;
    Engine::AssetDatabase assets{BUSBAY_SOURCE_ASSETS};
    Engine::DiContainer container;
};

TEST_F(ShippedAudioTest, HandsOutTheGameMixerItsGroupsTheSoundsAndAPlaylistOfDistinctTracks) {
    auto& mixer = container.Resolve<Engine::AudioMixer>();
    // Addresses are compared, not contents: the container must hand out the very mixer the
    // database holds, or a volume set on one would not reach the other.
    EXPECT_EQ(&mixer, &assets.Get<Engine::AudioMixer>(Engine::AudioMixer::DEFAULT_ID));
    EXPECT_EQ(&container.Resolve<Engine::AudioMixerGroup>(MixerGroupId::Effects), mixer.FindGroup("Effects"));
    EXPECT_EQ(&container.Resolve<Engine::AudioMixerGroup>(MixerGroupId::Music), mixer.FindGroup("Music"));
    for (AudioId id : {AudioId::CollisionWarning, AudioId::Ambient, AudioId::ButtonClick}) {
        EXPECT_NE(container.Resolve<AudioData>(id).Clip, nullptr) << int(id);
    }
    EXPECT_TRUE(container.Resolve<AudioData>(AudioId::Ambient).Clip->Length() > 10.0) << "a bed, not a blip";

    const auto& playlist = container.Resolve<std::vector<AudioData>>();
    ASSERT_GE(playlist.size(), 3u);
    // Holds clip addresses, so a clip listed twice counts once: four tracks with one repeat leave
    // three entries, and the size check at the end fails.
    std::set<const Engine::AudioClip*> distinct;
    for (const AudioData& track : playlist) {
        SCOPED_TRACE(track.Clip->Id());
        distinct.insert(track.Clip);
        EXPECT_GE(track.Clip->Length(), 60.0);
        EXPECT_LE(track.Clip->Length(), 120.0);
        EXPECT_FALSE(track.Clip->FilePath().empty()) << "music from a file, not silence";
    }
    EXPECT_EQ(distinct.size(), playlist.size());
}

TEST_F(ShippedAudioTest, TheLevelMuteSilencesTheEffectsButNotTheInterfaceNorTheMusic) {
    auto& mixer = container.Resolve<Engine::AudioMixer>();
    // Interface and Music must stay at full gain, so this parameter can't act on a group above all
    // three.
    ASSERT_TRUE(mixer.SetFloat("SoundMute", -80.0f));
    EXPECT_LT(mixer.FindGroup("Effects")->Gain(), 0.001f);
    EXPECT_FLOAT_EQ(mixer.FindGroup("Interface")->Gain(), 1.0f) << "clicks on the pause and result screens";
    EXPECT_FLOAT_EQ(mixer.FindGroup("Music")->Gain(), 1.0f);

    // SoundMute is still set here, so Effects would prove nothing. Interface kept its full gain
    // under the mute, and its fall can only come from this second parameter.
    ASSERT_TRUE(mixer.SetFloat("sounds_volume", -80.0f));
    EXPECT_LT(mixer.FindGroup("Interface")->Gain(), 0.001f) << "the sounds volume covers the clicks too";
    mixer.ClearFloat("SoundMute");
    mixer.ClearFloat("sounds_volume");
}

// One broken installer. Collision and MusicList are raw JSON pasted into the file as they stand,
// Pointer must match the error's JSON pointer exactly, and Expected need only occur somewhere in
// its text.
struct BadInstaller {
    const char* Name;
    const char* Collision;
    const char* MusicList;
    const char* Pointer;
    const char* Expected;
};

class MalformedAudioInstallerTest : public ::testing::TestWithParam<BadInstaller> {};

TEST_P(MalformedAudioInstallerTest, NamesTheFilePointerAndWhatWasExpected) {
    Engine::EngineContext context;
    Testing::TempDir dir;
    // The rest of the folder is the same for each case, so the reported pointer can be traced to
    // the case's own collision record or music list.
    dir.Write(
        "audio/GameMixer.json",
        R"({"type":"AudioMixer","fields":{"groups":[{"name":"Master"},{"name":"Music","parent":"Master"}]}})");
    dir.Write("sounds/beep.json", R"({"type":"AudioClip","fields":{"length":1}})");
    const std::string record = R"({"Clip": "sounds/beep"})";
    dir.Write("installers/Audio.json", std::string(R"({"type":"AudioInstaller","fields":{
        "_mixer":"audio/GameMixer","_effectsGroup":"Master","_musicGroup":"Music",
        "_ambient":)") + record + R"(,"_buttonClick":)" +
                                           record + R"(,
        "_collision":)" + GetParam().Collision +
                                           R"(,"_musicList":)" + GetParam().MusicList + "}}");
    Engine::AssetDatabase assets(dir.Path());
    Engine::AssetDatabase::SetCurrent(&assets);
    try {
        assets.Get<Installers::AudioInstaller>("installers/Audio");
        // Reached only if the load returned without throwing; otherwise such a case would pass
        // unnoticed.
        ADD_FAILURE() << "loaded a malformed installer";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "installers/Audio.json");
        EXPECT_EQ(e.Pointer, GetParam().Pointer);
        EXPECT_NE(e.Expected.find(GetParam().Expected), std::string::npos) << e.what();
    }
    // Stands after the try block, so it runs both after a caught AssetError and after an
    // unexpected load, while the database is still alive.
    Engine::AssetDatabase::SetCurrent(nullptr);
}

// The pointer goes as deep as the fault: a record of the wrong type is named itself, a bad field
// by its name, and a field in the playlist also by the track's index, which starts at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedAudioInstallerTest,
    ::testing::Values(
        BadInstaller{"VolumeAboveOne", R"({"Clip":"sounds/beep","Volume":1.5})", "[]",
                     "/fields/_collision/Volume", "a volume from 0 to 1"},
        BadInstaller{"NoClip", R"({"Volume":0.5})", "[]", "/fields/_collision/Clip", "a field \"Clip\""},
        BadInstaller{"RecordNotAnObject", R"("sounds/beep")", "[]", "/fields/_collision", "object"},
        BadInstaller{"MisspeltTrackField", R"({"Clip":"sounds/beep"})",
                     R"([{"Clip":"sounds/beep","Volum":1}])", "/fields/_musicList/0/Volum", "Volum"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
