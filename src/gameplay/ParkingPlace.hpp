#pragma once

#include "core/Tag.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Color.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec2.hpp>

namespace Engine {
class Renderer;
class Transform;
} // namespace Engine

namespace Gameplay {

namespace Vehicle {
class VehicleParkingHolder;
}

/// The marked bay of a level layout. Its object carries a trigger volume; while the player's bus
/// is inside, the place decides each frame whether the bus is placed correctly: its front point
/// inside the front zone (`FrontIsCorrect`) and pointing the bay's way (`DirectionIsCorrect`).
/// The bay's marking shows the state in its material's "_Emission" colour: default (empty),
/// visited (a bus inside, not placed correctly) and ready (placed correctly).
class ParkingPlace final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ParkingPlace)
public:
    static constexpr const char* EMISSION = "_Emission";

    void LoadFields(const Engine::JsonFields& fields) override;

    /// Last computed while a bus was inside; kept when it leaves. False at creation.
    bool FrontIsCorrect() const { return _frontIsCorrect; }
    bool DirectionIsCorrect() const { return _directionIsCorrect; }
    bool CanBeParked() const { return _frontIsCorrect && _directionIsCorrect; }

    /// The bus being tracked, or null.
    Vehicle::VehicleParkingHolder* ParkingHolder() const { return _parkingHolder.Get(); }

    /// Sets the front zone: its centre (position, rotation and scale give the zone's frame) and
    /// its width and depth in that frame.
    void SetFrontZone(Engine::Transform* center, glm::vec2 bounds) {
        _frontCenter = Engine::Ref<Engine::Transform>(center);
        _frontBounds = bounds;
    }

    /// The front zone's centre (null when unset), its authored width and depth in the centre's
    /// local units, and the smallest accepted dot product of the two forward axes (exclusive).
    Engine::Transform* FrontCenter() const { return _frontCenter.Get(); }
    glm::vec2 FrontBounds() const { return _frontBounds; }
    float DirectionMinDot() const { return _directionMinDot; }

    void OnTriggerEnter(const Engine::TriggerContact& contact) override;
    void OnTriggerExit(const Engine::TriggerContact& contact) override;

protected:
    void Update() override;

private:
    bool IsPlayerBody(const Engine::TriggerContact& contact) const;
    void SetMeshColor(Engine::Color color);
    bool CheckDirection(const Vehicle::VehicleParkingHolder& holder) const;
    bool CheckFront(const Vehicle::VehicleParkingHolder& holder) const;

    bool _frontIsCorrect = false;
    bool _directionIsCorrect = false;
    /// Smallest dot product of the two forward axes that still counts, exclusive.
    float _directionMinDot = 0.7f;
    /// Width (x) and depth (y, along z) of the front zone in the front centre's local units.
    glm::vec2 _frontBounds{0.0f};
    Engine::Ref<Engine::Transform> _frontCenter;
    Utilities::Tag _playerTag{"Player"};
    Engine::Ref<Engine::Renderer> _mesh;
    Engine::Color _meshColorDefault{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Color _meshColorVisited{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    Engine::Color _meshColorReady{0.0f, 1.0f, 0.0f, 1.0f};
    Engine::Ref<Vehicle::VehicleParkingHolder> _parkingHolder;
};

} // namespace Gameplay
