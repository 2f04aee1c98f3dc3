#pragma once

#include "platform/input/Key.hpp"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A script that cannot be used: `script:LINE: message` for a malformed line (LINE counts
/// from 1), `script: can't read FILE` for a file that cannot be read. A message quotes at most
/// MAX_QUOTED_CHARS characters of the line, escaped.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& message);
    /// The 1-based line at fault, or 0 when the whole file is.
    int Line() const { return _line; }

private:
    int _line;
};

enum class ScriptActionKind {
    KeyDown,     ///< `down KEY`
    KeyUp,       ///< `up KEY`
    Tap,         ///< `tap KEY`: down at its moment, up at the next frame
    Click,       ///< `click PATH`: pointer press and release on the UI object at PATH
    Press,       ///< `press PATH`
    Release,     ///< `release PATH`
    FocusLost,   ///< `focus lost`
    FocusGained, ///< `focus gained`
    Touch,       ///< `touch N`: N fingers on the touch screen from now on, 0 to MAX_TOUCHES
    WaitScene,   ///< `wait-scene N [--for S]`: until the scene with build index N has loaded
    WaitLog,     ///< `wait-log TEXT [--for S]`: until a log line containing TEXT has been written
    Quit,        ///< `quit`
    NetworkOn,   ///< `network on`: the internet counts as reachable
    NetworkOff,  ///< `network off`: the internet counts as unreachable
    AdClose,     ///< `ad close`: the player closes the interstitial on screen
};

/// One line of a script.
struct ScriptAction {
    /// Seconds of real (unscaled) time after the previous line's moment; 0 for "same moment".
    double Delay = 0.0;
    ScriptActionKind Kind = ScriptActionKind::Quit;
    /// The key of KeyDown, KeyUp and Tap; Key::Unknown otherwise.
    Key KeyArg = Key::Unknown;
    /// The UI path of Click, Press and Release; the text of WaitLog; empty otherwise.
    std::string Text;
    /// The build index of WaitScene, the fingers of Touch; 0 otherwise.
    int Number = 0;
    /// How long WaitScene and WaitLog wait, in seconds of real time from their moment, before
    /// the script gives up.
    double Limit = 0.0;
    /// Where it was written, 1-based.
    int Line = 0;
};

/// The input a headless run plays: plain text, one action a line, `[+SECONDS] ACTION [ARG...]`.
/// A UTF-8 byte-order mark at the start is skipped. `#` starts a comment that runs to the end
/// of the line; blank lines are skipped. `+S` (digits with an optional fraction, e.g. `+2`,
/// `+0.5`, at most MAX_SECONDS) waits S seconds after the previous line's moment; without it a
/// line shares the previous line's moment. Keys are named as ParseKeyName reads them; a UI path
/// is one word (`UI/MainMenu/PlayButton`); the text of `wait-log` is the rest of the line after
/// the one space that follows the action, up to a comment, without trailing blanks. A wait
/// ending in `--for S` (S written like a delay, without the `+`) gives up after S seconds, and
/// after DEFAULT_WAIT_SECONDS without it; for `wait-log` those two words are not part of the text.
class InputScript {
public:
    /// The longest delay and wait a script may write, in seconds: as long as a run may be told
    /// to last.
    static constexpr double MAX_SECONDS = 1.0e6;
    /// How long a wait without `--for` waits before the script gives up, in seconds.
    static constexpr double DEFAULT_WAIT_SECONDS = 600.0;
    /// The most fingers `touch` may put on the screen.
    static constexpr int MAX_TOUCHES = 10;

    /// Throws ScriptError at the first malformed line.
    static InputScript Parse(std::string_view text);
    /// Reads and parses a file; throws ScriptError when it cannot be read or is malformed.
    static InputScript Load(const std::filesystem::path& file);

    /// Throws ScriptError for the first `wait-scene` whose build index is not below
    /// `sceneCount`, the length of the scene build list, plus `madeLater`, the scenes a run may
    /// add to the list's end as it goes: such a wait could never end.
    void CheckSceneIndices(std::size_t sceneCount, std::size_t madeLater = 0) const;

    /// In script order.
    const std::vector<ScriptAction>& Actions() const { return _actions; }
    bool Empty() const { return _actions.empty(); }

private:
    std::vector<ScriptAction> _actions;
};

} // namespace Engine
