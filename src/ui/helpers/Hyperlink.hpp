#pragma once

#include "core/LinkId.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <optional>
#include <string>

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Helpers {

/// A button that opens the privacy policy or the terms of use in the player's browser, through
/// `Application::OpenURL` (which opens only http, https and the game's own files, and only logs
/// the address in a headless run).
///
/// Authored field: "_id", "PrivacyPolicy" or "TermsOfUse". Injected: the two addresses (strings
/// bound under `LinkId::TermsOfUse` and `LinkId::PrivacyPolicy`), when bound.
class Hyperlink final : public Engine::Behaviour {
    BUSBAY_COMPONENT(Hyperlink)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// The address for `_id`; none for another id or when it is not bound.
    std::optional<std::string> GetUrl() const;
    /// Opens GetUrl(); an id without an address is logged as an error.
    void OpenLink();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Core::LinkId _id = Core::LinkId::PrivacyPolicy;
    const std::string* _tosUrl = nullptr;
    const std::string* _ppUrl = nullptr;
    Engine::Ref<Engine::Button> _btn;
    int _clickHandle = -1;
};

} // namespace UI::Helpers
