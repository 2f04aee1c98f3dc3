#pragma once

#include "core/VariableBase.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/engine/Color.hpp"

namespace Variables {

/// An authored RGBA colour; `_defaultValue` is `[r, g, b]` or `[r, g, b, a]`.
class ColorVariable final : public VariableBase<Engine::Color> {
    BUSBAY_ASSET(ColorVariable)
};

} // namespace Variables
