/*
 * Checks, through clicks on the fixture's menu tree, that Play leads to the preparation screen and
 * that buttons whose popups the tree does not hold change neither the active screen nor the log.
 */
#include "ui/menu/MenuFixture.hpp"

#include <gtest/gtest.h>

namespace UITest {
namespace {

class MainMenuTest : public MenuFixture {};

TEST_F(MainMenuTest, PlayOpensThePreparationScreen) {
    OpenPreparation();
    EXPECT_EQ(manager->ActiveScreen(), preparation);
    EXPECT_TRUE(preparation->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(MainMenuTest, TheButtonsWithoutTheirScreensYetDoNothing) {
    // Drops what the setup logged, so the last check judges the clicks and the back call alone.
    log.Clear();
    for (const char* button : {"Menu/AchievementsBtn", "Menu/SettingsBtn", "Menu/QuitBtn"}) {
        Click(button);
    }
    EXPECT_FALSE(menu->OnBack()) << "back asks through the quit popup, which is not there";
    EXPECT_EQ(manager->ActiveScreen(), menu);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(manager->CanBeShown());
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
} // namespace UITest
