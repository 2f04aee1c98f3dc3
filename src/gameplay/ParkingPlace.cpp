#include "gameplay/ParkingPlace.hpp"

#include "gameplay/vehicle/VehicleParkingHolder.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/render/Renderer.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace Gameplay {

using Vehicle::VehicleParkingHolder;

void ParkingPlace::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_directionMinDot", _directionMinDot);
    fields.Read("_frontBounds", _frontBounds);
    fields.Read("_frontCenter", _frontCenter);
    fields.Read("_playerTag", _playerTag);
    fields.Read("_mesh", _mesh);
    fields.Read("_meshColorDefault", _meshColorDefault);
    fields.Read("_meshColorVisited", _meshColorVisited);
    fields.Read("_meshColorReady", _meshColorReady);
}

bool ParkingPlace::IsPlayerBody(const Engine::TriggerContact& contact) const {
    return contact.OtherBody != nullptr && contact.OtherBodyObject != nullptr &&
           contact.OtherBodyObject->CompareTag(_playerTag.Name());
}

void ParkingPlace::OnTriggerEnter(const Engine::TriggerContact& contact) {
    if (_parkingHolder) {
        return;
    }
    if (!IsPlayerBody(contact)) {
        return;
    }
    // A tagged body without a holder is accepted but leaves the place empty.
    _parkingHolder = Engine::Ref<VehicleParkingHolder>(
        contact.OtherBodyObject->GetComponentInChildren<VehicleParkingHolder>());
    if (_parkingHolder) {
        SetMeshColor(_meshColorVisited);
    }
}

void ParkingPlace::OnTriggerExit(const Engine::TriggerContact& contact) {
    if (!_parkingHolder) {
        return;
    }
    if (!IsPlayerBody(contact)) {
        return;
    }
    if (contact.OtherBodyObject->GetComponentInChildren<VehicleParkingHolder>() != _parkingHolder.Get()) {
        return;
    }
    // The first exit reported for the bus's body ends the tracking, even while other colliders
    // of the same bus are still inside.
    _parkingHolder.Reset();
    SetMeshColor(_meshColorDefault);
}

void ParkingPlace::Update() {
    VehicleParkingHolder* holder = _parkingHolder.Get();
    if (!holder || !_frontCenter) {
        return;
    }
    _directionIsCorrect = CheckDirection(*holder);
    _frontIsCorrect = CheckFront(*holder);
    SetMeshColor(CanBeParked() ? _meshColorReady : _meshColorVisited);
}

bool ParkingPlace::CheckDirection(const VehicleParkingHolder& holder) const {
    glm::vec3 bay = GetTransform().Forward();
    if (!(glm::dot(holder.Forward(), bay) > _directionMinDot)) {
        return false;
    }
    // A bus in sections stands the bay's way only when every section does: a front in the bay
    // with the rear folded out across the lines is not parked.
    for (size_t i = 0; i < holder.SectionCount(); ++i) {
        if (!(glm::dot(holder.SectionForward(i), bay) > _directionMinDot)) {
            return false;
        }
    }
    return true;
}

bool ParkingPlace::CheckFront(const VehicleParkingHolder& holder) const {
    glm::vec3 local = _frontCenter->InverseTransformPoint(holder.CarFront());
    return std::abs(local.x) <= _frontBounds.x * 0.5f && std::abs(local.z) <= _frontBounds.y * 0.5f;
}

void ParkingPlace::SetMeshColor(Engine::Color color) {
    if (Engine::Renderer* mesh = _mesh.Get()) {
        mesh->GetMaterial().SetColor(EMISSION, color);
    }
}

REGISTER_COMPONENT(ParkingPlace)

} // namespace Gameplay
