/*
 * Turns a stored key into shown text at the moment of asking, and reads such a key from either of
 * its two authored JSON forms. Both halves consult the current localization and still work when
 * none is set.
 */
#include "platform/assets/LocalizedString.hpp"

#include "platform/assets/Localization.hpp"
#include "platform/engine/MessageText.hpp"

#include <nlohmann/json.hpp>

namespace Engine {

std::string LocalizedString::Text() const {
    if (_key.empty()) {
        return {};
    }
    const Localization* localization = Localization::Current();
    return localization ? localization->Get(_key) : _key;
}

void FieldCodec<LocalizedString>::Decode(const JsonFields& at, LocalizedString& out) {
    // A text the game has no words for would show its key: found as the asset loads.
    const auto checkKnown = [](const JsonFields& where, const std::string& key) {
        // With no current localization the lookup is skipped, so any non-empty key is accepted.
        if (const Localization* localization = Localization::Current();
            localization && !localization->Has(key)) {
            where.Fail("the key of a text in locale/" + std::string(Localization::FALLBACK_LANGUAGE) +
                       ".json, not " + QuoteInput(key));
        }
    };
    std::string key;
    if (at.Json().is_object()) {
        at.Require("key", key);
        if (key.empty()) {
            at.Fail("key", "a non-empty text key");
        }
        // Passing the nested position makes a failure point at the object's "key" entry; the plain
        // string form below reports the field itself.
        checkKnown(at.At("key"), key);
    } else {
        if (!at.Json().is_string()) {
            at.Fail("a text key string or an object {\"key\": ...}");
        }
        key = at.Json().get<std::string>();
        if (key.empty()) {
            at.Fail("a non-empty text key");
        }
        checkKnown(at, key);
    }
    out = LocalizedString(std::move(key));
}

} // namespace Engine
