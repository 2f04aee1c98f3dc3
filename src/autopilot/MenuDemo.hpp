#pragma once

#include "autopilot/Pilot.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

#include <optional>
#include <vector>

namespace Engine {
class GameObject;
class ObjectTemplate;
class Transform;
class VehicleBody;
} // namespace Engine
namespace Gameplay {
class LevelObject;
}
namespace Settings {
class GameSettings;
}

namespace Autopilot {

/// The levels played by the autopilot behind the main menu. Lives on an object of the menu scene
/// whose children are copies of the level layouts (their bays and gates watch for the demo's own
/// tag, their walls count no collisions). It shows one layout at a time, in order and round
/// again: puts a fresh bus from `_bus` (no player tag, no sounds) at the layout's spawn point and
/// drives it with a Pilot through the bus's direct input, so a player's keys never reach it
/// and the menu's own keys stay the menu's. The menu's camera `_camera` slowly follows the bus.
///
/// It moves on to the next layout once the bus has stood placed in the bay for `_parkedSeconds`,
/// when the pilot gives up, or after `_layoutSeconds`. Nothing of a level runs here: no level
/// controller, so no records, no stars, no gameplay events, nothing for the achievements.
///
/// With `MenuDemoEnabled()` off in the game settings the layouts are hidden, the still backdrop
/// `_still` stays as authored and the component does nothing more; on, it hides `_still`.
class MenuDemo final : public Engine::Behaviour {
    BUSBAY_COMPONENT(MenuDemo)
public:
    /// The weight the demo's autopilot plans with (PlanRequest::HeuristicWeight): on the menu's
    /// layouts it finds ways in as good to the eye as the cheapest, in a tenth of the time, so
    /// the menu does not stall a frame for each layout's first plan.
    static constexpr double PLAN_WEIGHT = 1.5;

    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// Whether the demo runs (the setting was on at the start).
    bool IsRunning() const { return _running; }
    /// The layout shown now (null while the demo does not run) and the bus driving it.
    Gameplay::LevelObject* CurrentLayout() const;
    Engine::VehicleBody* Bus() const { return _bus.Get(); }
    /// The autopilot driving the current layout (null while there is none).
    const Pilot* CurrentPilot() const { return _pilot ? &*_pilot : nullptr; }
    /// Layouts finished so far (parked, given up or out of time), and of those the parked ones.
    int LayoutsDone() const { return _done; }
    int LayoutsParked() const { return _parked; }

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Show(size_t index);
    /// Ends the current layout, with why, and shows the next one.
    void Next(const char* outcome);
    void Drive(const DriveKeys& keys);

    const Engine::ObjectTemplate* _busTemplate = nullptr;
    Engine::Ref<Engine::Transform> _camera;
    Engine::Ref<Engine::GameObject> _still;
    float _layoutSeconds = 120.0f;
    float _parkedSeconds = 3.0f;
    float _followSeconds = 1.5f;
    float _cameraHeight = 36.0f;
    const Settings::GameSettings* _settings = nullptr;

    bool _running = false;
    std::vector<Engine::Ref<Gameplay::LevelObject>> _layouts;
    size_t _current = 0;
    Engine::Ref<Engine::VehicleBody> _bus;
    Engine::MobileDriveInput _drive;
    std::optional<Pilot> _pilot;
    /// Each layout's first plan, once made: the bus starts each round where it started before.
    std::vector<std::optional<Plan>> _firstPlans;
    /// Seconds on the current layout, and of them standing placed in the bay without a break.
    double _shown = 0.0;
    double _standing = 0.0;
    int _done = 0;
    int _parked = 0;
};

} // namespace Autopilot
