#pragma once

#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/backends/headless/HeadlessAudioBackend.hpp"

#include <cmath>
#include <string>

namespace AudioTest {

/// A world at 60 frames a second, an assets folder of its own (current while the test runs)
/// and the headless audio backend.
class AudioFixture : public Testing::WorldFixture {
protected:
    AudioFixture() { Engine::AssetDatabase::SetCurrent(&assets); }
    ~AudioFixture() override { Engine::AssetDatabase::SetCurrent(nullptr); }

    /// A source on a new object, with `clip`, ready to play.
    Engine::AudioSource& MakeSource(const Engine::AudioClip* clip, std::string name = "Speaker") {
        auto& source = world.CreateGameObject(std::move(name)).AddComponent<Engine::AudioSource>();
        source.SetClip(clip);
        return source;
    }

    static Engine::HeadlessAudioBackend& Backend() {
        return dynamic_cast<Engine::HeadlessAudioBackend&>(Engine::AudioListener::Backend());
    }

    /// Frames of 1/60 s a clip of `seconds` sounds for: it has run out at the frame after which
    /// this many frames have passed.
    static int FramesFor(double seconds) { return int(std::ceil(seconds * 60.0 - 1e-6)); }

    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
};

} // namespace AudioTest
