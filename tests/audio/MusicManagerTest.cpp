/*
 * Drives the music service through scene loads, frame steps and focus and ad events, and checks
 * which clip its source has, whether it plays and how far it has got. A test calls Start once,
 * which makes the clips, binds the playlist and keeps a pointer to the service, and then goes on
 * with Load and Step. The container is ticked from a frame hook of the world, so it moves on only
 * as frames are stepped.
 */
#include "audio/MusicManager.hpp"

#include "audio/MixerGroupId.hpp"
#include "core/EventManager.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioMixerGroup.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::EventManager;
using Data::AudioData;
using Services::MusicManager;
using ::testing::ElementsAre;

/// The service in a container of its own over a world whose build list is start-up, menu and
/// one level (empty scenes). Clips are made in code: the headless backend plays each for its
/// exact length on the frame clock, so a track ends on a known frame.
class MusicManagerTest : public Testing::WorldFixture {
protected:
    MusicManagerTest() {
        // The place in this list is the build index Load takes: 0 is start-up, 1 the menu and 2
        // the level.
        world.Scenes().SetBuildList({"Startup", "Menu", "Level"});
        world.Scenes().SetSceneBuilder([](Engine::World&, Engine::Scene&) {});
    }
    ~MusicManagerTest() override {
        // The container goes first, so the service is disposed while the world still stands. After
        // the disposal test this is a second Dispose, which must do no harm.
        container.Dispose();
        world.Shutdown();
    }

    /// Starts the service with a playlist of tracks of these lengths (seconds), at volume 0.5.
    void Start(const std::vector<double>& lengths) {
        // The unique_ptrs own the clips, so a growing vector moves no clip and the raw pointers in
        // the playlist hold. A second call would list the earlier clips twice, so a test calls
        // this once.
        for (size_t i = 0; i < lengths.size(); ++i) {
            clips.push_back(std::make_unique<Engine::AudioClip>("track" + std::to_string(i), lengths[i]));
        }
        for (const auto& clip : clips) {
            playlist.push_back(AudioData{clip.get(), 0.5f});
        }
        container.BindInstance(Data::MixerGroupId::Music, musicGroup);
        container.BindInstance(playlist);
        container.BindService<MusicManager>();
        container.Start();
        world.AddFrameHook(Engine::FramePhase::AfterUpdate, [this] { container.Tick(); });
        music = &container.Resolve<MusicManager>();
    }

    void Load(int buildIndex) {
        world.Scenes().LoadScene(buildIndex);
        Step();
    }

    /// The clip the music source has, by its index in the playlist.
    int Playing() const {
        for (size_t i = 0; i < clips.size(); ++i) {
            if (music->Source()->Clip() == clips[i].get()) {
                return int(i);
            }
        }
        return -1;
    }

    Engine::AudioMixerGroup musicGroup{mixerForGroup(), "Music", nullptr, 0.0f};
    // Declared before the playlist and the container and so destroyed after both, as the
    // playlist's entries point at these clips.
    std::vector<std::unique_ptr<Engine::AudioClip>> clips;
    std::vector<AudioData> playlist;
    Engine::DiContainer container;
    // Null until Start. The disposal test still reads through it after container.Dispose(), so it
    // counts on the service object outliving that call.
    MusicManager* music = nullptr;

private:
    static const Engine::AudioMixer& mixerForGroup() {
        static const Engine::AudioMixer mixer;
        return mixer;
    }
};

TEST_F(MusicManagerTest, StartsTheFirstTrackOnASourceThatSurvivesSceneLoads) {
    Start({1.0, 2.0});
    Engine::AudioSource* source = music->Source();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetGameObject().Name(), "Music source");
    EXPECT_EQ(source->OutputGroup(), &musicGroup);
    EXPECT_FALSE(source->Loop());
    EXPECT_EQ(Playing(), 0);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_THAT(log.Infos(), ElementsAre("Music manager initialized"));

    Load(0);
    Load(1);
    EXPECT_EQ(music->Source(), source) << "the same source, still there";
    EXPECT_EQ(source->GetGameObject().GetScene(), &world.PersistentScene());
}

TEST_F(MusicManagerTest, InTheMenuTheTracksFollowInOrderAndWrapToTheFirst) {
    Start({0.5, 0.25, 0.25});
    Load(1);
    // Begins with the track already set, then notes a clip only when it differs from the last one
    // noted. The cap of 200 frames ends the loop if the wrap never comes, and the short list then
    // fails the check.
    std::vector<int> order{Playing()};
    for (int frame = 0; frame < 200 && order.size() < 4; ++frame) {
        Step();
        if (Playing() != order.back()) {
            order.push_back(Playing());
        }
    }
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 0)) << "the three tracks, then the first again";
    EXPECT_TRUE(music->Source()->IsPlaying());
}

TEST_F(MusicManagerTest, OneTrackRepeatsInTheMenu) {
    Start({0.5});
    Load(1);
    Step(30); // the track has run out and started again
    EXPECT_EQ(music->CurrentTrack(), 0);
    EXPECT_TRUE(music->Source()->IsPlaying());
    // The track number is 0 with or without a repeat, so the position is what shows it: a track
    // stuck at its end would stand at 0.5.
    EXPECT_LT(music->Source()->Time(), 0.25);
}

TEST_F(MusicManagerTest, ALevelStopsTheMusicAndTheMenuRestartsTheSameTrackFromItsStart) {
    Start({1.0, 1.0});
    Load(1);
    Step(30);
    // Well into the track before it is stopped, so the check for less than 0.02 further down tells
    // a restart from a resume.
    ASSERT_GT(music->Source()->Time(), 0.4);

    Load(2);
    EXPECT_FALSE(music->InMenu());
    EXPECT_FALSE(music->Source()->IsPlaying());
    Step(120);
    EXPECT_FALSE(music->Source()->IsPlaying()) << "no next track in a level";
    EXPECT_EQ(music->CurrentTrack(), 0);

    Load(1);
    EXPECT_TRUE(music->InMenu());
    EXPECT_EQ(Playing(), 0);
    EXPECT_TRUE(music->Source()->IsPlaying());
    EXPECT_LT(music->Source()->Time(), 0.02) << "from its beginning";
    Step(60);
    EXPECT_EQ(Playing(), 1) << "the next one follows when it ends";
}

TEST_F(MusicManagerTest, LosingFocusPausesEverySoundAndAVisibleAdMutesOnlyTheMusic) {
    Start({10.0});
    Load(1);
    auto& level = world.CreateGameObject("Level sound").AddComponent<Engine::AudioSource>();
    level.SetClip(clips[0].get());
    level.SetLoop(true);
    level.Play();
    Step(10);

    EventManager::OnApplicationFocus(false);
    EXPECT_TRUE(Engine::AudioListener::IsPaused());
    double musicAt = music->Source()->Time();
    double levelAt = level.Time();
    Step(30);
    EXPECT_EQ(music->Source()->Time(), musicAt);
    EXPECT_EQ(level.Time(), levelAt) << "the level's sounds stand still too";
    EventManager::OnApplicationFocus(true);
    Step();
    EXPECT_FALSE(Engine::AudioListener::IsPaused());
    EXPECT_GT(level.Time(), levelAt);

    EventManager::Ads::OnAdVisibilityChanged(true);
    EXPECT_TRUE(music->Source()->Mute());
    EXPECT_EQ(music->Source()->EffectiveGain(), 0.0f);
    EXPECT_FALSE(level.Mute());
    EXPECT_TRUE(music->Source()->IsPlaying()) << "muted, not stopped";
    EventManager::Ads::OnAdVisibilityChanged(false);
    EXPECT_FALSE(music->Source()->Mute());
}

TEST_F(MusicManagerTest, DisposalEndsEveryListeningAndSaysSo) {
    Start({1.0});
    container.Dispose();
    // Each of these three would show if the service still listened: a paused listener, a muted
    // source, a stopped track. Load steps once, far short of the 1 s track's end, so the track
    // cannot have run out by itself.
    EventManager::OnApplicationFocus(false);
    EventManager::Ads::OnAdVisibilityChanged(true);
    Load(2);
    EXPECT_FALSE(Engine::AudioListener::IsPaused());
    EXPECT_FALSE(music->Source()->Mute());
    EXPECT_TRUE(music->Source()->IsPlaying()) << "a level scene no longer stops it";
    EXPECT_THAT(log.Infos(), ElementsAre("Music manager initialized", "Music manager disposed"));
}

TEST_F(MusicManagerTest, AnEmptyPlaylistLeavesTheMenuSilent) {
    Start({});
    Load(1);
    Step(10);
    // -1 stands for no track; the source exists all the same, so it can be asked whether it plays.
    EXPECT_EQ(music->CurrentTrack(), -1);
    EXPECT_FALSE(music->Source()->IsPlaying());
}

} // namespace
