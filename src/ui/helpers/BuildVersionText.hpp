#pragma once

#include "platform/engine/Behaviour.hpp"

namespace UI::Helpers {

/// Shows the program's version (`busbay --version`) in the text label on its object, before
/// the first frame; the empty string when the build has none. No authored fields.
class BuildVersionText final : public Engine::Behaviour {
    BUSBAY_COMPONENT(BuildVersionText)
protected:
    void Start() override;
};

} // namespace UI::Helpers
