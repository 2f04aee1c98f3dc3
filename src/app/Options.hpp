#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace App {

/// What the command line asked for.
struct Options {
    enum class Command { Play, SaveShow, SavePath, SaveReset };
    Command Run = Command::Play;
    /// `save reset` was confirmed.
    bool Yes = false;
    bool Headless = false;
    std::filesystem::path DataDir;
    std::optional<std::filesystem::path> Script;
    /// End a headless run after this many seconds of real game time.
    std::optional<double> Seconds;
    std::filesystem::path Assets;
    /// Go straight into this level (its save id, e.g. "s1-01").
    std::optional<std::string> Level;
    /// The bus for `Level`: an index into the catalogue's bus list.
    int Bus = 0;
    /// Print where the frames' time went at the end of a headless run.
    bool Profile = false;
};

/// The outcome of reading the command line: run with options, or stop with an exit code
/// (help and version print and exit 0; a bad flag prints a message and exits 2).
struct ParseResult {
    std::optional<Options> Run;
    int ExitCode = 0;
};

ParseResult ParseCommandLine(int argc, char** argv);

/// `$XDG_DATA_HOME/busbay`, else `~/.local/share/busbay`.
std::filesystem::path DefaultDataDir();
/// The assets folder: `$BUSBAY_ASSETS`, else `assets/` next to the program or one level up,
/// else the source tree's.
std::filesystem::path DefaultAssetsDir(const char* argv0);

} // namespace App
