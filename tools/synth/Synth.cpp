#include "Synth.hpp"

#include "Music.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <system_error>

namespace Tools::Synth {
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

double Time(size_t n) {
    return double(n) / SAMPLE_RATE;
}

/// Rises from 0 to 1 over `seconds` along half a cosine, so an edge doesn't click.
double Fade(double t, double seconds) {
    if (t <= 0.0) {
        return 0.0;
    }
    if (t >= seconds) {
        return 1.0;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * t / seconds);
}

/// Scales so the loudest sample is `peak` (of full scale) and rounds to 16 bits.
std::vector<int16_t> Quantize(const std::vector<double>& wave, double peak) {
    double loudest = 0.0;
    for (double x : wave) {
        loudest = std::max(loudest, std::abs(x));
    }
    double scale = loudest > 0.0 ? peak / loudest : 0.0;
    std::vector<int16_t> samples(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        samples[i] = int16_t(std::lround(std::clamp(wave[i] * scale, -1.0, 1.0) * 32767.0));
    }
    return samples;
}

void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += char((v >> (8 * i)) & 0xff);
    }
}

} // namespace

Sound EngineHum() {
    // A six-cylinder diesel at idle fires about 36 times a second. Every frequency below is a
    // multiple of 0.5 Hz, so each completes whole cycles in the 2 s and sample N is sample 0.
    constexpr double SECONDS = 2.0;
    constexpr double FIRING = 36.0;
    constexpr int PARTIALS = 10;
    Noise noise(0x5eed1);
    double phases[PARTIALS];
    for (double& phase : phases) {
        phase = std::numbers::pi * noise.Next();
    }
    std::vector<double> wave(SampleCount(SECONDS));
    for (size_t n = 0; n < wave.size(); ++n) {
        double t = Time(n);
        // The engine's speed wavers a little (1.5 Hz) and its loudness breathes (2 and 3.5 Hz).
        double waver = 0.35 * std::sin(TWO_PI * 1.5 * t);
        double breath = 1.0 + 0.12 * std::sin(TWO_PI * 2.0 * t + 0.3) + 0.05 * std::sin(TWO_PI * 3.5 * t);
        double x = 0.0;
        for (int k = 1; k <= PARTIALS; ++k) {
            double amplitude = (k == 2 ? 0.9 : k == 3 ? 0.7 : 1.0) / std::pow(double(k), 1.2);
            x += amplitude * std::sin(TWO_PI * FIRING * k * t + k * waver + phases[k - 1]);
        }
        // The four-stroke cycle makes every other firing a touch uneven: a half-rate rumble.
        x += 0.25 * std::sin(TWO_PI * FIRING * 0.5 * t + 0.5 * waver);
        wave[n] = x * breath;
    }
    return {"engine-hum.wav", Quantize(wave, 0.45)};
}

Sound CarAlarm() {
    // One second: 750 Hz for 0.48 s, a 20 ms glide up, 1000 Hz for 0.48 s, a 20 ms glide down;
    // 360 + 17.5 + 480 + 17.5 = 875 whole cycles, so the phase starts each second at 0 again.
    constexpr double SECONDS = 4.0;
    constexpr double LOW = 750.0;
    constexpr double HIGH = 1000.0;
    constexpr double HOLD = 0.48;
    constexpr double GLIDE = 0.02;
    constexpr double RAMP = (HIGH - LOW) / GLIDE; // Hz per second during a glide
    auto cycles = [&](double tau) {
        if (tau < HOLD) {
            return LOW * tau;
        }
        if (tau < HOLD + GLIDE) {
            double u = tau - HOLD;
            return LOW * HOLD + LOW * u + 0.5 * RAMP * u * u;
        }
        double up = LOW * HOLD + 0.5 * (LOW + HIGH) * GLIDE;
        if (tau < 2 * HOLD + GLIDE) {
            return up + HIGH * (tau - HOLD - GLIDE);
        }
        double u = tau - 2 * HOLD - GLIDE;
        return up + HIGH * HOLD + HIGH * u - 0.5 * RAMP * u * u;
    };
    std::vector<double> wave(SampleCount(SECONDS));
    for (size_t n = 0; n < wave.size(); ++n) {
        double tau = Time(n % SAMPLE_RATE);
        double c = cycles(tau);
        double theta = TWO_PI * (c - std::floor(c));
        // The first odd partials of a square wave: harsh enough to cut through, and no aliasing.
        wave[n] = std::sin(theta) + 0.33 * std::sin(3 * theta) + 0.2 * std::sin(5 * theta) +
                  0.14 * std::sin(7 * theta);
    }
    return {"alarm.wav", Quantize(wave, 0.6)};
}

Sound CollisionWarning() {
    constexpr double SECONDS = 0.6;
    constexpr double BEEP = 0.12;
    constexpr double EVERY = 0.2;
    constexpr double PITCH = 1500.0;
    std::vector<double> wave(SampleCount(SECONDS));
    for (size_t n = 0; n < wave.size(); ++n) {
        double t = Time(n);
        double local = std::fmod(t, EVERY);
        double envelope = local < BEEP ? Fade(local, 0.004) * Fade(BEEP - local, 0.008) : 0.0;
        wave[n] = envelope * (std::sin(TWO_PI * PITCH * t) + 0.25 * std::sin(TWO_PI * 2 * PITCH * t));
    }
    return {"collision-warning.wav", Quantize(wave, 0.6)};
}

Sound UiClick() {
    constexpr double SECONDS = 0.08;
    Noise noise(0xc11c);
    std::vector<double> wave(SampleCount(SECONDS));
    for (size_t n = 0; n < wave.size(); ++n) {
        double t = Time(n);
        double tone = std::exp(-t / 0.006) *
                      (0.7 * std::sin(TWO_PI * 2200.0 * t) + 0.3 * std::sin(TWO_PI * 3400.0 * t));
        double tick = 0.4 * std::exp(-t / 0.0015) * noise.Next();
        // A fraction of a millisecond in, and silence by the end, so neither edge pops.
        wave[n] = (tone + tick) * Fade(t, 0.0003) * Fade(SECONDS - t, 0.01);
    }
    return {"click.wav", Quantize(wave, 0.5)};
}

namespace {

/// The parking sensor's voice: a 2 kHz sine with a touch of its octave, so it reads as an
/// electronic pip rather than a whistle and sits apart from the 1.5 kHz collision warning.
constexpr double PARKING_PITCH = 2000.0;

double ParkingVoice(double t) {
    return std::sin(TWO_PI * PARKING_PITCH * t) + 0.2 * std::sin(TWO_PI * 2 * PARKING_PITCH * t);
}

} // namespace

Sound ParkingBeep() {
    constexpr double SECONDS = 0.07;
    std::vector<double> wave(SampleCount(SECONDS));
    for (size_t n = 0; n < wave.size(); ++n) {
        double t = Time(n);
        wave[n] = ParkingVoice(t) * Fade(t, 0.004) * Fade(SECONDS - t, 0.012);
    }
    return {"parking-beep.wav", Quantize(wave, 0.5)};
}

Sound ParkingTone() {
    // 0.5 s holds 1000 cycles of 2 kHz and 2000 of 4 kHz: the last sample runs on into the first.
    constexpr double SECONDS = 0.5;
    std::vector<double> wave(SampleCount(SECONDS));
    for (size_t n = 0; n < wave.size(); ++n) {
        wave[n] = ParkingVoice(Time(n));
    }
    return {"parking-tone.wav", Quantize(wave, 0.5)};
}

std::vector<Sound> GameSounds() {
    std::vector<Sound> sounds = MusicSounds();
    sounds.push_back(EngineHum());
    sounds.push_back(CarAlarm());
    sounds.push_back(CollisionWarning());
    sounds.push_back(UiClick());
    sounds.push_back(ParkingBeep());
    sounds.push_back(ParkingTone());
    return sounds;
}

std::string WavBytes(const std::vector<int16_t>& samples) {
    constexpr uint16_t CHANNELS = 1;
    constexpr uint16_t BITS = 16;
    constexpr uint16_t BLOCK = CHANNELS * BITS / 8;
    uint32_t dataBytes = uint32_t(samples.size() * BLOCK);
    std::string out = "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, CHANNELS);
    PutU32(out, SAMPLE_RATE);
    PutU32(out, SAMPLE_RATE * BLOCK);
    PutU16(out, BLOCK);
    PutU16(out, BITS);
    out += "data";
    PutU32(out, dataBytes);
    out.reserve(out.size() + dataBytes);
    for (int16_t s : samples) {
        PutU16(out, uint16_t(s));
    }
    return out;
}

bool WriteGameSounds(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "can't make the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    for (const Sound& sound : GameSounds()) {
        std::filesystem::path file = folder / sound.Name;
        std::filesystem::path part = folder / (sound.Name + ".part");
        std::string bytes = WavBytes(sound.Samples);
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            out.close();
            if (!out) {
                error = "can't write " + part.string();
                std::filesystem::remove(part, ec);
                return false;
            }
        }
        std::filesystem::rename(part, file, ec);
        if (ec) {
            error = "can't move " + part.string() + " to " + file.string() + ": " + ec.message();
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    return true;
}

} // namespace Tools::Synth
