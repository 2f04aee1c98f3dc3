/*
 * Answers questions about keys, mouse, gamepad and touches by forwarding them to whichever
 * InputState the running engine context points at. That pointer and the editor-preview flag sit in
 * one record among the context's locals; the only thing contexts share here is a constant empty
 * state. Device reads go through Current, which falls back to that empty state, while State and
 * IsEditorPreview look at the record directly. Writes go through MineToSet, except in the SetState
 * overload that is handed its context.
 */
#include "platform/input/Input.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/input/InputState.hpp"

#include <stdexcept>
#include <string>

namespace Engine {
namespace {

/// The input of one run, kept by its engine context.
struct ContextInput {
    // Borrowed: nothing here deletes it, so it must be cleared or replaced before the state it
    // points to is destroyed, or the next read follows a dangling pointer.
    const InputState* State = nullptr;
    bool EditorPreview = false;
};

const ContextInput* Mine() {
    const EngineContext* context = EngineContext::TryCurrent();
    return context ? context->Locals().Find<ContextInput>() : nullptr;
}

/// The current context's input; without a context, `clearing` asks for nothing and gets null,
/// anything else is a broken contract.
ContextInput* MineToSet(const char* caller, bool clearing) {
    EngineContext* context = EngineContext::TryCurrent();
    if (!context) {
        if (clearing) {
            return nullptr;
        }
        throw std::logic_error(std::string("Input::") + caller + ": no engine context is running");
    }
    return &context->Locals().Get<ContextInput>();
}

// Stands in for a missing state so every read has one answer: nothing pressed.
const InputState& Current() {
    // Static because Current returns a reference, which must outlive the call.
    static const InputState NOTHING;
    const ContextInput* mine = Mine();
    // Covers both a context with no record yet and a record whose State is null.
    return mine && mine->State ? *mine->State : NOTHING;
}

// The range check comes before the cast, so -1 and MOUSE_BUTTON_COUNT throw instead of becoming
// enum values. It runs whatever Current returned, so a bad number throws even when no input is
// set.
MouseButton ToButton(int button, const char* caller) {
    if (button < 0 || button >= static_cast<int>(MOUSE_BUTTON_COUNT)) {
        throw std::invalid_argument(std::string("Input::") + caller + ": no mouse button " +
                                    std::to_string(button) + " (0 left, 1 right, 2 middle)");
    }
    return static_cast<MouseButton>(button);
}

} // namespace

void Input::SetState(const InputState* state) {
    if (ContextInput* mine = MineToSet("SetState", state == nullptr)) {
        mine->State = state;
    }
}

void Input::SetState(EngineContext& context, const InputState* state) {
    context.Locals().Get<ContextInput>().State = state;
}

const InputState* Input::State() {
    const ContextInput* mine = Mine();
    return mine ? mine->State : nullptr;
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
    const ContextInput* mine = Mine();
    return mine && mine->EditorPreview;
}

void Input::SetEditorPreview(bool preview) {
    // Turning the preview off counts as clearing: with no context running, IsEditorPreview already
    // answers false, so there is nothing to store.
    if (ContextInput* mine = MineToSet("SetEditorPreview", !preview)) {
        mine->EditorPreview = preview;
    }
}

} // namespace Engine
