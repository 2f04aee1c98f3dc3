#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

/// Thrown when a container cannot hand out what was asked for: nothing is bound under the type and
/// identifier, or the binding is a service that does not exist yet. The message names both.
class ResolutionError : public std::runtime_error {
public:
    explicit ResolutionError(const std::string& message)
        : std::runtime_error(message) {}
};

} // namespace Engine
