#include "platform/assets/ComponentRegistry.hpp"

#include "platform/assets/FactoryTable.hpp"

namespace Engine {
namespace {

FactoryTable<Component>& Table() {
    static FactoryTable<Component> table("Component type", "A");
    return table;
}

} // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) noexcept {
    return Table().Register(std::move(name), std::move(factory));
}

std::vector<std::string> ComponentRegistry::RegistrationErrors() {
    return Table().Errors();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    return Table().Create(name);
}

bool ComponentRegistry::Has(std::string_view name) {
    return Table().Has(name);
}

std::vector<std::string> ComponentRegistry::Names() {
    return Table().Names();
}

} // namespace Engine
