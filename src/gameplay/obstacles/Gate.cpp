/*
 * Passes the player's entries to and exits from the trigger volume on to an animator parameter.
 * Both handlers filter through IsPlayer and end in SetOpen, which keeps _isPlayerInBounds and the
 * animator in step.
 */
#include "gameplay/obstacles/Gate.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/Contact.hpp"

#include <stdexcept>

namespace Gameplay::Obstacles {

void Gate::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_openVarAnimatorName", _openVarAnimatorName);
    fields.Read("_playerTag", _playerTag);
    // The lambda holds its own copy of fields, as it may run after this call has returned.
    Engine::CheckAfterLoad(fields, [this, fields] {
        if (!GetGameObject().GetComponent<Engine::Animator>()) {
            fields.Fail("an Animator on " + GetGameObject().Path() + ", which the gate opens and closes");
        }
    });
}

void Gate::Awake() {
    _animator = Engine::Ref<Engine::Animator>(GetGameObject().GetComponent<Engine::Animator>());
    // Hashed once here, after LoadFields has had its chance to replace the default name.
    _openVarAnimId = Engine::Animator::StringToHash(_openVarAnimatorName);
}

bool Gate::IsPlayer(const Engine::TriggerContact& contact) const {
    // The tag is read from the body's object, not the collider's, and a collider without a body
    // never counts.
    return contact.OtherBody != nullptr && contact.OtherBodyObject != nullptr &&
           contact.OtherBodyObject->CompareTag(_playerTag.Name());
}

void Gate::OnTriggerEnter(const Engine::TriggerContact& contact) {
    if (IsPlayer(contact)) {
        SetOpen(true);
    }
}

void Gate::OnTriggerExit(const Engine::TriggerContact& contact) {
    if (IsPlayer(contact)) {
        SetOpen(false);
    }
}

void Gate::SetOpen(bool open) {
    Engine::Animator* animator = _animator.Get();
    if (!animator) {
        // Thrown before the flag changes, so a failed call leaves the state as it was.
        throw std::logic_error("Gate " + Name() + " has no animator on its object");
    }
    _isPlayerInBounds = open;
    animator->SetBool(_openVarAnimId, open);
}

REGISTER_COMPONENT(Gate)

} // namespace Gameplay::Obstacles
