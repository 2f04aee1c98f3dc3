#pragma once

#include "platform/engine/Component.hpp"
#include "platform/engine/Coroutine.hpp"

#include <cstdint>

namespace Engine {

/// A component with an enabled flag that takes part in the frame: `Start` before its first
/// `Update`, then `Update` and `LateUpdate` every frame while active and enabled, ordered by
/// `ExecutionOrder()` (lower first; default 0). Owns the coroutines it starts: they end when its
/// object is deactivated or destroyed.
class Behaviour : public Component {
public:
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const override { return _enabled; }

    /// Lower runs earlier in each frame; the same for every instance of a type.
    virtual int ExecutionOrder() const { return 0; }

    /// Runs the routine at once until its first wait, then from the frame's coroutine step.
    CoroutineHandle StartCoroutine(Coroutine routine);
    /// Ends a routine of this behaviour; a finished or unknown handle is ignored.
    void StopCoroutine(CoroutineHandle handle);
    void StopAllCoroutines();

protected:
    virtual void Start() {}
    /// By default nothing; a type that does not override Update (or LateUpdate) is not called
    /// for it again after the first time: the defaults note that they ran.
    virtual void Update();
    virtual void LateUpdate();

public:
    // Calls the engine makes; public so the physics and the backends can deliver them.
    virtual void OnTriggerEnter(const TriggerContact& contact) { (void)contact; }
    virtual void OnTriggerExit(const TriggerContact& contact) { (void)contact; }
    virtual void OnCollisionEnter(const CollisionContact& contact) { (void)contact; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

protected:
    Behaviour()
        : Component(true) {}

private:
    friend class World;

    bool _enabled = true;
    bool _started = false;
    bool _startQueued = false;
    bool _inUpdateList = false;
    /// Whether Update / LateUpdate may do something (until the default has run once).
    bool _callsUpdate = true;
    bool _callsLateUpdate = true;
    uint64_t _updateSequence = 0;
};

} // namespace Engine
