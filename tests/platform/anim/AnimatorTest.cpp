/*
 * Runs animators built from JSON on the fixture's virtual clock and checks their states, progress
 * and end notifications. Most tests follow one path: Build makes the object, a parameter is set,
 * Step plays a known number of frames, and the state is read back. Listen must be called before
 * the frames whose ends are to be recorded. Frame counts matter throughout, because the frame that
 * takes a transition also plays the first 1/60 s of the new state. The parameterized suites cover
 * the update modes and malformed descriptions.
 */
#include "platform/anim/Animator.hpp"

#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/engine/Time.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Engine::Animator;

/// A gate arm: closed, opening (0 → 1 in 1 s), closing (1 → 0 in 1 s), driven by "IsOpen".
constexpr const char* GATE = R"({"name": "Gate", "components": [{"type": "Animator", "fields": {
    "defaultState": "Closed",
    "parameters": {"IsOpen": false},
    "states": [
        {"name": "Closed", "loop": true, "progress": 0},
        {"name": "Opening", "length": 1, "progress": [0, 1], "endEvent": "AE_Opened"},
        {"name": "Closing", "length": 1, "progress": [1, 0]}
    ],
    "transitions": [
        {"from": "Closed", "to": "Opening", "when": "IsOpen", "equals": true},
        {"from": "Closing", "to": "Opening", "when": "IsOpen", "equals": true},
        {"from": "Opening", "to": "Closing", "when": "IsOpen", "equals": false}
    ]}}]})";

/// A screen: hidden, showing (0.49 s, then shown), shown (looping), hiding (0.49 s, then hidden).
/// Lengths stop short of a frame boundary, so the frame of each end is certain.
constexpr const char* SCREEN = R"({"name": "Screen", "components": [{"type": "Animator", "fields": {
    "updateMode": "UnscaledTime",
    "states": [
        {"name": "Hidden", "loop": true, "progress": 0},
        {"name": "Showing", "length": 0.49, "endEvent": "AE_OnShown"},
        {"name": "Shown", "length": 1, "loop": true, "progress": 1},
        {"name": "Hiding", "length": 0.49, "progress": [1, 0], "endEvent": "AE_OnHidden"}
    ],
    "transitions": [
        {"from": "Hidden", "to": "Showing", "when": "Visible", "equals": true},
        {"from": "Hiding", "to": "Showing", "when": "Visible", "equals": true},
        {"from": "Showing", "to": "Shown"},
        {"from": "Shown", "to": "Hiding", "when": "Visible", "equals": false},
        {"from": "Hiding", "to": "Hidden"}
    ]}}]})";

class AnimatorTest : public Testing::WorldFixture {
protected:
    // Goes through the same template and builder steps for good and bad descriptions, so a
    // malformed one throws from here. The description must contain an Animator, since the result
    // of GetComponent is dereferenced. The component belongs to the object in the world, and the
    // caller just borrows it.
    Animator& Build(const char* description) {
        Engine::ObjectTemplate tmpl("templates/Test", "Test.json", nlohmann::json::parse(description));
        return *Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr).GetComponent<Animator>();
    }

    /// Records every end notification as "State/Event".
    void Listen(Animator& animator) {
        // State and event are copied into strings, so the entries do not depend on the
        // notification after it has returned.
        animator.Ended.Add([this](const Engine::AnimatorEnd& end) {
            ends.push_back(std::string(end.State) + "/" + std::string(end.Event));
        });
    }

    /// Frames for `seconds` of play at 60 frames a second.
    static int FramesFor(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

    std::vector<std::string> ends;
};

TEST_F(AnimatorTest, HashIsFnv1aAsSignedAndTellsTheGameNamesApart) {
    // The unsigned value 2166136261 is above the 32-bit signed range and wraps: 2166136261 -
    // 4294967296 = -2128831035.
    EXPECT_EQ(Animator::StringToHash(""), -2128831035); // the FNV-1a offset basis
    EXPECT_EQ(Animator::StringToHash("a"), -468965076); // 0xe40c292c
    EXPECT_EQ(Animator::StringToHash("IsOpen"), 1151034745);
    EXPECT_EQ(Animator::StringToHash("Visible"), 1495943489);
    // The hash is case-sensitive, so a parameter name must be spelt exactly as in the description.
    EXPECT_NE(Animator::StringToHash("IsOpen"), Animator::StringToHash("isOpen"));
}

TEST_F(AnimatorTest, BoolParameterOpensAndClosesTheGateFromWhereTheArmStands) {
    Animator& gate = Build(GATE);
    int32_t isOpen = Animator::StringToHash("IsOpen");
    Step();
    EXPECT_EQ(gate.CurrentState(), "Closed");
    EXPECT_FLOAT_EQ(gate.Progress(), 0.0f);

    gate.SetBool(isOpen, true);
    // Set through the hash and read through the name: both lead to the same parameter.
    EXPECT_TRUE(gate.GetBool("IsOpen"));
    Step();
    EXPECT_EQ(gate.CurrentState(), "Opening");
    // The step above entered Opening and already played one frame, so 29 more make 30 frames, or
    // 0.5 s.
    Step(FramesFor(0.5) - 1);
    EXPECT_NEAR(gate.Progress(), 0.5f, 1e-4f);

    // Closing half-way open starts closing from half-way, not from fully open.
    gate.SetBool(isOpen, false);
    Step();
    EXPECT_EQ(gate.CurrentState(), "Closing");
    // Closing was entered at the arm's position of 0.5 and has played one frame down from there:
    // 0.5 - 1/60 = 0.483.
    EXPECT_NEAR(gate.Progress(), 0.5f - 1.0f / 60.0f, 1e-4f);
    // A whole second is more than the remaining half needs. The arm stops at 0 and stays in
    // Closing, whose one transition waits for IsOpen to be true.
    Step(FramesFor(1.0));
    EXPECT_FLOAT_EQ(gate.Progress(), 0.0f);
    EXPECT_EQ(gate.CurrentState(), "Closing");
}

TEST_F(AnimatorTest, EndOfANonLoopingStateIsReportedOnceAndLeadsOn) {
    Animator& screen = Build(SCREEN);
    Listen(screen);
    screen.SetBool("Visible", true);
    // 0.49 s is 29.4 frames. After 29 frames the state is still running, and the 30th passes its
    // end.
    Step(FramesFor(0.5) - 1);
    EXPECT_TRUE(ends.empty());
    Step();
    EXPECT_EQ(ends, (std::vector<std::string>{"Showing/AE_OnShown"}));
    // The event and the transition without a condition both happen in the frame that passes the
    // end.
    EXPECT_EQ(screen.CurrentState(), "Shown");

    // The looping state runs on for many rounds without a word.
    Step(FramesFor(3.0));
    EXPECT_EQ(ends.size(), 1u);

    screen.SetBool("Visible", false);
    Step(FramesFor(2.0));
    EXPECT_EQ(ends, (std::vector<std::string>{"Showing/AE_OnShown", "Hiding/AE_OnHidden"}));
    EXPECT_EQ(screen.CurrentState(), "Hidden");
}

TEST_F(AnimatorTest, HeldAtItsEndAStateIsReportedOnlyOnce) {
    Animator& gate = Build(GATE);
    Listen(gate);
    gate.SetBool("IsOpen", true);
    // Opening lasts 1 s and its way out needs IsOpen to be false, so the state is held at its end
    // for the other two seconds without repeating the event.
    Step(FramesFor(3.0));
    EXPECT_EQ(ends, (std::vector<std::string>{"Opening/AE_Opened"}));
    EXPECT_FLOAT_EQ(gate.NormalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, PlayEntersAStateByNameAtOnce) {
    Animator& gate = Build(GATE);
    Listen(gate);
    // No Step follows before the checks, so Play must take effect within the call. A quarter of
    // the way from 1 to 0 is a progress of 0.75.
    gate.Play("Closing", 0.25f);
    EXPECT_EQ(gate.CurrentState(), "Closing");
    EXPECT_FLOAT_EQ(gate.NormalizedTime(), 0.25f);
    EXPECT_FLOAT_EQ(gate.Progress(), 0.75f);

    // Put at its end on purpose: finished, not announced.
    gate.SetBool("IsOpen", true);
    gate.Play("Opening", 1.0f);
    Step(10);
    EXPECT_TRUE(ends.empty());
    EXPECT_FLOAT_EQ(gate.Progress(), 1.0f);

    // An unknown name throws before anything changes, so the animator stays in the state it had.
    EXPECT_THROW(gate.Play("Opened"), std::invalid_argument);
    EXPECT_EQ(gate.CurrentState(), "Opening");
}

TEST_F(AnimatorTest, ListenerThatPlaysAnotherStateIsNotOverruledByTheEndTransition) {
    Animator& screen = Build(SCREEN);
    // Plays another state from inside the end notification. Showing also has an unconditional
    // transition to Shown, which must then be dropped.
    screen.Ended.Add([&screen](const Engine::AnimatorEnd&) { screen.Play("Hiding"); });
    screen.SetBool("Visible", true);
    // Stops exactly on the frame in which Showing ends. Visible is still true, so further frames
    // could lead from Hiding back to Showing.
    Step(FramesFor(0.5));
    EXPECT_EQ(screen.CurrentState(), "Hiding");
}

// One update mode and whether an animator in that mode goes on while the time scale is 0.
struct ModeCase {
    const char* Mode;
    bool RunsWhilePaused;
};

class AnimatorUpdateModeTest : public AnimatorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AnimatorUpdateModeTest, OnlyUnscaledTimeRunsAtTimeScaleZero) {
    std::string description = GATE;
    // Replacing zero characters inserts the mode in front of "defaultState". The gate's
    // description must keep that key, because replace throws if find does not locate it.
    description.replace(description.find("\"defaultState\""), 0,
                        std::string("\"updateMode\": \"") + GetParam().Mode + "\", ");
    Animator& gate = Build(description.c_str());
    gate.SetBool("IsOpen", true);
    Step();
    float before = gate.NormalizedTime();
    Engine::Time::SetTimeScale(0.0f);
    // With a length of 1 s, 30 frames add 0.5 to the normalized time. Starting from 1/60 this
    // stays below the end, so clamping cannot hide a wrong speed.
    Step(FramesFor(0.5));
    if (GetParam().RunsWhilePaused) {
        EXPECT_NEAR(gate.NormalizedTime() - before, 0.5f, 1e-4f);
    } else {
        EXPECT_FLOAT_EQ(gate.NormalizedTime(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimatorUpdateModeTest,
                         ::testing::Values(ModeCase{"Normal", false}, ModeCase{"UnscaledTime", true}));

// A faulty fields object and the place the error must name, given relative to that object.
struct BadCase {
    const char* Fields;
    const char* Pointer;
};

class AnimatorBadFieldsTest : public AnimatorTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AnimatorBadFieldsTest, MalformedAnimatorNamesTheField) {
    std::string description = std::string(R"({"name": "A", "components": [{"type": "Animator", "fields": )") +
                              GetParam().Fields + "}]}";
    try {
        Build(description.c_str());
        FAIL() << "no error for " << GetParam().Fields;
    } catch (const Engine::AssetError& e) {
        // The pointer runs from the root of the template, so the test puts the path of the first
        // component's fields in front.
        EXPECT_EQ(e.Pointer, std::string("/object/components/0/fields") + GetParam().Pointer) << e.what();
    }
}

// For a repeated state name the error points at the second use, index 1. For a transition or
// default state it points at the reference to the unknown state.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBadFieldsTest,
    ::testing::Values(BadCase{R"({"updateMode": "Scaled"})", "/updateMode"},
                      BadCase{R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name"},
                      BadCase{R"({"states": [{"name": "A", "length": -1}]})", "/states/0/length"},
                      BadCase{R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
                              "/transitions/0/to"},
                      BadCase{R"({"states": [{"name": "A"}], "defaultState": "B"})", "/defaultState"}));

} // namespace
