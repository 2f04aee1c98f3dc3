/*
 * Feeds key, mouse and touch events to an InputState and checks the held, pressed and released
 * answers before and after BeginFrame. Events change the state at once, and BeginFrame ends the
 * edges while leaving held inputs, the mouse position and the touch count alone. The Bits helpers
 * gather the three answers, so one comparison also catches an edge that should not be there.
 */
#include "platform/input/InputState.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using Engine::InputState;
using Engine::Key;
using Engine::MouseButton;

namespace {

struct KeyBits {
    bool Held;
    bool Pressed;
    bool Released;
    // EXPECT_EQ needs this; the defaulted form compares member by member.
    bool operator==(const KeyBits&) const = default;
};

KeyBits Bits(const InputState& s, Key k) {
    return {s.IsKeyHeld(k), s.IsKeyPressed(k), s.IsKeyReleased(k)};
}

KeyBits Bits(const InputState& s, MouseButton b) {
    return {s.IsMouseButtonHeld(b), s.IsMouseButtonPressed(b), s.IsMouseButtonReleased(b)};
}

// GoogleTest finds this through the namespace of KeyBits and prints named fields on a failure
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const KeyBits& b) {
    return os << "{held " << b.Held << ", pressed " << b.Pressed << ", released " << b.Released << "}";
}

} // namespace

TEST(InputStateTest, PressAndReleaseAreEdgesThatLastOneFrame) {
    InputState s;
    s.KeyDown(Key::Space);
    EXPECT_EQ(Bits(s, Key::Space), (KeyBits{true, true, false}));
    EXPECT_EQ(Bits(s, Key::A), (KeyBits{false, false, false}));

    s.BeginFrame();
    EXPECT_EQ(Bits(s, Key::Space), (KeyBits{true, false, false}));

    s.KeyDown(Key::Space); // auto-repeat of a held key
    // A down for a key already held raises no second pressed edge, or keyboard repeat would look
    // like fresh presses.
    EXPECT_EQ(Bits(s, Key::Space), (KeyBits{true, false, false}));

    s.KeyUp(Key::Space);
    EXPECT_EQ(Bits(s, Key::Space), (KeyBits{false, false, true}));

    s.BeginFrame();
    EXPECT_EQ(Bits(s, Key::Space), (KeyBits{false, false, false}));
}

TEST(InputStateTest, DownAndUpInOneFrameShowBothEdges) {
    InputState s;
    s.KeyDown(Key::Escape);
    s.KeyUp(Key::Escape);
    // The key is no longer held, yet both edges stay until the next frame, so a tap shorter than a
    // frame isn't lost to code that reads once per frame.
    EXPECT_EQ(Bits(s, Key::Escape), (KeyBits{false, true, true}));

    s.MouseButtonDown(MouseButton::Left);
    s.MouseButtonUp(MouseButton::Left);
    EXPECT_EQ(Bits(s, MouseButton::Left), (KeyBits{false, true, true}));
}

TEST(InputStateTest, MouseButtonsHaveEdgesAndPositionAndTouchesSurviveTheFrame) {
    InputState s;
    s.MouseButtonDown(MouseButton::Right);
    s.SetMousePosition({320.0f, 240.5f});
    s.SetTouchCount(2);
    EXPECT_EQ(Bits(s, MouseButton::Right), (KeyBits{true, true, false}));
    EXPECT_EQ(Bits(s, MouseButton::Left), (KeyBits{false, false, false}));

    s.BeginFrame();
    EXPECT_EQ(Bits(s, MouseButton::Right), (KeyBits{true, false, false}));
    EXPECT_EQ(s.MousePosition(), glm::vec2(320.0f, 240.5f));
    EXPECT_EQ(s.TouchCount(), 2);

    s.MouseButtonUp(MouseButton::Right);
    EXPECT_EQ(Bits(s, MouseButton::Right), (KeyBits{false, false, true}));
}

TEST(InputStateTest, ReleaseAllLetsGoOfEverythingWithReleaseEdges) {
    InputState s;
    s.KeyDown(Key::W);
    s.MouseButtonDown(MouseButton::Middle);
    s.SetTouchCount(1);
    // Ends the press edges, so the checks below show only what ReleaseAll does.
    s.BeginFrame();

    s.ReleaseAll();
    EXPECT_EQ(Bits(s, Key::W), (KeyBits{false, false, true}));
    // A key that wasn't held gets no release edge.
    EXPECT_EQ(Bits(s, Key::S), (KeyBits{false, false, false}));
    EXPECT_EQ(Bits(s, MouseButton::Middle), (KeyBits{false, false, true}));
    EXPECT_EQ(s.TouchCount(), 0);
}

TEST(InputStateTest, UnknownKeyIsIgnoredAndForeignValuesThrow) {
    InputState s;
    // Key::Unknown is accepted without effect, whereas a value outside the enum throws, for writes
    // and reads alike.
    s.KeyDown(Key::Unknown);
    EXPECT_EQ(Bits(s, Key::Unknown), (KeyBits{false, false, false}));

    const auto bogusKey = static_cast<Key>(250);
    EXPECT_THROW(s.KeyDown(bogusKey), std::invalid_argument);
    EXPECT_THROW((void)s.IsKeyHeld(bogusKey), std::invalid_argument);
    EXPECT_THROW(s.MouseButtonDown(static_cast<MouseButton>(3)), std::invalid_argument);
    EXPECT_THROW(s.SetTouchCount(-1), std::invalid_argument);
}
