/*
 * Registers the probe by type, so the fixture's JSON tree can name it.
 */
#include "ui/menu/MenuFixture.hpp"

#include "platform/assets/ComponentRegistry.hpp"

namespace UITest {

REGISTER_COMPONENT(ActivationProbe)

} // namespace UITest
