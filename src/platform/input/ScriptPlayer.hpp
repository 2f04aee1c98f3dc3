#pragma once

#include "platform/input/Key.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class InputScript;
struct ScriptAction;

/// What a host throws when a script's action names something the running game does not have
/// (no UI object at a path); the player throws it on as a ScriptError with the action's line.
class ScriptActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a script acts on: the running program's input, UI and focus, and what it asks about
/// the run so far.
class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    virtual void KeyDown(Key key) = 0;
    virtual void KeyUp(Key key) = 0;
    /// A pointer press, release, or both, at the centre of the UI object at `path`.
    virtual void PointerPress(const std::string& path) = 0;
    virtual void PointerRelease(const std::string& path) = 0;
    virtual void Click(const std::string& path) = 0;
    virtual void Focus(bool focused) = 0;
    /// `fingers` (0 to InputScript::MAX_TOUCHES) rest on the touch screen from now on.
    virtual void Touch(int fingers) = 0;
    virtual void Quit() = 0;
    /// `network on|off`: whether the internet counts as reachable from now on.
    virtual void Network(bool reachable) { (void)reachable; }
    /// `ad close`: the player closes the interstitial on screen.
    virtual void CloseAd() {}
    /// The scene with this build index is active and done loading.
    virtual bool HasSceneLoaded(int buildIndex) const = 0;
    /// Some log line written so far contains `text`.
    virtual bool HasLogged(std::string_view text) const = 0;
};

/// Plays a script against a host, one Step per frame.
///
/// Each line has a moment in real (unscaled) time: the previous line's moment plus its delay,
/// starting from 0. Moments add up exactly in script time, not in frames, so a late frame does
/// not push later lines back. A line plays in the first Step whose time has reached its moment
/// (within 1e-9 s, so `+0.5` at 60 frames a second plays in frame 30). A wait whose moment has
/// come is checked once per Step; the Step in which it holds becomes its moment, and the lines
/// after it count from there. A wait that still does not hold once its limit has passed since
/// its moment gives up: the player stops there (GaveUp), and the run is the host's to end.
/// Quit is passed on like any other action: stopping is the host's business.
class ScriptPlayer {
public:
    /// Keeps references to both; they must outlive the player.
    ScriptPlayer(const InputScript& script, IScriptHost& host);
    ScriptPlayer(InputScript&&, IScriptHost&) = delete;

    /// Called once per frame, at its start, with the real time in seconds since the run
    /// started. First releases the keys tapped in the previous Step, then plays every line
    /// whose moment has come, in order, up to the first wait that does not hold yet. Time must
    /// not go back: a smaller (or NaN) time than the last one throws std::invalid_argument. An
    /// action the host can't do (ScriptActionError) throws ScriptError `script:LINE: ...`.
    void Step(double realTime);

    /// Every line has played and every tapped key is up again.
    bool Finished() const;

    /// A wait ran out of time; nothing plays any more.
    bool GaveUp() const { return _gaveUp; }
    /// Why, once GaveUp: `script:LINE: still waiting for scene 3 after 600 s`.
    std::string GiveUpMessage() const;

private:
    void Perform(const ScriptAction& action);

    const InputScript& _script;
    IScriptHost& _host;
    std::size_t _next = 0;
    /// The moment of the last line played, in seconds.
    double _moment = 0.0;
    double _lastStep = 0.0;
    /// Tapped this Step, released in tap order at the next.
    std::vector<Key> _tapped;
    bool _gaveUp = false;
};

} // namespace Engine
