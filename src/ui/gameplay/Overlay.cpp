#include "ui/gameplay/Overlay.hpp"

#include "platform/assets/ComponentRegistry.hpp"

namespace UI::Gameplay {

REGISTER_COMPONENT(Overlay)

} // namespace UI::Gameplay
