#include "platform/assets/AssetRegistry.hpp"

#include <exception>
#include <map>

namespace Engine {
namespace {

std::map<std::string, AssetRegistry::Factory, std::less<>>& Kinds() {
    static std::map<std::string, AssetRegistry::Factory, std::less<>> kinds;
    return kinds;
}

std::vector<std::string>& Errors() {
    static std::vector<std::string> errors;
    return errors;
}

} // namespace

bool AssetRegistry::Register(std::string name, Factory factory) noexcept {
    try {
        if (name.empty()) {
            Errors().push_back("An asset kind was registered with no name");
            return false;
        }
        if (!factory) {
            Errors().push_back("Asset kind registered with no factory: " + name);
            return false;
        }
        if (!Kinds().emplace(name, std::move(factory)).second) {
            Errors().push_back("Asset kind registered twice: " + name);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Errors().push_back("Asset kind " + name + " could not be registered: " + e.what());
    } catch (...) {
        Errors().push_back("Asset kind " + name + " could not be registered");
    }
    return false;
}

std::vector<std::string> AssetRegistry::RegistrationErrors() {
    return Errors();
}

std::unique_ptr<Asset> AssetRegistry::Create(std::string_view name) {
    auto it = Kinds().find(name);
    return it == Kinds().end() ? nullptr : it->second();
}

bool AssetRegistry::Has(std::string_view name) {
    return Kinds().find(name) != Kinds().end();
}

} // namespace Engine
