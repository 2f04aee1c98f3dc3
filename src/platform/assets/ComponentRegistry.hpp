#pragma once

#include "platform/engine/Component.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Component types by name, so scene and template files can say `"type": "ParkingPlace"`.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    /// Registers a type once. Runs from static initialisers before `main`, so it never throws:
    /// a name registered twice (the first registration stays), an empty name or an empty factory
    /// is kept in RegistrationErrors instead. True when the type was registered.
    static bool Register(std::string name, Factory factory) noexcept;
    /// One line for each registration that went wrong, in order; the program stops on them
    /// before it starts.
    static std::vector<std::string> RegistrationErrors();
    /// A new component of the type, or null when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

} // namespace Engine

/// At namespace scope in the component's .cpp: makes the type usable from scene files.
#define REGISTER_COMPONENT(Type)                                                                             \
    namespace {                                                                                              \
    [[maybe_unused]] const bool busbayComponentRegistered_##Type =                                           \
        ::Engine::ComponentRegistry::Register(#Type, [] { return std::make_unique<Type>(); });               \
    }
