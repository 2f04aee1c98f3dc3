#pragma once

#include "core/PlatformDependentReference.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/IInstaller.hpp"

#include <filesystem>
#include <string>

namespace Installers {

/// Hands out the addresses of the privacy policy and the terms of use, one per platform; the
/// running build's entry is used (the Linux desktop build takes the desktop entry, "Windows").
///
/// Authored fields: "_privacyPolicyMain", "_termsOfUseMain", each
/// `{"Android": …, "Mac": …, "IOS": …, "Windows": …, "UWP": …}` of address strings. An entry
/// without a scheme is a page of the game's own, a path inside its assets folder: it is bound as
/// the `file://` address of that file (the folder the engine context names), so the pages open
/// from wherever the game is installed.
class LinkInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(LinkInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    /// Binds the terms-of-use address (`LinkId::TermsOfUse`), then the privacy-policy address
    /// (`LinkId::PrivacyPolicy`), both as strings.
    void InstallBindings(Engine::DiContainer& container) override;

    /// `entry` as an address: itself when it has a scheme (or no folder is known), else the
    /// `file://` address of `assetsFolder / entry`, made absolute, with every byte but letters,
    /// digits and `/-._~` escaped as %XX.
    static std::string Resolve(const std::string& entry, const std::filesystem::path& assetsFolder);

private:
    Utilities::PlatformDependentReference<std::string> _privacyPolicyMain;
    Utilities::PlatformDependentReference<std::string> _termsOfUseMain;
    /// The entries bound, alive as long as this asset.
    std::string _termsOfUse;
    std::string _privacyPolicy;
};

} // namespace Installers
