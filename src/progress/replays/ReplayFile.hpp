#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Data {

/// A replay file that is not a good replay: `FILE:LINE: message` (LINE 0 when the whole file
/// is at fault, then `FILE: message`), quoting at most 80 characters of the bad input, escaped.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One change of a driving key in a recorded attempt.
struct ReplayKeyChange {
    /// Seconds of the level's game time (paused time left out) from the frame in which the
    /// level's scene was first up, as `wait-scene` sees it, to the frame of the fixed step
    /// that first drove with the change.
    double Time = 0.0;
    /// The fixed step of the physics, counted from 0 in that same frame, that first drove with
    /// it; written as the line's comment (`# step 42`).
    int Step = 0;
    /// `W`, `S`, `A`, `D` or `Space`.
    std::string Key;
    bool Down = false;
};

/// The driving keys a replay holds, in the order the recorder and the player keep them.
inline constexpr const char* REPLAY_KEYS[5] = {"W", "S", "A", "D", "Space"};

/// What a replay's header says: the level and bus it was won with, the build that recorded it
/// and the win's time and stars.
struct ReplayHeader {
    std::string Level;
    int Bus = 0;
    std::string Build;
    /// The win's play time in seconds, to the millisecond.
    double Time = 0.0;
    int Stars = 0;
    /// Scaled seconds the world carried towards its next fixed step as the level's scene came
    /// up (Engine::World::FixedStepRemainder): played back from the same, the steps fall on the
    /// same frames. None in a file without it.
    std::optional<double> Phase;
};

/// A replay file read and checked: its header and the build index its `wait-scene` names.
struct Replay {
    ReplayHeader Header;
    int Scene = -1;
    /// Where the header's `level` and `bus` lines and the `wait-scene` line stand, 1-based, for
    /// messages about what they name.
    int LevelLine = 0;
    int BusLine = 0;
    int SceneLine = 0;
    /// The key lines, in order: the moment each is played at (from the `wait-scene`) and its
    /// step (from its `# step N` note; a line without one counts as the step nearest its moment).
    std::vector<ReplayKeyChange> Changes;
    /// The moment of the `quit` (none without one).
    std::optional<double> QuitAt;
};

/// The version and a build id that changes when the game's code does (the git commit the
/// build was configured at, with `-modified` when the tree had changes then; `unknown` for a
/// build not made from git): `0.1.0 d26fa58c1a2b`.
std::string BuildId();

/// The largest replay file that is read, in bytes: a minute of driving is a few kilobytes.
constexpr std::size_t MAX_REPLAY_BYTES = 1024 * 1024;

/// The driving keys a replay may press (a replay clicks nothing and changes no setting).
bool IsReplayKey(std::string_view key);

/// A replay: an ordinary input script (`wait-scene N`, then `+SECONDS down KEY` / `up KEY`
/// lines, then `quit`) under a header of `#` lines naming the level, the bus, the build and the
/// time. `--script` plays it as it is. A change is written a quarter frame before its frame,
/// so the script player (which acts on the first frame at or after a moment) plays it there,
/// with its step as the line's comment; the script quits `quitAfter` seconds after `levelEnd`.
std::string ReplayText(const ReplayHeader& header, int scene, const std::vector<ReplayKeyChange>& changes,
                       double levelEnd, double quitAfter = 1.0);

/// Reads a replay named `name` in messages (a file's path): the size limit, the header (each
/// of `level`, `bus`, `build`, `time` once), the script parser's rules, and only a first
/// `wait-scene`, driving keys' `down`/`up` lines and `quit`. Throws ReplayError.
Replay ParseReplay(std::string_view text, const std::string& name);

/// Reads the file at `file` with ParseReplay, refusing a file larger than MAX_REPLAY_BYTES
/// before reading it; `text`, when given, gets its bytes. Throws ReplayError.
Replay LoadReplay(const std::filesystem::path& file, std::string* text = nullptr);

/// A level id that may name a file: letters, digits, `-`, `_` and `.`, not starting with `.`,
/// at most 64 characters.
bool IsFileSafeLevelId(std::string_view id);

} // namespace Data
