#include "platform/assets/AssetRegistry.hpp"

#include <map>
#include <stdexcept>

namespace Engine {
namespace {

std::map<std::string, AssetRegistry::Factory, std::less<>>& Kinds() {
    static std::map<std::string, AssetRegistry::Factory, std::less<>> kinds;
    return kinds;
}

} // namespace

bool AssetRegistry::Register(std::string name, Factory factory) {
    auto [it, inserted] = Kinds().emplace(std::move(name), std::move(factory));
    if (!inserted) {
        throw std::logic_error("Asset kind registered twice: " + it->first);
    }
    return true;
}

std::unique_ptr<Asset> AssetRegistry::Create(std::string_view name) {
    auto it = Kinds().find(name);
    return it == Kinds().end() ? nullptr : it->second();
}

bool AssetRegistry::Has(std::string_view name) {
    return Kinds().find(name) != Kinds().end();
}

} // namespace Engine
