#pragma once

#include "app/Options.hpp"
#include "platform/render/ViewPose.hpp"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace Engine {
class InputScript;
class ScriptPlayer;
struct PixelBuffer;
} // namespace Engine

namespace App {

class GameSession;
struct RunSummary;

/// `--level` or `--bus` name nothing in the catalogue; the message says what there is.
class ChoiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where the time of a windowed run's frames went, for `--profile`.
struct DesktopProfile {
    uint64_t Frames = 0;
    /// Wall time from one frame's start to the next one's, milliseconds: median and 99th
    /// percentile (the nearest-rank value).
    double FrameMedianMs = 0.0;
    double FrameP99Ms = 0.0;
    /// The main thread's CPU time per frame from the frame's start until the finished picture
    /// is handed to the window (input, updates, physics, drawing the world and the post effect
    /// submitted to the GPU), milliseconds: median and mean.
    double UpdateDrawMedianMs = 0.0;
    double UpdateDrawMeanMs = 0.0;
    /// The process's peak resident memory, megabytes (getrusage's ru_maxrss).
    double PeakMemoryMb = 0.0;
    /// CPU time of every thread of the process (the GL driver's threads too) per frame, drawn or
    /// skipped, milliseconds, from the first frame shown to the end of the run.
    double ProcessCpuPerFrameMs = 0.0;
    /// The same CPU time over the frames drawn only (an upper bound of a drawn frame's cost).
    double ProcessCpuPerDrawnFrameMs = 0.0;
    /// Frames not drawn because they would have looked like the last one.
    uint64_t SkippedFrames = 0;
    /// Drawn frames in which only the interface changed: the last picture of the world was
    /// shown again under the new interface.
    uint64_t InterfaceOnlyFrames = 0;
    /// Vertical sync was not in effect and the window limited its frames itself.
    bool PacedFrames = false;
    /// Times the kept layer of the still world was drawn.
    uint64_t StillWorldBuilds = 0;
    /// Seconds from the program's start to the first frame shown, and to the first frame shown
    /// with the main menu up and ready for the player (shown whole, no screen changing); negative
    /// when that never happened.
    double FirstShownSeconds = -1.0;
    double MenuReadySeconds = -1.0;

    /// One line for stderr.
    std::string Describe() const;
};

/// The game in a window: the window and its input (keyboard, mouse, gamepad), the GPU render
/// device and the SFML sound, and the game session on the system clock — or, with
/// `--fixed-frames`, on a virtual clock of 1/60 s a frame, so a scripted windowed run plays
/// exactly as a headless one. The world is drawn top-down through the level's camera each frame
/// by the render pipeline (world image, the camera's after-render hooks, then the window).
///
/// On the desktop: the gamepad is read into the input state (what its buttons do in a level is
/// the level's own input, as for the keyboard); focus changes reach the world and a focus loss
/// flushes the preferences; closing the window ends the run in order.
///
/// Needs a display (check `DisplayAvailable()` first). One at a time; main thread only.
class DesktopGame {
public:
    /// Opens the window, chooses the desktop's devices and boots the game into the level
    /// `options` choose, in the current engine context (one of its own when none is current).
    /// Keeps a reference to `script`, which must outlive the game. Throws
    /// ChoiceError for an unknown level or bus, and what
    /// GameSession throws, or std::runtime_error when the window can't be opened.
    DesktopGame(const Options& options, const Engine::InputScript& script);
    DesktopGame(const Options&, Engine::InputScript&&) = delete;
    /// Ends the run in order: the session (services disposed, world shut down, preferences
    /// flushed), then the devices, then the window.
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    /// Whether a window can be opened (an X display answers); without one SFML would end the
    /// process.
    static bool DisplayAvailable();

    /// Runs one frame and shows it. False once the run is over: the window was closed, the
    /// script quit, ended or gave up waiting, or `--seconds` of game time have passed (then no
    /// frame is run).
    bool Step();

    GameSession& Session();
    /// What plays the script (an empty one without --script).
    const Engine::ScriptPlayer& Player() const;
    /// The view the last frame was drawn with.
    Engine::ViewPose LastPose() const;
    /// The size of the frame's picture, pixels.
    glm::ivec2 PictureSize() const;
    /// The last frame's picture, as shown in the window (without the overlay).
    Engine::PixelBuffer LastFrame() const;
    /// The last frame as the window composes it, which may round translucent colours a level
    /// or two away from `LastFrame` (see the render device's interface).
    Engine::PixelBuffer WindowFrame();
    /// Writes the last frame as an image file (PNG for .png); false with the reason when it
    /// can't.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& problem) const;
    /// The profile of the frames so far.
    DesktopProfile Profile() const;

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

/// `busbay` without --headless: a windowed run. Returns the exit code: 2 without a display
/// ("no display found: ..."), for a malformed script, or an unknown level or bus; 1 when the
/// game can't start; 0 after the run, which prints its summary (as a headless run does) and,
/// with `--profile`, the frame profile on stderr; `--screenshot` writes the last frame; 3 when
/// a script wait gave up, after the same as 0 and the wait's message on stderr; 1 after the
/// same when a record of the player's could not be written (the summary's "saveErrors").
int RunDesktop(const Options& options);

} // namespace App
