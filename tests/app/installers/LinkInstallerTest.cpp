/*
 * Checks how a link entry becomes the address that the game opens. Resolve is first tried on plain
 * strings, with no assets loaded; then the shipped installer binds its links into a container, and
 * each one must name its page and pass the game's own check on addresses.
 */
#include "app/installers/LinkInstaller.hpp"
#include "core/LinkId.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/UrlOpening.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(LinkInstallerTest, AnEntryWithoutASchemeIsTheFileAddressOfAPageInTheAssetsFolder) {
    struct Case {
        const char* Entry;
        const char* Folder;
        const char* Address;
    };
    // An entry with a scheme is kept as it is. Otherwise the folder is put in front, with a space,
    // # and % escaped as %20, %23 and %25, and with assets/../share shortened to share. An empty
    // folder leaves the entry unchanged.
    const Case cases[] = {
        {"https://example.org/terms", "/opt/busbay/assets", "https://example.org/terms"},
        {"legal/terms-of-use.html", "/opt/busbay/assets",
         "file:///opt/busbay/assets/legal/terms-of-use.html"},
        {"legal/x.html", "/home/a b/Bus#bay%/assets", "file:///home/a%20b/Bus%23bay%25/assets/legal/x.html"},
        {"legal/x.html", "/opt/busbay/assets/../share", "file:///opt/busbay/share/legal/x.html"},
        {"legal/x.html", "", "legal/x.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Installers::LinkInstaller::Resolve(c.Entry, c.Folder), c.Address)
            << c.Entry << " in " << c.Folder;
    }
}

TEST(LinkInstallerTest, TheShippedLinksAreTheGamesOwnPagesWhichTheGameMayOpen) {
    const std::filesystem::path assets = BUSBAY_SOURCE_ASSETS;
    Engine::EngineContext context;
    context.SetAssetsFolder(assets);
    Engine::AssetDatabase database(assets);
    Engine::DiContainer container;
    database.Get<Installers::LinkInstaller>("installers/LinkInstaller").InstallBindings(container);
    const struct {
        Core::LinkId Id;
        const char* Page;
    } links[] = {{Core::LinkId::TermsOfUse, "/legal/terms-of-use.html"},
                 {Core::LinkId::PrivacyPolicy, "/legal/privacy-policy.html"}};
    for (const auto& link : links) {
        const std::string& url = container.Resolve<std::string>(link.Id);
        // The third slash begins the absolute path, since the host part of the address is empty.
        EXPECT_TRUE(url.starts_with("file:///") && url.ends_with(link.Page)) << url;
        // UrlRefusal gives a reason when it refuses, so an empty optional means that the address
        // may be opened.
        EXPECT_EQ(Engine::UrlRefusal(url, assets), std::nullopt) << url;
    }
}

} // namespace
