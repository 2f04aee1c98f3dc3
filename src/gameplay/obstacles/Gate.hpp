#pragma once

#include "core/Tag.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <cstdint>
#include <string>

namespace Engine {
class Animator;
}

namespace Gameplay::Obstacles {

/// A barrier that opens while the player's bus is inside its trigger volume: every reported
/// entry of a collider of a tagged body opens it, every reported exit closes it (they are not
/// counted), through one bool parameter of the animator on the gate's own object.
class Gate final : public Engine::Behaviour {
    BUSBAY_COMPONENT(Gate)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    bool IsPlayerInBounds() const { return _isPlayerInBounds; }

    void OnTriggerEnter(const Engine::TriggerContact& contact) override;
    void OnTriggerExit(const Engine::TriggerContact& contact) override;

protected:
    void Awake() override;

private:
    bool IsPlayer(const Engine::TriggerContact& contact) const;
    void SetOpen(bool open);

    bool _isPlayerInBounds = false;
    std::string _openVarAnimatorName = "IsOpen";
    Utilities::Tag _playerTag{"Player"};
    Engine::Ref<Engine::Animator> _animator;
    int32_t _openVarAnimId = 0;
};

} // namespace Gameplay::Obstacles
