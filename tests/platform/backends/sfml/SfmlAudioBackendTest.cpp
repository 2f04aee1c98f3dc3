/*
 * Runs the SFML audio backend against OpenAL, with a real sound card or the null output, and
 * checks that voices start, move, pause and end as they should. Voices on the device move in real
 * time, so those tests sleep and poll through RunUntil; voices without a device or a usable file
 * move only by the seconds given to Update and are checked exactly. The clips are WAV files made
 * here and written to a temporary folder. The last fixture puts the backend under a world's
 * AudioListener and follows the gain from source and mixer to the device.
 */
#include "platform/backends/sfml/SfmlAudioBackend.hpp"
#include "platform/engine/EngineContext.hpp"

#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioSource.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Engine::AudioClip;
using Engine::Sfml::SfmlAudioBackend;
using Clock = std::chrono::steady_clock;

// Lowest byte first, as WAV wants it, whatever the machine's own order: 44100 (0xAC44) becomes 44
// AC 00 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += char((v >> (8 * i)) & 0xff);
    }
}
void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}

/// A 16-bit mono WAV of a quiet 440 Hz tone; `format` 1 is PCM, anything else won't decode.
std::string ToneWav(double seconds, uint16_t format = 1) {
    constexpr uint32_t RATE = 44100;
    // Rounded, not cut off: 0.15 s gives 6615 frames, and with two bytes each 13230 bytes of data.
    uint32_t frames = uint32_t(std::lround(seconds * RATE));
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        // The value goes through int16_t first so that negative samples keep their two's
        // complement bits: −1 is written as FF FF.
        PutU16(data, uint16_t(int16_t(2000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / RATE))));
    }
    std::string body = "WAVEfmt ";
    // The size of the format block: the 16 bytes written by the six calls that follow.
    PutU32(body, 16);
    PutU16(body, format);
    PutU16(body, 1);
    PutU32(body, RATE);
    // Bytes per second, then bytes per frame, both for one channel of two-byte samples. They have
    // to change with the channel count or the sample size.
    PutU32(body, RATE * 2);
    PutU16(body, 2);
    PutU16(body, 16);
    body += "data";
    PutU32(body, uint32_t(data.size()));
    std::string file = "RIFF";
    // RIFF counts what follows its first eight bytes: 36 bytes of header in `body` plus the
    // samples, 13266 for the 0.15 s tone.
    PutU32(file, uint32_t(body.size() + data.size()));
    return file + body + data;
}

/// Everything written to the process's stderr (file descriptor 2, where OpenAL and ALSA write)
/// while it lives.
class StderrCapture {
public:
    // Swaps the descriptor itself and not the C stream, so that libraries writing straight to
    // descriptor 2 are caught too. The flush comes first, or text buffered earlier would end up in
    // the capture.
    StderrCapture() {
        std::fflush(stderr);
        _saved = dup(2);
        _file = std::tmpfile();
        dup2(fileno(_file), 2);
    }
    ~StderrCapture() { Restore(); }
    // The object owns the saved descriptor; a copy would put it back and close it a second time.
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture for good: stderr is put back before reading, and whatever is written later
    // goes to the real one.
    std::string Text() {
        Restore();
        std::string text;
        // Descriptor 2 shared its file position with `_file`, which therefore stands at the end of
        // what was written.
        std::rewind(_file);
        // `c` is an int so that a byte of 0xFF can be told from EOF.
        for (int c; (c = std::fgetc(_file)) != EOF;) {
            text += char(c);
        }
        return text;
    }

private:
    // Called by both Text and the destructor; `_saved` at −1 makes the second call do nothing. The
    // flush has to come before dup2, or buffered text would go to the real stderr instead of the
    // file.
    void Restore() {
        if (_saved >= 0) {
            std::fflush(stderr);
            dup2(_saved, 2);
            close(_saved);
            _saved = -1;
        }
    }

    int _saved = -1;
    std::FILE* _file = nullptr;
};

/// Clips in an assets folder of their own: `tone` (0.15 s from a WAV), `silent` (0.5 s, no
/// file), `broken` (0.2 s from a WAV that won't decode).
class SfmlAudioBackendTest : public ::testing::Test {
protected:
    static constexpr double TONE = 0.15;

    SfmlAudioBackendTest() {
        dir.Write("sounds/tone.wav", ToneWav(TONE));
        // The same tone under another format number. Its JSON names no length, so the 0.2 s that
        // SilentClipTest counts on must come from the WAV, even though its sound can't be decoded.
        dir.Write("sounds/broken.wav", ToneWav(0.2, 0x55));
        dir.Write("sounds/tone.json", R"({"type":"AudioClip","fields":{"file":"sounds/tone.wav"}})");
        dir.Write("sounds/silent.json", R"({"type":"AudioClip","fields":{"length":0.5}})");
        dir.Write("sounds/broken.json", R"({"type":"AudioClip","fields":{"file":"sounds/broken.wav"}})");
        Engine::AssetDatabase::SetCurrent(&assets);
    }
    // Runs before the members are destroyed, so the current database never points at one that is
    // gone.
    ~SfmlAudioBackendTest() override { Engine::AssetDatabase::SetCurrent(nullptr); }

    // Declared before the log, the folder and the database, so it is built before them and
    // destroyed after them.
    Engine::EngineContext context;

    const AudioClip& Clip(const std::string& name) { return assets.Get<AudioClip>("sounds/" + name); }

    /// Runs frames in real time, as the desktop does, until `done` or a minute has passed (a fence
    /// for a sound that never ends, far past what a slow machine under the sanitizers takes).
    bool RunUntil(SfmlAudioBackend& backend, const std::function<bool()>& done) {
        auto last = Clock::now();
        for (auto end = last + std::chrono::seconds(60); Clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto now = Clock::now();
            // Passes the time that really went by, since a sleep of 5 ms may take far longer on a
            // loaded machine. Silent voices move by this number, while those on the device go on
            // by themselves.
            backend.Update(std::chrono::duration<double>(now - last).count());
            last = now;
            // Asked only after an Update, so `done` sees the voices as that frame left them.
            if (done()) {
                return true;
            }
        }
        return false;
    }

    Engine::LogCapture log;
    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
};

TEST_F(SfmlAudioBackendTest, OpensQuietlyWithoutASoundCard) {
    StderrCapture err;
    {
        // Lives in a block of its own so that anything printed while the device closes is captured
        // as well.
        SfmlAudioBackend backend;
        EXPECT_TRUE(backend.HasDevice()) << "OpenAL Soft's null output counts as a device";
        backend.Play(Clip("tone"), false, 1.0f);
        backend.Update(0.01);
    }
    EXPECT_EQ(err.Text(), "") << "nothing reaches stderr";
    EXPECT_TRUE(log.Lines().empty());
    // ALSOFT_DRIVERS is the variable from which OpenAL Soft takes its choice of drivers. Where
    // there is no /dev/snd it has to be set by now; with a card it may be absent.
    if (access("/dev/snd", F_OK) != 0) {
        ASSERT_NE(std::getenv("ALSOFT_DRIVERS"), nullptr);
    }
}

TEST_F(SfmlAudioBackendTest, ANullOutputThatCountsAsNoDeviceIsClosedAndVoicesKeepTimeOnTheClock) {
    {
        // Opened only to learn what this machine has, and closed again before the capture and the
        // real subject begin.
        SfmlAudioBackend counting;
        if (!counting.PlaysIntoNothing()) {
            GTEST_SKIP() << "a sound device that is heard, or none at all";
        }
    }
    StderrCapture err;
    {
        SfmlAudioBackend backend(SfmlAudioBackend::NullOutput::IsNoDevice);
        EXPECT_FALSE(backend.HasDevice());
        EXPECT_FALSE(backend.PlaysIntoNothing());
        Engine::VoiceId voice = backend.Play(Clip("tone"), false, 1.0f);
        EXPECT_FALSE(backend.IsOnDevice(voice));
        backend.Update(TONE / 2);
        EXPECT_TRUE(backend.IsPlaying(voice));
        EXPECT_NEAR(backend.Position(voice), TONE / 2, 1e-9);
        // Half the tone and then its whole length make 0.225 s, past the 0.15 at which it ends.
        backend.Update(TONE);
        EXPECT_FALSE(backend.IsPlaying(voice)) << "the clip's length on the frame clock";
    }
    EXPECT_EQ(err.Text(), "") << "nothing reaches stderr";
    // One line for the whole test, so the backend opened first to look at the machine must have
    // logged nothing.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].Text.find("No sound device (only a null output"), std::string::npos)
        << log.Lines()[0].Text;
    // The device can be opened again afterwards, and the null output counts there again.
    SfmlAudioBackend again;
    EXPECT_TRUE(again.PlaysIntoNothing());
    EXPECT_TRUE(again.HasDevice());
}

TEST_F(SfmlAudioBackendTest, ClipFromAFilePlaysOnTheDeviceUntilItRunsOut) {
    SfmlAudioBackend backend;
    if (!backend.HasDevice()) {
        GTEST_SKIP() << "no sound device, not even a null one";
    }
    Engine::VoiceId voice = backend.Play(Clip("tone"), false, 1.0f);
    ASSERT_TRUE(backend.IsOnDevice(voice));
    double seen = 0.0;
    ASSERT_TRUE(RunUntil(backend, [&] {
        // The highest position is kept along the way because an ended voice reports 0, and the
        // frame that ends the loop would otherwise wipe out what was seen.
        seen = std::max(seen, backend.Position(voice));
        return !backend.IsPlaying(voice);
    })) << "the clip never ended";
    EXPECT_GT(seen, 0.0) << "the position moved while it played";
    EXPECT_LE(seen, TONE);
    EXPECT_EQ(backend.Position(voice), 0.0);
    EXPECT_EQ(backend.VoiceCount(), 0u);
}

TEST_F(SfmlAudioBackendTest, LoopPlaysOnUntilTurnedOffThenEndsWithItsPass) {
    SfmlAudioBackend backend;
    if (!backend.HasDevice()) {
        GTEST_SKIP() << "no sound device, not even a null one";
    }
    Engine::VoiceId voice = backend.Play(Clip("tone"), true, 1.0f);
    auto start = Clock::now();
    // 0.45 s, three times the clip, so a voice that didn't loop would be long over.
    RunUntil(backend, [&] { return Clock::now() - start > std::chrono::duration<double>(3 * TONE); });
    EXPECT_TRUE(backend.IsPlaying(voice)) << "three lengths in";
    backend.SetLoop(voice, false);
    EXPECT_TRUE(RunUntil(backend, [&] { return !backend.IsPlaying(voice); }));
}

struct SilentCase {
    const char* Name;
    const char* Clip;
    // Has to agree with the clip's own length in the fixture: the test stops 0.01 s short of it
    // and then steps over it.
    double Length;
    bool LogsAnError;
};

class SilentClipTest : public SfmlAudioBackendTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentClipTest, PlaysSilenceForItsLengthOnTheFrameClock) {
    SfmlAudioBackend backend;
    const AudioClip& clip = Clip(GetParam().Clip);
    Engine::VoiceId first = backend.Play(clip, false, 1.0f);
    // A second voice of the same clip, to see that a file that won't decode is reported once and
    // not for each Play.
    Engine::VoiceId second = backend.Play(clip, false, 1.0f);
    // Neither clip gets a device voice, so this test needs no sound card and doesn't skip without
    // one.
    EXPECT_FALSE(backend.IsOnDevice(first));
    backend.Update(GetParam().Length - 0.01);
    EXPECT_TRUE(backend.IsPlaying(first));
    EXPECT_NEAR(backend.Position(first), GetParam().Length - 0.01, 1e-9);
    backend.Update(0.01);
    EXPECT_FALSE(backend.IsPlaying(first));
    EXPECT_FALSE(backend.IsPlaying(second));
    if (GetParam().LogsAnError) {
        ASSERT_EQ(log.Errors().size(), 1u) << "one line, however often it plays";
        EXPECT_NE(log.Errors()[0].find("broken.wav"), std::string::npos) << log.Errors()[0];
    } else {
        EXPECT_TRUE(log.Errors().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SilentClipTest,
                         ::testing::Values(SilentCase{"NoFile", "silent", 0.5, false},
                                           SilentCase{"FileThatWontDecode", "broken", 0.2, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SfmlAudioBackendTest, PauseHoldsEveryVoiceWhereItStands) {
    SfmlAudioBackend backend;
    if (!backend.HasDevice()) {
        GTEST_SKIP() << "no sound device, not even a null one";
    }
    // Looped so that it can't run out; the 0.15 s tone could otherwise end before the pause is
    // checked.
    Engine::VoiceId tone = backend.Play(Clip("tone"), true, 1.0f);
    Engine::VoiceId silent = backend.Play(Clip("silent"), false, 1.0f);
    auto start = Clock::now();
    RunUntil(backend, [&] { return Clock::now() - start > std::chrono::milliseconds(40); });
    backend.SetPaused(true);
    double toneAt = backend.Position(tone);
    double silentAt = backend.Position(silent);
    Engine::VoiceId waiting = backend.Play(Clip("tone"), false, 1.0f);
    // Both clocks get a chance to move a voice: real time for those on the device, and a full
    // second of Update for the silent one, twice its length.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    backend.Update(1.0);
    EXPECT_EQ(backend.VoiceCount(), 3u) << "paused voices are still playing";
    EXPECT_EQ(backend.Position(tone), toneAt);
    EXPECT_EQ(backend.Position(silent), silentAt);
    EXPECT_EQ(backend.Position(waiting), 0.0) << "a voice started in the pause waits at the start";

    backend.SetPaused(false);
    EXPECT_TRUE(RunUntil(backend, [&] {
        // The tone is compared with != because its loop may have wrapped round to an earlier
        // position than the one it was paused at.
        return backend.Position(silent) > silentAt && backend.Position(waiting) > 0.0 &&
               backend.Position(tone) != toneAt;
    })) << "every voice goes on after the pause";
}

TEST_F(SfmlAudioBackendTest, LongClipStreamsFromItsFileAndHoldsItsPlaceInThePause) {
    SfmlAudioBackend backend;
    if (!backend.HasDevice()) {
        GTEST_SKIP() << "no sound device, not even a null one";
    }
    // Half a second over the limit for streaming. Both files must be written before Clip asks the
    // database for `long`.
    dir.Write("sounds/long.wav", ToneWav(SfmlAudioBackend::STREAM_ABOVE_SECONDS + 0.5));
    dir.Write("sounds/long.json", R"({"type":"AudioClip","fields":{"file":"sounds/long.wav"}})");
    Engine::VoiceId shortVoice = backend.Play(Clip("tone"), true, 1.0f);
    Engine::VoiceId longVoice = backend.Play(Clip("long"), false, 1.0f);
    EXPECT_FALSE(backend.IsStreamed(shortVoice)) << "a short clip plays from its decoded buffer";
    ASSERT_TRUE(backend.IsStreamed(longVoice));
    // Waits until the stream is under way, so that the pause has a place other than the start to
    // hold.
    ASSERT_TRUE(RunUntil(backend, [&] { return backend.Position(longVoice) > 0.05; }));

    backend.SetPaused(true);
    double at = backend.Position(longVoice);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    backend.Update(1.0);
    EXPECT_TRUE(backend.IsPlaying(longVoice));
    EXPECT_EQ(backend.Position(longVoice), at);
    backend.SetPaused(false);
    EXPECT_TRUE(RunUntil(backend, [&] { return backend.Position(longVoice) > at; }));
    // Ends the voice by hand instead of sitting through the whole long clip.
    backend.Stop(longVoice);
    EXPECT_FALSE(backend.IsPlaying(longVoice));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SfmlAudioBackendTest, GainReachesTheDeviceVoiceHeldToFullScale) {
    SfmlAudioBackend backend;
    if (!backend.HasDevice()) {
        GTEST_SKIP() << "no sound device, not even a null one";
    }
    Engine::VoiceId voice = backend.Play(Clip("tone"), true, 0.5f);
    EXPECT_FLOAT_EQ(*backend.Gain(voice), 0.5f);
    backend.SetGain(voice, 0.125f);
    EXPECT_FLOAT_EQ(*backend.Gain(voice), 0.125f);
    // Over full scale is held to 1, not refused.
    backend.SetGain(voice, 3.0f);
    EXPECT_FLOAT_EQ(*backend.Gain(voice), 1.0f);
    backend.Stop(voice);
    // A stopped voice has no gain at all, which is not the same as a gain of 0; check before
    // dereferencing.
    EXPECT_FALSE(backend.Gain(voice).has_value());
    EXPECT_FALSE(backend.IsPlaying(voice));
    backend.SetGain(voice, 1.0f); // an ended voice is ignored
}

/// The desktop path end to end: a source in a world, through the game's mixer, on this backend.
class SfmlAudioSourceTest : public Testing::WorldFixture {
protected:
    SfmlAudioSourceTest() {
        dir.Write("tone.wav", ToneWav(0.15));
        dir.Write("tone.json", R"({"type":"AudioClip","fields":{"file":"tone.wav"}})");
        dir.Write("audio/GameMixer.json", R"({"type":"AudioMixer","fields":{
            "groups":[{"name":"Master"},{"name":"Sounds","parent":"Master","volume":-6}],
            "exposed":[{"name":"sounds_volume","group":"Sounds"}]}})");
        Engine::AssetDatabase::SetCurrent(&assets);
        auto backend = std::make_unique<SfmlAudioBackend>();
        // Taken before the move, since the listener owns the backend afterwards. It is good only
        // until the destructor sets another.
        sfml = backend.get();
        Engine::AudioListener::SetBackend(std::move(backend));
    }
    // The order matters: SetBackend throws while voices are playing, and a throw from a destructor
    // ends the program, so the source is stopped first.
    ~SfmlAudioSourceTest() override {
        if (source) {
            source->Stop();
        }
        Engine::AudioListener::SetBackend(nullptr);
        Engine::AssetDatabase::SetCurrent(nullptr);
    }

    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
    SfmlAudioBackend* sfml = nullptr;
    // Stays null when the test skips for want of a device, and the destructor then has nothing to
    // stop.
    Engine::AudioSource* source = nullptr;
};

TEST_F(SfmlAudioSourceTest, VoiceGainIsTheSourceVolumeTimesTheMixerChain) {
    if (!sfml->HasDevice()) {
        GTEST_SKIP() << "no sound device, not even a null one";
    }
    auto& mixer = assets.Get<Engine::AudioMixer>("audio/GameMixer");
    source = &world.CreateGameObject("Speaker").AddComponent<Engine::AudioSource>();
    source->SetClip(&assets.Get<AudioClip>("tone"));
    source->SetOutputGroup(mixer.FindGroup("Sounds"));
    source->SetVolume(0.5f);
    source->SetLoop(true);
    source->Play();
    ASSERT_EQ(sfml->VoiceCount(), 1u);
    Engine::VoiceId voice = sfml->Voices()[0];
    EXPECT_TRUE(sfml->IsOnDevice(voice));
    // 0.5 × 10^(−6/20) is about 0.251, from the −6 dB written for Sounds in the mixer file.
    EXPECT_NEAR(*sfml->Gain(voice), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-5);

    // The exposed value takes the place of the authored −6 dB and doesn't add to it: 0.5 × 0.1 =
    // 0.05, where −26 dB would give about 0.025.
    mixer.SetFloat("sounds_volume", -20.0f);
    Step();
    EXPECT_NEAR(*sfml->Gain(voice), 0.05f, 1e-5) << "the mixer's change reaches the device next frame";
    // Reaches the voice at once, without the Step that a change in the mixer needs.
    source->SetMute(true);
    EXPECT_EQ(*sfml->Gain(voice), 0.0f);
}

} // namespace
