/*
 * Checks where an audio clip gets its length: from the authored value, or from the header of a WAV
 * or Ogg Vorbis file. The helpers build minimal sound files byte by byte, so the right length
 * follows from the numbers passed in. The tests write these with a clip description into a
 * temporary assets folder and load the clip through the database. The last tests load the game's
 * own sounds and check that the generated folder belongs to an engine context.
 */
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/EngineContext.hpp"

#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using Engine::AudioClip;

// Appends the low byte first, as WAV and Ogg store their numbers: 44100 (0xAC44) becomes 44 AC 00
// 00.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += char((v >> (8 * i)) & 0xff);
    }
}
void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}

/// A PCM WAV of silence; `extraChunk` adds an odd-sized chunk before "data".
std::string Wav(uint32_t rate, uint16_t channels, uint32_t frames, bool extraChunk = false) {
    const uint16_t blockAlign = channels * 2;
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, 16);
    PutU16(body, 1);
    PutU16(body, channels);
    PutU32(body, rate);
    PutU32(body, rate * blockAlign);
    PutU16(body, blockAlign);
    PutU16(body, 16);
    if (extraChunk) {
        body += "LIST";
        // The size says 3, but RIFF pads chunks to an even length, so 4 bytes follow. A reader
        // that skips just 3 lands on the padding and misses "data".
        PutU32(body, 3);
        body += std::string("abc") + '\0';
    }
    body += "data";
    PutU32(body, frames * blockAlign);
    body += std::string(frames * blockAlign, '\0');
    std::string file = "RIFF";
    PutU32(file, uint32_t(body.size()));
    return file + body;
}

// Writes a page holding a single packet in a single segment. The packet must stay under 255 bytes,
// the length at which Ogg needs a further segment to end it; the ones here have 30 and 40.
std::string OggPage(uint8_t type, uint64_t granule, uint32_t sequence, const std::string& packet) {
    std::string page = "OggS";
    page += '\0';
    page += char(type);
    PutU32(page, uint32_t(granule));
    PutU32(page, uint32_t(granule >> 32));
    PutU32(page, 0x5eed);
    PutU32(page, sequence);
    PutU32(page, 0); // the checksum is not read
    page += char(1);
    page += char(packet.size());
    return page + packet;
}

/// An Ogg Vorbis stream of `samples` samples at `rate`: the identification header, one audio
/// page, and a last page whose granule position is the sample count.
std::string Ogg(uint32_t rate, uint64_t samples) {
    std::string id = "\x01vorbis";
    PutU32(id, 0);
    id += char(1);
    PutU32(id, rate);
    id += std::string(14, '\0');
    // The middle page carries half the sample count, so a reader that stops there is caught: for
    // 96000 samples at 48000 it would report 1 s and not 2 s.
    return OggPage(2, 0, 0, id) + OggPage(0, samples / 2, 1, std::string(40, 'x')) +
           OggPage(4, samples, 2, std::string(40, 'y'));
}

class AudioClipTest : public ::testing::Test {
protected:
    // Runs after assets is constructed, and the destructor body runs before assets is destroyed,
    // so the pointer set here does not outlast the database.
    AudioClipTest() { Engine::AssetDatabase::SetCurrent(&assets); }
    ~AudioClipTest() override { Engine::AssetDatabase::SetCurrent(nullptr); }

    const AudioClip& Load(const std::string& fields) {
        dir.Write("sounds/clip.json", R"({"type":"AudioClip","fields":)" + fields + "}");
        return assets.Get<AudioClip>("sounds/clip");
    }

    Engine::EngineContext context;
    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
};

TEST_F(AudioClipTest, ClipWithoutAFileKeepsItsAuthoredLength) {
    const AudioClip& clip = Load(R"({"length":4.5})");
    EXPECT_EQ(clip.Length(), 4.5);
    EXPECT_TRUE(clip.File().empty());
    EXPECT_TRUE(clip.FilePath().empty());
}

struct SoundFile {
    const char* Name;
    // A std::string because the contents hold zero bytes, at which a plain C string would end.
    std::string Bytes;
    const char* File;
    double Seconds;
};

class SoundFileLengthTest : public AudioClipTest, public ::testing::WithParamInterface<SoundFile> {};

// No length is authored, so the result has to come from the file: 4000 / 8000 = 0.5 s, 66150 /
// 44100 = 1.5 s and 96000 / 48000 = 2 s. The upper-case b.WAV checks that the extension's case
// does not matter.
TEST_P(SoundFileLengthTest, LengthComesFromTheFileHeader) {
    dir.Write(std::string("sounds/") + GetParam().File, GetParam().Bytes);
    const AudioClip& clip = Load(std::string(R"({"file":"sounds/)") + GetParam().File + "\"}");
    EXPECT_NEAR(clip.Length(), GetParam().Seconds, 1e-12);
    EXPECT_EQ(clip.FilePath(), dir.Path() / "sounds" / GetParam().File);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundFileLengthTest,
                         ::testing::Values(SoundFile{"MonoWav", Wav(8000, 1, 4000), "a.wav", 0.5},
                                           SoundFile{"StereoWavWithExtraChunk", Wav(44100, 2, 66150, true),
                                                     "b.WAV", 1.5},
                                           SoundFile{"OggVorbis", Ogg(48000, 96000), "c.ogg", 2.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// 0.5004 is 0.4 ms off the file's 0.5 s. The result is the file's length, so the authored one
// serves as a check and does not win.
TEST_F(AudioClipTest, AuthoredLengthWithinAMillisecondOfTheFileIsAccepted) {
    dir.Write("sounds/a.wav", Wav(8000, 1, 4000));
    EXPECT_NEAR(Load(R"({"file":"sounds/a.wav","length":0.5004})").Length(), 0.5, 1e-12);
}

struct BadClip {
    const char* Name;
    const char* Fields;
    const char* Pointer;
    const char* Expected;
};

class MalformedClipTest : public AudioClipTest, public ::testing::WithParamInterface<BadClip> {};

TEST_P(MalformedClipTest, NamesTheFilePointerAndWhatWasExpected) {
    dir.Write("sounds/half.wav", Wav(8000, 1, 4000));
    dir.Write("sounds/junk.wav", "not a sound at all");
    try {
        Load(GetParam().Fields);
        FAIL() << "loaded a malformed clip";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "sounds/clip.json");
        EXPECT_EQ(e.Pointer, GetParam().Pointer);
        EXPECT_NE(e.Expected.find(GetParam().Expected), std::string::npos) << e.what();
    }
}

// An authored length does not excuse a missing file, and when the length is absent too, the file
// is what gets reported. The .mp3 and the path outside the folder are refused for their names; the
// test writes neither file.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedClipTest,
    ::testing::Values(BadClip{"NoLengthNoFile", R"({})", "/fields/length",
                              "a length in seconds (the clip has no file)"},
                      BadClip{"FileMissing", R"({"file":"sounds/none.ogg","length":4})", "/fields/file",
                              "an existing, readable sound file, but sounds/none.ogg is not in "},
                      BadClip{"NoLengthFileMissing", R"({"file":"sounds/none.ogg"})", "/fields/file",
                              "sounds/none.ogg is not in "},
                      BadClip{"LengthDiffersFromTheFile", R"({"file":"sounds/half.wav","length":2})",
                              "/fields/length", "the length of sounds/half.wav (0.500 s), not 2 s"},
                      BadClip{"FileNotASound", R"({"file":"sounds/junk.wav","length":1})", "/fields/file",
                              "sounds/junk.wav to be a sound file with a RIFF/WAVE header"},
                      BadClip{"NotWavOrOgg", R"({"file":"sounds/alarm.mp3","length":1})", "/fields/file",
                              "a .wav or .ogg file"},
                      BadClip{"OutsideTheAssets", R"({"file":"../alarm.wav","length":1})", "/fields/file",
                              "below the assets folder"},
                      BadClip{"ZeroLength", R"({"length":0})", "/fields/length", "above 0"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GameClips, EverySoundOfTheGameLoads) {
    Engine::EngineContext context;
    Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    Engine::AssetDatabase::SetCurrent(&assets);
    // The game's sounds are made by the build, next to the program.
    AudioClip::SetGeneratedFolder(BUSBAY_GENERATED_ASSETS);
    int clips = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(BUSBAY_SOURCE_ASSETS) / "sounds")) {
        if (entry.path().extension() == ".json") {
            const AudioClip& clip = assets.Get<AudioClip>("sounds/" + entry.path().stem().string());
            EXPECT_GT(clip.Length(), 0.0) << clip.Id();
            ++clips;
        }
    }
    Engine::AssetDatabase::SetCurrent(nullptr);
    AudioClip::SetGeneratedFolder({});
    // Keeps the test from passing on an empty folder, where the loop would check nothing.
    EXPECT_GE(clips, 5);
}

// The static calls act on the innermost living context: inner starts with an empty folder, and its
// end brings outer's value back unchanged.
TEST(GameClips, EachEngineContextKeepsItsOwnGeneratedFolder) {
    Engine::EngineContext outer;
    AudioClip::SetGeneratedFolder("/outer/generated");
    {
        Engine::EngineContext inner;
        EXPECT_EQ(AudioClip::GeneratedFolder(), std::filesystem::path()) << "a new run starts with none";
        AudioClip::SetGeneratedFolder("/inner/generated");
        EXPECT_EQ(AudioClip::GeneratedFolder(), "/inner/generated");
    }
    EXPECT_EQ(AudioClip::GeneratedFolder(), "/outer/generated");
}

} // namespace
