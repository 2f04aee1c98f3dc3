/*
 * Plays a kept or given replay file, copies a kept one out, or takes one in after proving it by
 * playing it. RunReplayCommand picks the path from the word after `replay` and turns an escaping
 * exception into exit code 1. Playing and importing share ReadChecked, which holds the file
 * against the game's catalogue, and ParseRunFlags, which turns the replay's header into an
 * ordinary command line. Both then run in a scratch data folder. Import opens the player's replay
 * store only after its trial run has won in the claimed time, while export only reads that store.
 */
#include "app/ReplayCommand.hpp"

#include "app/CommandFiles.hpp"
#include "app/DesktopGame.hpp"
#include "app/GameSession.hpp"
#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "app/StopSignals.hpp"
#include "app/installers/CollectionInstaller.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/MessageText.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/replays/ReplayStore.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace App {
namespace {

// Nothing ties this text to the parsing: a flag added to ReadFlags or refused in Play has to be
// changed here by hand.
constexpr const char* HELP =
    "Usage: busbay replay FILE [--headless] [--data-dir DIR] [--assets DIR] [window flags]\n"
    "       busbay replay export --level ID [--bus N] --out FILE [--data-dir DIR]\n"
    "       busbay replay import FILE [--force] [--data-dir DIR] [--assets DIR]\n"
    "\n"
    "Play a replay (the inputs of a win, kept per level and bus in the data folder's replays/),\n"
    "with no records written: headless, its summary is printed. The window flags are those of a\n"
    "run (--size, --fullscreen, --windowed, --fixed-frames, --screenshot, --still-layer,\n"
    "--profile, --touch). export copies the kept replay of a level and bus to FILE; import checks\n"
    "FILE (at most 1 MiB of a replay's lines, a known level and bus, a win in the time its header\n"
    "gives when played here) and keeps it, unless the kept one is as fast or faster (--force\n"
    "replaces it then).\n"
    "\n"
    "Exit codes: 0 done; 1 a data folder problem (no replay kept to export, a file that can't be\n"
    "written); 2 bad usage or a file that is not a good replay.\n";

/// How far the time a replay plays to here may be from its header's: a win recorded in the
/// window on the system clock plays on the virtual clock's frames, a frame or two off.
constexpr double TIME_TOLERANCE = 0.1;

// Prints and hands back the code, so a caller can refuse in one return statement. ReadFlags drops
// the code and returns false instead; Export and Import then return the same code themselves.
int RefuseReplay(const std::string& message) {
    std::cerr << "busbay: replay: " << message << "\n";
    return EXIT_BAD_USAGE;
}

/// The assets folder a replay command reads: `--assets DIR`, else the program's default.
std::filesystem::path AssetsFolder(const std::string& given, const char* argv0) {
    return given.empty() ? DefaultAssetsDir(argv0) : std::filesystem::path(given);
}

/// Why `replay` does not fit the game's catalogue (a level it does not have, a bus number out
/// of range, a wait for another scene than the level's), `FILE:LINE: ...`; empty when it fits.
/// Ids of the daily lot (`daily-YYYY-MM-DD`) are levels of their own, made from the date.
std::string CatalogueProblem(const Data::Replay& replay, const std::string& name,
                             const std::filesystem::path& assetsDir) {
    // Declared before the database so that it is destroyed after it. A context is made only when
    // none is current; otherwise the check uses the caller's.
    auto context = Engine::EngineContext::TryCurrent() ? nullptr : std::make_unique<Engine::EngineContext>();
    Engine::AssetDatabase assets(assetsDir);
    Engine::AssetDatabase::SetCurrent(&assets);
    // Clears the current database on every way out, the early returns and exceptions included. As
    // the last of these locals to be made it is destroyed first, so the pointer is gone before
    // `assets` is. Afterwards no database is current, whatever was set before the call.
    struct Unset {
        ~Unset() { Engine::AssetDatabase::SetCurrent(nullptr); }
    } unset;
    auto& catalogue = assets.Get<Installers::CollectionInstaller>("installers/CollectionInstaller");
    const Data::ReplayHeader& header = replay.Header;
    const Data::LevelData* level = nullptr;
    std::string known;
    for (Data::LevelsSeasonData* season : catalogue.LevelSeasons()) {
        for (Data::LevelData* each : season->Levels()) {
            known += (known.empty() ? "" : ", ") + each->SaveId();
            // The first level with the id is taken. The loop still runs on, and `known` is read
            // only when no level matched.
            if (each->SaveId() == header.Level && !level) {
                level = each;
            }
        }
    }
    // 16 is the 6 characters of `daily-` plus the 10 of YYYY-MM-DD. Only length and prefix are
    // tested here. Such an id passes without a catalogue level, so `level` may be null below.
    const bool daily = header.Level.size() == 16 && header.Level.starts_with("daily-");
    if (!level && !daily) {
        return name + ":" + std::to_string(replay.LevelLine) + ": the game has no level " +
               Engine::QuoteInput(header.Level) + " (its levels are " + known + ")";
    }
    const size_t buses = catalogue.Buses().size();
    // The cast makes a negative number huge, so this one comparison refuses both ends: with 3
    // buses, 0 to 2 pass while 3 and -1 do not.
    if (static_cast<size_t>(header.Bus) >= buses) {
        return name + ":" + std::to_string(replay.BusLine) + ": the game has no bus " +
               std::to_string(header.Bus) + " (its buses are 0 to " + std::to_string(buses - 1) + ")";
    }
    // A daily level has no catalogue entry to compare with, so its scene number goes unchecked
    // here.
    if (level) {
        const std::vector<std::string> scenes = assets.BuildList();
        // A scene's number is its position in the build list: the third entry is scene 2. A level
        // whose scene is not in the list leaves -1, and the message then shows that.
        int scene = -1;
        for (size_t i = 0; i < scenes.size(); ++i) {
            if (scenes[i] == level->SceneName()) {
                scene = static_cast<int>(i);
            }
        }
        if (scene != replay.Scene) {
            return name + ":" + std::to_string(replay.SceneLine) + ": the header names level " +
                   header.Level + ", whose scene is " + std::to_string(scene) +
                   ", but the replay waits for scene " + std::to_string(replay.Scene);
        }
    }
    return {};
}

/// Reads and checks the replay at `file`: the message and exit code 2 when it is not good.
std::optional<Data::Replay> ReadChecked(const std::filesystem::path& file,
                                        const std::filesystem::path& assets, std::string* text = nullptr) {
    // Failures are sorted by type: a ReplayError is about the file and its message is printed as
    // it is, while any other exception is put down to the assets. The specific handler has to stay
    // first, or the general one could take its errors too. Either way the caller gets an empty
    // result with the message already printed, so it must not print another.
    try {
        Data::Replay replay = Data::LoadReplay(file, text);
        if (std::string problem = CatalogueProblem(replay, file.string(), assets); !problem.empty()) {
            std::cerr << "busbay: replay: " << problem << "\n";
            return std::nullopt;
        }
        return replay;
    } catch (const Data::ReplayError& e) {
        std::cerr << "busbay: replay: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "busbay: replay: the game's assets can't be read: " << e.what() << "\n";
    }
    return std::nullopt;
}

void SayIfOtherBuild(const Data::Replay& replay) {
    // Only a warning: the replay is played all the same. The build name comes out of the file, so
    // it is escaped before it reaches the terminal.
    if (replay.Header.Build != Data::BuildId()) {
        std::cerr << "busbay: replay: This replay was recorded with build "
                  << Engine::EscapeInput(replay.Header.Build) << "; this is build " << Data::BuildId()
                  << ": it may not play the same\n";
    }
}

/// `argv` for the run's own command-line reading: the program, the replay's level and bus,
/// then the flags given.
ParseResult ParseRunFlags(const char* program, const Data::Replay& replay,
                          const std::vector<std::string>& flags) {
    // `words` owns the text and `argv` only points into it, so every word must be in place before
    // the first pointer is taken: a later insert could move the strings and leave the pointers
    // dangling.
    std::vector<std::string> words{program, "--level", replay.Header.Level, "--bus",
                                   std::to_string(replay.Header.Bus)};
    words.insert(words.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // The closing null is the form main gets its arguments in, and it is not counted: with the
    // single flag `--headless` the count is 6 and `argv` holds 7 entries.
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(words.size()), argv.data());
}

/// Copies the player's preferences (the volumes) into the throw-away folder, so a replay
/// sounds as the game does; whatever the run writes there is thrown away with it.
void CopyPreferences(const std::filesystem::path& dataDir, const std::filesystem::path& scratch) {
    // The error is dropped on purpose of the signature: a data folder without prefs.json is no
    // reason to stop, and the run then starts without the copy.
    std::error_code ec;
    std::filesystem::copy_file(dataDir / "prefs.json", scratch / "prefs.json", ec);
}

// Needs at least three arguments, which RunReplayCommand has checked; with exactly three, `flags`
// is empty.
int Play(int argc, char** argv) {
    const std::filesystem::path file = argv[2];
    std::vector<std::string> flags(argv + 3, argv + argc);
    for (const std::string& flag : flags) {
        // Level and bus are filled in from the header by ParseRunFlags and the time limit is set
        // below, so the same flags from the user would compete with those values.
        for (const char* taken : {"--level", "--bus", "--script", "--autopilot", "--seconds"}) {
            if (flag == taken) {
                return RefuseReplay(std::string(taken) + " is the replay's own business; leave it out");
            }
        }
    }
    // The file first: a broken replay is named as such before any flag is looked at.
    std::string assetsFlag;
    // The assets folder is needed before the flags can be parsed, because parsing needs the
    // replay's header and checking the replay needs the assets. The last `--assets` wins. One
    // without a value after it is passed over here and left to ParseCommandLine.
    for (size_t i = 0; i + 1 < flags.size(); ++i) {
        if (flags[i] == "--assets") {
            assetsFlag = flags[i + 1];
        }
    }
    const std::optional<Data::Replay> replay = ReadChecked(file, AssetsFolder(assetsFlag, argv[0]));
    if (!replay) {
        return EXIT_BAD_USAGE;
    }
    ParseResult parsed = ParseRunFlags(argv[0], *replay, flags);
    if (!parsed.Run) {
        return parsed.ExitCode;
    }
    Options options = *parsed.Run;
    // The log names the command as it was given, not the run it was turned into.
    options.Arguments.assign(argv + 1, argv + argc);
    SayIfOtherBuild(*replay);
    ScratchFolder scratch("busbay-replay");
    if (scratch.Path().empty()) {
        std::cerr << "busbay: replay: can't make a temporary data folder\n";
        return EXIT_BROKEN_DATA;
    }
    // Has to come before the next line, while `options.DataDir` still names the player's own
    // folder.
    CopyPreferences(options.DataDir, scratch.Path());
    options.DataDir = scratch.Path();
    options.ReplayFile = file;
    // A cap, should the level never end: the replay ends itself once it has.
    options.Seconds = std::min(replay->QuitAt.value_or(0.0) + 120.0, Options::MAX_SECONDS);
    // The run finishes before the locals are destroyed, so `scratch` lasts as long as the game is
    // using its folder.
    return options.Headless ? RunHeadless(options) : RunDesktop(options);
}

/// Reads `--flag VALUE` pairs and bare flags from `words`; false, with a message, for a word
/// it does not know or a flag without its value.
struct Flags {
    // An empty string means the flag was not given. ReadFlags refuses an empty value after a flag,
    // so the two cases can't be mixed up.
    std::string Level, Bus, Out, DataDir, Assets, File;
    bool Force = false;
};

bool ReadFlags(const std::vector<std::string>& words, bool import, Flags& flags) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Points at the field the next word goes into. Branches that take no value continue or
        // return, so it is set whenever the shared code at the end of the loop is reached. A
        // repeated flag overwrites the earlier value.
        std::string* value = nullptr;
        if (word == "--data-dir") {
            value = &flags.DataDir;
        } else if (word == "--assets") {
            value = &flags.Assets;
        } else if (!import && word == "--level") {
            value = &flags.Level;
        } else if (!import && word == "--bus") {
            value = &flags.Bus;
        } else if (!import && word == "--out") {
            value = &flags.Out;
        } else if (import && word == "--force") {
            flags.Force = true;
            continue;
        } else if (import && !word.starts_with("-") && flags.File.empty()) {
            // Only the first bare word becomes FILE: a second one finds the field filled, falls
            // through to the last branch and is refused.
            flags.File = word;
            continue;
        } else {
            RefuseReplay("unknown flag or value " + Engine::QuoteInput(word) + "; run 'busbay replay --help'");
            return false;
        }
        // Keeps the read of the following word in range when the flag is the last one.
        if (i + 1 >= words.size() || words[i + 1].empty()) {
            RefuseReplay(word + " needs a value");
            return false;
        }
        *value = words[++i];
    }
    return true;
}

int Export(const std::vector<std::string>& words) {
    Flags flags;
    if (!ReadFlags(words, false, flags)) {
        return EXIT_BAD_USAGE;
    }
    if (flags.Level.empty() || flags.Out.empty()) {
        return RefuseReplay("export needs --level ID and --out FILE");
    }
    // Checked before the id is used to find a file in the store.
    if (!Data::IsFileSafeLevelId(flags.Level)) {
        return RefuseReplay("--level: " + Engine::QuoteInput(flags.Level) + " is not a level id");
    }
    int bus = 0;
    if (!flags.Bus.empty()) {
        char* end = nullptr;
        const long number = std::strtol(flags.Bus.c_str(), &end, 10);
        // Text left over after the digits, as in `2x`, leaves `end` short of the terminator and is
        // refused. A number too big for long comes back as the largest or smallest long, so the
        // range test catches it, and the same test makes the cast to int lossless.
        if (*end != '\0' || number < 0 || number > 1000) {
            return RefuseReplay("--bus needs a bus number (0 for the first bus), not " +
                          Engine::QuoteInput(flags.Bus));
        }
        bus = static_cast<int>(number);
    }
    const std::filesystem::path dataDir =
        flags.DataDir.empty() ? DefaultDataDir() : std::filesystem::path(flags.DataDir);
    Data::ReplayStore store(dataDir);
    const std::filesystem::path kept = store.FileFor(flags.Level, bus);
    std::string text;
    try {
        // The parsed replay is dropped: the call serves to check the kept file and to fetch its
        // text, which is what gets written out.
        Data::LoadReplay(kept, &text);
    } catch (const Data::ReplayError& e) {
        // Looks at the file only to choose the message; both cases return 1. With `ec` the test
        // doesn't throw, and a failed lookup counts as no file.
        std::error_code ec;
        if (!std::filesystem::exists(kept, ec)) {
            std::cerr << "busbay: replay: no replay of level " << flags.Level << " with bus " << bus
                      << " is kept in " << dataDir.string() << " (a win of it keeps one)\n";
        } else {
            std::cerr << "busbay: replay: the kept replay can't be read: " << e.what() << "\n";
        }
        return EXIT_BROKEN_DATA;
    }
    if (std::string problem = WriteWholeFile(flags.Out, text); !problem.empty()) {
        std::cerr << "busbay: replay: can't write " << Engine::QuoteInput(flags.Out) << ": " << problem
                  << "\n";
        return EXIT_BROKEN_DATA;
    }
    std::cout << "The replay of level " << flags.Level << " with bus " << bus << " is written to "
              << flags.Out << "\n";
    return EXIT_DONE;
}

int Import(const char* program, const std::vector<std::string>& words) {
    Flags flags;
    if (!ReadFlags(words, true, flags)) {
        return EXIT_BAD_USAGE;
    }
    if (flags.File.empty()) {
        return RefuseReplay("import needs the replay FILE");
    }
    const std::filesystem::path assets = AssetsFolder(flags.Assets, program);
    std::string text;
    const std::optional<Data::Replay> replay = ReadChecked(flags.File, assets, &text);
    if (!replay) {
        return EXIT_BAD_USAGE;
    }
    const Data::ReplayHeader& header = replay->Header;
    // A header could claim any time: the replay is played here, quietly, and must win in it.
    {
        // The trial run gets no flags from the user but the assets folder, so it reads the same
        // assets the replay was just checked against.
        std::vector<std::string> run{"--headless"};
        if (!flags.Assets.empty()) {
            run.insert(run.end(), {"--assets", flags.Assets});
        }
        ParseResult parsed = ParseRunFlags(program, *replay, run);
        if (!parsed.Run) {
            return parsed.ExitCode;
        }
        // Lives in this block, so the trial's folder object is gone before the player's data
        // folder is touched.
        ScratchFolder scratch("busbay-replay");
        if (scratch.Path().empty()) {
            std::cerr << "busbay: replay: can't make a temporary data folder\n";
            return EXIT_BROKEN_DATA;
        }
        Options options = *parsed.Run;
        options.DataDir = scratch.Path();
        options.ReplayFile = flags.File;
        // The same cap as in Play: a replay that quits at 45 s gets 165 s, one without a quit
        // moment 120 s, and a sum above MAX_SECONDS is cut to it.
        options.Seconds = std::min(replay->QuitAt.value_or(0.0) + 120.0, Options::MAX_SECONDS);
        RunSummary summary;
        int code = EXIT_DONE;
        {
            // The run plays in a context of its own, whose log keeps out of the terminal.
            Engine::EngineContext quietRun;
            // Set before the run starts, since PlayHeadless logs to the current context. The inner
            // block ends that context before the verdict is printed.
            quietRun.Logging().SetStderr(false);
            code = PlayHeadless(options, summary);
        }
        // Asked before the code and the result, so a run cut short is reported as stopped and not
        // as a replay that fails to win.
        if (StopSignals::Requested()) {
            std::cerr << "busbay: replay: stopped by " << StopSignals::Name() << "; nothing imported\n";
            return EXIT_DONE;
        }
        // The run's own code, such as 3 for a wait that gave up, appears only in the message; the
        // command returns 2.
        if (code != EXIT_DONE) {
            std::cerr << "busbay: replay: " << flags.File << ": it could not be played here (exit code "
                      << code << "); nothing imported\n";
            return EXIT_BAD_USAGE;
        }
        // Rounds to whole milliseconds: 41.23456 becomes 41.235. Against a header of 41.200 that
        // is 0.035 off and passes; against 41.400 it is 0.165 off and is refused.
        const double played = std::round(summary.Time.value_or(0.0) * 1000.0) / 1000.0;
        if (summary.Result != std::optional<std::string>("won") ||
            std::abs(played - header.Time) > TIME_TOLERANCE) {
            char says[160];
            // The sentence is finished below: `wins in ` is followed by the played time, while
            // `does not win` stands alone.
            std::snprintf(says, sizeof says, "its header says a win in %.3f s, but played here it %s",
                          header.Time,
                          summary.Result == std::optional<std::string>("won") ? "wins in " : "does not win");
            std::cerr << "busbay: replay: " << flags.File << ": " << says
                      << (summary.Result == std::optional<std::string>("won")
                              ? Engine::NumberText(played) + " s"
                              : std::string())
                      << (header.Build != Data::BuildId()
                              ? " (it was recorded with build " + Engine::EscapeInput(header.Build) +
                                    ", this is " + Data::BuildId() + ")"
                              : std::string())
                      << "; nothing imported\n";
            return EXIT_BAD_USAGE;
        }
    }
    const std::filesystem::path dataDir =
        flags.DataDir.empty() ? DefaultDataDir() : std::filesystem::path(flags.DataDir);
    if (!MakeDataDir(dataDir)) {
        return EXIT_BROKEN_DATA;
    }
    Data::ReplayStore store(dataDir);
    // With nothing kept, or with `--force`, IsBetter is not asked and the replay is written.
    // `kept` is tested first, so the message below can read its header. Keeping the old replay
    // returns 0 as well, so the exit code does not tell whether the store changed.
    if (const std::optional<Data::Replay> kept = store.Kept(header.Level, header.Bus);
        kept && !flags.Force && !store.IsBetter(header.Level, header.Bus, header.Time)) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "The kept replay of level %s with bus %d is as fast or faster (%.3f s; this one %.3f s): "
            "kept it; --force replaces it\n",
            header.Level.c_str(), header.Bus, kept->Header.Time, header.Time);
        std::cout << line;
        return EXIT_DONE;
    }
    // Stores the text that was read, not a new one made from the trial, so the header's time
    // stays: a replay claiming 41.200 s that took 41.235 s here is kept as 41.200.
    if (std::string problem = store.Write(header.Level, header.Bus, text); !problem.empty()) {
        std::cerr << "busbay: replay: can't keep the replay: " << problem << "\n";
        return EXIT_BROKEN_DATA;
    }
    std::cout << "The replay of level " << header.Level << " with bus " << header.Bus << " is kept in "
              << store.FileFor(header.Level, header.Bus).string() << "\n";
    return EXIT_DONE;
}

} // namespace

bool IsReplayCommand(int argc, char** argv) {
    // The count is tested first, so the word is read only when there is one.
    return argc > 1 && std::string_view(argv[1]) == "replay";
}

int RunReplayCommand(int argc, char** argv) {
    if (argc < 3) {
        return RefuseReplay("give the replay FILE, or export or import; run 'busbay replay --help'");
    }
    const std::string_view word = argv[2];
    if (word == "--help" || word == "-h") {
        std::cout << HELP;
        return EXIT_DONE;
    }
    try {
        // `export` and `import` are matched before file names, so a replay with such a name has to
        // be given as a path, for example `./export`.
        if (word == "export") {
            return Export(std::vector<std::string>(argv + 3, argv + argc));
        }
        if (word == "import") {
            return Import(argv[0], std::vector<std::string>(argv + 3, argv + argc));
        }
        if (word.starts_with("-")) {
            return RefuseReplay("give the replay FILE before the flags; run 'busbay replay --help'");
        }
        return Play(argc, argv);
    } catch (const std::exception& e) {
        // Catches what the commands let through. Asset errors met in ReadChecked don't get this
        // far: they have already become code 2.
        std::cerr << "busbay: replay: " << e.what() << "\n";
        return EXIT_BROKEN_DATA;
    }
}

} // namespace App
