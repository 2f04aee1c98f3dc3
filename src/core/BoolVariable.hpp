#pragma once

#include "core/VariableBase.hpp"
#include "platform/assets/AssetRegistry.hpp"

namespace Variables {

/// An authored on/off switch, e.g. whether ambient sound plays.
class BoolVariable final : public VariableBase<bool> {
    BUSBAY_ASSET(BoolVariable)
};

} // namespace Variables
