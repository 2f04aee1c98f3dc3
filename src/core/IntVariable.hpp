#pragma once

#include "core/VariableBase.hpp"
#include "platform/assets/AssetRegistry.hpp"

#include <cstdint>

namespace Variables {

/// An authored signed 32-bit whole number, e.g. the stars left in the level.
class IntVariable final : public VariableBase<int32_t> {
    BUSBAY_ASSET(IntVariable)
};

} // namespace Variables
