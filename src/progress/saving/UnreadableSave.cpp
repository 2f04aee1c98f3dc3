#include "progress/saving/UnreadableSave.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/Time.hpp"
#include "platform/prefs/AsideFile.hpp"
#include "platform/prefs/PreferenceStore.hpp"

namespace Services::DataSaving {
namespace {

/// At most this much of the unreadable value is quoted in a message.
constexpr size_t MAX_QUOTE = 80;

std::string Quote(const std::string& text) {
    return text.size() <= MAX_QUOTE ? text : text.substr(0, MAX_QUOTE) + "...";
}

} // namespace

void UnreadableSave::Remember(const Engine::PreferenceStore& prefs, const char* key, std::string reason) {
    if (std::optional<std::string> other = prefs.GetOtherText(key)) {
        _reason = "it is the JSON value " + Quote(*other) + ", not text";
        _value = std::move(*other);
        return;
    }
    std::string text = prefs.GetString(key, "");
    if (text.empty()) {
        return;
    }
    _reason = std::move(reason);
    _value = std::move(text);
}

bool UnreadableSave::KeepAside(const Engine::PreferenceStore& prefs) {
    if (!_value) {
        return true;
    }
    const std::string where =
        "The " + _what + " in " + prefs.File().string() + " could not be read (" + _reason + ")";
    const Engine::AsideFile copy = Engine::WriteAside(prefs.File(), Engine::Time::UtcNow(), *_value);
    if (!copy) {
        Engine::Log::Error(where + " and could not be kept aside (" + copy.Problem + "); the new " + _what +
                           " is not written, so that the old one is not lost");
        return false;
    }
    Engine::Log::Error(where + "; kept it in " + copy.File.string() + " before writing new " + _what);
    _value.reset();
    return true;
}

} // namespace Services::DataSaving
