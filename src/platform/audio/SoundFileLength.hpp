#pragma once

#include <filesystem>
#include <string>

namespace Engine {

/// What reading a sound file's header found.
struct SoundFileLength {
    enum class Status {
        Read,       ///< `Seconds` holds the length of the sound.
        Unreadable, ///< No such file, or it can't be opened.
        Malformed,  ///< The file is there but its header isn't one we read; `Problem` says why.
    };
    Status Result = Status::Unreadable;
    double Seconds = 0.0;
    std::string Problem;

    /// The length of the sound in a WAV (RIFF/WAVE, any sample format: frames of the "data"
    /// chunk over the "fmt " sample rate) or an Ogg Vorbis file (last page's granule position
    /// over the identification header's sample rate), chosen by the extension `.wav` / `.ogg`.
    /// Reads headers only; never decodes.
    static SoundFileLength Read(const std::filesystem::path& file);
};

} // namespace Engine
