#include "platform/input/Input.hpp"

#include "platform/input/InputState.hpp"

#include <stdexcept>
#include <string>

namespace Engine {
namespace {

const InputState* _state = nullptr;
bool _editorPreview = false;

// Stands in for a missing state so every read has one answer: nothing pressed.
const InputState& Current() {
    static const InputState NOTHING;
    return _state != nullptr ? *_state : NOTHING;
}

MouseButton ToButton(int button, const char* caller) {
    if (button < 0 || button >= static_cast<int>(MOUSE_BUTTON_COUNT)) {
        throw std::invalid_argument(std::string("Input::") + caller + ": no mouse button " +
                                    std::to_string(button) + " (0 left, 1 right, 2 middle)");
    }
    return static_cast<MouseButton>(button);
}

} // namespace

void Input::SetState(const InputState* state) {
    _state = state;
}

const InputState* Input::State() {
    return _state;
}

bool Input::GetKeyDown(Key key) {
    return Current().IsKeyPressed(key);
}

bool Input::GetKey(Key key) {
    return Current().IsKeyHeld(key);
}

bool Input::GetKeyUp(Key key) {
    return Current().IsKeyReleased(key);
}

glm::vec2 Input::MousePosition() {
    return Current().MousePosition();
}

bool Input::GetMouseButton(int button) {
    return Current().IsMouseButtonHeld(ToButton(button, "GetMouseButton"));
}

bool Input::GetMouseButtonDown(int button) {
    return Current().IsMouseButtonPressed(ToButton(button, "GetMouseButtonDown"));
}

bool Input::GetMouseButtonUp(int button) {
    return Current().IsMouseButtonReleased(ToButton(button, "GetMouseButtonUp"));
}

float Input::MouseScrollDelta() {
    return Current().MouseWheelDelta();
}

bool Input::IsGamepadConnected() {
    return Current().IsGamepadConnected();
}

float Input::GetGamepadAxis(GamepadAxis axis) {
    return Current().GamepadAxisValue(axis);
}

bool Input::GetGamepadButton(GamepadButton button) {
    return Current().IsGamepadButtonHeld(button);
}

bool Input::GetGamepadButtonDown(GamepadButton button) {
    return Current().IsGamepadButtonPressed(button);
}

int Input::TouchCount() {
    return Current().TouchCount();
}

bool Input::IsTouchMode() {
    return Current().TouchMode();
}

bool Input::IsEditorPreview() {
    return _editorPreview;
}

void Input::SetEditorPreview(bool preview) {
    _editorPreview = preview;
}

} // namespace Engine
