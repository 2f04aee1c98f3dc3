/*
 * Turns input events into bit sets and plain values that can be polled during a frame. A key,
 * mouse button or pad button has a held bit, a pressed bit and a released bit. A down or up event
 * records an edge only when it flips the held bit, and BeginFrame wipes the edges but leaves the
 * held bits. Enum values become checked indices before they touch a set or array, so a bad value
 * throws with the state unchanged.
 */
#include "platform/input/InputState.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {

// Out of the way of the checks below, which every read of a key or a button makes.
[[noreturn]] [[gnu::cold]] [[gnu::noinline]] void InputStateRejectIndex(const char* caller, std::size_t index,
                                                                       const char* kind) {
    throw std::invalid_argument(std::string("InputState::") + caller + ": " + std::to_string(index) + " is not a " +
                                kind);
}

// The bit of a real key, or KEY_COUNT for Key::Unknown, which every caller ignores.
inline std::size_t KeyBit(Key key, const char* caller) {
    const auto index = static_cast<std::size_t>(key);
    // Strictly greater, because Key::Unknown equals KEY_COUNT (63) and must pass; 64 and up throw.
    if (index > KEY_COUNT) [[unlikely]] {
        InputStateRejectIndex(caller, index, "Key");
    }
    return index;
}

// There is no Unknown button, so the count itself is rejected and callers can index with the
// result directly. A negative enum value wraps to a huge size_t and fails the same test.
inline std::size_t ButtonBit(MouseButton button, const char* caller) {
    const auto index = static_cast<std::size_t>(button);
    if (index >= MOUSE_BUTTON_COUNT) [[unlikely]] {
        InputStateRejectIndex(caller, index, "MouseButton");
    }
    return index;
}

inline std::size_t PadButtonBit(GamepadButton button, const char* caller) {
    const auto index = static_cast<std::size_t>(button);
    if (index >= GAMEPAD_BUTTON_COUNT) [[unlikely]] {
        InputStateRejectIndex(caller, index, "GamepadButton");
    }
    return index;
}

// Guards a plain float array, where an index of 6 would reach past the end.
inline std::size_t PadAxisIndex(GamepadAxis axis, const char* caller) {
    const auto index = static_cast<std::size_t>(axis);
    if (index >= GAMEPAD_AXIS_COUNT) [[unlikely]] {
        InputStateRejectIndex(caller, index, "GamepadAxis");
    }
    return index;
}

bool IsTrigger(GamepadAxis axis) {
    return axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger;
}

} // namespace

void InputState::BeginFrame() {
    _keysPressed.reset();
    _keysReleased.reset();
    _buttonsPressed.reset();
    _buttonsReleased.reset();
    _padPressed.reset();
    _padReleased.reset();
    _mouseWheel = 0.0f;
}

void InputState::KeyDown(Key key) {
    const std::size_t bit = KeyBit(key, "KeyDown");
    // The KEY_COUNT test must come first: it stops the bitset from being indexed one past its last
    // bit.
    if (bit == KEY_COUNT || _keysHeld[bit]) {
        return;
    }
    _keysHeld.set(bit);
    // KeyUp leaves this bit alone, so a key that goes down and up within one frame still reads as
    // pressed and released, though no longer held.
    _keysPressed.set(bit);
}

void InputState::KeyUp(Key key) {
    const std::size_t bit = KeyBit(key, "KeyUp");
    if (bit == KEY_COUNT || !_keysHeld[bit]) {
        return;
    }
    _keysHeld.reset(bit);
    _keysReleased.set(bit);
}

bool InputState::IsKeyHeld(Key key) const {
    const std::size_t bit = KeyBit(key, "IsKeyHeld");
    return bit < KEY_COUNT && _keysHeld[bit];
}

bool InputState::IsKeyPressed(Key key) const {
    const std::size_t bit = KeyBit(key, "IsKeyPressed");
    return bit < KEY_COUNT && _keysPressed[bit];
}

bool InputState::IsKeyReleased(Key key) const {
    const std::size_t bit = KeyBit(key, "IsKeyReleased");
    return bit < KEY_COUNT && _keysReleased[bit];
}

void InputState::MouseButtonDown(MouseButton button) {
    const std::size_t bit = ButtonBit(button, "MouseButtonDown");
    if (!_buttonsHeld[bit]) {
        _buttonsHeld.set(bit);
        _buttonsPressed.set(bit);
    }
}

void InputState::MouseButtonUp(MouseButton button) {
    const std::size_t bit = ButtonBit(button, "MouseButtonUp");
    if (_buttonsHeld[bit]) {
        _buttonsHeld.reset(bit);
        _buttonsReleased.set(bit);
    }
}

bool InputState::IsMouseButtonHeld(MouseButton button) const {
    return _buttonsHeld[ButtonBit(button, "IsMouseButtonHeld")];
}

bool InputState::IsMouseButtonPressed(MouseButton button) const {
    return _buttonsPressed[ButtonBit(button, "IsMouseButtonPressed")];
}

bool InputState::IsMouseButtonReleased(MouseButton button) const {
    return _buttonsReleased[ButtonBit(button, "IsMouseButtonReleased")];
}

void InputState::AddMouseWheel(float notches) {
    // One NaN or infinity would spoil the sum for the rest of the frame.
    if (std::isfinite(notches)) {
        _mouseWheel += notches;
    }
}

void InputState::SetGamepadConnected(bool connected) {
    if (!connected) {
        // The held bits must be copied into the edges before they are reset, or the releases would
        // be lost. A second disconnect finds nothing held and adds no edge.
        _padReleased |= _padHeld;
        _padHeld.reset();
        std::fill(std::begin(_gamepadAxes), std::end(_gamepadAxes), 0.0f);
    }
    _gamepadConnected = connected;
}

void InputState::SetGamepadAxis(GamepadAxis axis, float value) {
    const std::size_t index = PadAxisIndex(axis, "SetGamepadAxis");
    // std::clamp compares, and comparisons with NaN are false, so NaN would pass through it
    // unchanged.
    if (std::isnan(value)) {
        value = 0.0f;
    }
    // The lower bound depends on the axis: -0.3 stays -0.3 on LeftX but becomes 0 on LeftTrigger.
    // Infinities end at the bounds.
    _gamepadAxes[index] = std::clamp(value, IsTrigger(axis) ? 0.0f : -1.0f, 1.0f);
}

float InputState::GamepadAxisValue(GamepadAxis axis) const {
    return _gamepadAxes[PadAxisIndex(axis, "GamepadAxisValue")];
}

void InputState::GamepadButtonDown(GamepadButton button) {
    const std::size_t bit = PadButtonBit(button, "GamepadButtonDown");
    if (!_padHeld[bit]) {
        _padHeld.set(bit);
        _padPressed.set(bit);
    }
}

void InputState::GamepadButtonUp(GamepadButton button) {
    const std::size_t bit = PadButtonBit(button, "GamepadButtonUp");
    if (_padHeld[bit]) {
        _padHeld.reset(bit);
        _padReleased.set(bit);
    }
}

bool InputState::IsGamepadButtonHeld(GamepadButton button) const {
    return _padHeld[PadButtonBit(button, "IsGamepadButtonHeld")];
}

bool InputState::IsGamepadButtonPressed(GamepadButton button) const {
    return _padPressed[PadButtonBit(button, "IsGamepadButtonPressed")];
}

bool InputState::IsGamepadButtonReleased(GamepadButton button) const {
    return _padReleased[PadButtonBit(button, "IsGamepadButtonReleased")];
}

void InputState::SetTouchCount(int count) {
    if (count < 0) {
        throw std::invalid_argument("InputState::SetTouchCount: count " + std::to_string(count) +
                                    " is negative");
    }
    _touchCount = count;
    // A count of 0 lifts the fingers but leaves the touch mode as it was.
    if (count > 0) {
        _touchMode = true;
    }
}

// Edges are merged with those already recorded this frame, then the held bits go. An up event that
// does arrive later finds its bit clear and gives no second release. The connected flag, mouse
// position, wheel and touch mode are kept.
void InputState::ReleaseAll() {
    _keysReleased |= _keysHeld;
    _keysHeld.reset();
    _buttonsReleased |= _buttonsHeld;
    _buttonsHeld.reset();
    _padReleased |= _padHeld;
    _padHeld.reset();
    std::fill(std::begin(_gamepadAxes), std::end(_gamepadAxes), 0.0f);
    _touchCount = 0;
}

} // namespace Engine
