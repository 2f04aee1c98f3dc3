#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace Engine {
class PreferenceStore;
}

namespace Services::DataSaving {

/// Keeps a stored save that could not be read from being written over. A backend that starts
/// empty because the stored value is unreadable remembers that value; before its first write
/// afterwards the value is copied, byte for byte, to a new `<prefs file>.bad-<UTC time>`
/// (YYYYMMDDTHHMMSSZ on the run's clock; never replacing an earlier copy), with one error line
/// naming the copy. Main thread only.
class UnreadableSave {
public:
    /// `what` names the kept value in messages: "save", "achievements".
    explicit UnreadableSave(std::string what = "save")
        : _what(std::move(what)) {}

    /// Notes what `prefs` holds under `key` as unreadable: a string as it is, a member of another
    /// kind as its JSON text. Nothing is noted for no member or the empty text: nothing to lose.
    /// `reason` says why a string could not be read, e.g. "it is not a save document".
    void Remember(const Engine::PreferenceStore& prefs, const char* key, std::string reason);

    /// Called before each write of the save: copies a remembered value aside, once. False when
    /// the copy could not be made; the write must then not go ahead, and the copy is tried
    /// again before the next one.
    bool KeepAside(const Engine::PreferenceStore& prefs);

private:
    std::string _what;
    std::optional<std::string> _value;
    std::string _reason;
};

} // namespace Services::DataSaving
