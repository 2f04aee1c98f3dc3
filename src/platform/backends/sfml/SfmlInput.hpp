#pragma once

#include "platform/input/Key.hpp"

#include <array>

namespace Engine {
class InputState;
}

namespace Engine::Sfml {

/// The game's key for an SFML key code (`sf::Keyboard::Key` as a number); Key::Unknown for
/// keys the game does not know.
Key KeyFromSfml(int sfmlKeyCode);

/// Feeds the first connected gamepad into an input state, once per frame after the window's
/// events (which is when SFML refreshes its joysticks). A pad plugged in during play is picked
/// up on the next frame; when it is unplugged the state lets go of it and the next connected
/// pad, if any, takes over.
///
/// Default layout (the common Linux layout of XInput-style pads): left stick X/Y, right stick
/// U/V, left trigger Z, right trigger R; buttons 0 South, 1 East, 2 West, 3 North, 4 and 5 the
/// shoulders, 6 Back, 7 Start. Sticks have a dead zone of 15 % around the centre and are
/// rescaled outside it. Triggers read 0 where they rested when the pad was first seen, so pads
/// whose triggers rest at −100 and those that rest at 0 both read 0 .. 1.
class GamepadReader {
public:
    /// Stick travel, as a share of full, that still reads as centred.
    static constexpr float DEAD_ZONE = 0.15f;

    void Poll(InputState& input);
    /// The SFML joystick index read now, or −1.
    int Joystick() const { return _joystick; }

private:
    int _joystick = -1;
    std::array<float, 2> _triggerRest{0.0f, 0.0f};
};

/// A stick reading (−1 .. 1) with the dead zone taken out: 0 inside it, then rising linearly to
/// ±1 at full travel.
float ApplyDeadZone(float value, float deadZone);
/// A trigger reading (SFML's −100 .. 100) as 0 .. 1 from its resting value `rest` to full.
float TriggerTravel(float value, float rest);

} // namespace Engine::Sfml
