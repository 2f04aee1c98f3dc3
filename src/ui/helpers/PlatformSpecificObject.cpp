/*
 * Drops objects that do not belong on the platform the program was built for. Loading folds the
 * authored names into a bit mask, the running platform is a single flag fixed at compile time, and
 * Awake keeps the object only if the mask holds that flag.
 */
#include "ui/helpers/PlatformSpecificObject.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/World.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace UI::Helpers {
namespace {

constexpr std::array<std::pair<const char*, PlatformSpecification>, 7> NAMES{{
    {"Mac", PlatformSpecification::Mac},
    {"WebMobile", PlatformSpecification::WebMobile},
    {"WebDesktop", PlatformSpecification::WebDesktop},
    {"Windows", PlatformSpecification::Windows},
    {"IOS", PlatformSpecification::IOS},
    {"Android", PlatformSpecification::Android},
    {"UWP", PlatformSpecification::UWP},
}};

} // namespace

// iOS is tested before plain Apple because `__APPLE__` is defined on both. No branch gives
// WebMobile, WebDesktop or UWP, so an object meant only for those goes away in every build.
PlatformSpecification RunningPlatform() {
#if defined(__ANDROID__)
    return PlatformSpecification::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return PlatformSpecification::IOS;
#elif defined(__APPLE__)
    return PlatformSpecification::Mac;
#else
    // Linux and every other desktop build take the desktop entry, as the platform-dependent
    // references do.
    return PlatformSpecification::Windows;
#endif
}

void PlatformSpecificObject::LoadFields(const Engine::JsonFields& fields) {
    std::vector<std::string> names;
    fields.Read("_specification", names);
    // Cleared so that only the names read now count: "Mac" and "Windows" give 1 | 8 = 9, and a
    // repeated name changes nothing.
    _specification = 0;
    for (const std::string& name : names) {
        bool known = false;
        for (const auto& [text, flag] : NAMES) {
            if (name == text) {
                _specification |= static_cast<uint32_t>(flag);
                known = true;
            }
        }
        if (!known) {
            fields.At("_specification")
                .Fail("platform names (Mac, WebMobile, WebDesktop, Windows, IOS, Android, UWP), not " +
                      Engine::QuoteInput(name));
        }
    }
    fields.Read("_disableInsteadOfDestroy", _disableInsteadOfDestroy);
}

bool PlatformSpecificObject::IsMeantFor(PlatformSpecification platform) const {
    // With a mask of 9, Windows gives 9 & 8 = 8 and stays, Android gives 9 & 32 = 0 and goes. An
    // empty list leaves 0, which matches no platform.
    return (_specification & static_cast<uint32_t>(platform)) != 0;
}

void PlatformSpecificObject::Awake() {
    // The flag read here is the build's own: on the Linux desktop build, "Windows".
    if (IsMeantFor(RunningPlatform())) {
        return;
    }
    if (_disableInsteadOfDestroy) {
        GetGameObject().SetActive(false);
    } else if (Engine::World* world = Engine::World::TryCurrent()) {
        world->Destroy(GetGameObject());
    }
}

REGISTER_COMPONENT(PlatformSpecificObject)

} // namespace UI::Helpers
