#include "platform/assets/AssetRegistry.hpp"

#include "platform/assets/FactoryTable.hpp"

namespace Engine {
namespace {

FactoryTable<Asset>& Table() {
    static FactoryTable<Asset> table("Asset kind", "An");
    return table;
}

} // namespace

bool AssetRegistry::Register(std::string name, Factory factory) noexcept {
    return Table().Register(std::move(name), std::move(factory));
}

std::vector<std::string> AssetRegistry::RegistrationErrors() {
    return Table().Errors();
}

std::unique_ptr<Asset> AssetRegistry::Create(std::string_view name) {
    return Table().Create(name);
}

bool AssetRegistry::Has(std::string_view name) {
    return Table().Has(name);
}

} // namespace Engine
