#include "platform/assets/ComponentRegistry.hpp"

#include <map>
#include <stdexcept>

namespace Engine {
namespace {

std::map<std::string, ComponentRegistry::Factory, std::less<>>& Types() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> types;
    return types;
}

} // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) {
    auto [it, inserted] = Types().emplace(std::move(name), std::move(factory));
    if (!inserted) {
        throw std::logic_error("Component type registered twice: " + it->first);
    }
    return true;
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
