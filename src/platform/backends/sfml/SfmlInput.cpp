/*
 * Translates SFML's key codes and joystick readings into the game's own keys, axes and buttons.
 * GamepadReader holds on to one joystick between calls, along with where its two triggers rest.
 * Each Poll lets go of a lost pad, looks for another if it has none, and then writes the pad's
 * whole state. Stick readings go through ApplyDeadZone and trigger readings through TriggerTravel,
 * which keep no state.
 */
#include "platform/backends/sfml/SfmlInput.hpp"

#include "platform/input/InputState.hpp"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>

namespace Engine::Sfml {

// The ranges are mapped by offset, so Key must keep its letters, digits and function keys in
// unbroken runs in SFML's order: K::C is K::A + 2 and becomes Key::A + 2.
Key KeyFromSfml(int sfmlKeyCode) {
    using K = sf::Keyboard;
    int code = sfmlKeyCode;
    if (code >= K::A && code <= K::Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - K::A));
    }
    if (code >= K::Num0 && code <= K::Num9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - K::Num0));
    }
    // The number pad shares the digits' keys: Numpad5 and Num5 both give Key::Num5.
    if (code >= K::Numpad0 && code <= K::Numpad9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - K::Numpad0));
    }
    if (code >= K::F1 && code <= K::F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - K::F1));
    }
    switch (code) {
    case K::Up:
        return Key::Up;
    case K::Down:
        return Key::Down;
    case K::Left:
        return Key::Left;
    case K::Right:
        return Key::Right;
    case K::Space:
        return Key::Space;
    case K::Escape:
        return Key::Escape;
    case K::Enter:
        return Key::Enter;
    case K::Tab:
        return Key::Tab;
    case K::LShift:
        return Key::LShift;
    case K::RShift:
        return Key::RShift;
    case K::LControl:
        return Key::LControl;
    case K::RControl:
        return Key::RControl;
    case K::LAlt:
        return Key::LAlt;
    case K::RAlt:
        return Key::RAlt;
    case K::Backspace:
        return Key::Backspace;
    default:
        return Key::Unknown;
    }
}

float ApplyDeadZone(float value, float deadZone) {
    // NaN fails both comparisons below and would otherwise reach the caller.
    if (std::isnan(value)) {
        return 0.0f;
    }
    float magnitude = std::abs(value);
    // A dead zone of 1 or more would make the divisor below zero or negative.
    if (magnitude <= deadZone || deadZone >= 1.0f) {
        return 0.0f;
    }
    // Counting from the edge of the dead zone avoids a jump there: with 0.15, a value of −0.575
    // gives 0.425 / 0.85 = 0.5, and copysign makes it −0.5.
    float scaled = std::min((magnitude - deadZone) / (1.0f - deadZone), 1.0f);
    return std::copysign(scaled, value);
}

// Half travel is 0 for a trigger resting at −100 (100 / 200) and 50 for one resting at 0 (50 /
// 100). Readings below the rest clamp to 0, and a rest of 100 would divide by zero.
float TriggerTravel(float value, float rest) {
    if (std::isnan(value) || rest >= 100.0f) {
        return 0.0f;
    }
    return std::clamp((value - rest) / (100.0f - rest), 0.0f, 1.0f);
}

void GamepadReader::Poll(InputState& input) {
    // Done before the search, so another pad can take over within the same call.
    if (_joystick >= 0 && !sf::Joystick::isConnected(static_cast<unsigned>(_joystick))) {
        _joystick = -1;
        input.SetGamepadConnected(false);
    }
    if (_joystick < 0) {
        for (unsigned i = 0; i < sf::Joystick::Count; ++i) {
            if (sf::Joystick::isConnected(i)) {
                _joystick = static_cast<int>(i);
                // Where the triggers rest tells how this pad reports them.
                for (auto [slot, axis] : {std::pair{0, sf::Joystick::Z}, std::pair{1, sf::Joystick::R}}) {
                    float rest =
                        sf::Joystick::hasAxis(i, axis) ? sf::Joystick::getAxisPosition(i, axis) : 0.0f;
                    // Snapped to one of two rests, so a slightly uneven reading such as −98 still
                    // counts as −100.
                    _triggerRest[static_cast<std::size_t>(slot)] = rest < -50.0f ? -100.0f : 0.0f;
                }
                input.SetGamepadConnected(true);
                break;
            }
        }
        if (_joystick < 0) {
            return;
        }
    }
    auto id = static_cast<unsigned>(_joystick);
    auto axis = [id](sf::Joystick::Axis a) {
        return sf::Joystick::hasAxis(id, a) ? sf::Joystick::getAxisPosition(id, a) : 0.0f;
    };
    input.SetGamepadAxis(GamepadAxis::LeftX, ApplyDeadZone(axis(sf::Joystick::X) / 100.0f, DEAD_ZONE));
    input.SetGamepadAxis(GamepadAxis::LeftY, ApplyDeadZone(axis(sf::Joystick::Y) / 100.0f, DEAD_ZONE));
    input.SetGamepadAxis(GamepadAxis::RightX, ApplyDeadZone(axis(sf::Joystick::U) / 100.0f, DEAD_ZONE));
    input.SetGamepadAxis(GamepadAxis::RightY, ApplyDeadZone(axis(sf::Joystick::V) / 100.0f, DEAD_ZONE));
    // An absent axis reads as 0, which against a rest of −100 would be a half-pulled trigger, so
    // it skips TriggerTravel.
    input.SetGamepadAxis(GamepadAxis::LeftTrigger, sf::Joystick::hasAxis(id, sf::Joystick::Z)
                                                       ? TriggerTravel(axis(sf::Joystick::Z), _triggerRest[0])
                                                       : 0.0f);
    input.SetGamepadAxis(GamepadAxis::RightTrigger,
                         sf::Joystick::hasAxis(id, sf::Joystick::R)
                             ? TriggerTravel(axis(sf::Joystick::R), _triggerRest[1])
                             : 0.0f);
    constexpr GamepadButton BUTTONS[] = {
        GamepadButton::South,        GamepadButton::East,          GamepadButton::West, GamepadButton::North,
        GamepadButton::LeftShoulder, GamepadButton::RightShoulder, GamepadButton::Back, GamepadButton::Start};
    unsigned count = sf::Joystick::getButtonCount(id);
    // The place in BUTTONS is SFML's button number. Buttons beyond the pad's count are reported
    // up.
    for (unsigned b = 0; b < std::size(BUTTONS); ++b) {
        if (b < count && sf::Joystick::isButtonPressed(id, b)) {
            input.GamepadButtonDown(BUTTONS[b]);
        } else {
            input.GamepadButtonUp(BUTTONS[b]);
        }
    }
    // The D-pad is a hat: -100 .. 100 on the POV axes, y up on most pads under Linux.
    float povX = axis(sf::Joystick::PovX);
    float povY = axis(sf::Joystick::PovY);
    // Diagonals hold two directions: povX and povY both at 100 press Right and Up. A centred hat
    // releases all four.
    auto set = [&input](GamepadButton button, bool down) {
        if (down) {
            input.GamepadButtonDown(button);
        } else {
            input.GamepadButtonUp(button);
        }
    };
    set(GamepadButton::DPadLeft, povX < -50.0f);
    set(GamepadButton::DPadRight, povX > 50.0f);
    set(GamepadButton::DPadUp, povY > 50.0f);
    set(GamepadButton::DPadDown, povY < -50.0f);
}

} // namespace Engine::Sfml
