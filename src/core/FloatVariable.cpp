/*
 * Registers the float variable as an asset type; its loading, value and notifications come from
 * VariableBase.
 */
#include "core/FloatVariable.hpp"

namespace Variables {

REGISTER_ASSET(FloatVariable)

} // namespace Variables
