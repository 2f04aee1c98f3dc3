#pragma once

#include "core/VariableBase.hpp"
#include "platform/assets/AssetRegistry.hpp"

namespace Variables {

/// An authored 32-bit float, e.g. a volume (0..1) or a time in seconds.
class FloatVariable final : public VariableBase<float> {
    BUSBAY_ASSET(FloatVariable)
};

} // namespace Variables
