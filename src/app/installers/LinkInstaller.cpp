#include "app/installers/LinkInstaller.hpp"

#include "core/LinkId.hpp"
#include "platform/di/DiContainer.hpp"

namespace Installers {

void LinkInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_privacyPolicyMain", _privacyPolicyMain);
    fields.Require("_termsOfUseMain", _termsOfUseMain);
}

void LinkInstaller::InstallBindings(Engine::DiContainer& container) {
    _termsOfUse = _termsOfUseMain.GetPrefab();
    _privacyPolicy = _privacyPolicyMain.GetPrefab();
    container.BindInstance(Core::LinkId::TermsOfUse, _termsOfUse);
    container.BindInstance(Core::LinkId::PrivacyPolicy, _privacyPolicy);
}

REGISTER_ASSET(LinkInstaller)

} // namespace Installers
