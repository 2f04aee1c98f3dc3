/*
 * Turns authored look names into a Kind and back, and loads the scene's look, which stays at its
 * default when `_look` is absent.
 */
#include "gameplay/WorldLook.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

namespace Gameplay {

std::optional<WorldLook::Kind> WorldLook::FromName(std::string_view name) {
    if (name == "day") {
        return Kind::Day;
    }
    if (name == "depot") {
        return Kind::Depot;
    }
    if (name == "night") {
        return Kind::Night;
    }
    return std::nullopt;
}

std::string_view WorldLook::NameOf(Kind kind) {
    switch (kind) {
    case Kind::Depot: return "depot";
    case Kind::Night: return "night";
    // Leaves the switch for the final return, so a value outside the enum also reads as "day".
    case Kind::Day: break;
    }
    return "day";
}

void WorldLook::LoadFields(const Engine::JsonFields& fields) {
    if (!fields.Has("_look")) {
        return;
    }
    const Engine::JsonFields look = fields.At("_look");
    std::optional<Kind> kind = FromName(look.String("a look: \"day\", \"depot\" or \"night\""));
    // Fail must not return here: the dereference below needs a kind.
    if (!kind) {
        look.Fail("a look: \"day\", \"depot\" or \"night\"");
    }
    _look = *kind;
}

REGISTER_COMPONENT(WorldLook)

} // namespace Gameplay
