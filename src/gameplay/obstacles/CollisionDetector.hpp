#pragma once

#include "core/Event.hpp"
#include "core/Tag.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Coroutine.hpp"

namespace Settings {
class GameSettings;
}

namespace Gameplay::Obstacles {

/// On every obstacle that costs a star: counts a hit by the player's bus at most once per
/// cooldown (seconds of scaled time from the game settings, so a pause stretches it), and
/// reports each counted hit to its own listeners (`Triggered`) and on the event hub
/// (`PlayerCollided`).
class CollisionDetector final : public Engine::Behaviour {
    BUSBAY_COMPONENT(CollisionDetector)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// True from a counted hit until the cooldown has passed.
    bool HasBeenCollidedWith() const { return _hasBeenCollidedWith; }
    /// This detector's own counted hits.
    Core::Event<> Triggered;

    void SetSettings(const Settings::GameSettings* settings) { _settings = settings; }

    void OnCollisionEnter(const Engine::CollisionContact& contact) override;

protected:
    void OnEnable() override;

private:
    Engine::Coroutine Cooldown();

    bool _hasBeenCollidedWith = false;
    Utilities::Tag _playerTag{"Player"};
    const Settings::GameSettings* _settings = nullptr;
};

} // namespace Gameplay::Obstacles
