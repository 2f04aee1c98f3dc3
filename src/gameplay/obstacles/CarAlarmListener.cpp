/*
 * Ties a car's alarm to one collision detector. Awake subscribes to the detector's Triggered
 * event, and the first event starts the sound and the Blink coroutine. _isTriggered is never
 * cleared here, so it both swallows later hits and keeps Blink looping.
 */
#include "gameplay/obstacles/CarAlarmListener.hpp"

#include "gameplay/obstacles/CollisionDetector.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/Light.hpp"

#include <stdexcept>

namespace Gameplay::Obstacles {

void CarAlarmListener::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_lightsDelay", _lightsDelay);
    fields.Require("_detectorToListen", _detectorToListen);
    fields.Require("_audioSource", _audioSource);
    fields.Read("_lights", _lights);
}

void CarAlarmListener::Awake() {
    CollisionDetector* detector = _detectorToListen.Get();
    if (!detector) {
        throw std::logic_error("CarAlarmListener on " + Name() + " has no detector to listen to");
    }
    detector->Triggered.Subscribe(this, &CarAlarmListener::DetectorOnTriggered);
}

void CarAlarmListener::OnDestroy() {
    // The detector may already be gone at teardown, so unlike in Awake a null one is no error.
    if (CollisionDetector* detector = _detectorToListen.Get()) {
        detector->Triggered.Unsubscribe(this, &CarAlarmListener::DetectorOnTriggered);
    }
}

void CarAlarmListener::DetectorOnTriggered() {
    if (_isTriggered) {
        return;
    }
    Engine::AudioSource* source = _audioSource.Get();
    if (!source) {
        throw std::logic_error("CarAlarmListener on " + Name() + " has no audio source");
    }
    // Set after the source check, so a missing source throws with the alarm still untriggered, and
    // before Blink, whose loop runs only while it is true.
    _isTriggered = true;
    source->Play();
    StartCoroutine(Blink(_lightsDelay));
}

Engine::Coroutine CarAlarmListener::Blink(float delay) {
    // The first switch happens at the moment of the hit; each light alternates from whatever
    // state it was authored in.
    while (_isTriggered) {
        for (auto& light : _lights) {
            if (Engine::Light* l = light.Get()) {
                l->SetEnabled(!l->IsEnabled());
            }
        }
        // A delay of 1 gives each light a full cycle of 2 seconds.
        co_await Engine::WaitForSeconds{delay};
    }
}

REGISTER_COMPONENT(CarAlarmListener)

} // namespace Gameplay::Obstacles
