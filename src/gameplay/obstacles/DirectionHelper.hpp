#pragma once

#include "core/Event.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Engine {
class Renderer;
}

namespace Gameplay {

class ParkingPlace;

/// A guidance arrow that keeps pointing at the level's parking place (the first active one in
/// the scene) and is drawn only while it is farther from it than `_distanceFromTargetToHide`.
/// `SwitchVisibility()` shows every hidden arrow and hides every shown one.
class DirectionHelper final : public Engine::Behaviour {
    BUSBAY_COMPONENT(DirectionHelper)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Flips the active flag of every arrow's object.
    static void SwitchVisibility();

    ParkingPlace* Target() const { return _target.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Shared by all arrows; only the class subscribes to it.
    static Core::Event<> SwitchRequested;

    void DirectionHelperOnSwitchRequested();

    float _distanceFromTargetToHide = 0.0f;
    Engine::Ref<ParkingPlace> _target;
    Engine::Ref<Engine::Renderer> _meshRenderer;
};

} // namespace Gameplay
