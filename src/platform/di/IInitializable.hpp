#pragma once

namespace Engine {

/// A service that wants its Initialize call from the container it is bound in.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    /// Called once by DiContainer::Start, after every service has been created and injected, in binding
    /// order.
    virtual void Initialize() = 0;
};

} // namespace Engine
