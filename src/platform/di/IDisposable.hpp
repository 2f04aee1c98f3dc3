#pragma once

namespace Engine {

/// A service that wants its Dispose call from the container it is bound in.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    /// Called once when the application ends (DiContainer::Dispose or its destructor), in binding order.
    virtual void Dispose() = 0;
};

} // namespace Engine
