#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// One state of an animator: a named stretch of animation time.
struct AnimatorState {
    std::string Name;
    /// Seconds from start to end; 0 ends on the first update.
    float Length = 1.0f;
    /// Looping states start over at their end and never end; others hold at their end.
    bool Loop = false;
    /// Progress at the start and at the end of the state; in between it is interpolated
    /// linearly with normalized time (a gate arm: 0 closed, 1 open).
    float ProgressFrom = 0.0f;
    float ProgressTo = 1.0f;
    /// Passed to the end listeners with the state's name (e.g. "AE_OnShown"); may be empty.
    std::string EndEvent;
};

/// A change of state out of `From`: taken when the parameter has the value (a parameter
/// transition), or when `From` has reached its end (an end transition, `Parameter` empty).
/// A parameter transition is taken whenever its condition holds in `From`, not only when the
/// parameter changes.
struct AnimatorTransition {
    std::string From;
    std::string To;
    /// The bool parameter's name; empty for an end transition.
    std::string Parameter;
    bool Value = true;
};

/// The authored shape of an animator: its states, the transitions between them, the state it
/// starts in (the first state when empty) and its parameters' initial values.
struct AnimatorDefinition {
    std::vector<AnimatorState> States;
    std::vector<AnimatorTransition> Transitions;
    std::string DefaultState;
    std::map<std::string, bool> Parameters;
};

enum class AnimatorUpdateMode {
    /// Runs on scaled time: stands still while the game is paused at time scale 0.
    Normal,
    /// Runs on real frame time, also at time scale 0 (UI animations).
    UnscaledTime,
};

/// What the end listeners receive. Transient: the views are valid only during the call.
struct AnimatorEnd {
    std::string_view State;
    std::string_view Event;
};

/// Plays a small state machine of timed states, driven by bool parameters, and tells its
/// listeners when a state's animation has ended. It holds no curves of its own: what a state
/// looks like is for the drawing to decide from `CurrentState()`, `NormalizedTime()` and
/// `Progress()`.
///
/// Each frame, after every Update (in LateUpdate), while active and enabled:
/// 1. the first parameter transition out of the current state whose parameter holds its value
///    is taken (at most one per frame; a transition into its own state is never taken);
/// 2. time advances by the frame time of the update mode;
/// 3. a non-looping state that reaches its end holds there and raises `Ended` once; then its
///    first end transition, if any, is taken — unless a listener has changed the state.
///
/// A transition into a non-looping state enters it where its progress ramp meets the current
/// progress (a gate closing half-way opens again from half-way); otherwise at its start.
/// Deactivating or disabling keeps state, time and parameters.
///
/// Authored fields: "updateMode" ("Normal" or "UnscaledTime"), "defaultState", "parameters"
/// ({"IsOpen": false}), "states" ([{"name", "length", "loop", "progress": [from, to] or a
/// number, "endEvent"}]), "transitions" ([{"from", "to", "when": parameter, "equals": bool
/// (default true)}]; "when" left out makes an end transition).
class Animator final : public Behaviour {
    BUSBAY_COMPONENT(Animator)
public:
    /// The parameter id of a name: its 32-bit FNV-1a hash, as a signed number. Stable across
    /// runs and builds.
    static int32_t StringToHash(std::string_view name);

    void LoadFields(const JsonFields& fields) override;
    /// Replaces states, transitions and parameters and enters the default state at its start.
    /// Throws std::invalid_argument when a state name is repeated or empty, a length is
    /// negative, or a transition or the default state names an unknown state.
    void SetDefinition(AnimatorDefinition definition);

    /// Parameters need no declaration: setting one creates it; reading an unknown one gives
    /// false. Transitions see the value from this frame's animator step on.
    void SetBool(int32_t id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int32_t id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

    /// Enters the state at once, at `normalizedTime` (0 start .. 1 end). Entering a
    /// non-looping state at its end raises no end notification and takes no end transition.
    /// An unknown name throws std::invalid_argument.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    /// The current state's name; empty while the animator has no states.
    const std::string& CurrentState() const;
    /// 0 at the start of the current state, 1 at its end; a looping state counts 0 .. 1 again
    /// on every round. 0 while there are no states.
    float NormalizedTime() const;
    /// The current state's progress at its normalized time.
    float Progress() const;

    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { _updateMode = mode; }

    /// Raised when a non-looping state reaches its end (once per entry into the state).
    Callbacks<const AnimatorEnd&> Ended;

protected:
    void LateUpdate() override;

private:
    struct Transition {
        int From;
        int To;
        int32_t Parameter;
        bool IsEnd;
        bool Value;
    };

    void Enter(int state, float seconds);
    int IndexOf(std::string_view name) const;
    float ProgressAt(const AnimatorState& state, float normalized) const;
    void Advance(float delta);

    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    std::vector<AnimatorState> _states;
    std::vector<Transition> _transitions;
    std::map<int32_t, bool> _parameters;
    int _current = -1;
    /// Seconds into the current state.
    float _time = 0.0f;
    bool _endReported = false;
    /// Counts entries into states, so a listener's Play is noticed.
    uint64_t _entries = 0;
};

} // namespace Engine
