#pragma once

#include "platform/engine/Behaviour.hpp"

#include <optional>
#include <string_view>

namespace Gameplay {

/// How a level scene's world looks: a daytime city lot, a bus depot, or a lot at night. Sits on
/// the scene's root object; the world's picture takes its ground, paint and lights from it.
/// Authored as `_look`: "day" (the default), "depot" or "night".
class WorldLook final : public Engine::Behaviour {
    BUSBAY_COMPONENT(WorldLook)
public:
    enum class Kind { Day, Depot, Night };

    void LoadFields(const Engine::JsonFields& fields) override;

    Kind Look() const { return _look; }

    /// The kind an authored name stands for; nothing for a name that is none of them.
    static std::optional<Kind> FromName(std::string_view name);
    static std::string_view NameOf(Kind kind);

private:
    Kind _look = Kind::Day;
};

} // namespace Gameplay
