// The sound synthesiser, run as the build runs it, and how the game finds what it makes.
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/EngineContext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifndef BUSBAY_SOURCE_ASSETS
#define BUSBAY_SOURCE_ASSETS "assets"
#endif

namespace {

namespace fs = std::filesystem;
using Engine::AudioClip;

uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += char((v >> (8 * i)) & 0xff);
    }
}

/// Half a second of 16-bit mono silence at 8 kHz.
std::string HalfSecondWav() {
    std::string body = "WAVEfmt ";
    PutU32(body, 16);
    PutU32(body, 1 | 1 << 16); // PCM, mono
    PutU32(body, 8000);
    PutU32(body, 16000);
    PutU32(body, 2 | 16 << 16); // 2 bytes a frame, 16 bits
    body += "data";
    PutU32(body, 8000);
    body += std::string(8000, '\0');
    std::string wav = "RIFF";
    PutU32(wav, uint32_t(body.size()));
    return wav + body;
}

/// The generated clips the game's assets name: their `file`s and authored lengths.
struct AuthoredClip {
    std::string Id;
    std::string File;
    double Length;
};

std::vector<AuthoredClip> ClipsWithFiles() {
    std::vector<AuthoredClip> clips;
    for (const auto& entry : fs::directory_iterator(fs::path(BUSBAY_SOURCE_ASSETS) / "sounds")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        nlohmann::json json = nlohmann::json::parse(std::ifstream(entry.path()));
        const nlohmann::json& fields = json["fields"];
        if (fields.contains("file")) {
            clips.push_back({"sounds/" + entry.path().stem().string(), fields["file"].get<std::string>(),
                             fields["length"].get<double>()});
        }
    }
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
    return clips;
}

/// The file the synthesiser writes for a clip: every sound as WAV; the long clips ship as Ogg
/// Vorbis encoded from it, beside it.
std::string Master(const std::string& file) {
    return fs::path(file).replace_extension(".wav").string();
}

/// An assets folder, current while it lives, whose clips find generated sounds in `generated`.
struct Assets {
    Assets(const fs::path& root, const fs::path& generated)
        : Database(root) {
        AudioClip::SetGeneratedFolder(generated);
        Engine::AssetDatabase::SetCurrent(&Database);
    }
    ~Assets() {
        Engine::AssetDatabase::SetCurrent(nullptr);
        AudioClip::SetGeneratedFolder({});
    }
    const AudioClip& Clip(const std::string& id) { return Database.Get<AudioClip>(id); }

    Engine::EngineContext Context;
    Engine::AssetDatabase Database;
};

#if defined(BUSBAY_SYNTH) && defined(BUSBAY_GENERATED_ASSETS)

int RunSynth(const std::string& args) {
    int status = std::system((std::string("'") + BUSBAY_SYNTH + "' " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// What the synthesiser wrote as the build ran it, in the build's generated folder. A full run
/// takes seconds (far more under the sanitizers), so the tests read the build's and only the one
/// about repeated runs makes another.
class SynthTest : public ::testing::Test {
protected:
    const fs::path built{BUSBAY_GENERATED_ASSETS};

    std::string Built(const std::string& file) const {
        std::ifstream in(built / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SynthTest, WritesEverySoundTheAssetsNameAsMono16BitPcm) {
    std::vector<AuthoredClip> clips = ClipsWithFiles();
    ASSERT_GE(clips.size(), 4u) << "engine hum, alarm, collision warning, click";
    for (const AuthoredClip& clip : clips) {
        SCOPED_TRACE(clip.File);
        std::string wav = Built(Master(clip.File));
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(U32(wav, 4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U32(wav, 16), 16u);
        EXPECT_EQ(U16(wav, 20), 1) << "PCM";
        EXPECT_EQ(U16(wav, 22), 1) << "mono";
        EXPECT_EQ(U32(wav, 24), 44100u);
        EXPECT_EQ(U32(wav, 28), 88200u) << "bytes per second";
        EXPECT_EQ(U16(wav, 32), 2) << "bytes per frame";
        EXPECT_EQ(U16(wav, 34), 16) << "bits";
        EXPECT_EQ(wav.substr(36, 4), "data");
        EXPECT_EQ(U32(wav, 40), wav.size() - 44);
        EXPECT_NEAR((wav.size() - 44) / 2 / 44100.0, clip.Length, AudioClip::LENGTH_TOLERANCE);
    }
    EXPECT_FALSE(fs::exists(built / "sounds" / "alarm.wav.part")) << "no leftovers";
}

// A build given the sounds of another build (BUSBAY_SOUNDS_FROM) checks here that its own
// synthesiser writes those very bytes.
TEST_F(SynthTest, TwoRunsWriteTheSameBytes) {
    Testing::TempDir again;
    ASSERT_EQ(RunSynth("'" + (again.Path() / "sounds").string() + "'"), 0);
    for (const AuthoredClip& clip : ClipsWithFiles()) {
        EXPECT_TRUE(Built(Master(clip.File)) == again.Read(Master(clip.File))) << clip.File;
    }
    EXPECT_FALSE(fs::exists(again.Path() / "sounds" / "alarm.wav.part")) << "no leftovers";
}

TEST_F(SynthTest, LoopedSoundsRunOnFromTheirLastSampleIntoTheirFirst) {
    for (const char* file : {"sounds/engine-hum.wav", "sounds/parking-tone.wav"}) {
        SCOPED_TRACE(file);
        std::string wav = Built(file);
        ASSERT_GT(wav.size(), 44u + 6);
        std::vector<int> x;
        for (size_t at = 44; at + 1 < wav.size(); at += 2) {
            x.push_back(int16_t(U16(wav, at)));
        }
        // Across the loop point, the step and the bend must be no bigger than anywhere inside.
        int largestStep = 0;
        int largestBend = 0;
        for (size_t i = 1; i + 1 < x.size(); ++i) {
            largestStep = std::max(largestStep, std::abs(x[i + 1] - x[i]));
            largestBend = std::max(largestBend, std::abs(x[i + 1] - 2 * x[i] + x[i - 1]));
        }
        size_t n = x.size();
        EXPECT_LE(std::abs(x[0] - x[n - 1]), largestStep);
        EXPECT_LE(std::abs(x[0] - 2 * x[n - 1] + x[n - 2]), largestBend);
        EXPECT_LE(std::abs(x[1] - 2 * x[0] + x[n - 1]), largestBend);
        EXPECT_GT(largestStep, 0) << "not silence";
    }
}

TEST_F(SynthTest, GameClipsLoadFromTheGeneratedFolderWithTheirAuthoredLengths) {
    Assets assets(BUSBAY_SOURCE_ASSETS, built);
    for (const AuthoredClip& authored : ClipsWithFiles()) {
        const AudioClip& clip = assets.Clip(authored.Id); // checks the length to 1 ms
        EXPECT_EQ(clip.FilePath(), built / authored.File);
    }
}

struct BadRun {
    const char* Name;
    const char* Args;
    int ExitCode;
};

class SynthCommandLineTest : public ::testing::TestWithParam<BadRun> {};

TEST_P(SynthCommandLineTest, FailsWithAnExitCode) {
    Testing::TempDir dir;
    dir.Write("file", "not a folder");
    std::string args = GetParam().Args;
    if (auto at = args.find("FILE"); at != std::string::npos) {
        args.replace(at, 4, "'" + (dir.Path() / "file").string() + "'");
    }
    EXPECT_EQ(RunSynth(args), GetParam().ExitCode);
}

INSTANTIATE_TEST_SUITE_P(Runs, SynthCommandLineTest,
                         ::testing::Values(BadRun{"NoFolder", "", 2}, BadRun{"TwoFolders", "a b", 2},
                                           BadRun{"FolderBelowAFile", "FILE/sounds", 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

#endif // BUSBAY_SYNTH && BUSBAY_GENERATED_ASSETS

#ifdef BUSBAY_GENERATED_ASSETS

TEST(GeneratedSounds, TheBuildMakesThemWhereTheProgramLooks) {
    Assets assets(BUSBAY_SOURCE_ASSETS, BUSBAY_GENERATED_ASSETS);
    for (const AuthoredClip& authored : ClipsWithFiles()) {
        EXPECT_FALSE(assets.Clip(authored.Id).FilePath().empty()) << authored.File;
        EXPECT_FALSE(fs::exists(fs::path(BUSBAY_SOURCE_ASSETS) / authored.File))
            << "generated sounds stay out of the source tree";
    }
}

#endif // BUSBAY_GENERATED_ASSETS

TEST(GeneratedSounds, AFileInTheAssetsFolderWinsOverAGeneratedOne) {
    Testing::TempDir assetsDir;
    Testing::TempDir generatedDir;
    // The generated beep is junk: loading fails if it is the one read.
    std::string wav = HalfSecondWav();
    assetsDir.Write("sounds/beep.wav", wav);
    assetsDir.Write("sounds/beep.json", R"({"type":"AudioClip","fields":{"file":"sounds/beep.wav"}})");
    assetsDir.Write("sounds/hum.json", R"({"type":"AudioClip","fields":{"file":"sounds/hum.wav"}})");
    generatedDir.Write("sounds/beep.wav", "junk");
    generatedDir.Write("sounds/hum.wav", wav);

    Assets assets(assetsDir.Path(), generatedDir.Path());
    EXPECT_EQ(assets.Clip("sounds/beep").FilePath(), assetsDir.Path() / "sounds/beep.wav");
    EXPECT_EQ(assets.Clip("sounds/hum").FilePath(), generatedDir.Path() / "sounds/hum.wav");
    EXPECT_DOUBLE_EQ(assets.Clip("sounds/hum").Length(), 0.5);
}

} // namespace
