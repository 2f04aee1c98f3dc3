/*
 * Plays the layouts below one object in turn, each with a fresh bus that a Pilot drives. Start
 * hides the layouts and calls Show, which sets up one round; Update passes the bus's state to the
 * pilot and the pilot's keys to `_drive`, then calls Next when the round is over, and Next calls
 * Show again. LateUpdate eases the camera after the bus. The bus is given a pointer to `_drive`, a
 * member of this component, so that pointer is taken back before a bus is replaced or the
 * component goes.
 */
#include "autopilot/MenuDemo.hpp"

#include "core/GameSettings.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MathHelpers.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "progress/LevelData.hpp"

#include <cmath>
#include <cstdio>

namespace Autopilot {
namespace {

/// Standing still, as the level's countdown counts it, m/s.
constexpr double STANDSTILL = 0.05;

std::string LayoutName(const Gameplay::LevelObject& layout) {
    const Data::LevelData* level = layout.LevelData();
    return level ? level->SaveId() : layout.GetGameObject().Name();
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

} // namespace

REGISTER_COMPONENT(MenuDemo)

void MenuDemo::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_bus", _busTemplate);
    if (!_busTemplate->RootHasComponent(Engine::VehicleBody::TYPE_NAME)) {
        fields.Fail("_bus", std::string("a bus template with a ") + Engine::VehicleBody::TYPE_NAME +
                                " on its root object");
    }
    fields.Require("_camera", _camera);
    fields.Read("_still", _still);
    fields.Read("_layoutSeconds", _layoutSeconds);
    fields.Read("_parkedSeconds", _parkedSeconds);
    fields.Read("_followSeconds", _followSeconds);
    fields.Read("_cameraHeight", _cameraHeight);
    // The limits are tested as negated comparisons so that NaN, for which such a comparison is
    // false, is refused as well.
    if (!(_layoutSeconds > 0.0f)) {
        fields.Fail("_layoutSeconds", "a number of seconds above 0");
    }
    if (!(_parkedSeconds >= 0.0f)) {
        fields.Fail("_parkedSeconds", "a number of seconds, 0 or more");
    }
    if (!(_followSeconds > 0.0f)) {
        fields.Fail("_followSeconds", "a number of seconds above 0");
    }
    if (!(_cameraHeight > 0.5f)) {
        fields.Fail("_cameraHeight", "a height in metres above 0.5");
    }
    Engine::CheckAfterLoad(fields, [this, fields] {
        if (GetGameObject().GetComponentsInChildren<Gameplay::LevelObject>().empty()) {
            fields.Fail("a LevelObject (a level's layout) below " + GetGameObject().Path());
        }
    });
}

void MenuDemo::Inject(const Engine::DiContainer& container) {
    _settings = container.TryResolve<Settings::GameSettings>();
}

Gameplay::LevelObject* MenuDemo::CurrentLayout() const {
    return _running && _current < _layouts.size() ? _layouts[_current].Get() : nullptr;
}

void MenuDemo::Start() {
    for (Gameplay::LevelObject* layout : GetGameObject().GetComponentsInChildren<Gameplay::LevelObject>()) {
        _layouts.emplace_back(layout);
    }
    // Hidden before the setting is looked at, so the layouts stay out of sight when the demo is
    // off too.
    for (auto& layout : _layouts) {
        layout->GetGameObject().SetActive(false);
    }
    // Runs parallel to `_layouts`: both are indexed by `_current`, and neither changes size after
    // this.
    _firstPlans.resize(_layouts.size());
    // Needs at least one layout, because Show takes the index modulo their number.
    _running = _settings && _settings->MenuDemoEnabled() && !_layouts.empty();
    if (!_running) {
        return;
    }
    if (Engine::GameObject* still = _still.Get()) {
        still->SetActive(false);
    }
    Show(0);
}

void MenuDemo::OnDestroy() {
    if (Engine::VehicleBody* bus = _bus.Get()) {
        bus->SetDirectInput(nullptr);
    }
}

void MenuDemo::Show(size_t index) {
    // `_current` still names the previous layout here, so this must come before it is changed
    // below. On the first call that is layout 0, already hidden by Start.
    if (Engine::GameObject* shown = CurrentLayout() ? &CurrentLayout()->GetGameObject() : nullptr) {
        shown->SetActive(false);
    }
    if (Engine::VehicleBody* old = _bus.Get()) {
        old->SetDirectInput(nullptr);
        // Out of the way until it goes at the end of the frame.
        old->GetGameObject().SetActive(false);
        Engine::Destroy(old->GetGameObject());
    }
    _current = index % _layouts.size();
    // Cleared before the scan: if ScanLayout gives no level, the old pilot must not go on driving
    // with another layout's geometry.
    _pilot.reset();
    _drive.Reset();
    _shown = 0.0;
    _standing = 0.0;
    Gameplay::LevelObject* layout = _layouts[_current].Get();
    layout->GetGameObject().SetActive(true);

    Engine::Transform& spawn = layout->SpawnPosition();
    Engine::GameObject& bus = Engine::Instantiate(*_busTemplate);
    bus.GetTransform().SetPosition(spawn.Position());
    bus.GetTransform().SetRotation(spawn.Rotation());
    auto* body = bus.GetComponent<Engine::VehicleBody>();
    if (!body) {
        throw std::logic_error("MenuDemo: the bus template " + bus.Name() + " has no VehicleBody");
    }
    body->SetDirectInput(&_drive);
    _bus = Engine::Ref<Engine::VehicleBody>(body);

    std::string problem;
    std::optional<LevelGeometry> level = ScanLayout(*body, *layout, {&layout->GetGameObject()}, problem);
    if (level) {
        _pilot.emplace(std::move(*level), PLAN_WEIGHT);
        // Each round starts the bus at the layout's spawn pose, so a plan kept from an earlier
        // round still fits. It has to be handed over before the first Step, which is when the
        // pilot would search for one.
        if (const std::optional<Plan>& first = _firstPlans[_current]) {
            _pilot->ReuseFirstPlan(*first);
        }
    } else {
        Engine::Log::Info("Menu demo: " + LayoutName(*layout) + " can't be driven: " + problem);
    }
    // A cut to the new layout; from there the camera follows.
    if (Engine::Transform* camera = _camera.Get()) {
        glm::vec3 at = spawn.Position();
        camera->SetPosition({at.x, _cameraHeight, at.z});
    }
}

void MenuDemo::Next(const char* outcome) {
    ++_done;
    // Logged before Show, which changes `_current` and sets `_shown` back to zero.
    Engine::Log::Info("Menu demo: " + LayoutName(*_layouts[_current]) + " " + outcome + " after " +
                      Seconds(_shown));
    Show(_current + 1);
}

void MenuDemo::Drive(const DriveKeys& keys) {
    _drive.Forward = keys.Throttle ? 1.0f : 0.0f;
    _drive.Backward = keys.Brake ? 1.0f : 0.0f;
    _drive.Steer = (keys.Right ? 1.0f : 0.0f) - (keys.Left ? 1.0f : 0.0f);
}

void MenuDemo::Update() {
    if (!_running) {
        return;
    }
    double dt = Engine::Time::DeltaTime();
    if (dt <= 0.0) {
        return;
    }
    _shown += dt;
    Engine::VehicleBody* bus = _bus.Get();
    Gameplay::LevelObject* layout = CurrentLayout();
    // A layout that can't be driven stays up for a second before it is skipped, so a run of such
    // layouts does not flash by one per frame.
    if (!bus || !layout || !_pilot) {
        if (_shown >= 1.0) {
            Next("skipped");
        }
        return;
    }
    BusState state = ReadBus(*bus, _pilot->Level().RearAxle);
    bool placed = layout->CanBeParked();
    Drive(_pilot->Step(state, placed, dt));
    // Only the plan made from the spawn pose is worth keeping; a re-plan starts wherever the bus
    // then stood. Once the slot is filled it is not written again.
    if (_pilot->Plans() == 1 && !_firstPlans[_current] && _pilot->LastPlan()) {
        _firstPlans[_current] = _pilot->LastPlan();
    }
    if (placed && std::abs(state.Speed) <= STANDSTILL) {
        _standing += dt;
    } else {
        _standing = 0.0;
    }
    // The order decides ties: a bus whose standing time is complete in the same frame the layout's
    // time runs out counts as parked.
    if (_standing >= _parkedSeconds) {
        ++_parked;
        Next("parked");
    } else if (_pilot->Failed()) {
        Next("given up");
    } else if (_shown >= _layoutSeconds) {
        Next("out of time");
    }
}

void MenuDemo::LateUpdate() {
    Engine::VehicleBody* bus = _bus.Get();
    Engine::Transform* camera = _camera.Get();
    if (!_running || !bus || !camera) {
        return;
    }
    double dt = Engine::Time::DeltaTime();
    // Eases towards the bus: a lag of about `_followSeconds`, whatever the frame rate.
    float share = static_cast<float>(Engine::SmoothingShare(dt, static_cast<double>(_followSeconds)));
    glm::vec3 from = camera->Position();
    glm::vec3 to = bus->GetTransform().Position();
    // Only x and z ease; the height is set outright. With a share of 0.25 and the bus 8 m further
    // along x, the camera moves 2 m this frame.
    camera->SetPosition({from.x + (to.x - from.x) * share, _cameraHeight, from.z + (to.z - from.z) * share});
}

} // namespace Autopilot
