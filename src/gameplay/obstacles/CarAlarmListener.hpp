#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Coroutine.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace Engine {
class AudioSource;
class Light;
} // namespace Engine

namespace Gameplay::Obstacles {

class CollisionDetector;

/// On a parked car that is also an obstacle: the first counted hit on its detector starts the
/// alarm sound and makes its lights blink, every `_lightsDelay` seconds of scaled time, for the
/// rest of the car's life.
class CarAlarmListener final : public Engine::Behaviour {
    BUSBAY_COMPONENT(CarAlarmListener)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    bool IsTriggered() const { return _isTriggered; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void DetectorOnTriggered();
    Engine::Coroutine Blink(float delay);

    float _lightsDelay = 1.0f;
    Engine::Ref<CollisionDetector> _detectorToListen;
    Engine::Ref<Engine::AudioSource> _audioSource;
    std::vector<Engine::Ref<Engine::Light>> _lights;
    bool _isTriggered = false;
};

} // namespace Gameplay::Obstacles
