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
#include <vector>

#ifndef BUSBAY_SOURCE_ASSETS
#define BUSBAY_SOURCE_ASSETS "assets"
#endif
#ifndef BUSBAY_INSTALLED_ASSETS
#define BUSBAY_INSTALLED_ASSETS "../share/busbay"
#endif

namespace App {
namespace {

constexpr const char* ASSETS_HELP = "The assets folder (default: ../share/busbay beside an installed "
                                    "program, else found next to the program)";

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

namespace {

/// The command line as CLI11 reads it: the flags and subcommands, and the words they take before
/// they are checked. Not copied (the options point into it).
struct CommandLine {
    CLI::App Cli{"Busbay: park the bus in the marked bay before the countdown runs out.", "busbay"};
    Options Chosen;

    // The words of the run's flags, as given.
    bool Version = false;
    bool Windowed = false;
    std::string DataDir;
    std::string Script;
    std::string Seconds;
    std::string Assets;
    std::string Size;
    std::string Screenshot;
    std::string Level;
    std::string Bus;

    // The run's flags whose presence counts.
    CLI::Option* Fullscreen = nullptr;
    CLI::Option* WindowedFlag = nullptr;
    CLI::Option* SizeOption = nullptr;
    CLI::Option* ScreenshotOption = nullptr;
    CLI::Option* FixedFrames = nullptr;
    CLI::Option* StillLayer = nullptr;
    CLI::Option* ScriptOption = nullptr;
    CLI::Option* SecondsOption = nullptr;
    CLI::Option* LevelOption = nullptr;
    CLI::Option* BusOption = nullptr;
    CLI::Option* AutopilotFlag = nullptr;

    // `save show|path|reset`.
    CLI::App* Save = nullptr;
    CLI::App* Show = nullptr;
    CLI::App* Path = nullptr;
    CLI::App* Reset = nullptr;

    // `plan --level ID [--bus N] --out FILE`.
    CLI::App* Plan = nullptr;
    std::string PlanLevel;
    std::string PlanBus;
    std::string PlanOut;

    CommandLine() = default;
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    /// The subcommands that take --data-dir and --assets of their own.
    std::vector<CLI::App*> SubcommandsWithFolders() const { return {Show, Path, Reset, Plan}; }
};

/// A refusal's message, empty when the step found nothing wrong.
using Problem = std::string;

void DeclareRunFlags(CommandLine& line) {
    CLI::App& cli = line.Cli;
    Options& options = line.Chosen;
    cli.add_flag("--headless", options.Headless, "Run the game with no window, on a virtual clock");
    line.Fullscreen = cli.add_flag("--fullscreen", options.Fullscreen,
                                   "Start in borderless fullscreen (F11 or Alt+Enter switches)");
    line.WindowedFlag = cli.add_flag("--windowed", line.Windowed, "Start in a window (the default)");
    line.Fullscreen->excludes(line.WindowedFlag);
    line.SizeOption = cli.add_option("--size", line.Size,
                                     "The window's size in pixels, WIDTHxHEIGHT, each side " +
                                         std::to_string(Options::MIN_WINDOW_SIDE) + " to " +
                                         std::to_string(Options::MAX_WINDOW_SIDE) + " (default 1280x720)");
    line.ScreenshotOption = cli.add_option("--screenshot", line.Screenshot,
                                           "Write the run's last frame to FILE as PNG when it ends");
    line.FixedFrames =
        cli.add_flag("--fixed-frames", options.FixedFrames,
                     "Step the window's game on a virtual clock of 1/60 s frames, as fast as they are drawn");
    line.StillLayer = cli.add_flag("--still-layer", options.CacheStillWorld,
                                   "Draw what stands still in the world once into a kept layer, laid under "
                                   "each frame (pays on a GPU, not in a software renderer)");
    cli.add_option("--data-dir", line.DataDir,
                   "Where the player's data lives (default: $XDG_DATA_HOME/busbay)");
    line.ScriptOption = cli.add_option(
        "--script", line.Script,
        "Input script driving the run; a wait that has not happened after 600 s (or its --for S) "
        "gives up and the run ends with exit code 3");
    line.SecondsOption = cli.add_option("--seconds", line.Seconds,
                                        "End the run after S seconds of game time, 0 to " +
                                            Engine::NumberText(Options::MAX_SECONDS))
                             ->type_name("S");
    cli.add_option("--assets", line.Assets, ASSETS_HELP);
    line.LevelOption = cli.add_option(
        "--level", line.Level,
        "Go into the level with this id (e.g. s1-01, or daily-YYYY-MM-DD: that date's daily lot) through the "
        "menu, as Play would");
    line.BusOption = cli.add_option("--bus", line.Bus,
                                    "The bus for the level: a bus number, 0 for the first of the catalogue")
                         ->type_name("N");
    cli.add_flag("--touch", options.Touch,
                 "Show the on-screen touch driving controls in levels from the start; the mouse acts as one "
                 "finger");
    cli.add_flag("--profile", options.Profile, "At the end of the run, print where the frames' time went");
    line.AutopilotFlag = cli.add_flag("--autopilot", options.Autopilot,
                                      "Let the autopilot drive the --level into its bay (headless: until the "
                                      "level ends)");
    cli.add_flag("--version", line.Version, "Print the version and exit");
}

void DeclareSave(CommandLine& line) {
    line.Save = line.Cli.add_subcommand("save", "Look at or reset the player's saved progress");
    line.Save->require_subcommand(1);
    line.Show = line.Save->add_subcommand(
        "show", "Print the save document (decrypted) and the achievements document");
    line.Path = line.Save->add_subcommand("path", "Print where the player's data lives");
    line.Reset = line.Save->add_subcommand("reset", "Delete the player's progress (volumes stay)");
    line.Reset->add_flag("--yes", line.Chosen.Yes, "Confirm the reset");
    for (auto* sub : {line.Show, line.Path, line.Reset}) {
        sub->add_option("--data-dir", line.DataDir,
                        "Where the player's data lives (default: $XDG_DATA_HOME/busbay)");
        sub->add_option("--assets", line.Assets, ASSETS_HELP);
    }
}

void DeclarePlan(CommandLine& line) {
    line.Plan = line.Cli.add_subcommand(
        "plan", "Let the autopilot win a level and write the input script that replays the win");
    line.Plan->add_option("--level", line.PlanLevel, "The level's id (e.g. s1-03)")->required();
    line.Plan->add_option("--bus", line.PlanBus, "A bus number, 0 for the first of the catalogue")
        ->type_name("N");
    line.Plan->add_option("--out", line.PlanOut, "The script file to write")->required();
    line.Plan->add_option("--assets", line.Assets, ASSETS_HELP);
}

/// Every subcommand, in the order `--help` lists them. A new subcommand is declared here and
/// chosen in ChooseCommand.
void DeclareSubcommands(CommandLine& line) {
    // Left-over words are reported after the parse, quoted as every bad value is (the
    // subcommands inherit this).
    line.Cli.allow_extras();
    DeclareSave(line);
    DeclarePlan(line);
    // Only for the help: main hands `busbay replay ...` to the replay command before this.
    line.Cli.add_subcommand(
        "replay", "Play a kept replay (FILE [--headless]), or export or import one: busbay replay --help");
    line.Cli.add_subcommand("daily", DAILY_HELP); // run by RunDailyCommand, before this parser
    line.Cli.footer(
        "Exit codes: 0 done; 1 broken data (an asset, the data folder, a record that could not be "
        "saved); 2 bad usage (a flag, a value, a script line); 3 a script that gave up waiting.");
}

/// `save` with a word that is none of its subcommands, or with none at all; the flags (and the
/// values of those that take one) are not that word.
ParseResult RefuseSaveWithoutSubcommand(const CommandLine& line) {
    const std::vector<std::string> words = line.Save->remaining();
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--data-dir" || words[i] == "--assets") {
            ++i;
        } else if (!words[i].starts_with("-")) {
            return Refuse(Engine::QuoteInput(words[i]) + " is not a save subcommand (show, path or reset)");
        }
    }
    return Refuse("save needs a subcommand: show, path or reset");
}

/// Reads the words into the flags. Stops the program (help printed, or a refusal) or lets it go
/// on (nullopt).
std::optional<ParseResult> ReadWords(CommandLine& line, int argc, char** argv) {
    try {
        line.Cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << line.Cli.help();
        return ParseResult{std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        if (line.Save->parsed() && !line.Show->parsed() && !line.Path->parsed() && !line.Reset->parsed()) {
            return RefuseSaveWithoutSubcommand(line);
        }
        // CLI11's messages may repeat what was typed: escaped and cut like any quoted input.
        std::cerr << "busbay: " << Engine::EscapeInput(e.what(), 2 * Engine::MAX_QUOTED_CHARS) << "\n"
                  << "Run 'busbay --help' for the flags.\n";
        return ParseResult{std::nullopt, EXIT_BAD_USAGE};
    }
    if (const auto extras = line.Cli.remaining(true); !extras.empty()) {
        return Refuse("unknown flag or value " + Engine::QuoteInput(extras.front()) +
                      "; run 'busbay --help' for the flags");
    }
    return std::nullopt;
}

Problem TakePlan(CommandLine& line) {
    Options& options = line.Chosen;
    options.Run = Options::Command::Plan;
    options.Headless = true;
    options.Autopilot = true;
    if (line.PlanLevel.empty()) {
        return "plan --level needs a level id, not an empty value";
    }
    if (line.PlanOut.empty()) {
        return "plan --out needs a file, not an empty value";
    }
    options.Level = line.PlanLevel;
    options.PlanOut = line.PlanOut;
    if (!line.PlanBus.empty()) {
        line.Bus = line.PlanBus;
    }
    return "";
}

/// Which command runs: a game (the default) or one of the subcommands.
Problem ChooseCommand(CommandLine& line) {
    if (line.Show->parsed()) {
        line.Chosen.Run = Options::Command::SaveShow;
    } else if (line.Path->parsed()) {
        line.Chosen.Run = Options::Command::SavePath;
    } else if (line.Reset->parsed()) {
        line.Chosen.Run = Options::Command::SaveReset;
    } else if (line.Plan->parsed()) {
        return TakePlan(line);
    }
    return "";
}

/// The window's flags: refused in a headless game, the size and the screenshot checked.
Problem TakeWindow(CommandLine& line) {
    Options& options = line.Chosen;
    if (options.Run == Options::Command::Play && options.Headless) {
        for (const auto* windowOnly : {line.Fullscreen, line.WindowedFlag, line.SizeOption,
                                       line.ScreenshotOption, line.FixedFrames, line.StillLayer}) {
            if (windowOnly->count() > 0) {
                return windowOnly->get_name() + " is for the window; leave out --headless";
            }
        }
    }
    if (line.SizeOption->count() > 0 &&
        !ParseWindowSize(line.Size, options.WindowWidth, options.WindowHeight)) {
        return "--size needs WIDTHxHEIGHT in pixels, each from " + std::to_string(Options::MIN_WINDOW_SIDE) +
               " to " + std::to_string(Options::MAX_WINDOW_SIDE) + " (e.g. 1280x720), not " +
               Engine::QuoteInput(line.Size);
    }
    if (line.SizeOption->count() > 0 &&
        (options.WindowWidth < Options::MIN_WINDOW_SIDE || options.WindowHeight < Options::MIN_WINDOW_SIDE)) {
        std::string smallest = std::to_string(Options::MIN_WINDOW_SIDE);
        return "--size " + Engine::QuoteInput(line.Size) + " is smaller than the smallest window, " +
               smallest + "x" + smallest + " (each side at least " + smallest + " pixels)";
    }
    if (line.ScreenshotOption->count() > 0) {
        if (line.Screenshot.empty()) {
            return "--screenshot needs a file, not an empty value";
        }
        options.Screenshot = line.Screenshot;
    }
    return "";
}

/// Whether `flag` was given, before or after a subcommand's own word (--data-dir and --assets
/// may stand on either side of `save`'s word and `plan`'s).
bool Given(const CommandLine& line, const char* flag) {
    size_t count = line.Cli.count(flag);
    for (const CLI::App* sub : line.SubcommandsWithFolders()) {
        if (const CLI::Option* option = sub->get_option_no_throw(flag)) {
            count += option->count();
        }
    }
    return count > 0;
}

/// The data folder, and a given assets folder checked (the default one is found at the end).
Problem TakeFolders(CommandLine& line) {
    Options& options = line.Chosen;
    if (Given(line, "--data-dir")) {
        // A data folder that does not exist yet is made on the first run. The save commands
        // judge the folder they are given themselves.
        Problem problem = line.DataDir.empty() || options.Run == Options::Command::Play
                              ? FolderProblem("--data-dir", line.DataDir, true)
                              : "";
        if (!problem.empty()) {
            return problem;
        }
        options.DataDir = line.DataDir;
    } else {
        options.DataDir = DefaultDataDir();
    }
    if (Given(line, "--assets")) {
        return FolderProblem("--assets", line.Assets, false);
    }
    return "";
}

Problem TakeScript(CommandLine& line) {
    if (line.ScriptOption->count() == 0) {
        return "";
    }
    const std::string& script = line.Script;
    std::error_code ec;
    if (script.empty()) {
        return "--script needs a file, not an empty value";
    }
    if (!std::filesystem::exists(script, ec)) {
        return "--script: there is no file " + Engine::QuoteInput(script);
    }
    if (std::filesystem::is_directory(script, ec)) {
        return "--script: " + Engine::QuoteInput(script) + " is a folder, not a file";
    }
    line.Chosen.Script = script;
    return "";
}

Problem TakeSeconds(CommandLine& line) {
    if (line.SecondsOption->count() == 0) {
        return "";
    }
    const std::optional<double> seconds = WholeNumber<double>(line.Seconds);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0 || *seconds > Options::MAX_SECONDS) {
        return "--seconds needs a number of seconds from 0 to " + Engine::NumberText(Options::MAX_SECONDS) +
               ", not " + Engine::QuoteInput(line.Seconds);
    }
    line.Chosen.Seconds = *seconds;
    return "";
}

/// The level to go into, its bus, and who drives it.
Problem TakeLevel(CommandLine& line) {
    Options& options = line.Chosen;
    if (line.BusOption->count() > 0 || !line.PlanBus.empty()) {
        const std::optional<int> bus = WholeNumber<int>(line.Bus);
        if (!bus) {
            return "--bus needs a bus number (0 for the first bus), not " + Engine::QuoteInput(line.Bus);
        }
        // Whether the catalogue has that bus is known once it is read.
        options.Bus = *bus;
    }
    if (line.LevelOption->count() > 0 && line.Level.empty()) {
        return "--level needs a level id, not an empty value";
    }
    if (!line.Level.empty()) {
        options.Level = line.Level;
    } else if (line.BusOption->count() > 0) {
        return "--bus chooses the bus for --level; give --level too";
    }
    if (line.AutopilotFlag->count() > 0 && !options.Level) {
        return "--autopilot drives a level; give --level too";
    }
    if (line.AutopilotFlag->count() > 0 && line.ScriptOption->count() > 0) {
        return "--autopilot and --script both drive the bus; give one of them";
    }
    return "";
}

/// The assets folder when none was given: an installed copy's, or the sources'. A copy whose
/// folder is missing says where it looked (broken data, exit code 1).
bool FindAssets(Options& options, const std::string& given, const char* argv0) {
    options.Assets = given.empty() ? DefaultAssetsDir(argv0) : std::filesystem::path(given);
    if (!options.Assets.empty()) {
        return true;
    }
    const std::filesystem::path exe = ProgramFile(argv0);
    const std::filesystem::path installed = InstalledAssetsDir(exe);
    std::error_code ec;
    std::cerr << "busbay: can't find the game's assets: " << installed.string()
              << (std::filesystem::exists(installed, ec) ? " has no scenes/build.json" : " is not there")
              << " (an installed program keeps them there, beside its folder " << exe.parent_path().string()
              << "); reinstall the game, or give --assets DIR\n";
    return false;
}

} // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    DeclareRunFlags(line);
    DeclareSubcommands(line);
    if (std::optional<ParseResult> stop = ReadWords(line, argc, argv)) {
        return *stop;
    }
    if (line.Version) {
        std::cout << "busbay " << Engine::Application::Version() << "\n";
        return {std::nullopt, 0};
    }
    // In this order: the first problem found is the one reported.
    for (Problem (*step)(CommandLine&) :
         {ChooseCommand, TakeWindow, TakeFolders, TakeScript, TakeSeconds, TakeLevel}) {
        if (Problem problem = step(line); !problem.empty()) {
            return Refuse(problem);
        }
    }
    if (!FindAssets(line.Chosen, line.Assets, argc > 0 ? argv[0] : nullptr)) {
        return {std::nullopt, EXIT_BROKEN_DATA};
    }
    line.Chosen.Arguments.assign(argv + std::min(argc, 1), argv + argc);
    return {line.Chosen, 0};
}

} // namespace App
