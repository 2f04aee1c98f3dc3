#pragma once

#include "platform/assets/AssetRegistry.hpp"

#include <filesystem>
#include <string>

namespace Engine {

/// A sound, authored as a data asset (`sounds/alarm.json`):
/// `{"type": "AudioClip", "fields": {"file": "sounds/alarm.wav", "length": 4.0}}`.
/// `file` is a WAV or Ogg Vorbis file below the assets folder and may be left out: a clip
/// without a file keeps its authored `length` and plays silence for it. A `file` that is named
/// must exist and be readable (else the clip is an AssetError); its header gives the length,
/// and an authored `length` must agree with it to the millisecond. Sounds made at build time
/// are not in the assets folder: a `file` not found there is looked for below the generated
/// folder (`SetGeneratedFolder`), which has the same layout. Loaded once and shared for the
/// run, like every asset.
class AudioClip final : public Asset {
    BUSBAY_ASSET(AudioClip)
public:
    /// How far an authored length may differ from the file's, in seconds.
    static constexpr double LENGTH_TOLERANCE = 0.001;

    AudioClip() = default;
    /// A clip made in code (tests, tools): no file, `lengthSeconds` long.
    AudioClip(std::string id, double lengthSeconds);

    /// Seconds the clip plays for; above 0 for every loaded clip.
    double Length() const { return _length; }
    /// The authored path below the assets folder; empty when none was authored.
    const std::string& File() const { return _file; }
    /// Where the sound file was found (absolute); empty when there is none to play.
    const std::filesystem::path& FilePath() const { return _filePath; }

    /// The folder of sound files made at build time, laid out like the assets folder (the file
    /// `sounds/alarm.wav` is `<folder>/sounds/alarm.wav`); empty, the default, for none. Set by
    /// the program before clips load: clips loaded earlier keep what they found. Kept by the
    /// current engine context (its sound part), so two runs in one process each have their own;
    /// setting a folder needs a context, forgetting one does not.
    static void SetGeneratedFolder(std::filesystem::path folder);
    static const std::filesystem::path& GeneratedFolder();

    void LoadFields(const JsonFields& fields) override;

private:
    std::string _file;
    std::filesystem::path _filePath;
    double _length = 0.0;
};

} // namespace Engine
