#include "core/IntVariable.hpp"

namespace Variables {

REGISTER_ASSET(IntVariable)

} // namespace Variables
