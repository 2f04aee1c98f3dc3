/*
 * Exercises Input, a set of static calls that answer from the InputState set for the current
 * EngineContext. SetState takes a pointer, and the queries look through it. Without a state, or
 * without a context, they report nothing pressed. The fixture holds a context for the tests that
 * need just one, while the last test creates its own in order to nest them and to go on without
 * any.
 */
#include "platform/input/Input.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/input/InputState.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using Engine::Input;
using Engine::InputState;
using Engine::Key;
using Engine::MouseButton;

namespace {

// Input belongs to the engine context: each test's ends with it.
class InputTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a state or preview flag set in one doesn't
    // reach the next.
    Engine::EngineContext context;
};

} // namespace

TEST_F(InputTest, WithoutAStateNothingIsPressed) {
    // Null is a valid argument and means that there is no state.
    Input::SetState(nullptr);
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, ReadsTheCurrentState) {
    InputState s;
    s.KeyDown(Key::C);
    s.KeyDown(Key::Up);
    // Down and up within one frame, so below this key shows a release edge but isn't held.
    s.KeyUp(Key::Up);
    s.MouseButtonDown(MouseButton::Right);
    s.SetMousePosition({10.0f, 20.0f});
    s.SetTouchCount(3);
    // Input keeps the address and not a copy, so s has to stay alive for as long as it is read
    // through Input.
    Input::SetState(&s);

    EXPECT_TRUE(Input::GetKeyDown(Key::C));
    EXPECT_TRUE(Input::GetKey(Key::C));
    EXPECT_FALSE(Input::GetKeyUp(Key::C));
    EXPECT_TRUE(Input::GetKeyUp(Key::Up));
    EXPECT_FALSE(Input::GetKey(Key::Up));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Buttons are plain numbers here, and 1 stands for MouseButton::Right.
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    EXPECT_EQ(Input::MousePosition(), glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(Input::TouchCount(), 3);

    // The facade reads through, so the next frame shows without setting the state again.
    s.BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::C));
    EXPECT_TRUE(Input::GetKey(Key::C));
}

TEST_F(InputTest, AMouseButtonNumberOutsideZeroToTwoThrowsNamingIt) {
    // The nearest values outside the range on either side.
    for (int button : {-1, 3}) {
        try {
            (void)Input::GetMouseButtonDown(button);
            ADD_FAILURE() << "no throw for " << button;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Input::GetMouseButtonDown: no mouse button " +
                                                 std::to_string(button) + " (0 left, 1 right, 2 middle)");
        }
    }
}

TEST_F(InputTest, EditorPreviewIsAFlagTheProgramSets) {
    EXPECT_FALSE(Input::IsEditorPreview());
    Input::SetEditorPreview(true);
    EXPECT_TRUE(Input::IsEditorPreview());
}

// A plain TEST, because the fixture's context would still exist in the last part, which needs to
// run without one.
TEST(InputContextTest, EachContextKeepsItsOwnInputAndNoneIsShared) {
    InputState held;
    held.KeyDown(Key::C);
    {
        Engine::EngineContext outer;
        Input::SetState(&held);
        Input::SetEditorPreview(true);
        {
            // While inner lives it is the current context and hides the state and flag of outer.
            // Leaving the block makes outer current again with both intact.
            Engine::EngineContext inner;
            EXPECT_FALSE(Input::GetKey(Key::C)) << "a new context starts with nothing pressed";
            EXPECT_FALSE(Input::IsEditorPreview());
        }
        EXPECT_TRUE(Input::GetKey(Key::C));
        EXPECT_TRUE(Input::IsEditorPreview());
    }
    // With no context, nothing is pressed, and a state has nowhere to go.
    EXPECT_EQ(Input::State(), nullptr);
    EXPECT_FALSE(Input::GetKey(Key::C));
    // A real state can't be stored without a context, so this throws instead of losing it
    // unnoticed. Clearing the state or the preview flag loses nothing and is accepted.
    EXPECT_THROW(Input::SetState(&held), std::logic_error);
    EXPECT_NO_THROW(Input::SetState(nullptr));
    EXPECT_NO_THROW(Input::SetEditorPreview(false));
}
