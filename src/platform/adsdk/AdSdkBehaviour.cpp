/*
 * Builds the ad SDK's settings from three layers, each laid over the one before: the defaults of
 * the struct, the JSON asset if it exists, and the environment variable if it is set. The seconds
 * of both sources obey the same limits, and their fill patterns go through the same parser. A bad
 * value in the asset throws AssetError with the path of the offending entry, while a bad item of
 * the variable ends in Refuse and AdSdkUsageError. CheckEnvironment runs the variable's parser
 * alone and keeps nothing of the result.
 */
#include "platform/adsdk/AdSdkBehaviour.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/engine/MessageText.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace Engine {
namespace {

// Upper limit for ParseSeconds and for the delays of the JSON file. SECONDS_EXPECTED spells the
// same number out in words, so change both together.
constexpr double MAX_SECONDS = 3600.0;

std::string Quote(std::string_view text) {
    return QuoteInput(std::string(text), 80);
}

// Never returns, so a caller may go on as if the check before it had passed. `item` is the one
// trimmed item that failed, not the whole variable.
[[noreturn]] void Refuse(std::string_view item, const std::string& expected) {
    throw AdSdkUsageError(std::string(AdSdkBehaviour::VARIABLE) + ": " + Quote(item) + ": expected " +
                          expected +
                          " (syntax: init=SECONDS;load=SECONDS;retry=SECONDS;close=SECONDS;"
                          "fill=fill|nofill[,...];display=ok|fail)");
}

// Strips spaces and tabs only; a line break stays and makes the word unknown. The result views the
// caller's characters, so it lives no longer than they do.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Accepts the text only if the number uses all of it: "0.5" passes, "0.5s" stops at the "s" and
// fails. `out` is written on success alone, so callers can pass a live setting.
bool ParseSeconds(std::string_view text, double& out) {
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "nan" and "inf"; a NaN would slip through both range comparisons,
    // hence the isfinite test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0 ||
        value > MAX_SECONDS) {
        return false;
    }
    out = value;
    return true;
}

/// "fill" / "nofill" (also "fail") items, comma-separated; false when one is neither.
bool ParsePattern(std::string_view text, std::vector<bool>& out) {
    // Collected aside so that a bad word at the end leaves `out` as it was.
    std::vector<bool> pattern;
    // Each round takes the word before the next comma: "fill, nofill" gives {true, false}. An
    // empty word is refused, so "", "fill," and "fill,,fill" all fail, and a pattern that is
    // accepted has at least one entry.
    while (true) {
        size_t comma = text.find(',');
        std::string_view word = Trim(text.substr(0, comma));
        if (word == "fill") {
            pattern.push_back(true);
        } else if (word == "nofill" || word == "fail") {
            pattern.push_back(false);
        } else {
            return false;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    out = std::move(pattern);
    return true;
}

const char* SECONDS_EXPECTED = "a number of seconds from 0 to 3600";

} // namespace

AdSdkBehaviour AdSdkBehaviour::Load(AssetDatabase& assets) {
    AdSdkBehaviour behaviour;
    if (assets.Exists(FILE)) {
        const nlohmann::json& json = assets.Json(FILE);
        if (!json.is_object()) {
            throw AssetError(FILE, "", "an object of the ad SDK's settings");
        }
        // Reads one delay; a key that is absent leaves the default in place. The type is tested
        // first because get<double> throws the JSON library's own error on text.
        auto seconds = [&](const char* key, double& out) {
            if (!json.contains(key)) {
                return;
            }
            const nlohmann::json& v = json[key];
            if (!v.is_number() || !(v.get<double>() >= 0.0) || v.get<double>() > MAX_SECONDS) {
                throw AssetError(FILE, std::string("/") + key, SECONDS_EXPECTED);
            }
            out = v.get<double>();
        };
        // Unknown keys are refused before any value is read; otherwise a misspelt "loadDelay"
        // would silently leave the default in force. A new setting has to be added to this list
        // and to the message below.
        for (const auto& [key, value] : json.items()) {
            if (key != "initializationDelay" && key != "loadDelay" && key != "bannerRetryDelay" &&
                key != "closeDelay" && key != "fill" && key != "displayFailure" && key != "houseAds") {
                throw AssetError(FILE, "/" + key,
                                 "one of initializationDelay, loadDelay, bannerRetryDelay, closeDelay, fill, "
                                 "displayFailure, houseAds");
            }
            (void)value;
        }
        seconds("initializationDelay", behaviour.InitializationDelay);
        seconds("loadDelay", behaviour.LoadDelay);
        seconds("bannerRetryDelay", behaviour.BannerRetryDelay);
        seconds("closeDelay", behaviour.CloseDelay);
        if (json.contains("fill")) {
            // The pattern is one string in the variable's own syntax, such as "nofill,fill", not a
            // JSON array.
            const nlohmann::json& v = json["fill"];
            if (!v.is_string() || !ParsePattern(v.get<std::string>(), behaviour.FillPattern)) {
                throw AssetError(FILE, "/fill", "a fill pattern: fill or nofill, comma-separated");
            }
        }
        if (json.contains("displayFailure")) {
            if (!json["displayFailure"].is_boolean()) {
                throw AssetError(FILE, "/displayFailure", "true or false");
            }
            behaviour.DisplayFailure = json["displayFailure"].get<bool>();
        }
        if (json.contains("houseAds")) {
            const nlohmann::json& ads = json["houseAds"];
            if (!ads.is_array()) {
                throw AssetError(FILE, "/houseAds", "an array of {\"title\", \"line\"}");
            }
            for (size_t i = 0; i < ads.size(); ++i) {
                const nlohmann::json& ad = ads[i];
                // Position of the entry for the message, counted from 0: the third ad is
                // "/houseAds/2".
                std::string at = "/houseAds/" + std::to_string(i);
                if (!ad.is_object() || !ad.contains("title") || !ad["title"].is_string() ||
                    !ad.contains("line") || !ad["line"].is_string()) {
                    throw AssetError(FILE, at, "a house ad {\"title\": text, \"line\": text}");
                }
                behaviour.HouseAds.push_back({ad["title"].get<std::string>(), ad["line"].get<std::string>()});
            }
        }
    }
    // Reached with no ads when the file is missing, lacks the key or holds an empty array. The
    // fallback keeps the promise that the list is never empty after loading.
    if (behaviour.HouseAds.empty()) {
        behaviour.HouseAds.push_back({"Busbay", "Park every bus in town"});
    }
    // Applied last so that it wins over the file. A variable set to empty text counts as not set.
    if (const char* env = std::getenv(VARIABLE); env && *env) {
        ApplyOverride(env, behaviour);
    }
    return behaviour;
}

// Works through the items from left to right, writing each straight into `behaviour`: of a
// repeated name the last one wins, and when an item is refused the ones before it have already
// been applied.
void AdSdkBehaviour::ApplyOverride(std::string_view text, AdSdkBehaviour& behaviour) {
    while (!text.empty()) {
        size_t end = text.find(';');
        std::string_view item = Trim(text.substr(0, end));
        // The rest is cut off before the item is looked at, so the `continue` below still moves
        // forward. Blank items are skipped, which allows "init=1;;load=2;".
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (item.empty()) {
            continue;
        }
        // Splits at the first "=", so "init=1=2" has the value "1=2", which ParseSeconds refuses.
        size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            Refuse(item, "NAME=VALUE");
        }
        std::string_view name = Trim(item.substr(0, equals));
        std::string_view value = Trim(item.substr(equals + 1));
        if (name == "init" || name == "load" || name == "retry" || name == "close") {
            // The last branch can only be "close", as the condition above lets just these four
            // names in. A fifth name needs its own branch here.
            double& out = name == "init"    ? behaviour.InitializationDelay
                          : name == "load"  ? behaviour.LoadDelay
                          : name == "retry" ? behaviour.BannerRetryDelay
                                            : behaviour.CloseDelay;
            if (!ParseSeconds(value, out)) {
                Refuse(item, SECONDS_EXPECTED);
            }
        } else if (name == "fill") {
            if (!ParsePattern(value, behaviour.FillPattern)) {
                Refuse(item, "a fill pattern: fill or nofill (or fail), comma-separated");
            }
        } else if (name == "display") {
            if (value == "ok") {
                behaviour.DisplayFailure = false;
            } else if (value == "fail") {
                behaviour.DisplayFailure = true;
            } else {
                Refuse(item, "display=ok or display=fail");
            }
        } else {
            Refuse(item, "one of init, load, retry, close, fill, display");
        }
    }
}

void AdSdkBehaviour::CheckEnvironment() {
    if (const char* env = std::getenv(VARIABLE); env && *env) {
        // Takes the values and is thrown away; only the exception matters. The asset file is not
        // read, so no AssetDatabase is needed.
        AdSdkBehaviour scratch;
        ApplyOverride(env, scratch);
    }
}

} // namespace Engine
