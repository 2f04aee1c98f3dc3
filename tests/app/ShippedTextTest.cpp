// Every text the shipped assets show is there in every language the game ships.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Walks the JSON assets for the localization keys they show and checks that the English and German
// tables hold a non-empty text for each. Read parses one file, and Collect descends through it,
// appending every key with the place it was found. The test gathers the keys of the whole tree
// first, then loads each language table once and looks up the full list, so a failure names both
// the key and the field using it.
nlohmann::json Read(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

/// The localized fields of the assets: which component or asset type keeps a text key in
/// which field.
const std::map<std::string, std::string>& LocalizedFields() {
    static const std::map<std::string, std::string> fields = {
        {"Text", "key"},
        {"LoadingScreen", "_loadingTextLocalization"},
        {"LevelData", "_name"},
        {"LevelsSeasonData", "_name"},
        {"BusData", "_name"},
    };
    return fields;
}

bool IsAchievement(const std::string& type) {
    const std::string suffix = "Achievement";
    // The strict comparison leaves out a type named just "Achievement": something must precede the
    // suffix, as in "BumpAchievement".
    return type.size() > suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct UsedKey {
    std::string Key;
    /// Where: the file under assets/ and the JSON pointer to the field.
    std::string Where;
};

// Depth-first walk; `at` grows by one step per level, so a hit can report its exact JSON pointer
// within `file`.
void Collect(const nlohmann::json& node, const std::string& file, const nlohmann::json::json_pointer& at,
             std::vector<UsedKey>& out) {
    if (node.is_object()) {
        if (node.contains("type") && node["type"].is_string() && node.contains("fields") &&
            node["fields"].is_object()) {
            std::string type = node["type"];
            std::string field;
            if (auto it = LocalizedFields().find(type); it != LocalizedFields().end()) {
                field = it->second;
            } else if (IsAchievement(type)) {
                field = "_text";
            }
            const nlohmann::json& fields = node["fields"];
            // The contains check has to come first, because operator[] on a const object requires
            // the key to exist. A component without its text field is passed over, not reported.
            if (!field.empty() && fields.contains(field) && fields[field].is_string()) {
                out.push_back({fields[field], file + ":" + (at / "fields" / field).to_string()});
            }
        }
        // Children are visited even after a match, since a component's own fields can hold further
        // typed objects.
        for (const auto& [name, child] : node.items()) {
            Collect(child, file, at / name, out);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            Collect(node[i], file, at / i, out);
        }
    }
}

TEST(ShippedTextTest, EveryKeyTheAssetsUseIsInEnglishAndInGerman) {
    const fs::path assets = BUSBAY_SOURCE_ASSETS;
    std::vector<UsedKey> used;
    for (const auto& entry : fs::recursive_directory_iterator(assets)) {
        const fs::path& path = entry.path();
        // The first part of the relative path decides: "locale/en.json" starts with "locale" and
        // is skipped, because the tables are what the keys are checked against.
        if (!entry.is_regular_file() || path.extension() != ".json" ||
            fs::relative(path, assets).begin()->string() == "locale") {
            continue;
        }
        Collect(Read(path), fs::relative(path, assets).generic_string(), nlohmann::json::json_pointer(), used);
    }
    std::set<std::string> seen;
    for (const UsedKey& k : used) {
        seen.insert(k.Key);
    }
    // The walk finds what it is meant to: a level's name, a season's, a bus's, a screen's text.
    for (const char* known : {"level.s3-05.name", "season.s2.name", "bus.city.name", "ui.play"}) {
        // Without these known keys an empty walk would pass, as the loops below would have nothing
        // to check.
        EXPECT_TRUE(seen.count(known)) << known << " is used by the assets but the walk missed it";
    }
    for (const char* language : {"en", "de"}) {
        nlohmann::json texts = Read(assets / "locale" / (std::string(language) + ".json"));
        for (const UsedKey& k : used) {
            EXPECT_TRUE(texts.contains(k.Key) && texts[k.Key].is_string() && !texts[k.Key].get<std::string>().empty())
                << "locale/" << language << ".json has no text for '" << k.Key << "', which " << k.Where
                << " uses";
        }
    }
}

} // namespace
