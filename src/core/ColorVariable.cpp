/*
 * Registers the colour variable as an asset type; its loading, value and notifications come from
 * VariableBase.
 */
#include "core/ColorVariable.hpp"

namespace Variables {

REGISTER_ASSET(ColorVariable)

} // namespace Variables
