#pragma once

#include "platform/engine/Behaviour.hpp"

namespace Core {

/// A start-up service: a component on the services object that must report ready before the
/// game may leave the start-up scene (the save store is one).
class ServiceBase : public Engine::Behaviour {
public:
    /// True once the service is ready for use.
    virtual bool IsServiceInitialized() const = 0;
    /// Starts the service. It may finish at once or later; readiness is reported only through
    /// `IsServiceInitialized`.
    virtual void InitializeService() = 0;
    /// Stops the service; the base version marks it not ready.
    virtual void DisposeService() { SetServiceInitialized(false); }

protected:
    /// Each service keeps its readiness flag itself.
    virtual void SetServiceInitialized(bool initialized) = 0;
};

} // namespace Core
