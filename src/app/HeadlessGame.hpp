#pragma once

#include "app/Options.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace App {

/// What a headless run did, printed as the last line of stdout.
struct RunSummary {
    int Scene = -1;
    uint64_t Frames = 0;
    double Seconds = 0.0;
    bool ServicesReady = false;
    /// The class name of the screen manager's active screen, as the screens report it (none
    /// until they do), and the visible popups, bottom to top.
    std::optional<std::string> Screen;
    std::vector<std::string> Popups;
    /// For a level run: the level's id, "won" / "lost" once it ended, the stars left and the
    /// seconds played.
    std::optional<std::string> Level;
    std::optional<std::string> Result;
    std::optional<int> Stars;
    std::optional<double> Time;

    nlohmann::ordered_json ToJson() const;
};

/// Where the wall-clock time of a run's frames went.
struct FrameProfile {
    uint64_t Frames = 0;
    /// Seconds spent in whole frames, and in the physics' fixed steps within them.
    double FrameSeconds = 0.0;
    double PhysicsSeconds = 0.0;
    /// Seconds of game time the frames covered.
    double GameSeconds = 0.0;

    /// One line: frames, µs per frame split into physics and the rest, and × real time.
    std::string Describe() const;
};

/// Runs the game as RunHeadless does, without printing the summary: fills `summary` and, when
/// given, `profile`. Returns the exit code. A script wait that gives up ends the run too: its
/// message goes to stderr, `summary` is still filled, and the exit code is 3.
int PlayHeadless(const Options& options, RunSummary& summary, FrameProfile* profile = nullptr);

/// Boots the game with no window on a virtual clock (1/60 s frames), drives it from the input
/// script, and ends when the script ends, on `quit`, or after `--seconds`. Returns the exit
/// code: 0 after a run, 1 when the game could not start (a broken asset, an unusable data
/// folder), 2 for a malformed script or a script action that names no UI object (or several). With
/// `--profile`, the frame profile goes to stderr.
int RunHeadless(const Options& options);

} // namespace App
