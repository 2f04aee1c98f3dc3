/*
 * Checks how the game picks a language and finds its texts. The language comes from the process
 * environment, which LocaleEnvironment clears and restores around each case. The Localization
 * tests write small tables into a temporary folder and look texts up first in the chosen language
 * and then in English. One localization at a time can be current, and LocalizedString reads
 * through it, so the fixture resets this shared pointer after each test. The last tests read
 * localized fields from JSON and compare the keys of the shipped tables.
 */
#include "platform/assets/Localization.hpp"

#include "harness/TempDir.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace {

// Both the constructor and the destructor below walk this list. A variable the language choice
// reads has to be in it, or the runner's own setting would influence the tests.
const char* const LOCALE_VARIABLES[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

/// Clears the locale variables for a test and puts the runner's values back afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : LOCALE_VARIABLES) {
            if (const char* value = std::getenv(name)) {
                // Copied into a string before unsetenv, because the pointer from getenv may not
                // stay valid once the variable is removed.
                _saved[name] = value;
            }
            unsetenv(name);
        }
    }
    ~LocaleEnvironment() {
        for (const char* name : LOCALE_VARIABLES) {
            // A variable that was not set before is removed again, not left behind as an empty
            // one.
            if (auto it = _saved.find(name); it != _saved.end()) {
                setenv(name, it->second.c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // A copy would restore the environment a second time when it is destroyed, perhaps in the
    // middle of another case.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    // Variables that are not named stay cleared. An empty value is really set as empty, which the
    // cases below tell apart from a value that names a language.
    void Set(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    std::map<std::string, std::string> _saved;
};

struct EnvironmentCase {
    std::map<std::string, std::string> Variables;
    std::string Language;
};

// The cases fix the order LC_ALL, LC_MESSAGES, LANG, LANGUAGE, with empty values passed over. The
// value is cut at "_", "." or "@" and put in lower case, so "DE_at" gives "de". From a list such
// as "nl_NL:de" the first entry counts, and a value that is no language code gives "en".
TEST(LocalizationEnvironmentTest, LanguageComesFromFirstNonEmptyLocaleVariable) {
    const EnvironmentCase cases[] = {
        {{}, "en"},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "pt_BR"}}, "pt"},
        {{{"LANG", "sr@latin"}}, "sr"},
        {{{"LANG", "DE_at"}}, "de"},
        {{{"LANG", "C"}}, "en"},
        {{{"LANG", "POSIX"}}, "en"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LANG", "../../etc/passwd"}}, "en"},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}, "fr"},
        {{{"LC_MESSAGES", "de_DE"}, {"LANG", "it_IT"}}, "de"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "it_IT"}}, "it"},
        // A "C" that is set wins over the variables after it: the player asked for no language.
        {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANGUAGE", "de:en"}}, "de"},
        {{{"LANG", ""}, {"LANGUAGE", "nl_NL:de"}}, "nl"},
    };
    for (const auto& c : cases) {
        // Created anew in each round, so one case's variables are gone before the next case sets
        // its own.
        LocaleEnvironment env;
        env.Set(c.Variables);
        std::string label;
        for (const auto& [name, value] : c.Variables) {
            label += name + "=" + value + " ";
        }
        EXPECT_EQ(Engine::Localization::LanguageFromEnvironment(), c.Language) << label;
    }
}

/// An assets folder with English and German tables.
class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() {
        // The German table deliberately lacks two of the English keys, so that the tests can see
        // the fallback.
        dir.Write("locale/en.json", R"({"menu.play": "Play", "menu.quit": "Quit", "a/b": "Slash"})");
        dir.Write("locale/de.json", R"({"menu.play": "Spielen"})");
    }
    // The current localization is static state that outlives a test. Resetting it here keeps it
    // from reaching the next one, even when a test ends early.
    ~LocalizationTest() override { Engine::Localization::SetCurrent(nullptr); }

    Engine::EngineContext context;
    Testing::TempDir dir;
};

TEST_F(LocalizationTest, LanguageWithoutTableFromEnvironmentIsEnglish) {
    const std::pair<std::string, std::string> cases[] = {{"de_DE.UTF-8", "de"}, {"fr_FR.UTF-8", "en"}};
    for (const auto& [lang, expected] : cases) {
        LocaleEnvironment env;
        env.Set({{"LANG", lang}});
        // With a folder given, the language must also have a table there: German is kept, and
        // French falls back to English.
        EXPECT_EQ(Engine::Localization::LanguageFromEnvironment(dir.Path()), expected) << lang;
    }
}

TEST_F(LocalizationTest, TextComesFromCurrentLanguageThenEnglish) {
    Engine::LogCapture log;
    Engine::Localization german(dir.Path(), "de");
    EXPECT_EQ(german.Language(), "de");
    EXPECT_EQ(german.Get("menu.play"), "Spielen");
    // Only English has this key. The fallback counts as normal, so no error is logged for it.
    EXPECT_EQ(german.Get("menu.quit"), "Quit");
    EXPECT_EQ(german.Get("a/b"), "Slash");
    EXPECT_TRUE(log.Errors().empty());

    Engine::Localization english(dir.Path(), "en");
    EXPECT_EQ(english.Get("menu.play"), "Play");
}

TEST_F(LocalizationTest, MissingKeyShowsKeyAndLogsOnce) {
    Engine::LogCapture log;
    Engine::Localization german(dir.Path(), "de");
    EXPECT_EQ(german.Get("menu.options"), "menu.options");
    // The same key again adds no second log line, while a different key gets a line of its own.
    EXPECT_EQ(german.Get("menu.options"), "menu.options");
    EXPECT_EQ(german.Get("menu.credits"), "menu.credits");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Localization: no text for 'menu.options' in 'de'",
                                                      "Localization: no text for 'menu.credits' in 'de'"}));
}

TEST_F(LocalizationTest, LanguageWithoutTableSilentlyShowsEnglish) {
    Engine::LogCapture log;
    Engine::Localization french(dir.Path(), "fr");
    // Reports the language actually shown, not the one asked for.
    EXPECT_EQ(french.Language(), "en");
    EXPECT_EQ(french.Get("menu.play"), "Play");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LocalizationTest, MissingEnglishTableIsAssetError) {
    // The German table is still there, but English is needed as the fallback for every language,
    // so construction fails.
    std::filesystem::remove(dir.Path() / "locale/en.json");
    try {
        Engine::Localization german(dir.Path(), "de");
        FAIL() << "expected an AssetError";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "locale/en.json");
    }
}

TEST_F(LocalizationTest, LanguageThatIsNoCodeIsRejected) {
    // A full locale such as "de_DE" is refused here; reducing it to "de" is the work of
    // LanguageFromEnvironment. A wrong code is the caller's mistake and throws, unlike a proper
    // code without a table.
    for (const char* language : {"", "DE", "../en", "de_DE"}) {
        EXPECT_THROW(Engine::Localization(dir.Path(), language), std::invalid_argument) << language;
    }
}

// The table to write, its contents, and the error it must cause. An empty Pointer stands for the
// whole document.
struct MalformedCase {
    std::string File;
    std::string Text;
    std::string Pointer;
    std::string Expected;
};

TEST_F(LocalizationTest, MalformedTableIsAssetErrorNamingFileAndPointer) {
    // In a JSON pointer a slash inside a key is written "~1", so the key "a/b" is reported as
    // "/a~1b".
    const MalformedCase cases[] = {
        {"locale/de.json", R"({"menu.play": "Spielen",)", "", "valid JSON"},
        {"locale/de.json", R"(["Spielen"])", "", "an object"},
        {"locale/de.json", R"("Spielen")", "", "an object"},
        {"locale/de.json", R"({"menu.play": "Spielen", "menu.count": 3})", "/menu.count", "a string"},
        {"locale/de.json", R"({"menu": {"play": "Spielen"}})", "/menu", "a string"},
        {"locale/de.json", R"({"a/b": null})", "/a~1b", "a string"},
        {"locale/en.json", R"({"menu.play": ["Play"]})", "/menu.play", "a string"},
    };
    for (const auto& c : cases) {
        Testing::TempDir assets;
        // A valid English table comes first, so a faulty German one is the only thing that can
        // fail. When the case names en.json, the next line overwrites this table.
        assets.Write("locale/en.json", R"({"menu.play": "Play"})");
        assets.Write(c.File, c.Text);
        try {
            Engine::Localization german(assets.Path(), "de");
            ADD_FAILURE() << "no AssetError for " << c.Text;
        } catch (const Engine::AssetError& e) {
            EXPECT_EQ(e.File, c.File) << c.Text;
            EXPECT_EQ(e.Pointer, c.Pointer) << c.Text;
            // Only a part of the expectation is compared, so the wording around it may change.
            EXPECT_NE(e.Expected.find(c.Expected), std::string::npos) << c.Text << " -> " << e.what();
        }
    }
}

TEST_F(LocalizationTest, LocalizedStringShowsCurrentLanguage) {
    Engine::LocalizedString play("menu.play");
    // With no current localization the key itself serves as the text.
    EXPECT_EQ(play.Text(), "menu.play");

    Engine::Localization german(dir.Path(), "de");
    Engine::Localization::SetCurrent(&german);
    EXPECT_EQ(play.Text(), "Spielen");
    EXPECT_EQ(Engine::LocalizedString().Text(), "");
    {
        Engine::Localization english(dir.Path(), "en");
        Engine::Localization::SetCurrent(&english);
        // The same object now gives the English text, so it looks its key up at each call and does
        // not keep an earlier result.
        EXPECT_EQ(play.Text(), "Play");
    }
    // The destroyed localization is no longer current, so nothing dangles.
    EXPECT_EQ(Engine::Localization::Current(), nullptr);
    // The German localization is still alive but is not made current again, so the text goes back
    // to the key.
    EXPECT_EQ(play.Text(), "menu.play");
}

// The field may be a plain string or an object with a "key" member; both give the same key.
TEST(LocalizedStringCodecTest, ReadsKeyInBothAuthoredForms) {
    for (const char* text :
         {R"({"_name": "level.s1-01.name"})", R"({"_name": {"key": "level.s1-01.name"}})"}) {
        const auto json = nlohmann::json::parse(text);
        Engine::LocalizedString name;
        Engine::JsonFields(json, "catalogue/levels/s1-01.json").Require("_name", name);
        EXPECT_EQ(name.Key(), "level.s1-01.name") << text;
    }
}

TEST(LocalizedStringCodecTest, MalformedFieldIsAssetErrorWithPointer) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"_name": 7})", "/_name"},
        {R"({"_name": ""})", "/_name"},
        {R"({"_name": ["level.s1-01.name"]})", "/_name"},
        {R"({"_name": {}})", "/_name/key"},
        {R"({"_name": {"key": 7}})", "/_name/key"},
        {R"({"_name": {"key": ""}})", "/_name/key"},
    };
    // A fault in the string form is reported at the field itself. In the object form the pointer
    // goes on to "/key", also when that member is absent.
    for (const auto& [text, pointer] : cases) {
        const auto json = nlohmann::json::parse(text);
        Engine::LocalizedString name;
        try {
            Engine::JsonFields(json, "catalogue/levels/s1-01.json").Require("_name", name);
            ADD_FAILURE() << "no AssetError for " << text;
        } catch (const Engine::AssetError& e) {
            EXPECT_EQ(e.File, "catalogue/levels/s1-01.json") << text;
            EXPECT_EQ(e.Pointer, pointer) << text;
        }
    }
}

// Collects the top-level names of a table and ignores the texts. A file that cannot be opened or
// parsed makes the parser throw, which fails the test.
std::set<std::string> KeysOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    const auto table = nlohmann::json::parse(in);
    std::set<std::string> keys;
    for (const auto& [key, value] : table.items()) {
        keys.insert(key);
    }
    return keys;
}

TEST(LocaleAssetsTest, ShippedTablesLoadAndHaveTheSameKeys) {
    const std::filesystem::path assets = BUSBAY_SOURCE_ASSETS;
    Engine::LogCapture log;
    Engine::Localization german(assets, "de");
    // The text has letters outside ASCII, so this also checks that UTF-8 passes through unchanged.
    EXPECT_EQ(german.Get("level.s1-03.name"), "Rückwärts rein");
    EXPECT_TRUE(log.Errors().empty());

    const auto english = KeysOf(assets / "locale/en.json");
    const auto germanKeys = KeysOf(assets / "locale/de.json");
    // Two empty tables would have the same keys and pass both loops below.
    EXPECT_FALSE(english.empty());
    // Both directions are checked: a key absent from German would quietly show English, and one
    // absent from English would have no fallback.
    for (const auto& key : english) {
        EXPECT_TRUE(germanKeys.count(key)) << "locale/de.json lacks " << key;
    }
    for (const auto& key : germanKeys) {
        EXPECT_TRUE(english.count(key)) << "locale/en.json lacks " << key;
    }
}

} // namespace
