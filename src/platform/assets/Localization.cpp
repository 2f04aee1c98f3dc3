/*
 * Loads tables of texts from the assets directory and looks them up by key, first in the chosen
 * language, then in English, and finally answers with the key itself. The constructor checks the
 * language code before it reads a file, and settles on English when the language has no table. An
 * instance is shared through the EngineContext with `SetCurrent`, and its destructor withdraws it.
 * A separate check compares the shipped tables with one another, using the same reader as the
 * constructor.
 */
#include "platform/assets/Localization.hpp"

#include "platform/assets/AssetError.hpp"
#include "platform/assets/AssetJson.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

std::string TableFile(const std::string& language) {
    return "locale/" + language + ".json";
}

// Accepts only the letters a to z, since the code becomes part of a file name: "de" passes, while
// "DE", "pt_br" and "" do not.
bool IsLanguageCode(const std::string& language) {
    if (language.empty()) {
        return false;
    }
    for (char c : language) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

/// The lower-case language part of a locale name such as `de_DE.UTF-8@euro`, or "en" when the
/// name is no language at all.
std::string LanguageOfLocale(const std::string& locale) {
    // Without a separator `find_first_of` gives npos and the whole name is kept. "C.UTF-8" is cut
    // to "C", lowered to "c", and so ends as English below.
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    for (char& c : language) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // "c" and "posix" are the portable locales, which carry no language; anything that is not
    // plain letters would also make an odd file name, so it is treated the same way.
    if (language == "c" || language == "posix" || !IsLanguageCode(language)) {
        return Localization::FALLBACK_LANGUAGE;
    }
    return language;
}

} // namespace

Localization::Localization(std::filesystem::path assetsDir, std::string language)
    : _language(std::move(language)) {
    if (!IsLanguageCode(_language)) {
        throw std::invalid_argument("Localization: language must be a lower-case language code such as "
                                    "\"de\", not \"" +
                                    _language + "\"");
    }
    // English is read whatever the language, so a missing or malformed English table fails every
    // construction.
    _english = ReadTable(assetsDir, FALLBACK_LANGUAGE);
    // `_current` stays empty for English; `Get` then finds its texts in `_english`.
    if (_language == FALLBACK_LANGUAGE) {
        return;
    }
    if (std::filesystem::is_regular_file(assetsDir / TableFile(_language))) {
        // Only an absent file leads to English; one that exists but cannot be parsed throws.
        _current = ReadTable(assetsDir, _language);
    } else {
        // Not every language has a table yet; English is the answer, not a fault.
        _language = FALLBACK_LANGUAGE;
    }
}

Localization::~Localization() {
    // Clears the context only while it still points here, so an instance installed later stays in
    // place.
    if (EngineContext* context = EngineContext::TryCurrent();
        context && context->CurrentLocalization() == this) {
        context->SetLocalization(nullptr);
    }
}

Localization* Localization::Current() {
    EngineContext* context = EngineContext::TryCurrent();
    return context ? context->CurrentLocalization() : nullptr;
}
void Localization::SetCurrent(Localization* localization) {
    if (!localization && !EngineContext::TryCurrent()) {
        return;
    }
    EngineContext::Current().SetLocalization(localization);
}

std::string Localization::LanguageFromEnvironment() {
    // The first variable that is set and not empty decides, even when it names no language:
    // LC_ALL=C gives "en" although LANG is de_DE.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string locale = value;
        // LANGUAGE may hold a list by preference; of "de:fr" only "de" is considered.
        if (std::string(name) == "LANGUAGE") {
            locale = locale.substr(0, locale.find(':'));
        }
        return LanguageOfLocale(locale);
    }
    return FALLBACK_LANGUAGE;
}

std::string Localization::LanguageFromEnvironment(const std::filesystem::path& assetsDir) {
    std::string language = LanguageFromEnvironment();
    if (!std::filesystem::is_regular_file(assetsDir / TableFile(language))) {
        return FALLBACK_LANGUAGE;
    }
    return language;
}

std::string Localization::Get(const std::string& key) const {
    if (auto it = _current.find(key); it != _current.end()) {
        return it->second;
    }
    if (auto it = _english.find(key); it != _english.end()) {
        return it->second;
    }
    // `insert` reports true only for a new key, so a missing text is logged once, however often it
    // is asked for.
    if (_reported.insert(key).second) {
        Log::Error("Localization: no text for " + QuoteInput(key) + " in '" + _language + "'");
    }
    return key;
}

// Also true for a key that only English has, and logs nothing when the key is missing.
bool Localization::Has(const std::string& key) const {
    return _current.contains(key) || _english.contains(key);
}

void Localization::CheckShippedTables(const std::filesystem::path& assetsDir) {
    const Table english = ReadTable(assetsDir, FALLBACK_LANGUAGE);
    std::vector<std::string> languages;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(assetsDir / "locale", ec)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == ".json" && IsLanguageCode(file.stem().string()) &&
            file.stem() != FALLBACK_LANGUAGE) {
            languages.push_back(file.stem().string());
        }
    }
    // Directory order is unspecified; sorting makes the language reported first independent of it.
    std::sort(languages.begin(), languages.end());
    for (const std::string& language : languages) {
        const Table table = ReadTable(assetsDir, language);
        for (const auto& [key, text] : english) {
            if (!table.contains(key)) {
                throw AssetError(TableFile(language), "/" + JsonFields::Escape(key),
                                 "a text for " + QuoteInput(key) + ", which " + TableFile(FALLBACK_LANGUAGE) +
                                     " has (every language has a text for every key)");
            }
        }
        // The reverse direction: a key that only the translation has is reported against the
        // English file.
        for (const auto& [key, text] : table) {
            if (!english.contains(key)) {
                throw AssetError(TableFile(FALLBACK_LANGUAGE), "/" + JsonFields::Escape(key),
                                 "a text for " + QuoteInput(key) + ", which " + TableFile(language) +
                                     " has (every language has a text for every key)");
            }
        }
    }
}

Localization::Table Localization::ReadTable(const std::filesystem::path& assetsDir,
                                            const std::string& language) {
    const std::string file = TableFile(language);
    std::ifstream in(assetsDir / file, std::ios::binary);
    if (!in) {
        throw AssetError(file, "", "an existing, readable file under " + assetsDir.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json = ParseAssetJson(text.str(), file);
    // `root` points into `json`, which must outlive it.
    JsonFields root(json, file);
    if (!json.is_object()) {
        root.Fail("an object of texts by key");
    }
    Table table;
    for (const auto& [key, value] : json.items()) {
        // The view from `At` carries the key's pointer, so a decoding error names the entry at
        // fault.
        FieldCodec<std::string>::Decode(root.At(key), table[key]);
    }
    return table;
}

} // namespace Engine
