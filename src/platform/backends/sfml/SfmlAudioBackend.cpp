#include "platform/backends/sfml/SfmlAudioBackend.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/backends/headless/HeadlessAudioBackend.hpp"
#include "platform/engine/Log.hpp"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>
#include <nlohmann/json.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace Engine::Sfml {
namespace {

/// Collects what SFML writes to its error stream while it lives, so a failure becomes one log
/// line of ours instead of loose text on stderr.
class SfmlErrors {
public:
    SfmlErrors()
        : _previous(sf::err().rdbuf(_text.rdbuf())) {}
    ~SfmlErrors() { sf::err().rdbuf(_previous); }
    SfmlErrors(const SfmlErrors&) = delete;
    SfmlErrors& operator=(const SfmlErrors&) = delete;

    /// The first line written, the one that says what failed (OpenAL's follow-ups only repeat it).
    std::string Text() const {
        std::istringstream lines(_text.str());
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) {
                return line;
            }
        }
        return {};
    }

private:
    std::ostringstream _text;
    std::streambuf* _previous;
};

/// Whether the device SFML opened is OpenAL Soft's null output. Asked of OpenAL itself, which
/// SFML has loaded: the engine needs no OpenAL headers or link of its own for one question.
bool OpenedTheNullOutput() {
    void* openal = dlopen("libopenal.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!openal) {
        return false;
    }
    using CurrentContext = void* (*)();
    using ContextsDevice = void* (*)(void*);
    using GetString = const char* (*)(void*, int);
    auto current = reinterpret_cast<CurrentContext>(dlsym(openal, "alcGetCurrentContext"));
    auto deviceOf = reinterpret_cast<ContextsDevice>(dlsym(openal, "alcGetContextsDevice"));
    auto getString = reinterpret_cast<GetString>(dlsym(openal, "alcGetString"));
    bool null = false;
    if (current && deviceOf && getString) {
        void* context = current();
        void* device = context ? deviceOf(context) : nullptr;
        // With a device, the name that device was opened under (the plain device specifier
        // gives the library's name for any device).
        constexpr int ALC_ALL_DEVICES_SPECIFIER = 0x1013;
        const char* name = device ? getString(device, ALC_ALL_DEVICES_SPECIFIER) : nullptr;
        // The name OpenAL Soft gives its null output.
        null = name && std::string_view(name) == "No Output";
    }
    dlclose(openal);
    return null;
}

/// SFML's volume is a percentage; the device can't play louder than full scale.
float ToVolume(float gain) {
    return std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f) * 100.0f;
}

} // namespace

bool PrepareQuietAudioDevice() {
    std::error_code error;
    if (std::filesystem::exists("/dev/snd", error) || std::getenv("ALSOFT_DRIVERS")) {
        return false;
    }
    // PulseAudio first: a sound server reached over a socket still plays where there is no card.
    return setenv("ALSOFT_DRIVERS", "pulse,null", 0) == 0;
}

struct SfmlAudioBackend::State {
    struct Voice {
        VoiceId Id = NO_VOICE;
        /// The device's voice from a decoded buffer; null for a streamed one or one that keeps
        /// time on the clock.
        std::unique_ptr<sf::Sound> Sound;
        /// The device's voice streamed from its file; null for the others.
        std::unique_ptr<sf::Music> Stream;
        /// The clock's voice when neither plays on the device.
        VoiceId Clock = NO_VOICE;

        /// The device's voice, of either kind; null for a clock voice.
        sf::SoundSource* Device() const {
            return Sound ? static_cast<sf::SoundSource*>(Sound.get()) : Stream.get();
        }
        double Offset() const {
            return Sound ? Sound->getPlayingOffset().asSeconds() : Stream->getPlayingOffset().asSeconds();
        }
        void SetLoop(bool loop) {
            if (Sound) {
                Sound->setLoop(loop);
            } else if (Stream) {
                Stream->setLoop(loop);
            }
        }
        /// False while a device voice waits, unstarted, in the pause it was created in.
        bool Started = false;
    };

    // Declared first so it goes last: while any SFML audio object lives, SFML keeps the device
    // open, and this one lives as long as the backend (or until the device is given up).
    std::optional<sf::SoundBuffer> KeepDeviceOpen{std::in_place};
    bool HasDevice = false;
    bool NullOutput = false;
    /// Decoded files by path; null for a file that wouldn't decode (tried once, logged once).
    std::map<std::filesystem::path, std::unique_ptr<sf::SoundBuffer>> Buffers;
    /// Silent voices keep exact time here, the same way as in a headless run.
    HeadlessAudioBackend Clock;
    /// Sorted by id: ids only grow.
    std::vector<Voice> Voices;
    VoiceId NextId = 1;
    bool Paused = false;

    const Voice* Find(VoiceId id) const {
        auto it = std::lower_bound(Voices.begin(), Voices.end(), id,
                                   [](const Voice& v, VoiceId voiceId) { return v.Id < voiceId; });
        return it != Voices.end() && it->Id == id ? &*it : nullptr;
    }
    Voice* Find(VoiceId id) { return const_cast<Voice*>(std::as_const(*this).Find(id)); }

    const sf::SoundBuffer* BufferFor(const AudioClip& clip) {
        if (!HasDevice || clip.FilePath().empty()) {
            return nullptr;
        }
        auto [it, added] = Buffers.try_emplace(clip.FilePath());
        if (added) {
            auto buffer = std::make_unique<sf::SoundBuffer>();
            SfmlErrors errors;
            if (buffer->loadFromFile(clip.FilePath().string()) && buffer->getSampleCount() > 0) {
                it->second = std::move(buffer);
            } else {
                Log::Error("Can't decode the sound " + clip.FilePath().string() + " (" + errors.Text() +
                           "): clip " + clip.Id() + " plays as silence");
            }
        }
        return it->second.get();
    }
};

SfmlAudioBackend::SfmlAudioBackend(NullOutput nullOutput) {
    PrepareQuietAudioDevice();
    SfmlErrors errors;
    _state = std::make_unique<State>(); // opens the device
    // A silent probe: SFML doesn't say whether the device opened, but a sound plays only if it did.
    std::array<sf::Int16, 64> silence{};
    if (_state->KeepDeviceOpen->loadFromSamples(silence.data(), silence.size(), 1, 44100)) {
        sf::Sound probe(*_state->KeepDeviceOpen);
        probe.setVolume(0.0f);
        probe.play();
        _state->HasDevice = probe.getStatus() == sf::Sound::Playing;
        probe.stop();
    }
    _state->NullOutput = _state->HasDevice && OpenedTheNullOutput();
    if (_state->NullOutput && nullOutput == NullOutput::IsNoDevice) {
        // The last SFML audio object going closes the device.
        _state->KeepDeviceOpen.reset();
        _state->HasDevice = false;
        _state->NullOutput = false;
        Log::Info("No sound device (only a null output, which plays into nothing): the game plays without "
                  "sound");
        return;
    }
    if (!_state->HasDevice) {
        std::string why = errors.Text();
        Log::Info("No sound device" + (why.empty() ? std::string() : " (" + why + ")") +
                  ": the game plays without sound");
    }
}

SfmlAudioBackend::~SfmlAudioBackend() {
    // Without a device, SFML complains about every object it lets go; there is nothing to tell.
    SfmlErrors errors;
    _state.reset();
}

VoiceId SfmlAudioBackend::Play(const AudioClip& clip, bool loop, float gain) {
    State& s = *_state;
    State::Voice voice;
    voice.Id = s.NextId++;
    SfmlErrors errors;
    if (ShouldStream(clip)) {
        if (s.HasDevice) {
            auto stream = std::make_unique<sf::Music>();
            if (stream->openFromFile(clip.FilePath().string())) {
                voice.Stream = std::move(stream);
            } else {
                Log::Error("Can't stream the sound " + clip.FilePath().string() + " (" + errors.Text() +
                           "): clip " + clip.Id() + " plays as silence");
            }
        }
    } else if (const sf::SoundBuffer* buffer = s.BufferFor(clip)) {
        voice.Sound = std::make_unique<sf::Sound>(*buffer);
    }
    if (sf::SoundSource* device = voice.Device()) {
        // Sound in this game is not placed in the world: every voice sounds at the listener.
        device->setRelativeToListener(true);
        voice.SetLoop(loop);
        device->setVolume(ToVolume(gain));
        if (!s.Paused) {
            device->play();
            voice.Started = true;
            if (device->getStatus() != sf::SoundSource::Playing) {
                // Out of device voices, most likely: the clip still runs its length, silently.
                Log::Error("The sound device refused clip " + clip.Id() + " (" + errors.Text() +
                           "): it plays as silence");
                voice.Sound.reset();
                voice.Stream.reset();
                voice.Started = false;
            }
        }
    }
    if (!voice.Device()) {
        voice.Clock = s.Clock.Play(clip, loop, gain);
    }
    s.Voices.push_back(std::move(voice));
    return s.Voices.back().Id;
}

void SfmlAudioBackend::Stop(VoiceId voice) {
    State& s = *_state;
    State::Voice* v = s.Find(voice);
    if (!v) {
        return;
    }
    if (sf::SoundSource* device = v->Device()) {
        device->stop();
    } else {
        s.Clock.Stop(v->Clock);
    }
    s.Voices.erase(s.Voices.begin() + (v - s.Voices.data()));
}

bool SfmlAudioBackend::IsPlaying(VoiceId voice) const {
    return _state->Find(voice) != nullptr;
}

double SfmlAudioBackend::Position(VoiceId voice) const {
    const State::Voice* v = _state->Find(voice);
    if (!v) {
        return 0.0;
    }
    if (!v->Device()) {
        return _state->Clock.Position(v->Clock);
    }
    return v->Started ? v->Offset() : 0.0;
}

void SfmlAudioBackend::SetGain(VoiceId voice, float gain) {
    State::Voice* v = _state->Find(voice);
    if (!v) {
        return;
    }
    if (sf::SoundSource* device = v->Device()) {
        device->setVolume(ToVolume(gain));
    } else {
        _state->Clock.SetGain(v->Clock, gain);
    }
}

void SfmlAudioBackend::SetLoop(VoiceId voice, bool loop) {
    State::Voice* v = _state->Find(voice);
    if (!v) {
        return;
    }
    if (v->Device()) {
        v->SetLoop(loop);
    } else {
        _state->Clock.SetLoop(v->Clock, loop);
    }
}

void SfmlAudioBackend::SetPaused(bool paused) {
    State& s = *_state;
    if (s.Paused == paused) {
        return;
    }
    s.Paused = paused;
    s.Clock.SetPaused(paused);
    for (State::Voice& v : s.Voices) {
        sf::SoundSource* device = v.Device();
        if (!device) {
            continue;
        }
        if (paused && device->getStatus() == sf::SoundSource::Playing) {
            device->pause();
        } else if (!paused && (!v.Started || device->getStatus() == sf::SoundSource::Paused)) {
            device->play();
            v.Started = true;
        }
    }
}

bool SfmlAudioBackend::IsPaused() const {
    return _state->Paused;
}

void SfmlAudioBackend::Update(double unscaledSeconds) {
    State& s = *_state;
    s.Clock.Update(unscaledSeconds);
    // A device voice that has stopped by itself has run out, pause or not: a paused one would
    // read Paused, an unstarted one is not Started.
    std::erase_if(s.Voices, [&s](const State::Voice& v) {
        sf::SoundSource* device = v.Device();
        return device ? v.Started && device->getStatus() == sf::SoundSource::Stopped
                      : !s.Clock.IsPlaying(v.Clock);
    });
}

size_t SfmlAudioBackend::VoiceCount() const {
    return _state->Voices.size();
}

bool SfmlAudioBackend::HasDevice() const {
    return _state->HasDevice;
}

bool SfmlAudioBackend::PlaysIntoNothing() const {
    return _state->NullOutput;
}

bool SfmlAudioBackend::IsOnDevice(VoiceId voice) const {
    const State::Voice* v = _state->Find(voice);
    return v && v->Device();
}

std::optional<float> SfmlAudioBackend::Gain(VoiceId voice) const {
    const State::Voice* v = _state->Find(voice);
    if (!v) {
        return std::nullopt;
    }
    if (sf::SoundSource* device = v->Device()) {
        return device->getVolume() / 100.0f;
    }
    const HeadlessAudioBackend::Voice* clock = _state->Clock.Find(v->Clock);
    return clock ? std::optional<float>(clock->Gain) : std::nullopt;
}

bool SfmlAudioBackend::ShouldStream(const AudioClip& clip) {
    return !clip.FilePath().empty() && clip.Length() > STREAM_ABOVE_SECONDS;
}

bool SfmlAudioBackend::IsStreamed(VoiceId voice) const {
    const State::Voice* v = _state->Find(voice);
    return v && v->Stream;
}

std::vector<VoiceId> SfmlAudioBackend::Voices() const {
    std::vector<VoiceId> ids;
    for (const State::Voice& v : _state->Voices) {
        ids.push_back(v.Id);
    }
    return ids;
}

} // namespace Engine::Sfml
