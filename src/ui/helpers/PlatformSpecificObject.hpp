#pragma once

#include "platform/engine/Behaviour.hpp"

#include <cstdint>

namespace UI::Helpers {

/// The platforms an object is meant for, as flags.
enum class PlatformSpecification : uint32_t {
    Mac = 1,
    WebMobile = 2,
    WebDesktop = 4,
    Windows = 8,
    IOS = 16,
    Android = 32,
    UWP = 64,
};

/// The flag of the platform this build runs on: the Linux desktop build counts as the desktop
/// entry, `Windows`, as PlatformDependentReference takes it.
PlatformSpecification RunningPlatform();

/// Removes its object on platforms it is not meant for, at creation: deactivated (the default)
/// or destroyed.
///
/// Authored fields: "_specification", an array of platform names ("Mac", "WebMobile",
/// "WebDesktop", "Windows", "IOS", "Android", "UWP") on which the object stays;
/// "_disableInsteadOfDestroy" (default true).
class PlatformSpecificObject final : public Engine::Behaviour {
    BUSBAY_COMPONENT(PlatformSpecificObject)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Whether the object stays on `platform`.
    bool IsMeantFor(PlatformSpecification platform) const;

protected:
    void Awake() override;

private:
    uint32_t _specification = 0;
    bool _disableInsteadOfDestroy = true;
};

} // namespace UI::Helpers
