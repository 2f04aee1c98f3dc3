#pragma once

#include "platform/input/Key.hpp"

#include <glm/vec2.hpp>

#include <bitset>
#include <cstddef>

namespace Engine {

enum class MouseButton { Left, Right, Middle };

/// The number of mouse buttons tracked; MouseButton values are 0 .. MOUSE_BUTTON_COUNT - 1.
constexpr std::size_t MOUSE_BUTTON_COUNT = 3;

/// A gamepad's analogue inputs, in a layout independent of the pad: sticks −1 .. 1 (x to the
/// right, y downwards, as the pad reports them), triggers 0 (released) .. 1 (pulled fully).
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
constexpr std::size_t GAMEPAD_AXIS_COUNT = 6;

/// A gamepad's buttons by place: the four face buttons by compass point (South is the lower
/// one, "A" on many pads), the shoulders, the two small buttons in the middle, and the D-pad's
/// four directions (which pads report as a hat; the backend turns it into buttons).
enum class GamepadButton {
    South,
    East,
    West,
    North,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight
};
constexpr std::size_t GAMEPAD_BUTTON_COUNT = 12;

/// What the player is doing with keyboard, mouse, gamepad and touch screen during one frame. A backend
/// (the window, the input script, a test) feeds events into it; the game reads it through
/// Input. Fixed-size: nothing is allocated per frame.
///
/// "Pressed" and "released" are edges: they hold from the event until the next BeginFrame.
/// "Held" is the level and survives BeginFrame.
class InputState {
public:
    /// Starts a new frame: forgets this frame's presses and releases and the wheel's turn, keeps
    /// what is held, the mouse position, the gamepad's axes and the touch count. Called once per
    /// frame before the events arrive.
    void BeginFrame();

    /// A key went down. A key that is already held (a backend's auto-repeat) is no new press.
    /// Key::Unknown is ignored; a value outside the enum throws std::invalid_argument.
    void KeyDown(Key key);
    /// A key went up. A key that was not held gives no release. Same rules for Key values.
    void KeyUp(Key key);

    /// Held now; false for Key::Unknown. A value outside the enum throws std::invalid_argument.
    bool IsKeyHeld(Key key) const;
    /// Went down since the last BeginFrame (even if it went up again since).
    bool IsKeyPressed(Key key) const;
    /// Went up since the last BeginFrame (even if it went down again since).
    bool IsKeyReleased(Key key) const;

    void MouseButtonDown(MouseButton button);
    void MouseButtonUp(MouseButton button);
    bool IsMouseButtonHeld(MouseButton button) const;
    bool IsMouseButtonPressed(MouseButton button) const;
    bool IsMouseButtonReleased(MouseButton button) const;

    /// The pointer in window pixels, origin top-left.
    void SetMousePosition(glm::vec2 position) { _mousePosition = position; }
    glm::vec2 MousePosition() const { return _mousePosition; }

    /// The mouse wheel turned by `notches` (positive away from the player, fractions from
    /// touchpads); turns within one frame add up. Not finite: ignored.
    void AddMouseWheel(float notches);
    /// Notches turned since the last BeginFrame.
    float MouseWheelDelta() const { return _mouseWheel; }

    /// Whether a gamepad is plugged in. Unplugging centres its axes and lets go of its buttons
    /// (with release edges).
    void SetGamepadConnected(bool connected);
    bool IsGamepadConnected() const { return _gamepadConnected; }
    /// Sets an axis, clamped to its range (−1 .. 1 for sticks, 0 .. 1 for triggers); NaN reads
    /// as 0. An axis outside the enum throws std::invalid_argument, as below for buttons.
    void SetGamepadAxis(GamepadAxis axis, float value);
    float GamepadAxisValue(GamepadAxis axis) const;
    void GamepadButtonDown(GamepadButton button);
    void GamepadButtonUp(GamepadButton button);
    bool IsGamepadButtonHeld(GamepadButton button) const;
    bool IsGamepadButtonPressed(GamepadButton button) const;
    bool IsGamepadButtonReleased(GamepadButton button) const;

    /// Fingers on the touch screen now; a negative count throws std::invalid_argument. A count
    /// above 0 also turns the touch mode on.
    void SetTouchCount(int count);
    int TouchCount() const { return _touchCount; }

    /// Whether the player drives by touch, so the on-screen driving controls are wanted: the
    /// program was started so, or a finger has touched the screen. Once on it stays on (a player
    /// who touched once may touch again), through BeginFrame and ReleaseAll.
    void SetTouchMode(bool on) { _touchMode = on; }
    bool TouchMode() const { return _touchMode; }

    /// Lets go of every held key and button (gamepad buttons too), with a release edge for each,
    /// centres the gamepad's axes and lifts every touch; for when the window loses focus and the
    /// matching up events will never come.
    void ReleaseAll();

private:
    std::bitset<KEY_COUNT> _keysHeld;
    std::bitset<KEY_COUNT> _keysPressed;
    std::bitset<KEY_COUNT> _keysReleased;
    std::bitset<MOUSE_BUTTON_COUNT> _buttonsHeld;
    std::bitset<MOUSE_BUTTON_COUNT> _buttonsPressed;
    std::bitset<MOUSE_BUTTON_COUNT> _buttonsReleased;
    glm::vec2 _mousePosition{0.0f, 0.0f};
    float _mouseWheel = 0.0f;
    bool _gamepadConnected = false;
    float _gamepadAxes[GAMEPAD_AXIS_COUNT] = {};
    std::bitset<GAMEPAD_BUTTON_COUNT> _padHeld;
    std::bitset<GAMEPAD_BUTTON_COUNT> _padPressed;
    std::bitset<GAMEPAD_BUTTON_COUNT> _padReleased;
    int _touchCount = 0;
    bool _touchMode = false;
};

} // namespace Engine
