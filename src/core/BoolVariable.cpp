#include "core/BoolVariable.hpp"

namespace Variables {

REGISTER_ASSET(BoolVariable)

} // namespace Variables
