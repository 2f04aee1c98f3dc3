/*
 * Turns a click on the button of its own object into opening one of two addresses. Loading picks
 * which one, injection keeps pointers to both, and Start adds the listener that OnDestroy takes
 * off. The address is looked up at the click, so an unbound one shows only then.
 */
#include "ui/helpers/Hyperlink.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/ui/Button.hpp"

namespace UI::Helpers {

void Hyperlink::LoadFields(const Engine::JsonFields& fields) {
    std::string id;
    fields.Read("_id", id);
    // An empty id counts as the privacy policy; any other unknown name, even one that differs only
    // in case, is refused.
    if (id == "PrivacyPolicy" || id.empty()) {
        _id = Core::LinkId::PrivacyPolicy;
    } else if (id == "TermsOfUse") {
        _id = Core::LinkId::TermsOfUse;
    } else {
        fields.At("_id").Fail("expected \"PrivacyPolicy\" or \"TermsOfUse\", not " + Engine::QuoteInput(id));
    }
}

void Hyperlink::Inject(const Engine::DiContainer& container) {
    // Only pointers are kept, so the bound strings must outlive this component; null stands for an
    // address that is not bound.
    _tosUrl = container.TryResolve<std::string>(Core::LinkId::TermsOfUse);
    _ppUrl = container.TryResolve<std::string>(Core::LinkId::PrivacyPolicy);
}

void Hyperlink::Start() {
    if (auto* button = GetGameObject().GetComponent<Engine::Button>()) {
        _btn = Engine::Ref<Engine::Button>(button);
        // The listener captures `this`, so it must come off before the component goes.
        _clickHandle = button->Clicked.Add([this] { OpenLink(); });
    }
}

void Hyperlink::OnDestroy() {
    // Taking the listener off never fails outward: a button already gone is simply skipped.
    if (Engine::Button* button = _btn.Get()) {
        button->Clicked.Remove(_clickHandle);
    }
}

std::optional<std::string> Hyperlink::GetUrl() const {
    const std::string* url = nullptr;
    switch (_id) {
    case Core::LinkId::PrivacyPolicy:
        url = _ppUrl;
        break;
    case Core::LinkId::TermsOfUse:
        url = _tosUrl;
        break;
    }
    if (!url) {
        return std::nullopt;
    }
    return *url;
}

void Hyperlink::OpenLink() {
    std::optional<std::string> url = GetUrl();
    if (!url) {
        Engine::Log::Error("Hyperlink " + GetGameObject().Path() + " has no address to open");
        return;
    }
    Engine::Application::OpenURL(*url);
}

REGISTER_COMPONENT(Hyperlink)

} // namespace UI::Helpers
