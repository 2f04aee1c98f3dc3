/*
 * Holds the ordered ids of the installer assets and runs them against the container. LoadFields
 * reads the ids and, when an asset database can be found, checks that each one names an installer.
 * InstallAll looks every id up again in the database it is given and binds in list order.
 */
#include "app/installers/InstallerList.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/IInstaller.hpp"

#include <stdexcept>

namespace Installers {

void InstallerList::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("installers", _installers);
    Engine::AssetDatabase* assets =
        fields.Context() ? fields.Context()->Assets() : Engine::AssetDatabase::Current();
    // With no database at hand this check is skipped, and a wrong id then surfaces in InstallAll.
    for (size_t i = 0; assets && i < _installers.size(); ++i) {
        if (!dynamic_cast<Engine::IInstaller*>(&assets->Get(_installers[i]))) {
            fields.At("installers")
                .Fail(std::to_string(i), "the id of an installer, not of a " +
                                             std::string(assets->Get(_installers[i]).TypeName()));
        }
    }
}

void InstallerList::InstallAll(Engine::AssetDatabase& assets, Engine::DiContainer& container) const {
    for (const std::string& id : _installers) {
        auto* installer = dynamic_cast<Engine::IInstaller*>(&assets.Get(id));
        if (!installer) {
            throw std::logic_error("InstallerList " + Id() + ": \"" + id + "\" is no installer");
        }
        installer->InstallBindings(container);
    }
}

REGISTER_ASSET(InstallerList)

} // namespace Installers
