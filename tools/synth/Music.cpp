#include "Music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace Tools::Synth {
namespace {

constexpr double PI = std::numbers::pi;

/// A sine looked up in a table, by cycles rather than radians: minutes of several voices
/// synthesise in a moment this way, even in a debug build.
class SineTable {
public:
    static constexpr int SIZE = 4096;
    SineTable() {
        for (int i = 0; i <= SIZE; ++i) {
            _table[size_t(i)] = std::sin(2.0 * PI * i / SIZE);
        }
    }
    double operator()(double cycles) const {
        double x = (cycles - std::floor(cycles)) * SIZE;
        auto i = size_t(x);
        double f = x - double(i);
        return _table[i] + f * (_table[i + 1] - _table[i]);
    }

private:
    std::array<double, SIZE + 1> _table{};
};

double Sine(double cycles) {
    static const SineTable table;
    return table(cycles);
}

double Hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

/// Adds `voice(t)`, t in seconds from the voice's start, over `seconds` from `start` on. With
/// `wrap`, what runs past the end goes round to the beginning (a loop); otherwise it is cut.
template <class Voice>
void Add(std::vector<double>& wave, double start, double seconds, Voice&& voice, bool wrap = false) {
    size_t first = SampleCount(start);
    size_t count = SampleCount(seconds);
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= wave.size()) {
            if (!wrap) {
                break;
            }
            at %= wave.size();
        }
        wave[at] += voice(double(i) / SAMPLE_RATE);
    }
}

/// Rises over `attack`, holds, and falls to 0 over the last `release` of `length` seconds.
double Envelope(double t, double attack, double length, double release) {
    if (t < 0.0 || t >= length) {
        return 0.0;
    }
    double rise = t < attack ? t / attack : 1.0;
    double fall = t > length - release ? (length - t) / release : 1.0;
    return rise * fall;
}

// Instruments: t is seconds since the note began, f its pitch in Hz.

/// A soft string pad: two slightly detuned saws with their upper partials rolled off.
double Pad(double t, double f) {
    double x = 0.0;
    for (int k = 1; k <= 5; ++k) {
        double a = 1.0 / (k * std::sqrt(double(k)));
        x += a * (Sine(f * 1.0025 * k * t) + Sine(f * 0.9975 * k * t + 0.25 * k));
    }
    return 0.5 * x;
}

/// A round picked bass: fundamental, a little second and third, dying away.
double Bass(double t, double f, double length) {
    double envelope = Envelope(t, 0.006, length, 0.03) * std::exp(-t / 0.45);
    return envelope * (Sine(f * t) + 0.45 * Sine(2 * f * t) + 0.15 * Sine(3 * f * t));
}

/// A plucked, bright note whose upper partials fade first.
double Pluck(double t, double f) {
    double x = 0.0;
    for (int k = 1; k <= 4; ++k) {
        x += std::exp(-t * (3.0 + 5.0 * k)) / k * Sine(f * k * t);
    }
    return std::min(1.0, t / 0.003) * x;
}

/// An electric-piano bell for the tune: a sine with a quickly fading metallic partial.
double Bell(double t, double f, double length) {
    double body = Sine(f * t) + 0.3 * Sine(2 * f * t);
    double tine = 0.35 * std::exp(-t / 0.08) * Sine(3.5 * f * t);
    return Envelope(t, 0.004, length, 0.05) * std::exp(-t / 1.2) * (body + tine);
}

/// A kick drum: a sine sweeping down from 150 Hz to 50 Hz in a few tens of milliseconds.
double Kick(double t) {
    double cycles = 50.0 * t + 100.0 * 0.035 * (1.0 - std::exp(-t / 0.035));
    return std::min(1.0, t / 0.002) * std::exp(-t / 0.16) * Sine(cycles);
}

/// A snare: a noise burst over a short low tone.
double Snare(double t, double noise) {
    return std::min(1.0, t / 0.001) *
           (0.7 * std::exp(-t / 0.07) * noise + 0.5 * std::exp(-t / 0.05) * Sine(185.0 * t));
}

double Rms(const std::vector<double>& wave) {
    double sum = 0.0;
    for (double x : wave) {
        sum += x * x;
    }
    return wave.empty() ? 0.0 : std::sqrt(sum / double(wave.size()));
}

/// Brings the whole wave to `rmsDbfs` and keeps every sample below MUSIC_PEAK_DBFS with a soft
/// knee (the rare drum peak is rounded off instead of clipped), then rounds to 16 bits.
std::vector<int16_t> Master(std::vector<double> wave, double rmsDbfs) {
    const double ceiling = std::pow(10.0, MUSIC_PEAK_DBFS / 20.0);
    const double knee = 0.8 * ceiling;
    const double target = std::pow(10.0, rmsDbfs / 20.0);
    // The knee takes a little off the RMS: two rounds bring it back within a hair.
    for (int round = 0; round < 2; ++round) {
        double rms = Rms(wave);
        double scale = rms > 0.0 ? target / rms : 0.0;
        for (double& x : wave) {
            double y = std::abs(x * scale);
            if (y > knee) {
                y = knee + (ceiling - knee) * std::tanh((y - knee) / (ceiling - knee));
            }
            x = std::copysign(y, x);
        }
    }
    std::vector<int16_t> samples(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        samples[i] = int16_t(std::lround(std::clamp(wave[i], -1.0, 1.0) * 32767.0));
    }
    return samples;
}

/// One menu track, described the way a musician would sketch it: a tempo, a chord for each
/// bar (cycled) and one-bar patterns of sixteen steps for the drums, the bass and the
/// arpeggio, and a two-bar tune. The arrangement grows and thins out by itself: pads alone,
/// then bass and drums, then the arpeggio, a break without drums, everything with the tune,
/// and an outro that fades.
struct Style {
    std::string Name;
    double Bpm;
    int Bars;
    /// Seconds after the last bar, for the last notes to ring out.
    double Tail;
    /// Per bar: the bass root, then three chord tones (MIDI notes).
    std::vector<std::array<int, 4>> Chords;
    /// 16 steps each: 'x' a hit, 'o' an accented one, '.' nothing.
    std::string Kick, Snare, Hat;
    /// 16 steps: 'r' root, 'f' fifth, 'o' octave up, '.' nothing; a note lasts to the next one.
    std::string BassLine;
    /// 16 steps: '0'–'2' a chord tone an octave up, '3' the first one two octaves up, '.' nothing.
    std::string Arp;
    /// 32 steps over two bars: '0'–'3' as for the arpeggio, '-' holds the note, '.' rests.
    std::string Tune;
    /// How late the off sixteenths come, as a share of a step: 0 straight, 1/3 swung.
    double Swing = 0.0;
    uint32_t Seed = 1;
};

struct Sections {
    bool Bass, Drums, Arp, Tune, Outro;
};

Sections SectionOf(int bar, int bars) {
    int body = bars - 8;
    int grooveEnd = 4 + int(std::lround(body * 0.35));
    int arpEnd = 4 + int(std::lround(body * 0.65));
    int breakEnd = arpEnd + 4;
    int outro = bars - 4;
    if (bar < 4) {
        return {false, false, false, false, false};
    }
    if (bar >= outro) {
        return {true, false, false, false, true};
    }
    if (bar < grooveEnd) {
        return {true, true, false, false, false};
    }
    if (bar < arpEnd) {
        return {true, true, true, false, false};
    }
    if (bar < breakEnd) {
        return {false, false, true, false, false};
    }
    return {true, true, true, true, false};
}

int ChordTone(const std::array<int, 4>& chord, char symbol) {
    int index = symbol - '0';
    return index < 3 ? chord[size_t(index + 1)] + 12 : chord[1] + 24;
}

Sound Render(const Style& style) {
    const double beat = 60.0 / style.Bpm;
    const double bar = 4.0 * beat;
    const double step = beat / 4.0;
    const double length = style.Bars * bar + style.Tail;
    std::vector<double> mix(SampleCount(length), 0.0);
    std::vector<double> echoed(mix.size(), 0.0);
    Noise noise(style.Seed);
    auto stepTime = [&](int barIndex, int s) {
        return barIndex * bar + s * step + (s % 2 == 1 ? style.Swing * step : 0.0);
    };
    // A touch of life: no two hits quite the same strength.
    auto humanise = [&noise] { return 1.0 + 0.12 * noise.Next(); };

    for (int b = 0; b < style.Bars; ++b) {
        const std::array<int, 4>& chord = style.Chords[size_t(b) % style.Chords.size()];
        Sections on = SectionOf(b, style.Bars);
        double start = b * bar;

        // Pads: one held chord a bar, overlapping the next a little.
        for (int k = 1; k <= 3; ++k) {
            double f = Hz(chord[size_t(k)]);
            Add(mix, start, bar + 0.35,
                [f, bar](double t) { return 0.09 * Envelope(t, 0.35, bar + 0.35, 0.6) * Pad(t, f); });
        }
        if (b >= 2 && b < 4) {
            // The intro's closing bars bring in a quiet hat.
            for (int s = 0; s < 16; s += 2) {
                Add(mix, stepTime(b, s), 0.06,
                    [&noise](double t) { return 0.04 * std::exp(-t / 0.02) * noise.Next(); });
            }
        }

        if (on.Bass) {
            for (int s = 0; s < 16; ++s) {
                char symbol = style.BassLine[size_t(s)];
                if (symbol == '.') {
                    continue;
                }
                int next = s + 1;
                while (next < 16 && style.BassLine[size_t(next)] == '.') {
                    ++next;
                }
                int note = symbol == 'f' ? chord[0] + 7 : symbol == 'o' ? chord[0] + 12 : chord[0];
                double f = Hz(note);
                double duration = (next - s) * step * 0.92;
                double level = 0.32 * humanise() * (on.Outro ? 0.8 : 1.0);
                Add(mix, stepTime(b, s), duration,
                    [f, duration, level](double t) { return level * Bass(t, f, duration); });
            }
        }

        if (on.Drums) {
            for (int s = 0; s < 16; ++s) {
                double at = stepTime(b, s);
                if (style.Kick[size_t(s)] != '.') {
                    double level = 0.55 * humanise();
                    Add(mix, at, 0.45, [level](double t) { return level * Kick(t); });
                }
                if (style.Snare[size_t(s)] != '.') {
                    double level = 0.28 * humanise();
                    Add(mix, at, 0.3, [level, &noise](double t) { return level * Snare(t, noise.Next()); });
                }
                if (char hat = style.Hat[size_t(s)]; hat != '.') {
                    double level = (hat == 'o' ? 0.07 : 0.04) * humanise();
                    double decay = hat == 'o' ? 0.06 : 0.022;
                    // The difference of two noise samples leaves the hiss and drops the body.
                    Add(mix, at, 0.2, [level, decay, &noise, last = 0.0](double t) mutable {
                        double n = noise.Next();
                        double x = n - last;
                        last = n;
                        return level * std::exp(-t / decay) * x;
                    });
                }
            }
        } else if (on.Outro && b < style.Bars - 1) {
            // The outro keeps a heartbeat on the first beat.
            Add(mix, start, 0.45, [](double t) { return 0.4 * Kick(t); });
        }

        if (on.Arp) {
            for (int s = 0; s < 16; ++s) {
                char symbol = style.Arp[size_t(s)];
                if (symbol == '.') {
                    continue;
                }
                double f = Hz(ChordTone(chord, symbol));
                double level = 0.10 * humanise();
                Add(echoed, stepTime(b, s), 0.6, [f, level](double t) { return level * Pluck(t, f); });
            }
        }

        if (on.Tune) {
            int half = b % 2 == 0 ? 0 : 16;
            for (int s = 0; s < 16; ++s) {
                char symbol = style.Tune[size_t(half + s)];
                if (symbol < '0' || symbol > '3') {
                    continue;
                }
                int end = half + s + 1;
                while (end < 32 && style.Tune[size_t(end)] == '-') {
                    ++end;
                }
                double f = Hz(ChordTone(chord, symbol));
                double duration = (end - half - s) * step;
                Add(echoed, stepTime(b, s), duration,
                    [f, duration](double t) { return 0.16 * Bell(t, f, duration); });
            }
        }
    }

    // A dotted-eighth echo gives the arpeggio and the tune their room.
    size_t delay = SampleCount(3.0 * step);
    for (size_t i = delay; i < echoed.size(); ++i) {
        echoed[i] += 0.32 * echoed[i - delay];
    }
    // Fade in over 10 ms; fade out from the outro to the end.
    double fadeFrom = (style.Bars - 4) * bar;
    for (size_t i = 0; i < mix.size(); ++i) {
        double t = double(i) / SAMPLE_RATE;
        double gain = std::min(1.0, t / 0.01);
        if (t > fadeFrom) {
            gain *= 0.5 + 0.5 * std::cos(PI * (t - fadeFrom) / (length - fadeFrom));
        }
        mix[i] = gain * (mix[i] + echoed[i]);
    }
    return {style.Name, Master(std::move(mix), MUSIC_RMS_DBFS)};
}

/// One-pole low-pass coefficient for a corner at `hz`.
double LowPass(double hz) {
    return 1.0 - std::exp(-2.0 * PI * hz / SAMPLE_RATE);
}

/// White noise through two one-pole low-passes at `lowHz` and `highHz`, keeping what lies
/// between them. The filters run over the buffer twice and keep the second pass, so the result
/// is periodic: its end runs on into its start.
std::vector<double> LoopedBand(size_t samples, double lowHz, double highHz, uint32_t seed) {
    Noise noise(seed);
    std::vector<double> white(samples);
    for (double& x : white) {
        x = noise.Next();
    }
    std::vector<double> band(samples);
    double low = 0.0;
    double high = 0.0;
    double a = LowPass(lowHz);
    double b = LowPass(highHz);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < samples; ++i) {
            low += a * (white[i] - low);
            high += b * (white[i] - high);
            band[i] = lowHz > 0.0 ? high - low : high;
        }
    }
    return band;
}

} // namespace

Sound MenuTrack1() {
    Style style;
    style.Name = "menu-1.wav";
    style.Bpm = 100.0;
    style.Bars = 36;
    style.Tail = 1.6;
    // C G Am F, then Am F C G.
    style.Chords = {{36, 55, 60, 64}, {43, 55, 59, 62}, {45, 57, 60, 64}, {41, 57, 60, 65},
                    {45, 57, 60, 64}, {41, 57, 60, 65}, {36, 55, 60, 64}, {43, 55, 59, 62}};
    style.Kick = "x.......x.x.....";
    style.Snare = "....x.......x...";
    style.Hat = "x.x.x.x.x.x.x.xo";
    style.BassLine = "r..r..f.r..o..f.";
    style.Arp = "0.1.2.3.2.1.0.1.";
    style.Tune = "3-----2-1---0-----1-2---3-------";
    style.Seed = 0x0d3b07;
    return Render(style);
}

Sound MenuTrack2() {
    Style style;
    style.Name = "menu-2.wav";
    style.Bpm = 120.0;
    style.Bars = 44;
    style.Tail = 2.0;
    // Am F C G, then Am F G E.
    style.Chords = {{45, 57, 60, 64}, {41, 57, 60, 65}, {36, 55, 60, 64}, {43, 55, 59, 62},
                    {45, 57, 60, 64}, {41, 57, 60, 65}, {43, 55, 59, 62}, {40, 56, 59, 64}};
    style.Kick = "x...x...x...x...";
    style.Snare = "....x.......x..x";
    style.Hat = "xxoxxxoxxxoxxxox";
    style.BassLine = "r.rr.r.rr.rf.r.o";
    style.Arp = "0120312031203120";
    style.Tune = "0---1---2---3-2-1---0-------2-1-";
    style.Seed = 0x2a5b11;
    return Render(style);
}

Sound MenuTrack3() {
    Style style;
    style.Name = "menu-3.wav";
    style.Bpm = 80.0;
    style.Bars = 32;
    style.Tail = 2.0;
    // Dm7 G7 Cmaj7 Am7, then Dm7 G7 Em7 A7.
    style.Chords = {{38, 53, 57, 60}, {43, 53, 59, 62}, {36, 55, 59, 64}, {45, 55, 60, 64},
                    {38, 53, 57, 60}, {43, 53, 59, 62}, {40, 55, 59, 62}, {45, 55, 61, 64}};
    style.Kick = "x.....x...x.....";
    style.Snare = "....x.......x...";
    style.Hat = "x.xox.xox.xox.xo";
    style.BassLine = "r...f...o...f...";
    style.Arp = "0..1..2..3..2...";
    style.Tune = "2-----1-0-------3---2-1-0-------";
    style.Swing = 1.0 / 3.0;
    style.Seed = 0x70b05e;
    return Render(style);
}

Sound CityAmbient() {
    constexpr double SECONDS = 30.0;
    const size_t samples = SampleCount(SECONDS);
    // The city far away: a low rumble and a band of hiss, each breathing slowly in whole cycles
    // of the loop.
    std::vector<double> rumble = LoopedBand(samples, 0.0, 110.0, 0xc17e);
    std::vector<double> hiss = LoopedBand(samples, 350.0, 1400.0, 0x5155);
    std::vector<double> tyres = LoopedBand(samples, 500.0, 2500.0, 0x7e2e);
    std::vector<double> wave(samples);
    for (size_t i = 0; i < samples; ++i) {
        double t = double(i) / SAMPLE_RATE;
        double swell = 0.85 + 0.15 * std::sin(2.0 * PI * 3.0 * t / SECONDS);
        double drift = 0.75 + 0.25 * std::sin(2.0 * PI * 2.0 * t / SECONDS + 1.0);
        wave[i] = 6.0 * swell * rumble[i] + 2.2 * drift * hiss[i];
    }

    // Cars passing: an engine note that drops in pitch as the car goes by, with its tyres.
    struct Pass {
        double Start, Seconds, EngineHz, Level;
    };
    const Pass passes[] = {{1.5, 6.0, 48.0, 1.0},  {6.8, 5.0, 62.0, 0.7},  {11.0, 7.0, 41.0, 1.1},
                           {17.2, 4.5, 70.0, 0.6}, {21.0, 6.5, 52.0, 0.9}, {26.4, 6.0, 45.0, 0.8}};
    for (const Pass& pass : passes) {
        size_t first = SampleCount(pass.Start);
        Add(
            wave, pass.Start, pass.Seconds,
            [&pass, &tyres, first, samples, cycles = 0.0](double t) mutable {
                double u = t / pass.Seconds;
                double envelope = std::pow(std::sin(PI * u), 2.0);
                // Coming in a little sharp, going away a little flat.
                double f = pass.EngineHz * (1.0 + 0.05 * std::cos(PI * u));
                cycles += f / SAMPLE_RATE;
                double engine = 0.0;
                for (int k = 1; k <= 6; ++k) {
                    engine += Sine(k * cycles) / k;
                }
                double tyre = tyres[(first + size_t(std::lround(t * SAMPLE_RATE))) % samples];
                return pass.Level * envelope * envelope * (0.05 * engine + 2.0 * tyre) +
                       pass.Level * envelope * 0.02 * engine;
            },
            true);
    }

    // A far-off horn, twice.
    for (double at : {8.3, 23.7}) {
        Add(
            wave, at, 0.45,
            [](double t) {
                double envelope = Envelope(t, 0.02, 0.45, 0.08);
                double x = 0.0;
                for (int k = 1; k <= 5; ++k) {
                    x += (Sine(370.0 * k * t) + Sine(466.0 * k * t)) / (k * k);
                }
                return 0.1 * envelope * x;
            },
            true);
    }
    return {"city-ambient.wav", Master(std::move(wave), AMBIENT_RMS_DBFS)};
}

std::vector<Sound> MusicSounds() {
    std::vector<Sound> sounds;
    sounds.push_back(MenuTrack1());
    sounds.push_back(MenuTrack2());
    sounds.push_back(MenuTrack3());
    sounds.push_back(CityAmbient());
    return sounds;
}

} // namespace Tools::Synth
