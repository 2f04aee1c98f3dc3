/*
 * Loads a sound asset's fields and settles where its file is and how long it plays. The authored
 * values are checked first, then the file is looked for below the assets folder and after that
 * below the generated folder. A length read from the file replaces the authored one, which
 * otherwise stands alone. The generated folder lives in the current audio context, so it must be
 * set before clips load.
 */
#include "platform/audio/AudioClip.hpp"

#include "platform/assets/LoadContext.hpp"
#include "platform/audio/AudioContext.hpp"
#include "platform/audio/SoundFileLength.hpp"

#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace Engine {
namespace {

bool IsSoundFileName(const std::string& file) {
    std::filesystem::path path(file);
    std::string extension = path.extension().string();
    // Lower-cased so that "ALARM.WAV" passes too; the cast keeps tolower defined for negative char
    // values.
    for (char& c : extension) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Two dots are refused anywhere in the name, so "../a.wav" fails and so does "a..b.wav".
    return (extension == ".wav" || extension == ".ogg") && path.is_relative() &&
           file.find("..") == std::string::npos;
}

} // namespace

void AudioClip::SetGeneratedFolder(std::filesystem::path folder) {
    // Forgetting the folder after the context has ended has nothing left to forget.
    if (folder.empty() && !AudioContext::TryCurrent()) {
        return;
    }
    AudioContext::Current().GeneratedFolder = std::move(folder);
}

const std::filesystem::path& AudioClip::GeneratedFolder() {
    // Gives the returned reference something lasting to refer to while there is no audio context.
    static const std::filesystem::path none;
    AudioContext* context = AudioContext::TryCurrent();
    return context ? context->GeneratedFolder : none;
}

AudioClip::AudioClip(std::string id, double lengthSeconds)
    : _length(lengthSeconds) {
    SetId(std::move(id));
}

void AudioClip::LoadFields(const JsonFields& fields) {
    fields.Read("file", _file);
    if (fields.Has("file") && !IsSoundFileName(_file)) {
        fields.Fail("file", "a .wav or .ogg file below the assets folder, not \"" + _file + "\"");
    }
    bool authoredLength = fields.Has("length");
    fields.Read("length", _length);
    // Written as a negated "above 0" so that NaN, which fails every comparison, is rejected along
    // with zero and negatives.
    if (authoredLength && !(_length > 0.0 && std::isfinite(_length))) {
        fields.Fail("length", "a length in seconds above 0");
    }

    SoundFileLength found;
    AssetDatabase* assets = fields.Context() ? fields.Context()->Assets() : AssetDatabase::Current();
    if (!_file.empty() && assets) {
        std::filesystem::path path = assets->Root() / _file;
        found = SoundFileLength::Read(path);
        // An authored file wins over a generated one of the same name.
        if (found.Result == SoundFileLength::Status::Unreadable && !GeneratedFolder().empty()) {
            path = GeneratedFolder() / _file;
            found = SoundFileLength::Read(path);
        }
        if (found.Result == SoundFileLength::Status::Unreadable) {
            // A clip that names a file plays it: one that isn't there would be silent.
            std::string places = assets->Root().string();
            if (!GeneratedFolder().empty()) {
                places += " or " + GeneratedFolder().string();
            }
            fields.Fail("file", "an existing, readable sound file, but " + JsonFields::Excerpt(_file) +
                                    " is not in " + places);
        }
        if (found.Result == SoundFileLength::Status::Malformed) {
            fields.Fail("file", _file + " to be a sound file with " + found.Problem);
        }
        if (found.Result == SoundFileLength::Status::Read) {
            if (!(found.Seconds > 0.0)) {
                fields.Fail("file", _file + " to hold some sound, not 0 seconds");
            }
            // For a file of 4.0 s, an authored 4.0005 is accepted and 4.01 fails.
            if (authoredLength && std::abs(found.Seconds - _length) > LENGTH_TOLERANCE) {
                fields.Fail("length", fmt::format("the length of {} ({:.3f} s), not {} s", _file,
                                                  found.Seconds, _length));
            }
            // The measured length wins even when the authored one agreed within the tolerance.
            _length = found.Seconds;
            _filePath = path;
        }
    }
    // A length must come from the field or from the file; with neither, the clip fails to load.
    if (!authoredLength && found.Result != SoundFileLength::Status::Read) {
        fields.Fail("length", _file.empty() ? "a length in seconds (the clip has no file)"
                                            : "a length in seconds, or a readable sound file at " + _file);
    }
}

REGISTER_ASSET(AudioClip)

} // namespace Engine
