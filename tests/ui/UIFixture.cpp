/*
 * Registers the three recording screens so that scene JSON can name them.
 */
#include "ui/UIFixture.hpp"

#include "platform/assets/ComponentRegistry.hpp"

namespace UITest {

REGISTER_COMPONENT(TestInstantScreen)
REGISTER_COMPONENT(TestAppearingScreen)
REGISTER_COMPONENT(TestAnimatedScreen)

} // namespace UITest
