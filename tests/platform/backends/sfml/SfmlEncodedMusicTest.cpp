// The long clips as they ship, Ogg Vorbis encoded at build time from the synthesised WAV, read back
// the way the window plays them.
#include <SFML/Audio/InputSoundFile.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef BUSBAY_GENERATED_ASSETS

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> Decode(const fs::path& file) {
    sf::InputSoundFile in;
    if (!in.openFromFile(file.string()) || in.getChannelCount() != 1 || in.getSampleRate() != 44100) {
        return {};
    }
    std::vector<int16_t> samples(size_t(in.getSampleCount()));
    samples.resize(size_t(in.read(samples.data(), samples.size())));
    return samples;
}

double Dbfs(double rms) {
    return 20.0 * std::log10(std::max(rms, 1e-12) / 32768.0);
}

double Rms(const std::vector<int16_t>& x) {
    double sum = 0.0;
    for (int16_t s : x) {
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(std::max<size_t>(x.size(), 1)));
}

TEST(SfmlEncodedMusic, EachOggClipSoundsLikeTheWavItWasEncodedFrom) {
    for (const char* clip : {"menu-1", "menu-2", "menu-3", "city-ambient"}) {
        SCOPED_TRACE(clip);
        const fs::path sounds = fs::path(BUSBAY_GENERATED_ASSETS) / "sounds";
        std::vector<int16_t> master = Decode(sounds / (std::string(clip) + ".wav"));
        std::vector<int16_t> shipped = Decode(sounds / (std::string(clip) + ".ogg"));
        ASSERT_FALSE(master.empty());
        ASSERT_EQ(shipped.size(), master.size()) << "the same length, to the sample";

        std::vector<int16_t> difference(master.size());
        int peak = 0;
        for (size_t i = 0; i < master.size(); ++i) {
            difference[i] = int16_t(std::clamp(int(shipped[i]) - master[i], -32768, 32767));
            peak = std::max(peak, std::abs(int(shipped[i])));
        }
        EXPECT_NEAR(Dbfs(Rms(shipped)), Dbfs(Rms(master)), 0.5) << "as loud as it was made";
        EXPECT_LT(Dbfs(peak), -0.5) << "the encoding does not push it into clipping";
        // What the encoding changed lies well under the sound itself (a clip shifted in time, or
        // another clip, would be as loud as the sound).
        EXPECT_LT(Dbfs(Rms(difference)), Dbfs(Rms(master)) - 10.0);
    }
}

TEST(SfmlEncodedMusic, TheAmbientBedStillLoopsWithoutASeam) {
    std::vector<int16_t> x = Decode(fs::path(BUSBAY_GENERATED_ASSETS) / "sounds/city-ambient.ogg");
    ASSERT_GT(x.size(), 44100u * 10);
    std::vector<int> steps;
    for (size_t i = 1; i < x.size(); ++i) {
        steps.push_back(std::abs(x[i] - x[i - 1]));
    }
    std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(steps.size() * 99 / 100), steps.end());
    EXPECT_LE(std::abs(x.front() - x.back()), steps[steps.size() * 99 / 100]);
}

} // namespace

#endif // BUSBAY_GENERATED_ASSETS
