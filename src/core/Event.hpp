#pragma once

#include "platform/engine/Event.hpp"

namespace Core {

/// The event hub's notifications are the engine's events.
using Engine::Event;

} // namespace Core
