#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Tools::Synth {

/// Every sound is 16-bit mono PCM at this rate.
inline constexpr int SAMPLE_RATE = 44100;

/// Samples in `seconds`, rounded.
inline size_t SampleCount(double seconds) {
    return size_t(std::lround(seconds * SAMPLE_RATE));
}

/// A small fixed-seed generator: the same numbers on every run and every standard library.
class Noise {
public:
    explicit Noise(uint32_t seed)
        : _state(seed) {}
    /// Evenly spread in [-1, 1).
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return double(_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t _state;
};

/// One sound the game plays, as made by the synthesiser.
struct Sound {
    /// Its file name, e.g. `alarm.wav`; the clip asset names it as `sounds/<name>`.
    std::string Name;
    std::vector<int16_t> Samples;

    double Seconds() const { return double(Samples.size()) / SAMPLE_RATE; }
};

/// A low, slowly wavering engine note, 2 s; every partial and every modulation completes a whole
/// number of cycles, so the end runs on into the start with no seam.
Sound EngineHum();
/// A two-tone siren (750 Hz and 1000 Hz, half a second each, gliding between), 4 s, loopable.
Sound CarAlarm();
/// Three short high beeps, 0.6 s.
Sound CollisionWarning();
/// A short tick for buttons, 0.08 s.
Sound UiClick();
/// The parking sensor's beep: one soft-edged 2 kHz pip, 0.07 s.
Sound ParkingBeep();
/// The parking sensor's steady tone at the beep's pitch, 0.5 s, loopable (whole cycles, no
/// fades), for when the bus is all but touching.
Sound ParkingTone();

/// The music and the ambient bed (Music.hpp), then every sound above, in that order. The same
/// bytes on every run: no clock, no global random state.
std::vector<Sound> GameSounds();

/// A complete RIFF/WAVE file (44-byte header, "fmt " PCM mono 16-bit, "data"), little-endian.
std::string WavBytes(const std::vector<int16_t>& samples);

/// Writes every sound into `folder` (making it as needed), each through a temporary file
/// renamed into place, so a failed run never leaves half a file. False, with `error` saying
/// which file and why, on the first failure.
bool WriteGameSounds(const std::filesystem::path& folder, std::string& error);

} // namespace Tools::Synth
