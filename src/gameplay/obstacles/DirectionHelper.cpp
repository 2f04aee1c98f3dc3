/*
 * Aims an arrow at the parking place each frame and hides it when close. Start looks up the target
 * and renderer once, and Update uses them. The static SwitchRequested event links SwitchVisibility
 * to each arrow, which flips its own object.
 */
#include "gameplay/obstacles/DirectionHelper.hpp"

#include "gameplay/ParkingPlace.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/Renderer.hpp"

#include <glm/geometric.hpp>

namespace Gameplay {

Core::Event<> DirectionHelper::SwitchRequested;

void DirectionHelper::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_distanceFromTargetToHide", _distanceFromTargetToHide);
}

void DirectionHelper::SwitchVisibility() {
    SwitchRequested.Raise();
}

void DirectionHelper::Awake() {
    // Subscribed from Awake to OnDestroy rather than while enabled, so an arrow whose object was
    // switched off still hears the request that shows it again.
    SwitchRequested.Subscribe(this, &DirectionHelper::DirectionHelperOnSwitchRequested);
}

void DirectionHelper::OnDestroy() {
    SwitchRequested.Unsubscribe(this, &DirectionHelper::DirectionHelperOnSwitchRequested);
}

void DirectionHelper::Start() {
    _meshRenderer = Engine::Ref<Engine::Renderer>(GetGameObject().GetComponentInChildren<Engine::Renderer>());
    // The level controller has deactivated the other levels' layouts by now.
    _target = Engine::Ref<ParkingPlace>(Engine::FindObjectOfType<ParkingPlace>(*GetGameObject().GetScene()));
}

void DirectionHelper::Update() {
    ParkingPlace* target = _target.Get();
    // Without a target the arrow keeps its last direction and visibility.
    if (!target) {
        return;
    }
    glm::vec3 targetPosition = target->GetTransform().Position();
    if (Engine::Renderer* renderer = _meshRenderer.Get()) {
        // Only the renderer is switched, not the object, so Update keeps running and can show the
        // arrow again once the distance grows.
        renderer->SetEnabled(glm::distance(GetTransform().Position(), targetPosition) >
                             _distanceFromTargetToHide);
    }
    GetTransform().LookAt(targetPosition);
}

void DirectionHelper::DirectionHelperOnSwitchRequested() {
    GetGameObject().SetActive(!GetGameObject().ActiveSelf());
}

REGISTER_COMPONENT(DirectionHelper)

} // namespace Gameplay
