#pragma once

#include "app/Options.hpp"
#include "autopilot/LevelScan.hpp"

#include <functional>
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
    /// The game manager's pause (`IsPaused`).
    bool Paused = false;
    /// The ads: a banner on screen, an interstitial on screen, interstitials shown in the run.
    bool AdBanner = false;
    bool AdInterstitialVisible = false;
    int AdsShown = 0;
    /// For a level run: the level's id, "won" / "lost" once it ended, the stars left and the
    /// seconds played.
    std::optional<std::string> Level;
    std::optional<std::string> Result;
    std::optional<int> Stars;
    std::optional<double> Time;
    /// Writes of a record that failed and were not made good by a later write (so a record
    /// finally written counts no more): the run exits 1 when this is above 0.
    int SaveErrors = 0;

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

    /// How many frames took each tenth of a microsecond (the last step holds every frame of a
    /// millisecond or more): the median without keeping every frame of a long run.
    std::vector<uint32_t> FrameTenthsOfMicroseconds;
    /// Called with true just before each frame is stepped and with false just after it (a
    /// benchmark counting what the frames alone allocate); may be empty. Not copied by `Add`.
    std::function<void(bool)> AroundFrame;

    /// Counts one frame of `seconds` into the figures above.
    void AddFrame(double seconds);
    /// Adds the frames of `other`.
    void Add(const FrameProfile& other);
    /// The median frame time in seconds (0 with no frames), to a tenth of a microsecond.
    double MedianFrameSeconds() const;

    /// One line: frames, µs per frame split into physics and the rest, the median frame, and
    /// × real time.
    std::string Describe() const;
};

/// What the autopilot did in a run with `--autopilot`.
struct AutopilotReport {
    /// It found no way into the bay (or gave up after re-planning): why, in words.
    std::optional<std::string> Problem;
    /// Plans made (the first and every re-plan).
    int Plans = 0;
    /// Where the bus's rear axle stood at the end: world x and z, metres, and the heading as a
    /// yaw in degrees.
    double X = 0.0;
    double Z = 0.0;
    double YawDegrees = 0.0;
    /// The key changes it made: real time (s), key name, down or up.
    struct Change {
        double Time = 0.0;
        std::string Key;
        bool Down = false;
    };
    std::vector<Change> Changes;
    /// Real time of the frame in which the level's scene was first driven, its build index, and
    /// the real time at which the level ended (none while it runs).
    double LevelStart = 0.0;
    int LevelScene = -1;
    std::optional<double> LevelEnd;
    /// The level as the autopilot read it, and where its first plan started.
    std::optional<Autopilot::LevelGeometry> Geometry;
    std::optional<Autopilot::Pose> FirstStart;
};

/// Runs the game as RunHeadless does, without printing the summary: fills `summary` and, when
/// given, `profile`. Returns the exit code. A script wait that gives up ends the run too: its
/// message goes to stderr, `summary` is still filled, and the exit code is 3.
/// With `options.Autopilot`, the autopilot drives the level and `autopilot` (when given) is
/// filled; the run ends soon after the level does, or when the autopilot finds no way in.
/// The run plays in the current engine context (its log takes the run's lines and file), or in
/// one of its own when none is current.
int PlayHeadless(const Options& options, RunSummary& summary, FrameProfile* profile = nullptr,
                 AutopilotReport* autopilot = nullptr);

/// Boots the game with no window on a virtual clock (1/60 s frames), drives it from the input
/// script, and ends when the script ends, on `quit`, or after `--seconds`. Returns the exit
/// code: 0 after a run, 1 when the game could not start (a broken asset, an unusable data
/// folder) or a record of the player's could not be written (the summary says how many
/// writes failed), 2 for a malformed script or a script action that names no UI object (or several). With
/// `--profile`, the frame profile goes to stderr.
int RunHeadless(const Options& options);

} // namespace App
