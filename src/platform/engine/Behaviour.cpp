#include "platform/engine/Behaviour.hpp"

#include "platform/engine/World.hpp"

namespace Engine {

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    World::Current().Refresh(*this);
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
    return World::Current().StartCoroutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(CoroutineHandle handle) {
    World::Current().StopCoroutine(*this, handle);
}

void Behaviour::StopAllCoroutines() {
    World::Current().StopAllCoroutines(*this);
}

} // namespace Engine
