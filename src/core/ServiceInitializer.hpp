#pragma once

#include "core/Event.hpp"
#include "core/ServiceBase.hpp"

#include <vector>

namespace Core {

/// On the services object: starts its services one after another when the object is created,
/// keeps the object alive across scene loads, and announces once every service reports ready.
class ServiceInitializer final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ServiceInitializer)
public:
    /// False when the program starts; true once every service has reported ready; false again
    /// once the services object is destroyed. Written only by this class.
    static bool AreServicesInitialized() { return _areServicesInitialized; }
    /// Raised once, when every service has reported ready.
    static Event<> ServicesInitialized;

    /// The services in the order they were started.
    const std::vector<ServiceBase*>& Services() const { return _services; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Coroutine WaitForServices();
    bool AllServicesReady() const;

    static inline bool _areServicesInitialized = false;
    std::vector<ServiceBase*> _services;
};

} // namespace Core
