#pragma once

namespace Engine {

class DiContainer;

/// Something that adds a group of bindings to a container; the application's installers run once,
/// before the container starts.
class IInstaller {
public:
    virtual ~IInstaller() = default;
    virtual void InstallBindings(DiContainer& container) = 0;
};

} // namespace Engine
