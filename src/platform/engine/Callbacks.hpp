#pragma once

#include "platform/engine/Event.hpp"

namespace Engine {

/// The engine's notifications (scene loaded, focus, clicks) are events: `Add` gives a handle for
/// `Remove`; a listener added or removed during a call takes effect from the next call.
template <class... Args>
using Callbacks = Event<Args...>;

} // namespace Engine
