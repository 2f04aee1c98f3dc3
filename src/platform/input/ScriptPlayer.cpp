/*
 * Plays a parsed script against a host, driven by Step once per frame. Step first lets go of the
 * keys tapped last time, then walks the actions from _next while their moments have come, handing
 * ordinary ones to Perform and checking waits itself. _moment carries script time from line to
 * line, and _next stays on a wait that does not hold, which is also how GiveUpMessage finds the
 * wait to report.
 */
#include "platform/input/ScriptPlayer.hpp"

#include "platform/engine/MessageText.hpp"
#include "platform/input/InputScript.hpp"

#include <stdexcept>
#include <string>

namespace Engine {
namespace {

/// Frame times are sums of 1/60 and moments sums of decimals; neither is exact in binary.
constexpr double MOMENT_EPSILON = 1e-9;

} // namespace

ScriptPlayer::ScriptPlayer(const InputScript& script, IScriptHost& host)
    : _script(script)
    , _host(host) {
    // Taps rarely come more than a few to a moment; this keeps Step free of allocation.
    _tapped.reserve(8);
}

void ScriptPlayer::Step(double realTime) {
    // Written as a negation so that NaN, which compares false, is rejected too.
    if (!(realTime >= _lastStep)) {
        throw std::invalid_argument("ScriptPlayer::Step: real time went back from " +
                                    std::to_string(_lastStep) + " to " + std::to_string(realTime));
    }
    _lastStep = realTime;

    // Runs before the _gaveUp test, so a key tapped in the very Step that gave up is still
    // released.
    for (Key key : _tapped) {
        _host.KeyUp(key);
    }
    _tapped.clear();
    if (_gaveUp) {
        return;
    }

    const auto& actions = _script.Actions();
    while (_next < actions.size()) {
        const ScriptAction& action = actions[_next];
        // Counted from the previous line's moment, not from realTime. With delays 0.5 and 0.25, a
        // Step at 0.6 plays the first line, and the second is still due at 0.75.
        const double moment = _moment + action.Delay;
        if (realTime + MOMENT_EPSILON < moment) {
            return;
        }
        if (action.Kind == ScriptActionKind::WaitScene || action.Kind == ScriptActionKind::WaitLog) {
            const bool holds = action.Kind == ScriptActionKind::WaitScene
                                   ? _host.HasSceneLoaded(action.Number)
                                   : _host.HasLogged(action.Text);
            if (!holds) {
                // A wait due at 2 s with a limit of 5 s is still open at 6.9 and gives up at 7.
                _gaveUp = realTime + MOMENT_EPSILON >= moment + action.Limit;
                return;
            }
            // How long a wait takes is not known beforehand, so the script's clock restarts at the
            // Step that saw it hold.
            _moment = realTime;
        } else {
            _moment = moment;
            try {
                Perform(action);
            } catch (const ScriptActionError& e) {
                // The host does not know the script's line, so it is added here; other exception
                // types pass through unchanged.
                throw ScriptError(action.Line, e.what());
            }
        }
        ++_next;
    }
}

// A tap on the last line needs one more Step, which releases the key, before this turns true.
bool ScriptPlayer::Finished() const {
    return _next >= _script.Actions().size() && _tapped.empty();
}

std::string ScriptPlayer::GiveUpMessage() const {
    if (!_gaveUp) {
        return "";
    }
    const ScriptAction& wait = _script.Actions()[_next];
    const std::string what = wait.Kind == ScriptActionKind::WaitScene
                                 ? "scene " + std::to_string(wait.Number)
                                 : "a log line containing " + QuoteInput(wait.Text);
    // The error is built only for its text and never thrown, which gives the message the form of
    // other script errors.
    return ScriptError(wait.Line, "still waiting for " + what + " after " + NumberText(wait.Limit) + " s")
        .what();
}

void ScriptPlayer::Perform(const ScriptAction& action) {
    switch (action.Kind) {
    case ScriptActionKind::KeyDown:
        _host.KeyDown(action.KeyArg);
        break;
    case ScriptActionKind::KeyUp:
        _host.KeyUp(action.KeyArg);
        break;
    case ScriptActionKind::Tap:
        _host.KeyDown(action.KeyArg);
        _tapped.push_back(action.KeyArg);
        break;
    case ScriptActionKind::Click:
        _host.Click(action.Text);
        break;
    case ScriptActionKind::Press:
        _host.PointerPress(action.Text);
        break;
    case ScriptActionKind::Release:
        _host.PointerRelease(action.Text);
        break;
    case ScriptActionKind::FocusLost:
        _host.Focus(false);
        break;
    case ScriptActionKind::FocusGained:
        _host.Focus(true);
        break;
    case ScriptActionKind::Touch:
        _host.Touch(action.Number);
        break;
    case ScriptActionKind::Quit:
        _host.Quit();
        break;
    case ScriptActionKind::NetworkOn:
        _host.Network(true);
        break;
    case ScriptActionKind::NetworkOff:
        _host.Network(false);
        break;
    case ScriptActionKind::AdClose:
        _host.CloseAd();
        break;
    case ScriptActionKind::WaitScene:
    case ScriptActionKind::WaitLog:
        // Waits are played by Step, which must see whether they hold.
        break;
    }
}

} // namespace Engine
