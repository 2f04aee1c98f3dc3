#pragma once

namespace Engine {

/// A service that wants its Tick call from the container it is bound in.
class ITickable {
public:
    virtual ~ITickable() = default;
    /// Called by DiContainer::Tick once per frame, after the behaviours' Update, in binding order.
    virtual void Tick() = 0;
};

} // namespace Engine
