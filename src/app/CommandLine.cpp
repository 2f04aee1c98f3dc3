// The only file that includes CLI11: it is heavy to compile.
#include "app/Options.hpp"

#include "platform/engine/Application.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <unistd.h>

#ifndef BUSBAY_SOURCE_ASSETS
#define BUSBAY_SOURCE_ASSETS "assets"
#endif

namespace App {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "busbay";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "busbay";
}

std::filesystem::path DefaultAssetsDir(const char* argv0) {
    if (const char* env = std::getenv("BUSBAY_ASSETS"); env && *env) {
        return env;
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) {
        exe = std::filesystem::absolute(argv0, ec);
    }
    if (!exe.empty()) {
        for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (std::filesystem::is_regular_file(dir / "assets" / "scenes" / "build.json", ec)) {
                return dir / "assets";
            }
            if (dir == dir.root_path()) {
                break;
            }
        }
    }
    return BUSBAY_SOURCE_ASSETS;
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
        if (value < Options::MIN_WINDOW_SIDE || value > Options::MAX_WINDOW_SIDE) {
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
    double seconds = 0.0;
    std::string assets;

    cli.add_flag("--headless", options.Headless, "Run the game with no window, on a virtual clock");
    auto* fullscreen = cli.add_flag("--fullscreen", options.Fullscreen,
                                    "Start in borderless fullscreen (F11 or Alt+Enter switches)");
    bool windowed = false;
    auto* windowedFlag = cli.add_flag("--windowed", windowed, "Start in a window (the default)");
    fullscreen->excludes(windowedFlag);
    std::string size;
    auto* sizeOption =
        cli.add_option("--size", size, "The window's size in pixels, WIDTHxHEIGHT (default 1280x720)");
    std::string screenshot;
    auto* screenshotOption =
        cli.add_option("--screenshot", screenshot, "Write the run's last frame to FILE as PNG when it ends");
    auto* fixedFrames =
        cli.add_flag("--fixed-frames", options.FixedFrames,
                     "Step the window's game on a virtual clock of 1/60 s frames, as fast as they are drawn");
    cli.add_option("--data-dir", dataDir, "Where the player's data lives (default: $XDG_DATA_HOME/busbay)");
    cli.add_option("--script", script, "Input script driving the run")->check(CLI::ExistingFile);
    auto* secondsOption = cli.add_option("--seconds", seconds, "End the run after S seconds of game time")
                              ->check(CLI::Range(0.0, 1.0e6));
    cli.add_option("--assets", assets, "The assets folder (default: found next to the program)")
        ->check(CLI::ExistingDirectory);
    std::string level;
    cli.add_option("--level", level,
                   "Go into the level with this id (e.g. s1-01) through the menu, as Play would");
    auto* busOption =
        cli.add_option("--bus", options.Bus, "The bus for the level: 0 for the first of the catalogue")
            ->check(CLI::NonNegativeNumber);
    cli.add_flag("--profile", options.Profile, "At the end of the run, print where the frames' time went");
    cli.add_flag("--version", version, "Print the version and exit");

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
        sub->add_option("--assets", assets, "The assets folder (default: found next to the program)")
            ->check(CLI::ExistingDirectory);
    }

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::cout << cli.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        std::cerr << "busbay: " << e.what() << "\n"
                  << "Run 'busbay --help' for the flags.\n";
        return {std::nullopt, 2};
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
    }
    if (options.Run == Options::Command::Play && options.Headless) {
        for (const auto* windowOnly : {fullscreen, windowedFlag, sizeOption, screenshotOption, fixedFrames}) {
            if (windowOnly->count() > 0) {
                std::cerr << "busbay: " << windowOnly->get_name()
                          << " is for the window; leave out --headless\n";
                return {std::nullopt, 2};
            }
        }
    }
    if (sizeOption->count() > 0 && !ParseWindowSize(size, options.WindowWidth, options.WindowHeight)) {
        std::cerr << "busbay: --size needs WIDTHxHEIGHT in pixels, each from " << Options::MIN_WINDOW_SIDE
                  << " to " << Options::MAX_WINDOW_SIDE << " (e.g. 1280x720), not '" << size << "'\n";
        return {std::nullopt, 2};
    }
    if (!screenshot.empty()) {
        options.Screenshot = screenshot;
    }
    options.DataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    if (!script.empty()) {
        options.Script = script;
    }
    if (secondsOption->count() > 0) {
        options.Seconds = seconds;
    }
    if (!level.empty()) {
        options.Level = level;
    } else if (busOption->count() > 0) {
        std::cerr << "busbay: --bus chooses the bus for --level; give --level too\n";
        return {std::nullopt, 2};
    }
    options.Assets =
        assets.empty() ? DefaultAssetsDir(argc > 0 ? argv[0] : nullptr) : std::filesystem::path(assets);
    return {options, 0};
}

} // namespace App
