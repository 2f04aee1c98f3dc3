/*
 * Makes the pointer listener known to the component registry.
 */
#include "platform/ui/PointerEvents.hpp"

#include "platform/assets/ComponentRegistry.hpp"

namespace Engine {

REGISTER_COMPONENT(PointerListener)

} // namespace Engine
