#include "platform/assets/ComponentRegistry.hpp"

#include <exception>
#include <map>

namespace Engine {
namespace {

std::map<std::string, ComponentRegistry::Factory, std::less<>>& Types() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> types;
    return types;
}

std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}

} // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) noexcept {
    try {
        if (name.empty()) {
            Errors().push_back("A component type was registered with no name");
            return false;
        }
        if (!factory) {
            Errors().push_back("Component type registered with no factory: " + name);
            return false;
        }
        if (!Types().emplace(name, std::move(factory)).second) {
            Errors().push_back("Component type registered twice: " + name);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Errors().push_back("Component type " + name + " could not be registered: " + e.what());
    } catch (...) {
        Errors().push_back("Component type " + name + " could not be registered");
    }
    return false;
}

std::vector<std::string> ComponentRegistry::RegistrationErrors() {
    return Errors();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) {
    return Types().find(name) != Types().end();
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : Types()) {
        names.push_back(name);
    }
    return names;
}

} // namespace Engine
