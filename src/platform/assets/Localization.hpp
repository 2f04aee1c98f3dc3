#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace Engine {

/// The game's text in the player's language. Holds the string table of one language,
/// `<assets>/locale/<language>.json` (a flat JSON object `{"key": "text", ...}`), and the English
/// table `locale/en.json`, which answers every key the current language lacks. Tables are read
/// once, in the constructor, and kept for the object's life. Main thread only.
class Localization {
public:
    /// The English table's language, also the answer for a language with no table.
    static constexpr const char* FALLBACK_LANGUAGE = "en";

    /// Reads the tables below `assetsDir`. `language` is a lower-case language code such as "de";
    /// anything else (empty, upper case, a path) throws std::invalid_argument. A language with no
    /// table silently falls back to English. Throws AssetError for a missing `locale/en.json` or
    /// for a malformed table, naming the file (`locale/de.json`), the JSON pointer and what was
    /// expected.
    Localization(std::filesystem::path assetsDir, std::string language);
    /// Stops being the current localization if it is.
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    /// The localization the running program shows (set by the program; null in bare tests),
    /// kept by the current engine context, which setting one needs. Not owned; a localization
    /// clears it when destroyed.
    static Localization* Current();
    static void SetCurrent(Localization* localization);

    /// The player's language from the environment: the first non-empty of `LC_ALL`,
    /// `LC_MESSAGES`, `LANG`, `LANGUAGE` (the first entry of its colon list), reduced to its
    /// lower-case language part (`de_DE.UTF-8` is "de", `pt_BR` is "pt"). `C`, `POSIX`, nothing
    /// set or a value that is no language code answers "en".
    static std::string LanguageFromEnvironment();
    /// As above, and a language with no table below `assetsDir` answers "en" too.
    static std::string LanguageFromEnvironment(const std::filesystem::path& assetsDir);

    /// The language whose table is shown: the one asked for, or "en" when it has no table.
    const std::string& Language() const { return _language; }

    /// Whether the current language or English has a text for `key`.
    bool Has(const std::string& key) const;

    /// Checks the tables a game ships, `locale/*.json` below `assetsDir`, against each other:
    /// every one must have a text for every key of `locale/en.json`, and English one for every
    /// key of the others. Throws AssetError for the first key missing, naming the table that
    /// lacks it and the key as the JSON pointer (`locale/de.json:/ui.play`), or for a malformed
    /// table.
    static void CheckShippedTables(const std::filesystem::path& assetsDir);

    /// The text for `key`: from the current language, else from English, else the key itself.
    /// A key found in neither table logs one error the first time it is asked for, so a screen
    /// that asks every frame does not flood the log.
    std::string Get(const std::string& key) const;

private:
    using Table = std::map<std::string, std::string, std::less<>>;

    static Table ReadTable(const std::filesystem::path& assetsDir, const std::string& language);

    std::string _language;
    Table _current;
    Table _english;
    /// Keys already reported missing.
    mutable std::set<std::string, std::less<>> _reported;
};

} // namespace Engine
