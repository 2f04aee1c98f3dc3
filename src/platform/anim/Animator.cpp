/*
 * Loads and runs a small state machine of timed states. LoadFields turns the authored JSON into a
 * definition and hands it to SetDefinition, which checks it again for callers that build one in
 * code, and resolves state names to indices and parameter names to hashes. From then on LateUpdate
 * passes the frame's time to Advance, which takes transitions, moves the clock and raises Ended.
 * Every entry into a state goes through Enter, which also counts it; Advance relies on that count
 * to notice that a listener has changed the state.
 */
#include "platform/anim/Animator.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/Time.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace Engine {
namespace {

// The standard 32-bit FNV-1a constants. Parameter ids are these hashes, so other values would
// break any id stored as a number.
constexpr uint32_t FNV_OFFSET = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;

AnimatorState ReadState(const JsonFields& at) {
    at.ExpectObject();
    AnimatorState state;
    at.Require("name", state.Name);
    if (state.Name.empty()) {
        at.Fail("name", "a state name that is not empty");
    }
    at.Read("length", state.Length);
    // Written as a negated comparison so that NaN is refused along with negative lengths.
    if (!(state.Length >= 0.0f)) {
        at.Fail("length", "a length of 0 seconds or more");
    }
    at.Read("loop", state.Loop);
    // A single number means constant progress: both ends of the ramp get it. Otherwise a pair
    // gives start and end.
    if (at.Has("progress")) {
        const auto& progress = at.Json()["progress"];
        if (progress.is_number()) {
            at.Read("progress", state.ProgressFrom);
            state.ProgressTo = state.ProgressFrom;
        } else {
            glm::vec2 range{0.0f};
            FieldCodec<glm::vec2>::Decode(at.At("progress"), range);
            state.ProgressFrom = range.x;
            state.ProgressTo = range.y;
        }
    }
    at.Read("endEvent", state.EndEvent);
    return state;
}

// `states` must already hold the names of all states. Without "when" the parameter name stays
// empty, which marks an end transition; "equals" then has no effect.
AnimatorTransition ReadTransition(const JsonFields& at, const std::set<std::string, std::less<>>& states) {
    at.ExpectObject();
    AnimatorTransition transition;
    at.Require("from", transition.From);
    at.Require("to", transition.To);
    at.Read("when", transition.Parameter);
    at.Read("equals", transition.Value);
    if (!states.contains(transition.From)) {
        at.Fail("from", "the name of a state of this animator, not \"" + transition.From + "\"");
    }
    if (!states.contains(transition.To)) {
        at.Fail("to", "the name of a state of this animator, not \"" + transition.To + "\"");
    }
    return transition;
}

} // namespace

int32_t Animator::StringToHash(std::string_view name) {
    uint32_t hash = FNV_OFFSET;
    for (char c : name) {
        // The cast to an unsigned byte matters: where char is signed, a non-ASCII character would
        // otherwise flip the upper bits as well and give another hash. XOR comes before the
        // multiplication, as FNV-1a demands.
        hash ^= static_cast<uint8_t>(c);
        hash *= FNV_PRIME;
    }
    return std::bit_cast<int32_t>(hash);
}

void Animator::LoadFields(const JsonFields& fields) {
    if (fields.Has("updateMode")) {
        std::string mode;
        fields.Read("updateMode", mode);
        if (mode == "Normal") {
            _updateMode = AnimatorUpdateMode::Normal;
        } else if (mode == "UnscaledTime") {
            _updateMode = AnimatorUpdateMode::UnscaledTime;
        } else {
            fields.Fail("updateMode", "\"Normal\" or \"UnscaledTime\"");
        }
    }

    // Filled aside and handed over only at the end, once every part has been read.
    AnimatorDefinition definition;
    if (fields.Has("parameters")) {
        JsonFields parameters = fields.At("parameters");
        parameters.ExpectObject();
        for (const auto& [name, value] : parameters.Json().items()) {
            bool initial = false;
            FieldCodec<bool>::Decode(parameters.At(name), initial);
            definition.Parameters[name] = initial;
        }
    }
    // Names of the states read so far. It finds repeats, then serves to check transitions and the
    // default state, so states are read first, whatever their order in the JSON.
    std::set<std::string, std::less<>> names;
    if (fields.Has("states")) {
        JsonFields states = fields.At("states");
        if (!states.Json().is_array()) {
            states.Fail("an array of states");
        }
        for (size_t i = 0; i < states.Json().size(); ++i) {
            AnimatorState state = ReadState(states.At(i));
            if (!names.insert(state.Name).second) {
                states.At(i).Fail("name", "a state name used once, but \"" + state.Name + "\" repeats");
            }
            definition.States.push_back(std::move(state));
        }
    }
    if (fields.Has("transitions")) {
        JsonFields transitions = fields.At("transitions");
        if (!transitions.Json().is_array()) {
            transitions.Fail("an array of transitions");
        }
        for (size_t i = 0; i < transitions.Json().size(); ++i) {
            definition.Transitions.push_back(ReadTransition(transitions.At(i), names));
        }
    }
    fields.Read("defaultState", definition.DefaultState);
    if (!definition.DefaultState.empty() && !names.contains(definition.DefaultState)) {
        fields.Fail("defaultState",
                    "the name of a state of this animator, not \"" + definition.DefaultState + "\"");
    }
    SetDefinition(std::move(definition));
}

// Runs every check before the first member is written, so an exception leaves the animator with
// its former states, time and parameters.
void Animator::SetDefinition(AnimatorDefinition definition) {
    auto fail = [](const std::string& what) { throw std::invalid_argument("Animator: " + what); };
    // Finds the first state of that name, or -1. It looks into `definition`, so it is of no use
    // once the states have been moved out below.
    auto index = [&definition](std::string_view name) {
        for (size_t i = 0; i < definition.States.size(); ++i) {
            if (definition.States[i].Name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (size_t i = 0; i < definition.States.size(); ++i) {
        const AnimatorState& state = definition.States[i];
        if (state.Name.empty()) {
            fail("a state has no name");
        }
        // A repeated name finds its first holder: a second "Open" at index 2 gets 0 back, and 0 is
        // not 2.
        if (index(state.Name) != static_cast<int>(i)) {
            fail("the state name \"" + state.Name + "\" repeats");
        }
        if (!(state.Length >= 0.0f)) {
            fail("the state \"" + state.Name + "\" has a negative length");
        }
    }
    std::vector<Transition> transitions;
    for (const AnimatorTransition& t : definition.Transitions) {
        int from = index(t.From);
        int to = index(t.To);
        if (from < 0 || to < 0) {
            fail("a transition names an unknown state: \"" + (to < 0 ? t.To : t.From) + "\"");
        }
        // IsEnd is kept as a flag of its own because 0 is also a possible hash; the 0 stored for
        // an end transition is never looked up.
        bool isEnd = t.Parameter.empty();
        transitions.push_back({from, to, isEnd ? 0 : StringToHash(t.Parameter), isEnd, t.Value});
    }
    int start = definition.States.empty() ? -1 : 0;
    if (!definition.DefaultState.empty()) {
        start = index(definition.DefaultState);
        if (start < 0) {
            fail("the default state \"" + definition.DefaultState + "\" is unknown");
        }
    }

    _states = std::move(definition.States);
    _transitions = std::move(transitions);
    // Values set earlier through SetBool go too; only the definition's initial values remain.
    _parameters.clear();
    for (const auto& [name, value] : definition.Parameters) {
        _parameters[StringToHash(name)] = value;
    }
    // Stays -1 for a definition without states; the other methods test for that before indexing.
    _current = -1;
    if (start >= 0) {
        Enter(start, 0.0f);
    }
}

void Animator::SetBool(int32_t id, bool value) {
    _parameters[id] = value;
}

bool Animator::GetBool(int32_t id) const {
    // Uses find rather than [] so that reading adds no entry. An unknown parameter reads as false,
    // so a transition that waits for false on it is taken.
    auto it = _parameters.find(id);
    return it != _parameters.end() && it->second;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    int index = IndexOf(state);
    if (index < 0) {
        throw std::invalid_argument("Animator on '" + Name() + "' has no state \"" + std::string(state) +
                                    "\"");
    }
    const AnimatorState& target = _states[static_cast<size_t>(index)];
    float t = std::clamp(normalizedTime, 0.0f, 1.0f);
    // For a loop the end is also the start, so 1 enters at 0 seconds. Otherwise 0.5 in a state of
    // 2 seconds enters at 1 second. Enter clears _endReported, so the flag can only be set after
    // it.
    Enter(index, target.Loop && t >= 1.0f ? 0.0f : t * target.Length);
    // Entered at its end on purpose: the caller wants it finished, not announced.
    _endReported = !target.Loop && t >= 1.0f;
}

const std::string& Animator::CurrentState() const {
    // Static, so that the returned reference stays valid when there is no state to name.
    static const std::string NONE;
    return _current < 0 ? NONE : _states[static_cast<size_t>(_current)].Name;
}

float Animator::NormalizedTime() const {
    if (_current < 0) {
        return 0.0f;
    }
    const AnimatorState& state = _states[static_cast<size_t>(_current)];
    // Avoids dividing by zero: a state without length counts as finished, a looping one as at its
    // start.
    if (state.Length <= 0.0f) {
        return state.Loop ? 0.0f : 1.0f;
    }
    return std::clamp(_time / state.Length, 0.0f, 1.0f);
}

float Animator::Progress() const {
    return _current < 0 ? 0.0f : ProgressAt(_states[static_cast<size_t>(_current)], NormalizedTime());
}

void Animator::LateUpdate() {
    float delta =
        _updateMode == AnimatorUpdateMode::UnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    Advance(delta);
}

void Animator::Advance(float delta) {
    if (_current < 0) {
        return;
    }
    // Tries the transitions in the order they were defined. Leaving the loop after the first match
    // keeps A to B to C from being run through in one frame.
    for (const Transition& t : _transitions) {
        // The condition is tested every frame, not on a change, so a transition into its own state
        // would restart it each time; hence the test on t.To.
        if (!t.IsEnd && t.From == _current && t.To != _current && GetBool(t.Parameter) == t.Value) {
            // Pick up the destination's ramp where the current progress stands on it.
            const AnimatorState& to = _states[static_cast<size_t>(t.To)];
            float start = 0.0f;
            float span = to.ProgressTo - to.ProgressFrom;
            // With progress 0.25 and a target ramp from 0 to 1 lasting 2 seconds, `along` is 0.25
            // and the state starts at 0.5 seconds. On a ramp from 1 to 0 the same progress gives
            // 0.75. A flat ramp would divide by zero, and progress outside the ramp starts at 0.
            if (!to.Loop && span != 0.0f) {
                float along = (Progress() - to.ProgressFrom) / span;
                if (along >= 0.0f && along <= 1.0f) {
                    start = along * to.Length;
                }
            }
            // Progress() reads the old state, so `start` has to be worked out before this call.
            // Unlike Play, entering at the very end here still reports the end, in this same step.
            Enter(t.To, start);
            break;
        }
    }

    // Fetched after the transition, so the frame's time already counts for the new state.
    const AnimatorState& state = _states[static_cast<size_t>(_current)];
    _time += delta;
    if (state.Loop) {
        // Keeps the overshoot: 2.2 seconds in a loop of 2 goes on at 0.2. With length 0 fmod would
        // give NaN.
        _time = state.Length > 0.0f ? std::fmod(_time, state.Length) : 0.0f;
        return;
    }
    if (_time < state.Length) {
        return;
    }
    // Held exactly at the end; time beyond it is dropped and not passed on to the next state.
    _time = state.Length;
    if (_endReported) {
        return;
    }
    // Set before the listeners run: if one of them replays this state, Enter clears the flag, and
    // setting it afterwards would swallow the next end.
    _endReported = true;
    int ended = _current;
    uint64_t entries = _entries;
    // Copies: a listener may replace the definition while the others are still to be called.
    std::string name = state.Name;
    std::string event = state.EndEvent;
    Ended.Invoke(AnimatorEnd{name, event});
    // The count catches a listener that played the same state again, where the index is unchanged.
    // The index catches a new definition without states, which enters nothing. In both cases
    // `ended` may no longer fit the transitions below.
    if (_entries != entries || _current != ended) {
        return;
    }
    for (const Transition& t : _transitions) {
        if (t.IsEnd && t.From == ended && t.To != ended) {
            Enter(t.To, 0.0f);
            break;
        }
    }
}

// Does not check the index; callers pass one they have already found valid. Clearing _endReported
// lets each entry announce its own end.
void Animator::Enter(int state, float seconds) {
    _current = state;
    _time = seconds;
    _endReported = false;
    ++_entries;
}

int Animator::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < _states.size(); ++i) {
        if (_states[i].Name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Linear, and the ramp may fall: from 1 to 0 at normalized time 0.25 gives 0.75.
float Animator::ProgressAt(const AnimatorState& state, float normalized) const {
    return state.ProgressFrom + (state.ProgressTo - state.ProgressFrom) * normalized;
}

REGISTER_COMPONENT(Animator)

} // namespace Engine
