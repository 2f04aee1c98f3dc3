/*
 * Makes the daily lot of one date, writes its scene and catalogue files into a folder and prints a
 * JSON summary on stdout. The flags, the date and the assets folder are checked first, so bad
 * usage ends before the engine context exists. The lot is complete before the first write, so a
 * failure while making it leaves the output folder untouched. The error messages printed here go
 * to stderr.
 */
#include "app/DailyCommand.hpp"

#include "app/CommandFiles.hpp"
#include "app/GameSession.hpp"
#include "app/Options.hpp"
#include "daily/DailyLot.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unistd.h>

namespace App {
namespace {

constexpr const char* USAGE = "Usage: busbay daily [--date YYYY-MM-DD] [--out DIR] [--assets DIR]\n";

// Hands back the exit code, so a caller can report and leave in one statement.
int RefuseDaily(const std::string& message) {
    std::cerr << "busbay: daily: " << message << "\n" << USAGE;
    return EXIT_BAD_USAGE;
}

// The summary's word for a lot's kind. The switch has no default, which lets a compiler warn here
// when a new kind is left out; the final return covers values outside the enum's names.
const char* KindName(Daily::LotKind kind) {
    switch (kind) {
    case Daily::LotKind::Straight:
        return "straight";
    case Daily::LotKind::Turn:
        return "turn";
    case Daily::LotKind::Reverse:
        return "reverse";
    }
    return "";
}

} // namespace

int RunDailyCommand(int argc, char** argv) {
    // Optional, so that an empty value given to --date or --assets is still checked below and does
    // not turn into the default.
    std::optional<std::string> dateText;
    std::filesystem::path out = ".";
    std::optional<std::string> assetsText;
    // Starts past the program's name and the command's own word. A flag given twice keeps its last
    // value.
    for (int i = 2; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h") {
            std::cout << DAILY_HELP << ".\n" << USAGE;
            return EXIT_DONE;
        }
        // Checked before the value is looked for, so an unknown flag is named as such even when it
        // is the last word.
        if (word != "--date" && word != "--out" && word != "--assets") {
            return RefuseDaily("unknown flag or value " + Engine::QuoteInput(word));
        }
        if (i + 1 >= argc) {
            return RefuseDaily(std::string(word) + " needs a value");
        }
        // Steps over the value, so the next round does not read it as a flag.
        const std::string value = argv[++i];
        if (word == "--date") {
            dateText = value;
        } else if (word == "--out") {
            if (value.empty()) {
                return RefuseDaily("--out needs a folder, not an empty value");
            }
            out = value;
        } else {
            assetsText = value;
        }
    }
    Daily::DailyDate date = Daily::DailyDate::FromTime(std::chrono::system_clock::now());
    if (dateText) {
        const std::optional<Daily::DailyDate> parsed = Daily::DailyDate::Parse(*dateText);
        if (!parsed) {
            return RefuseDaily("--date needs a day of the calendar written YYYY-MM-DD, from 2000-01-01 on "
                          "(e.g. 2026-12-25), not " +
                          Engine::QuoteInput(*dateText));
        }
        date = *parsed;
    }
    const std::filesystem::path assetsFolder =
        assetsText ? std::filesystem::path(*assetsText) : DefaultAssetsDir(argc > 0 ? argv[0] : nullptr);
    // The path is empty after an empty --assets, or when DefaultAssetsDir finds nothing; both end
    // as bad usage.
    if (std::error_code ec; assetsFolder.empty() || !std::filesystem::is_directory(assetsFolder, ec)) {
        return RefuseDaily("--assets: there is no folder " + Engine::QuoteInput(assetsFolder.string()));
    }

    Engine::EngineContext context;
    // The buses' sounds are made by the build, next to the program.
    Engine::AudioClip::SetGeneratedFolder(DefaultGeneratedDir());
    Engine::AssetDatabase assets(assetsFolder);
    Engine::AssetDatabase::SetCurrent(&assets);
    Daily::DailyLot lot;
    try {
        // The proof's worlds log nothing a reader of this command needs.
        Engine::LogCapture quiet;
        // The log capture ends with the try block, before a handler prints its message.
        lot = Daily::MakeDailyLot(date, assets);
    } catch (const Engine::AssetError& e) {
        std::cerr << "busbay: " << e.what() << "\n";
        return EXIT_BROKEN_DATA;
    } catch (const Daily::DailyLotError& e) {
        std::cerr << "busbay: daily: " << e.what() << "\n";
        return EXIT_BROKEN_DATA;
    } catch (const std::exception& e) {
        std::cerr << "busbay: daily: the catalogue can't make a lot: " << e.what() << "\n";
        return EXIT_BROKEN_DATA;
    }
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const auto& [name, text] :
         {std::pair{lot.SceneFile(), &lot.SceneText}, std::pair{lot.CatalogueFile(), &lot.CatalogueText}}) {
        const std::filesystem::path file = out / name;
        // Makes the output folder if needed. When the second file fails, the first stays on disk
        // and no summary is printed.
        if (std::string problem = WriteWholeFile(file, *text, true); !problem.empty()) {
            std::cerr << "busbay: daily: can't write " << Engine::QuoteInput(file.string()) << ": " << problem
                      << "\n";
            return EXIT_BROKEN_DATA;
        }
        files.push_back(file.string());
    }
    // The ordered type prints the keys in the order they are set here; nlohmann's plain json would
    // sort them by name.
    nlohmann::ordered_json summary;
    summary["level"] = lot.LevelId();
    summary["scene"] = lot.SceneName();
    summary["look"] = lot.Layout.Look;
    summary["kind"] = KindName(lot.Layout.Kind);
    summary["gate"] = lot.Layout.Gate.has_value();
    summary["seed"] = lot.Layout.Seed;
    summary["retries"] = lot.Retries;
    summary["par"] = lot.ParSeconds;
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    for (const Daily::BusRun& run : lot.Runs) {
        // Rounded to whole milliseconds: 12.34567 becomes 12346 after scaling, then 12.346.
        runs.push_back(std::round(run.Seconds * 1000.0) / 1000.0);
    }
    summary["autopilotSeconds"] = runs;
    summary["files"] = files;
    // dump() without an indent keeps the whole summary on one line.
    std::cout << summary.dump() << std::endl;
    return EXIT_DONE;
}

} // namespace App
