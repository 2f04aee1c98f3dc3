/*
 * Checks which addresses may be opened, how they reach the launcher, and how network reachability
 * is decided. The address rules are tested first as a plain function against a real folder tree on
 * disk, then through Application::OpenURL with a launcher that records its arguments instead of
 * starting a program. The route tests feed table text straight to the parser, so they do not
 * depend on the machine's network.
 */
#include "platform/engine/UrlOpening.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/NetworkStatus.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class UrlOpeningTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() / "assets" / "legal");
        std::ofstream(dir.Path() / "assets" / "legal" / "privacy.html") << "<p>privacy</p>";
        std::ofstream(dir.Path() / "outside.html") << "<p>not ours</p>";
        // The link lies inside the assets folder but points out of it, so the path text alone does
        // not tell where it leads.
        std::filesystem::create_symlink(dir.Path() / "outside.html",
                                        dir.Path() / "assets" / "legal" / "link.html");
        // canonical needs an existing path, so this follows the creation of the folders. It also
        // resolves links in the temporary folder's own path, so the file addresses built from
        // assets start with the real location.
        assets = std::filesystem::canonical(dir.Path() / "assets");
    }
    std::string FileUrl(const std::filesystem::path& p) const { return "file://" + p.string(); }

    Testing::TempDir dir;
    std::filesystem::path assets;
};

TEST_F(UrlOpeningTest, OnlyWebAddressesAndTheGamesOwnFilesAreOpened) {
    struct Case {
        std::string Url;
        bool Opened;
    };
    // Schemes match in any letter case. File addresses pass only for an existing file whose real
    // location is in the assets folder: "..", its percent-encoded form %2e%2e, the link, another
    // host and a missing file are all refused. Bare paths fail for want of a scheme, and web
    // addresses need a host and no blanks.
    const std::vector<Case> cases{
        {"https://busbay.example/privacy", true},
        {"HTTP://busbay.example/terms?lang=de#top", true},
        {FileUrl(assets / "legal" / "privacy.html"), true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"legal/privacy.html", false},
        {"/etc/passwd", false},
        {"https:///no-host", false},
        {"https://busbay.example/a b", false},
        {"mailto:someone@busbay.example", false},
        {FileUrl(assets / "legal" / ".." / ".." / "outside.html"), false},
        {"file://" + assets.string() + "/legal/%2e%2e/%2e%2e/outside.html", false},
        {FileUrl(assets / "legal" / "link.html"), false},
        {"file://otherhost" + (assets / "legal" / "privacy.html").string(), false},
        {FileUrl(assets / "legal" / "missing.html"), false},
    };
    for (const Case& c : cases) {
        // UrlRefusal returns a value when it refuses, so an empty result means the address may be
        // opened.
        EXPECT_EQ(!Engine::UrlRefusal(c.Url, assets).has_value(), c.Opened) << c.Url;
    }
}

TEST_F(UrlOpeningTest, TheLauncherGetsTheOpenerAndTheAddressAndNothingRefusedReachesIt) {
    Engine::EngineContext context;
    context.SetAssetsFolder(assets);
    std::vector<std::vector<std::string>> launched;
    // Returning true reports a successful start, which OpenURL passes on as its own result.
    context.SetLauncher([&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    Engine::LogCapture log;
    EXPECT_TRUE(Engine::Application::OpenURL("https://busbay.example/privacy"));
    EXPECT_FALSE(Engine::Application::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(Engine::Application::OpenURL("javascript:alert(1)"));
    // Three calls but one launch: the two refused addresses must be stopped before the launcher is
    // called.
    ASSERT_EQ(launched.size(), 1u);
    // The address is an argument of its own and not part of a command line, so no shell has to
    // split or interpret it.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://busbay.example/privacy"}));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("'file:///etc/passwd'"), std::string::npos) << log.Errors()[0];

    // Without a launcher (headless) the address is only logged.
    context.SetLauncher(nullptr);
    // Still true without a launcher, so callers see the same result as for a real launch, while
    // the recorded launches stay at one.
    EXPECT_TRUE(Engine::Application::OpenURL("https://busbay.example/terms"));
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_NE(log.Infos().back().find("Would open the address 'https://busbay.example/terms'"),
              std::string::npos);
}

TEST(NetworkStatusTest, ReachableNeedsADefaultRouteThroughAnInterfaceThatIsUp) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // Differs from v4Local just by its first row, whose Destination and Mask are all zeros. That
    // row is what makes it a default route.
    const std::string v4Default = header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" +
                                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string v4Local = header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
    const std::vector<std::string> eth{"eth0"};
    const std::vector<std::string> both{"eth0", "wlan0"};
    EXPECT_TRUE(Engine::HasDefaultRoute(v4Default, "", eth));
    // The same table gives the opposite answer once eth0 is missing from the list of interfaces
    // that are up.
    EXPECT_FALSE(Engine::HasDefaultRoute(v4Default, "", {"wlan0"})) << "the route's interface is down";
    EXPECT_FALSE(Engine::HasDefaultRoute(v4Local, "", eth)) << "only the local network";
    // The IPv4 table has no default route here, so the answer rests on the IPv6 row, which goes
    // through wlan0.
    EXPECT_TRUE(Engine::HasDefaultRoute(v4Local, v6Default, both)) << "IPv6 only";
    // Text that does not parse counts as no route; it must not throw.
    EXPECT_FALSE(Engine::HasDefaultRoute("garbage", "not a route", both));
}

TEST(NetworkStatusTest, AScriptsSwitchOverridesTheProbe) {
    Engine::EngineContext context;
    EXPECT_TRUE(Engine::Application::IsInternetReachable()) << "no probe: reachable";
    // The switch is tried in both directions, as true alone would look the same as having no
    // probe.
    context.SetNetworkOverride(false);
    EXPECT_FALSE(Engine::Application::IsInternetReachable());
    context.SetNetworkOverride(true);
    EXPECT_TRUE(Engine::Application::IsInternetReachable());
}

} // namespace
