#pragma once

#include "ui/base/InstantScreen.hpp"

namespace UI::Gameplay {

/// The in-level HUD. For now an empty screen, so the flow into a level has somewhere to go;
/// its stars, time, parking timer and buttons come with the HUD itself.
class Overlay final : public Base::InstantScreen {
    BUSBAY_COMPONENT(Overlay)
};

} // namespace UI::Gameplay
