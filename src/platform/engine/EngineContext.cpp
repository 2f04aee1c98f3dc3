#include "platform/engine/EngineContext.hpp"

#include "platform/engine/NetworkStatus.hpp"

#include <stdexcept>
#include <utility>

namespace Engine {
namespace {

EngineContext* g_currentContext = nullptr;

} // namespace

EngineContext::EngineContext() {
    _previous = g_currentContext;
    g_currentContext = this;
}

EngineContext::~EngineContext() {
    // The render state goes while this context is still the one its textures speak to.
    _render.reset();
    _audio.reset();
    if (g_currentContext == this) {
        g_currentContext = _previous;
        return;
    }
    // Ended out of order: the context made after this one now follows the one before it.
    for (EngineContext* c = g_currentContext; c; c = c->_previous) {
        if (c->_previous == this) {
            c->_previous = _previous;
            break;
        }
    }
}

void EngineContext::SetNetwork(std::unique_ptr<INetworkStatus> network) {
    _network = std::move(network);
}

EngineContext& EngineContext::Current() {
    if (!g_currentContext) {
        throw std::logic_error("No engine context is running");
    }
    return *g_currentContext;
}

EngineContext* EngineContext::TryCurrent() {
    return g_currentContext;
}

EngineContext* EngineContext::SwapCurrent(EngineContext* context) {
    return std::exchange(g_currentContext, context);
}

void EngineContext::WorldEnded(World& world) {
    if (_render) {
        _render->WorldEnded(world);
    }
    if (_audio) {
        _audio->WorldEnded(world);
    }
}

} // namespace Engine
