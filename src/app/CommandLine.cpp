// The only file that includes CLI11: it is heavy to compile.
#include "app/DailyCommand.hpp"
#include "app/Options.hpp"

#include "platform/engine/Application.hpp"
#include "platform/engine/MessageText.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <unistd.h>

#ifndef BUSBAY_SOURCE_ASSETS
#define BUSBAY_SOURCE_ASSETS "assets"
#endif
#ifndef BUSBAY_INSTALLED_ASSETS
#define BUSBAY_INSTALLED_ASSETS "../share/busbay"
#endif

namespace App {
namespace {

constexpr const char* ASSETS_HELP =
    "The assets folder (default: ../share/busbay beside an installed program, else found next to the program)";

/// Stops on a bad command-line value: the message on stderr, exit code 2.
ParseResult Refuse(const std::string& message) {
    std::cerr << "busbay: " << message << "\n";
    return {std::nullopt, EXIT_BAD_USAGE};
}

/// The whole of `text` as a number of type T, or nullopt.
template <class T>
std::optional<T> WholeNumber(const std::string& text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

/// Why `path`, given to `flag`, is not a usable folder (empty when it may be one). A folder
/// that does not exist yet is fine when `mayBeMade`.
std::string FolderProblem(const char* flag, const std::string& path, bool mayBeMade) {
    if (path.empty()) {
        return std::string(flag) + " needs a folder, not an empty value";
    }
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return mayBeMade ? "" : std::string(flag) + ": there is no folder " + Engine::QuoteInput(path);
    }
    if (ec) {
        // A data folder that can't be looked at is the run's to report, as broken data.
        if (mayBeMade) {
            return "";
        }
        return std::string(flag) + ": can't reach " + Engine::QuoteInput(path) + ": " + ec.message();
    }
    if (status.type() != std::filesystem::file_type::directory) {
        return std::string(flag) + ": " + Engine::QuoteInput(path) + " is not a folder";
    }
    return "";
}

} // namespace

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "busbay";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "busbay";
}

std::filesystem::path ProgramFile(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) {
        exe = std::filesystem::absolute(argv0, ec);
    }
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path InstalledAssetsDir(const std::filesystem::path& program) {
    return (program.parent_path() / BUSBAY_INSTALLED_ASSETS).lexically_normal();
}

bool IsAssetsFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / "scenes" / "build.json", ec);
}

std::filesystem::path DefaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("BUSBAY_ASSETS"); env && *env) {
        return env;
    }
    const std::filesystem::path exe = ProgramFile(argv0);
    if (exe.empty()) {
        return BUSBAY_SOURCE_ASSETS;
    }
    // An installed copy keeps its files beside its own folder, wherever the prefix was moved.
    if (std::filesystem::path installed = InstalledAssetsDir(exe); IsAssetsFolder(installed)) {
        return installed;
    }
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (IsAssetsFolder(dir / "assets")) {
            return dir / "assets";
        }
        if (dir == dir.root_path()) {
            break;
        }
    }
    // A program in its build folder (the sounds it made beside it) plays the sources' assets;
    // any other copy is an installed one whose files are missing.
    std::error_code ec;
    if (std::filesystem::is_directory(exe.parent_path() / "generated", ec)) {
        return BUSBAY_SOURCE_ASSETS;
    }
    return {};
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) {
        return false;
    }
    auto side = [](std::string_view digits, int& out) {
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        int value = std::stoi(std::string(digits));
        if (value < 1 || value > Options::MAX_WINDOW_SIDE) {
            return false;
        }
        out = value;
        return true;
    };
    std::string_view all(text);
    int w = 0;
    int h = 0;
    if (!side(all.substr(0, x), w) || !side(all.substr(x + 1), h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

ParseResult ParseCommandLine(int argc, char** argv) {
    CLI::App cli{"Busbay: park the bus in the marked bay before the countdown runs out.", "busbay"};
    Options options;
    bool version = false;
    std::string dataDir;
    std::string script;
    std::string secondsText;
    std::string assets;

    cli.add_flag("--headless", options.Headless, "Run the game with no window, on a virtual clock");
    auto* fullscreen = cli.add_flag("--fullscreen", options.Fullscreen,
                                    "Start in borderless fullscreen (F11 or Alt+Enter switches)");
    bool windowed = false;
    auto* windowedFlag = cli.add_flag("--windowed", windowed, "Start in a window (the default)");
    fullscreen->excludes(windowedFlag);
    std::string size;
    auto* sizeOption = cli.add_option("--size", size,
                                      "The window's size in pixels, WIDTHxHEIGHT, each side " +
                                          std::to_string(Options::MIN_WINDOW_SIDE) + " to " +
                                          std::to_string(Options::MAX_WINDOW_SIDE) + " (default 1280x720)");
    std::string screenshot;
    auto* screenshotOption =
        cli.add_option("--screenshot", screenshot, "Write the run's last frame to FILE as PNG when it ends");
    auto* fixedFrames =
        cli.add_flag("--fixed-frames", options.FixedFrames,
                     "Step the window's game on a virtual clock of 1/60 s frames, as fast as they are drawn");
    auto* stillLayer = cli.add_flag("--still-layer", options.CacheStillWorld,
                                    "Draw what stands still in the world once into a kept layer, laid under "
                                    "each frame (pays on a GPU, not in a software renderer)");
    cli.add_option("--data-dir", dataDir, "Where the player's data lives (default: $XDG_DATA_HOME/busbay)");
    auto* scriptOption = cli.add_option(
        "--script", script,
        "Input script driving the run; a wait that has not happened after 600 s (or its --for S) "
        "gives up and the run ends with exit code 3");
    auto* secondsOption = cli.add_option("--seconds", secondsText,
                                         "End the run after S seconds of game time, 0 to " +
                                             Engine::NumberText(Options::MAX_SECONDS))
                              ->type_name("S");
    cli.add_option("--assets", assets, ASSETS_HELP);
    std::string level;
    auto* levelOption = cli.add_option(
        "--level", level,
        "Go into the level with this id (e.g. s1-01, or daily-YYYY-MM-DD: that date's daily lot) through the "
        "menu, as Play would");
    std::string busText;
    auto* busOption = cli.add_option("--bus", busText,
                                     "The bus for the level: a bus number, 0 for the first of the catalogue")
                          ->type_name("N");
    cli.add_flag("--touch", options.Touch,
                 "Show the on-screen touch driving controls in levels from the start; the mouse acts as one "
                 "finger");
    cli.add_flag("--profile", options.Profile, "At the end of the run, print where the frames' time went");
    auto* autopilot = cli.add_flag("--autopilot", options.Autopilot,
                                   "Let the autopilot drive the --level into its bay (headless: until the "
                                   "level ends)");
    cli.add_flag("--version", version, "Print the version and exit");

    // Left-over words are reported below, quoted as every bad value is (the subcommands inherit
    // this).
    cli.allow_extras();
    auto* save = cli.add_subcommand("save", "Look at or reset the player's saved progress");
    save->require_subcommand(1);
    auto* show =
        save->add_subcommand("show", "Print the save document (decrypted) and the achievements document");
    auto* path = save->add_subcommand("path", "Print where the player's data lives");
    auto* reset = save->add_subcommand("reset", "Delete the player's progress (volumes stay)");
    reset->add_flag("--yes", options.Yes, "Confirm the reset");
    for (auto* sub : {show, path, reset}) {
        sub->add_option("--data-dir", dataDir,
                        "Where the player's data lives (default: $XDG_DATA_HOME/busbay)");
        sub->add_option("--assets", assets, ASSETS_HELP);
    }
    auto* plan = cli.add_subcommand(
        "plan", "Let the autopilot win a level and write the input script that replays the win");
    std::string planLevel;
    std::string planBus;
    std::string planOut;
    plan->add_option("--level", planLevel, "The level's id (e.g. s1-03)")->required();
    plan->add_option("--bus", planBus, "A bus number, 0 for the first of the catalogue")->type_name("N");
    plan->add_option("--out", planOut, "The script file to write")->required();
    plan->add_option("--assets", assets, ASSETS_HELP);
    cli.add_subcommand("daily", DAILY_HELP); // run by RunDailyCommand, before this parser
    cli.footer("Exit codes: 0 done; 1 broken data (an asset, the data folder, a record that could not be "
               "saved); 2 bad usage (a flag, a value, a script line); 3 a script that gave up waiting.");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        if (save->parsed() && !show->parsed() && !path->parsed() && !reset->parsed()) {
            // `save` with a word that is none of its subcommands, or with none at all; the flags
            // (and the values of those that take one) are not that word.
            const std::vector<std::string> words = save->remaining();
            for (size_t i = 0; i < words.size(); ++i) {
                if (words[i] == "--data-dir" || words[i] == "--assets") {
                    ++i;
                } else if (!words[i].starts_with("-")) {
                    return Refuse(Engine::QuoteInput(words[i]) +
                                  " is not a save subcommand (show, path or reset)");
                }
            }
            return Refuse("save needs a subcommand: show, path or reset");
        }
        // CLI11's messages may repeat what was typed: escaped and cut like any quoted input.
        std::cerr << "busbay: " << Engine::EscapeInput(e.what(), 2 * Engine::MAX_QUOTED_CHARS) << "\n"
                  << "Run 'busbay --help' for the flags.\n";
        return {std::nullopt, EXIT_BAD_USAGE};
    }
    if (const auto extras = cli.remaining(true); !extras.empty()) {
        return Refuse("unknown flag or value " + Engine::QuoteInput(extras.front()) +
                      "; run 'busbay --help' for the flags");
    }
    if (version) {
        std::cout << "busbay " << Engine::Application::Version() << "\n";
        return {std::nullopt, 0};
    }
    if (show->parsed()) {
        options.Run = Options::Command::SaveShow;
    } else if (path->parsed()) {
        options.Run = Options::Command::SavePath;
    } else if (reset->parsed()) {
        options.Run = Options::Command::SaveReset;
    } else if (plan->parsed()) {
        options.Run = Options::Command::Plan;
        options.Headless = true;
        options.Autopilot = true;
        if (planLevel.empty()) {
            return Refuse("plan --level needs a level id, not an empty value");
        }
        if (planOut.empty()) {
            return Refuse("plan --out needs a file, not an empty value");
        }
        options.Level = planLevel;
        options.PlanOut = planOut;
        if (!planBus.empty()) {
            busText = planBus;
        }
    }
    if (options.Run == Options::Command::Play && options.Headless) {
        for (const auto* windowOnly :
             {fullscreen, windowedFlag, sizeOption, screenshotOption, fixedFrames, stillLayer}) {
            if (windowOnly->count() > 0) {
                return Refuse(windowOnly->get_name() + " is for the window; leave out --headless");
            }
        }
    }
    if (sizeOption->count() > 0 && !ParseWindowSize(size, options.WindowWidth, options.WindowHeight)) {
        return Refuse("--size needs WIDTHxHEIGHT in pixels, each from " +
                      std::to_string(Options::MIN_WINDOW_SIDE) + " to " +
                      std::to_string(Options::MAX_WINDOW_SIDE) + " (e.g. 1280x720), not " +
                      Engine::QuoteInput(size));
    }
    if (sizeOption->count() > 0 &&
        (options.WindowWidth < Options::MIN_WINDOW_SIDE || options.WindowHeight < Options::MIN_WINDOW_SIDE)) {
        std::string smallest = std::to_string(Options::MIN_WINDOW_SIDE);
        return Refuse("--size " + Engine::QuoteInput(size) + " is smaller than the smallest window, " +
                      smallest + "x" + smallest + " (each side at least " + smallest + " pixels)");
    }
    if (screenshotOption->count() > 0) {
        if (screenshot.empty()) {
            return Refuse("--screenshot needs a file, not an empty value");
        }
        options.Screenshot = screenshot;
    }
    // --data-dir and --assets may stand before or after `save`'s own word (and `plan`'s).
    const auto given = [&](const char* flag) {
        size_t count = cli.count(flag);
        for (const auto* sub : {show, path, reset, plan}) {
            if (const CLI::Option* option = sub->get_option_no_throw(flag)) {
                count += option->count();
            }
        }
        return count > 0;
    };
    if (given("--data-dir")) {
        // A data folder that does not exist yet is made on the first run. The save commands
        // judge the folder they are given themselves.
        std::string problem = dataDir.empty() || options.Run == Options::Command::Play
                                  ? FolderProblem("--data-dir", dataDir, true)
                                  : "";
        if (!problem.empty()) {
            return Refuse(problem);
        }
        options.DataDir = dataDir;
    } else {
        options.DataDir = DefaultDataDir();
    }
    if (given("--assets")) {
        if (std::string problem = FolderProblem("--assets", assets, false); !problem.empty()) {
            return Refuse(problem);
        }
    }
    if (scriptOption->count() > 0) {
        std::error_code ec;
        if (script.empty()) {
            return Refuse("--script needs a file, not an empty value");
        }
        if (!std::filesystem::exists(script, ec)) {
            return Refuse("--script: there is no file " + Engine::QuoteInput(script));
        }
        if (std::filesystem::is_directory(script, ec)) {
            return Refuse("--script: " + Engine::QuoteInput(script) + " is a folder, not a file");
        }
        options.Script = script;
    }
    if (secondsOption->count() > 0) {
        const std::optional<double> seconds = WholeNumber<double>(secondsText);
        if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0 || *seconds > Options::MAX_SECONDS) {
            return Refuse("--seconds needs a number of seconds from 0 to " +
                          Engine::NumberText(Options::MAX_SECONDS) + ", not " +
                          Engine::QuoteInput(secondsText));
        }
        options.Seconds = *seconds;
    }
    if (busOption->count() > 0 || !planBus.empty()) {
        const std::optional<int> bus = WholeNumber<int>(busText);
        if (!bus) {
            return Refuse("--bus needs a bus number (0 for the first bus), not " +
                          Engine::QuoteInput(busText));
        }
        // Whether the catalogue has that bus is known once it is read.
        options.Bus = *bus;
    }
    if (levelOption->count() > 0 && level.empty()) {
        return Refuse("--level needs a level id, not an empty value");
    }
    if (!level.empty()) {
        options.Level = level;
    } else if (busOption->count() > 0) {
        return Refuse("--bus chooses the bus for --level; give --level too");
    }
    if (autopilot->count() > 0 && !options.Level) {
        return Refuse("--autopilot drives a level; give --level too");
    }
    if (autopilot->count() > 0 && scriptOption->count() > 0) {
        return Refuse("--autopilot and --script both drive the bus; give one of them");
    }
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    options.Assets = assets.empty() ? DefaultAssetsDir(argv0) : std::filesystem::path(assets);
    if (options.Assets.empty()) {
        const std::filesystem::path exe = ProgramFile(argv0);
        const std::filesystem::path installed = InstalledAssetsDir(exe);
        std::error_code ec;
        std::cerr << "busbay: can't find the game's assets: " << installed.string()
                  << (std::filesystem::exists(installed, ec) ? " has no scenes/build.json"
                                                             : " is not there")
                  << " (an installed program keeps them there, beside its folder " << exe.parent_path().string()
                  << "); reinstall the game, or give --assets DIR\n";
        return {std::nullopt, EXIT_BROKEN_DATA};
    }
    options.Arguments.assign(argv + std::min(argc, 1), argv + argc);
    return {options, 0};
}

} // namespace App
