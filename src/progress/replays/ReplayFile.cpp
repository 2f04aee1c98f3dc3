/*
 * Turns a recorded win into replay text and reads such text back with checks. ReplayText writes a
 * header of `#` lines above an ordinary input script; LoadReplay reads a file up to a size limit
 * and hands its bytes to ParseReplay. There the script parser judges the syntax first, then the
 * header is collected from the raw text, and last the parsed actions are walked. Writer and reader
 * share LEAD and the `# step N` note, so a change to either has to suit both. Bad input reaches
 * the caller as a ReplayError thrown by Fail.
 */
#include "progress/replays/ReplayFile.hpp"

#include "platform/engine/MessageText.hpp"
#include "platform/input/InputScript.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <system_error>

#ifndef BUSBAY_VERSION
#define BUSBAY_VERSION "0.0.0"
#endif
#ifndef BUSBAY_BUILD_ID
#define BUSBAY_BUILD_ID "unknown"
#endif

namespace Data {
namespace {

/// A quarter frame of the virtual clock's 1/60 s.
constexpr double LEAD = 0.25 / 60.0;
constexpr std::size_t MAX_LEVEL_ID_CHARS = 64;
/// The physics' fixed step, seconds.
constexpr double STEP = 0.02;

// The default four decimals match the 0.0001 s rounding in ReplayText, so the text shows the very
// delay that was added to the running sum.
std::string Seconds(double s, const char* format = "%.4f") {
    char text[48];
    std::snprintf(text, sizeof text, format, s);
    return text;
}

[[noreturn]] void Fail(const std::string& name, int line, const std::string& message) {
    throw ReplayError(name + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    // A carriage return is dropped at the end only, which makes files with CRLF line ends parse
    // like those with plain newlines.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes the whole text or nothing: from_chars must stop exactly at the end, so `12x`, ` 12` and
// `+12` give nullopt, as does a value out of T's range. For a double, `inf` and `nan` do parse,
// and the callers have to refuse them.
template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string BuildId() {
    return std::string(BUSBAY_VERSION) + " " + BUSBAY_BUILD_ID;
}

bool IsReplayKey(std::string_view key) {
    return key == "W" || key == "S" || key == "A" || key == "D" || key == "Space";
}

// The id becomes part of a file name: path separators are outside the allowed set, and refusing a
// leading dot also refuses `.`, `..` and hidden names.
bool IsFileSafeLevelId(std::string_view id) {
    if (id.empty() || id.size() > MAX_LEVEL_ID_CHARS || id.front() == '.') {
        return false;
    }
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string ReplayText(const ReplayHeader& header, int scene, const std::vector<ReplayKeyChange>& changes,
                       double levelEnd, double quitAfter) {
    std::string text;
    text +=
        "# Busbay replay: a win of level " + header.Level + " with bus " + std::to_string(header.Bus) + "\n";
    text += "# level: " + header.Level + "\n";
    text += "# bus: " + std::to_string(header.Bus) + "\n";
    text += "# build: " + header.Build + "\n";
    text += "# time: " + Seconds(header.Time, "%.3f") + "\n";
    text += "# stars: " + std::to_string(header.Stars) + "\n";
    // Seventeen significant digits bring the same double back when the text is parsed. Without a
    // phase no line is written, and ParseReplay leaves the field empty.
    if (header.Phase) {
        text += "# phase: " + Seconds(*header.Phase, "%.17g") + "\n";
    }
    text += "#   busbay replay FILE, or busbay --headless --level " + header.Level + " --bus " +
            std::to_string(header.Bus) + " --script FILE\n";
    text += "wait-scene " + std::to_string(scene) + "\n";
    // Delays are written so that their running sum stays on the recorded moments.
    double written = 0.0;
    for (const ReplayKeyChange& change : changes) {
        // The running sum is the floor, so no delay is negative: a change at time 0 would
        // otherwise start at -0.0042.
        const double moment = std::max(change.Time - LEAD, written);
        // The rounded delay is what gets summed, so rounding errors don't pile up over many lines.
        // Changes at 1.0 and 1.5: 0.99583 becomes +0.9958, then 1.49583 - 0.9958 = 0.50003 becomes
        // +0.5000, and the sum 1.4958 is still within 0.0001 of the wanted moment.
        const double delay = std::round((moment - written) * 10000.0) / 10000.0;
        written += delay;
        text += "+" + Seconds(delay) + (change.Down ? " down " : " up ") + change.Key + "  # step " +
                std::to_string(change.Step) + "\n";
    }
    text += "+" + Seconds(std::max(levelEnd + quitAfter - written, 0.0)) + " quit\n";
    return text;
}

Replay ParseReplay(std::string_view text, const std::string& name) {
    if (text.size() > MAX_REPLAY_BYTES) {
        Fail(name, 0,
             "a replay is at most " + std::to_string(MAX_REPLAY_BYTES) + " bytes; this one has " +
                 std::to_string(text.size()));
    }
    if (text.find('\0') != std::string_view::npos) {
        Fail(name, 0, "a replay is plain text; this file holds NUL bytes (a binary file?)");
    }
    Engine::InputScript script;
    try {
        script = Engine::InputScript::Parse(text);
    } catch (const Engine::ScriptError& e) {
        // `script:LINE: message` becomes `FILE:LINE: message`.
        std::string message = e.what();
        const std::size_t colon = message.find(": ");
        Fail(name, e.Line(), colon == std::string::npos ? message : message.substr(colon + 2));
    }

    // The header: `# key: value` lines among the comments above the first action.
    Replay replay;
    std::map<std::string, std::pair<std::string, int>> fields;
    // With no action at all, a number above any line a text of the allowed size can have lets the
    // scan cover everything; the missing `wait-scene` is reported further down.
    const int firstAction = script.Empty() ? 1 << 30 : script.Actions().front().Line;
    int lineNumber = 0;
    // Stopping before the first action's line keeps comments in the body from being taken for
    // header fields. After a last line without a newline, start becomes size + 1 and ends the
    // loop.
    for (std::size_t start = 0; start <= text.size() && lineNumber + 1 < firstAction;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++lineNumber;
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (!line.starts_with('#')) {
            continue;
        }
        line = Trim(line.substr(1));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string key(Trim(line.substr(0, colon)));
        // Other comments with a colon are skipped, such as the title line of ReplayText, whose key
        // comes out as `Busbay replay`.
        if (key != "level" && key != "bus" && key != "build" && key != "time" && key != "stars" &&
            key != "phase") {
            continue;
        }
        if (fields.contains(key)) {
            Fail(name, lineNumber, "the header names its " + key + " twice");
        }
        fields[key] = {std::string(Trim(line.substr(colon + 1))), lineNumber};
    }
    // Stars and phase may be missing. These four may not, so the fields[...] lookups below find an
    // entry rather than add an empty one.
    for (const char* key : {"level", "bus", "build", "time"}) {
        if (!fields.contains(key)) {
            Fail(name, 0,
                 std::string("not a replay: its header has no '# ") + key +
                     ": ...' line (a replay names the level, the bus, the build and the time)");
        }
    }
    ReplayHeader& header = replay.Header;
    const auto& [level, levelLine] = fields["level"];
    if (!IsFileSafeLevelId(level)) {
        Fail(name, levelLine,
             "the level " + Engine::QuoteInput(level) +
                 " is not a level id (letters, digits, '-', '_', '.')");
    }
    header.Level = level;
    replay.LevelLine = levelLine;
    const auto& [bus, busLine] = fields["bus"];
    const std::optional<int> busNumber = Number<int>(bus);
    if (!busNumber || *busNumber < 0) {
        Fail(name, busLine,
             "the bus must be a bus number (0 for the first bus), not " + Engine::QuoteInput(bus));
    }
    header.Bus = *busNumber;
    replay.BusLine = busLine;
    header.Build = fields["build"].first;
    if (header.Build.empty()) {
        Fail(name, fields["build"].second, "the build is empty");
    }
    const auto& [time, timeLine] = fields["time"];
    const std::optional<double> seconds = Number<double>(time);
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0 ||
        *seconds > Engine::InputScript::MAX_SECONDS) {
        Fail(name, timeLine, "the time must be the win's seconds, not " + Engine::QuoteInput(time));
    }
    header.Time = *seconds;
    if (auto stars = fields.find("stars"); stars != fields.end()) {
        const std::optional<int> count = Number<int>(stars->second.first);
        if (!count || *count < 0 || *count > 3) {
            Fail(name, stars->second.second,
                 "the stars must be 0 to 3, not " + Engine::QuoteInput(stars->second.first));
        }
        header.Stars = *count;
    }

    if (auto phase = fields.find("phase"); phase != fields.end()) {
        const std::optional<double> seconds = Number<double>(phase->second.first);
        // A negated range refuses NaN as well, since NaN fails both comparisons.
        if (!seconds || !(*seconds >= 0.0 && *seconds <= STEP)) {
            Fail(name, phase->second.second,
                 "the phase must be seconds from 0 to 0.02, not " + Engine::QuoteInput(phase->second.first));
        }
        header.Phase = *seconds;
    }

    // The body: the level's wait, the driving keys, the end.
    const auto& actions = script.Actions();
    // The scene line must come first and without a delay, because the moments below are summed
    // from it.
    if (actions.empty() || actions.front().Kind != Engine::ScriptActionKind::WaitScene ||
        actions.front().Delay != 0.0) {
        Fail(name, actions.empty() ? 0 : actions.front().Line,
             "a replay starts with 'wait-scene N', the level's scene");
    }
    replay.Scene = actions.front().Number;
    replay.SceneLine = actions.front().Line;
    // Where each line starts, for the step notes and the messages.
    std::vector<std::size_t> starts{0};
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        starts.push_back(at + 1);
    }
    const auto lineText = [&](int line) {
        std::string_view rest =
            text.substr(std::min(starts[static_cast<std::size_t>(line - 1)], text.size()));
        return Trim(rest.substr(0, rest.find('\n')));
    };
    double moment = 0.0;
    for (std::size_t i = 1; i < actions.size(); ++i) {
        const Engine::ScriptAction& action = actions[i];
        moment += action.Delay;
        using Kind = Engine::ScriptActionKind;
        const bool key = (action.Kind == Kind::KeyDown || action.Kind == Kind::KeyUp) &&
                         IsReplayKey(Engine::KeyName(action.KeyArg));
        // A quit counts only as the last action; an earlier one is refused below. With no quit at
        // all, QuitAt stays empty.
        const bool end = action.Kind == Kind::Quit && i + 1 == actions.size();
        if (!key && !end) {
            Fail(name, action.Line,
                 "a replay holds only the driving keys' down and up lines (W, S, A, D, Space) and a last "
                 "'quit', not " +
                     Engine::QuoteInput(lineText(action.Line)));
        }
        if (end) {
            replay.QuitAt = moment;
            continue;
        }
        // The step is first worked out from the moment by adding back the LEAD that ReplayText
        // took off: 0.9958 + 0.00417 = 0.99997, divided by 0.02 is 49.998, which rounds to step
        // 50.
        ReplayKeyChange change{moment, static_cast<int>(std::lround((moment + LEAD) / STEP)),
                               Engine::KeyName(action.KeyArg),
                               action.Kind == Engine::ScriptActionKind::KeyDown};
        const std::string_view line = lineText(action.Line);
        // A note overrides the computed step. The 7 is the length of `# step `, and only a number
        // may follow it. Two changes may share a step, but a noted step may not go below the
        // change before.
        if (const std::size_t note = line.find("# step "); note != std::string_view::npos) {
            const std::optional<int> step = Number<int>(Trim(line.substr(note + 7)));
            if (!step || *step < 0 || (!replay.Changes.empty() && *step < replay.Changes.back().Step)) {
                Fail(name, action.Line,
                     "the step note must be a step number no smaller than the line before's, not " +
                         Engine::QuoteInput(line.substr(note)));
            }
            change.Step = *step;
        }
        replay.Changes.push_back(std::move(change));
    }
    return replay;
}

Replay LoadReplay(const std::filesystem::path& file, std::string* text) {
    const std::string name = file.string();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        Fail(name, 0, "there is no such file");
    }
    // Checked before opening, since opening a pipe can block and a device may never end. Links are
    // followed, so a link to a regular file passes.
    if (status.type() != std::filesystem::file_type::regular) {
        Fail(name, 0, "not a plain file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(name, 0, "can't be read");
    }
    // Never more than the limit and a byte is read, whatever the file's size says.
    std::string bytes(MAX_REPLAY_BYTES + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Only bad() means failure here: a file shorter than the buffer sets the eof and fail bits in
    // the ordinary course.
    if (in.bad()) {
        Fail(name, 0, "can't be read");
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The one byte beyond the limit tells a file that just fits from one that is too big; the size
    // is asked for only to word the message.
    if (bytes.size() > MAX_REPLAY_BYTES) {
        const auto size = std::filesystem::file_size(file, ec);
        Fail(name, 0,
             "a replay is at most " + std::to_string(MAX_REPLAY_BYTES) + " bytes; this file has " +
                 (ec ? "more" : std::to_string(size)));
    }
    Replay replay = ParseReplay(bytes, name);
    // Handed over only after parsing succeeded, so a ReplayError leaves the caller's string
    // unchanged. The Replay owns its strings and doesn't need the bytes any more.
    if (text) {
        *text = std::move(bytes);
    }
    return replay;
}

} // namespace Data
