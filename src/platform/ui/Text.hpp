#pragma once

#include "platform/engine/Behaviour.hpp"

#include <string>

namespace Engine {

/// A text label. Its string is set by the game (`SetText`) or authored ("text").
class Text final : public Behaviour {
    BUSBAY_COMPONENT(Text)
public:
    /// Fields: "text" (default empty).
    void LoadFields(const JsonFields& fields) override;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

private:
    std::string _text;
};

} // namespace Engine
