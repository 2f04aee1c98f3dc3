/*
 * Reads a list of asset ids and, in that order, looks each one up and lets it add its bindings to
 * the same container.
 */
#include "core/installers/InstallerList.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/di/IInstaller.hpp"

#include <stdexcept>

namespace Installers {

void InstallerList::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("installers", _installers);
}

void InstallerList::InstallAll(Engine::AssetDatabase& assets, Engine::DiContainer& container) const {
    for (const std::string& id : _installers) {
        // An asset that does not implement `IInstaller` gives null here; the installers listed
        // before it have bound theirs by then.
        auto* installer = dynamic_cast<Engine::IInstaller*>(&assets.Get(id));
        if (!installer) {
            throw std::logic_error("InstallerList " + Id() + ": \"" + id + "\" is no installer");
        }
        installer->InstallBindings(container);
    }
}

REGISTER_ASSET(InstallerList)

} // namespace Installers
