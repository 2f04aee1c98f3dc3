/*
 * Checks the conversions from SFML's input values to the engine's, for key codes, stick positions
 * and trigger positions. The functions get plain numbers, so the tests open no window and need no
 * pad.
 */
#include "platform/backends/sfml/SfmlInput.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Engine::Key;

TEST(SfmlInputTest, KeysMapOntoTheGamesKeys) {
    // Numpad9 becomes the plain Num9, while F15 and Comma, which have no counterpart here, become
    // Unknown.
    const std::pair<sf::Keyboard::Key, Key> cases[] = {
        {sf::Keyboard::A, Key::A},           {sf::Keyboard::Z, Key::Z},
        {sf::Keyboard::Num0, Key::Num0},     {sf::Keyboard::Numpad9, Key::Num9},
        {sf::Keyboard::F1, Key::F1},         {sf::Keyboard::F12, Key::F12},
        {sf::Keyboard::Up, Key::Up},         {sf::Keyboard::Enter, Key::Enter},
        {sf::Keyboard::RAlt, Key::RAlt},     {sf::Keyboard::Backspace, Key::Backspace},
        {sf::Keyboard::F15, Key::Unknown},   {sf::Keyboard::Unknown, Key::Unknown},
        {sf::Keyboard::Comma, Key::Unknown},
    };
    for (auto [sfml, key] : cases) {
        EXPECT_EQ(Engine::Sfml::KeyFromSfml(sfml), key) << "SFML key " << static_cast<int>(sfml);
    }
}

TEST(SfmlInputTest, SticksHaveADeadZoneAndTriggersReadFromWhereTheyRest) {
    using Engine::Sfml::ApplyDeadZone;
    using Engine::Sfml::TriggerTravel;
    EXPECT_FLOAT_EQ(ApplyDeadZone(0.1f, 0.15f), 0.0f);
    EXPECT_FLOAT_EQ(ApplyDeadZone(-0.15f, 0.15f), 0.0f);
    // What lies past the zone is stretched back to the full range, with the sign kept: (0.575 −
    // 0.15) / (1 − 0.15) = 0.5.
    EXPECT_NEAR(ApplyDeadZone(-0.575f, 0.15f), -0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(ApplyDeadZone(1.2f, 0.15f), 1.0f);
    EXPECT_FLOAT_EQ(ApplyDeadZone(std::nanf(""), 0.15f), 0.0f);
    // A trigger resting at −100 (most pads on Linux) and one resting at 0.
    EXPECT_FLOAT_EQ(TriggerTravel(-100.0f, -100.0f), 0.0f);
    // Travel runs from the rest position up to 100, so this is 100 of 200 units and the 50 below
    // is 50 of 100.
    EXPECT_FLOAT_EQ(TriggerTravel(0.0f, -100.0f), 0.5f);
    EXPECT_FLOAT_EQ(TriggerTravel(0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(TriggerTravel(50.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(TriggerTravel(-30.0f, 0.0f), 0.0f);
}

} // namespace
