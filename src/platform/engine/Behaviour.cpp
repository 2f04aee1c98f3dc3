/*
 * Forwards enabling and coroutine calls to the world of the behaviour's object, so it must have
 * joined one first.
 */
#include "platform/engine/Behaviour.hpp"

#include "platform/engine/World.hpp"

namespace Engine {

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    // Stored before Refresh, so the world sees the new value.
    _enabled = enabled;
    GetGameObject().GetWorld().Refresh(*this);
}

void Behaviour::Update() {
    // An override that calls this base version clears the flag too.
    _callsUpdate = false;
}

void Behaviour::LateUpdate() {
    _callsLateUpdate = false;
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
    return GetGameObject().GetWorld().StartCoroutine(*this, std::move(routine));
}

void Behaviour::StopCoroutine(CoroutineHandle handle) {
    GetGameObject().GetWorld().StopCoroutine(*this, handle);
}

void Behaviour::StopAllCoroutines() {
    GetGameObject().GetWorld().StopAllCoroutines(*this);
}

} // namespace Engine
