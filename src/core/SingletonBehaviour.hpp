#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"

namespace Core {

/// Base of components of which at most one may exist, reached through `Instance()`. T is the
/// derived component itself and declares its name with BUSBAY_COMPONENT. A derived class that
/// overrides Awake calls this base first; one that overrides OnDestroy calls this base last.
template <class T>
class SingletonBehaviour : public Engine::Behaviour {
public:
    /// The registered component, or null if none is registered or it has been destroyed.
    static T* Instance() { return _instance.Get(); }

protected:
    void Awake() override {
        if (_instance) {
            Engine::Log::Error("Second instance " + GetGameObject().Name() + " of class " + T::TYPE_NAME +
                               " was destroed");
            // Takes effect at the end of the frame: the derived creation code still runs.
            Engine::Destroy(GetGameObject());
            return;
        }
        _instance = Engine::Ref<T>(static_cast<T*>(this));
    }

    void OnDestroy() override {
        if (_instance.Get() == static_cast<T*>(this)) {
            _instance.Reset();
        }
    }

private:
    static inline Engine::Ref<T> _instance;
};

} // namespace Core
