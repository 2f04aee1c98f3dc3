#pragma once

#include "platform/input/InputScript.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

/// What the command line asked for.
struct Options {
    enum class Command { Play, SaveShow, SavePath, SaveReset, Plan };
    Command Run = Command::Play;
    /// `save reset` was confirmed.
    bool Yes = false;
    bool Headless = false;
    std::filesystem::path DataDir;
    std::optional<std::filesystem::path> Script;
    /// End the run after this many seconds of real game time, 0 to MAX_SECONDS.
    std::optional<double> Seconds;
    std::filesystem::path Assets;
    /// Go straight into this level (its save id, e.g. "s1-01").
    std::optional<std::string> Level;
    /// The bus for `Level`: an index into the catalogue's bus list (checked against it when the
    /// catalogue is read).
    int Bus = 0;
    /// Print where the frames' time went at the end of the run.
    bool Profile = false;
    /// Show the on-screen touch driving controls from the start (they also come up once a finger
    /// touches the screen); the mouse then acts as one finger.
    bool Touch = false;
    /// Let the autopilot drive the level (`--level`) instead of the player or a script.
    bool Autopilot = false;
    /// `replay`: the replay that drives the level, step by step (read and checked before).
    std::optional<std::filesystem::path> ReplayFile;
    /// `plan`: where the input script that replays the autopilot's win is written.
    std::filesystem::path PlanOut;
    /// The words of the command line after the program's name, as given (for the log).
    std::vector<std::string> Arguments;

    // The window (runs without --headless) ------------------------------------------------
    /// Start in borderless fullscreen instead of a window.
    bool Fullscreen = false;
    /// The window's inner size in pixels while windowed.
    int WindowWidth = DEFAULT_WINDOW_WIDTH;
    int WindowHeight = DEFAULT_WINDOW_HEIGHT;
    /// Write the last frame here as PNG when the run ends.
    std::optional<std::filesystem::path> Screenshot;
    /// Step the game on a virtual clock of 1/60 s a frame, as fast as frames can be drawn, so a
    /// windowed run plays exactly like a headless one (tests, recorded demos).
    bool FixedFrames = false;
    /// The window draws the still part of the world once into a kept layer and lays it under
    /// each frame (off: every frame draws all of it, which a software renderer does faster).
    bool CacheStillWorld = false;

    /// The longest run --seconds accepts, the same bound as a script's delays and waits.
    static constexpr double MAX_SECONDS = Engine::InputScript::MAX_SECONDS;
    static constexpr int DEFAULT_WINDOW_WIDTH = 1280;
    static constexpr int DEFAULT_WINDOW_HEIGHT = 720;
    /// Smallest and largest window side accepted by --size, pixels. The screens fit any window
    /// shape without overlap; below this side their smallest text (a caption) would be drawn
    /// under 8 pixels high. The window is not let smaller than this when resized either.
    static constexpr int MIN_WINDOW_SIDE = 540;
    static constexpr int MAX_WINDOW_SIDE = 16384;
};

/// The program's exit codes.
enum ExitCode : int {
    EXIT_DONE = 0,
    /// Broken data: an asset, the assets' contents, the data folder.
    EXIT_BROKEN_DATA = 1,
    /// Bad usage: a flag, a value, a script line.
    EXIT_BAD_USAGE = 2,
    /// A script wait gave up.
    EXIT_GAVE_UP = 3,
};

/// The outcome of reading the command line: run with options, or stop with an exit code
/// (help and version print and exit 0; a bad flag or value prints a message and exits 2).
struct ParseResult {
    std::optional<Options> Run;
    int ExitCode = 0;
};

ParseResult ParseCommandLine(int argc, char** argv);

/// Reads a window size written `WIDTHxHEIGHT` (e.g. "1280x720"; the x may be upper case), each
/// side a whole number from 1 to MAX_WINDOW_SIDE (the caller holds it to MIN_WINDOW_SIDE). False
/// for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

/// `$XDG_DATA_HOME/busbay`, else `~/.local/share/busbay`.
std::filesystem::path DefaultDataDir();
/// The running program's own file (from /proc/self/exe, else `argv0`); empty if unknown.
std::filesystem::path ProgramFile(const char* argv0);
/// Where an installed copy of the program at `program` keeps its assets, with the sounds and
/// pictures the build made: `../share/busbay` beside its `bin/` folder (as installed).
std::filesystem::path InstalledAssetsDir(const std::filesystem::path& program);
/// The assets folder: `$BUSBAY_ASSETS`; else the installed copy's (InstalledAssetsDir); else
/// `assets/` next to the program or in a folder above it; else, for a program in its build
/// folder (`generated/` beside it), the source tree's. Empty when an installed copy's is missing.
std::filesystem::path DefaultAssetsDir(const char* argv0);

} // namespace App
