#include "platform/assets/LocalizedString.hpp"

#include "platform/assets/Localization.hpp"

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
    std::string key;
    if (at.Json().is_object()) {
        at.Require("key", key);
        if (key.empty()) {
            at.Fail("key", "a non-empty text key");
        }
    } else {
        if (!at.Json().is_string()) {
            at.Fail("a text key string or an object {\"key\": ...}");
        }
        key = at.Json().get<std::string>();
        if (key.empty()) {
            at.Fail("a non-empty text key");
        }
    }
    out = LocalizedString(std::move(key));
}

} // namespace Engine
