// The menu music and the level's ambient bed as the build synthesises them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef BUSBAY_GENERATED_ASSETS

namespace {

namespace fs = std::filesystem;

/// The samples of a 16-bit mono PCM WAV as the synthesiser writes it (44-byte header).
std::vector<int> Samples(const std::string& file) {
    std::ifstream in(fs::path(BUSBAY_GENERATED_ASSETS) / file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> samples;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        samples.push_back(int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8)));
    }
    return samples;
}

struct Level {
    double RmsDbfs;
    double PeakDbfs;
};

Level Measure(const std::vector<int>& x) {
    double sum = 0.0;
    int peak = 0;
    for (int s : x) {
        sum += double(s) * s;
        peak = std::max(peak, std::abs(s));
    }
    double rms = std::sqrt(sum / double(std::max<size_t>(x.size(), 1))) / 32768.0;
    return {20.0 * std::log10(std::max(rms, 1e-12)), 20.0 * std::log10(std::max(peak, 1) / 32768.0)};
}

struct Track {
    const char* File;
    double Seconds;
};

const Track MENU_TRACKS[] = {
    {"sounds/menu-1.wav", 88.0}, {"sounds/menu-2.wav", 90.0}, {"sounds/menu-3.wav", 98.0}};

TEST(Music, EachMenuTrackLastsAMinuteOrTwoIsHeardAndNeverClips) {
    std::vector<double> loudness;
    for (const Track& track : MENU_TRACKS) {
        SCOPED_TRACE(track.File);
        std::vector<int> x = Samples(track.File);
        ASSERT_FALSE(x.empty()) << "decodes";
        EXPECT_NEAR(double(x.size()) / 44100.0, track.Seconds, 1e-3);
        EXPECT_GE(track.Seconds, 60.0);
        EXPECT_LE(track.Seconds, 120.0);
        Level level = Measure(x);
        EXPECT_GT(level.RmsDbfs, -24.0) << "not silent";
        EXPECT_LT(level.PeakDbfs, -0.5) << "below full scale: not clipped";
        // Each quarter of the track is heard: no long stretch of silence.
        for (size_t quarter = 0; quarter < 4; ++quarter) {
            std::vector<int> part(x.begin() + ptrdiff_t(quarter * x.size() / 4),
                                  x.begin() + ptrdiff_t((quarter + 1) * x.size() / 4));
            EXPECT_GT(Measure(part).RmsDbfs, -40.0) << "quarter " << quarter;
        }
        loudness.push_back(level.RmsDbfs);
    }
    auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(*loudest - *quietest, 2.0) << "equally loud, so no track jumps out of the playlist";
}

TEST(Music, TheAmbientBedLoopsWithoutASeamAndSitsUnderTheMusic) {
    std::vector<int> x = Samples("sounds/city-ambient.wav");
    ASSERT_GT(x.size(), 44100u * 10);
    Level level = Measure(x);
    EXPECT_GT(level.RmsDbfs, -36.0) << "not silent";
    EXPECT_LT(level.RmsDbfs, Measure(Samples(MENU_TRACKS[0].File)).RmsDbfs);
    EXPECT_LT(level.PeakDbfs, -0.5);
    // Across the loop point the wave steps no further than 99 steps in 100 inside it: the hiss
    // makes every step a little rough, but a seam in the rumble below it would stand out.
    std::vector<int> steps;
    for (size_t i = 1; i < x.size(); ++i) {
        steps.push_back(std::abs(x[i] - x[i - 1]));
    }
    std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(steps.size() * 99 / 100), steps.end());
    EXPECT_LE(std::abs(x.front() - x.back()), steps[steps.size() * 99 / 100]);
}

} // namespace

#endif // BUSBAY_GENERATED_ASSETS
