/*
 * Reads the privacy and terms entries for each platform and binds the running platform's pair as
 * addresses. Loading keeps the raw entries; Resolve turns them into addresses at binding, when the
 * assets folder is asked of the current engine context.
 */
#include "app/installers/LinkInstaller.hpp"

#include "core/LinkId.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/EngineContext.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace Installers {

void LinkInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_privacyPolicyMain", _privacyPolicyMain);
    fields.Require("_termsOfUseMain", _termsOfUseMain);
}

std::string LinkInstaller::Resolve(const std::string& entry, const std::filesystem::path& assetsFolder) {
    if (entry.find("://") != std::string::npos || assetsFolder.empty()) {
        return entry;
    }
    // A page of the game's own: its file inside the assets folder, wherever the game is.
    const std::string path =
        std::filesystem::absolute(assetsFolder / entry).lexically_normal().generic_string();
    std::string url = "file://";
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            url += static_cast<char>(ch);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", ch);
            url += escaped;
        }
    }
    return url;
}

void LinkInstaller::InstallBindings(Engine::DiContainer& container) {
    Engine::EngineContext* context = Engine::EngineContext::TryCurrent();
    // Without a context the folder stays empty, and Resolve then returns both entries unchanged.
    const std::filesystem::path assetsFolder = context ? context->AssetsFolder() : std::filesystem::path();
    _termsOfUse = Resolve(_termsOfUseMain.GetPrefab(), assetsFolder);
    _privacyPolicy = Resolve(_privacyPolicyMain.GetPrefab(), assetsFolder);
    container.BindInstance(Core::LinkId::TermsOfUse, _termsOfUse);
    container.BindInstance(Core::LinkId::PrivacyPolicy, _privacyPolicy);
}

REGISTER_ASSET(LinkInstaller)

} // namespace Installers
