#pragma once

#include "platform/input/InputState.hpp"
#include "platform/input/Key.hpp"

#include <glm/vec2.hpp>

namespace Engine {

class EngineContext;

/// What the game reads of the player's input this frame. Backed by the InputState set for the
/// current engine context (the one of the world whose frame runs), so two worlds read their own
/// input; with none set, or no context, nothing is pressed, the mouse is at (0, 0) and there are
/// no touches. Main thread only.
class Input {
public:
    /// The state every read in the current context goes to, or nullptr for "nothing pressed".
    /// Not owned: the caller keeps it alive until it sets another one (or nullptr), or the
    /// context ends. Setting one with no context running throws std::logic_error; clearing it
    /// then does nothing.
    static void SetState(const InputState* state);
    /// The same for `context`, current or not.
    static void SetState(EngineContext& context, const InputState* state);
    static const InputState* State();

    /// Went down this frame.
    static bool GetKeyDown(Key key);
    /// Held now.
    static bool GetKey(Key key);
    /// Went up this frame.
    static bool GetKeyUp(Key key);

    /// Window pixels, origin top-left.
    static glm::vec2 MousePosition();
    /// Buttons by number: 0 left, 1 right, 2 middle; any other number throws
    /// std::invalid_argument.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    /// Notches the mouse wheel turned this frame (positive away from the player).
    static float MouseScrollDelta();

    /// A gamepad is plugged in; without one every axis reads 0 and no button is held.
    static bool IsGamepadConnected();
    /// Sticks −1 .. 1 (x right, y down), triggers 0 .. 1.
    static float GetGamepadAxis(GamepadAxis axis);
    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);

    /// Fingers on the touch screen now. The editor preview has none: there the game counts
    /// the primary mouse button as one touch itself.
    static int TouchCount();

    /// The on-screen driving controls are wanted (InputState::TouchMode).
    static bool IsTouchMode();

    /// True on the desktop build without a touch screen. Off until the program sets it for its
    /// context (turning it on with no context running throws std::logic_error, as for SetState).
    static bool IsEditorPreview();
    static void SetEditorPreview(bool preview);
};

} // namespace Engine
