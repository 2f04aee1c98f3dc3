/*
 * Starts the services found on this object and its children, then waits in a coroutine until all
 * report ready. Readiness is published twice, as a static flag for code that polls and as an event
 * for code that listens. Destruction withdraws the flag, replaces the listeners and disposes the
 * services.
 */
#include "core/ServiceInitializer.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"

#include <exception>

namespace Core {

Event<> ServiceInitializer::ServicesInitialized;

void ServiceInitializer::Awake() {
    _services = GetGameObject().GetComponentsInChildren<ServiceBase>();
    for (ServiceBase* service : _services) {
        try {
            // Catching per service lets the later ones start. A service that threw stays in the
            // list, so the wait still depends on its readiness.
            service->InitializeService();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Failed to init service ") + service->TypeName() +
                               ". Reason: " + e.what());
        } catch (...) {
            Engine::Log::Error(std::string("Failed to init service ") + service->TypeName() +
                               ". Reason: unknown");
        }
    }
    Engine::DontDestroyOnLoad(GetGameObject());
    StartCoroutine(WaitForServices());
}

bool ServiceInitializer::AllServicesReady() const {
    // An empty list counts as ready, so an object without services doesn't hold up the game.
    for (const ServiceBase* service : _services) {
        if (!service->IsServiceInitialized()) {
            return false;
        }
    }
    return true;
}

Engine::Coroutine ServiceInitializer::WaitForServices() {
    co_await Engine::WaitUntil([this] { return AllServicesReady(); });
    // Set before the event is raised, so a listener that asks AreServicesInitialized already gets
    // true.
    _areServicesInitialized = true;
    if (ServicesInitialized.ListenerCount() > 0) {
        ServicesInitialized.Raise();
    }
}

void ServiceInitializer::OnDestroy() {
    _areServicesInitialized = false;
    // Earlier listeners are dropped: the event keeps one listener that does nothing.
    ServicesInitialized.Clear();
    // The static's address serves as the owner key because it stays valid after this component is
    // gone.
    static const char noOwner = 0;
    ServicesInitialized.SubscribeCallable(&noOwner, 0, [] {});
    for (ServiceBase* service : _services) {
        try {
            service->DisposeService();
        } catch (...) {
            // A failed disposal must not keep the next service from being disposed.
        }
    }
}

REGISTER_COMPONENT(ServiceInitializer)

} // namespace Core
