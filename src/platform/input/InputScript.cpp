/*
 * Turns script text into a list of ScriptAction values, or throws ScriptError at the first line it
 * cannot accept. Load reads a file into a string for Parse, which cuts it at newlines and hands
 * each piece to ParseLine with its number. ParseLine drops the comment, takes an optional delay,
 * then fills one action according to the action word. The number parsers return nullopt on bad
 * input, leaving their callers to word the error. CheckSceneIndices is a separate pass over the
 * parsed actions, for when the length of the scene list is known.
 */
#include "platform/input/InputScript.hpp"

#include "platform/engine/MessageText.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace Engine {
namespace {

// Carriage return counts as blank, so lines ending in CR LF lose the CR with their other trailing
// blanks. Newline is absent because Parse has already split the text there.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Walks the words of one line (comment already cut off, trailing blanks removed).
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : _line(line) {}

    /// The next word, or empty at the end of the line.
    std::string_view Next() {
        // Past the last word both loops stop at once and the result is empty, so calling again at
        // the end of the line is harmless.
        while (_pos < _line.size() && IsBlank(_line[_pos])) {
            ++_pos;
        }
        const std::size_t start = _pos;
        while (_pos < _line.size() && !IsBlank(_line[_pos])) {
            ++_pos;
        }
        // The position is left on the blank that ended the word, not after it; RestAfterSeparator
        // counts on that.
        return _line.substr(start, _pos - start);
    }

    bool AtEnd() const { return _pos >= _line.size(); }

    /// Everything after the one blank that ends the current word.
    std::string_view RestAfterSeparator() const {
        // Skips exactly one character, so further blanks stay in the text: after the word of
        // `wait-log  ok` (two blanks) the rest is ` ok`. A word that runs to the end of the line
        // gives an empty rest.
        return _pos + 1 < _line.size() ? _line.substr(_pos + 1) : std::string_view();
    }

private:
    // A view into the caller's text, which must outlive the reader and the words it returns.
    std::string_view _line;
    std::size_t _pos = 0;
};

// Marked noreturn since callers dereference an optional right after the check that calls this.
[[noreturn]] void Fail(int line, const std::string& message) {
    throw ScriptError(line, message);
}

std::string Quoted(std::string_view text) {
    return QuoteInput(text);
}

/// A non-negative decimal without exponent, at most InputScript::MAX_SECONDS: `2`, `0.5`, `.5`,
/// `2.`.
std::optional<double> ParseSeconds(std::string_view number) {
    // The characters are checked first because from_chars alone would also accept a minus sign, an
    // exponent, `inf` and `nan`. Requiring a digit refuses an empty string and a lone `.`, and
    // allowing one point refuses `1.2.3`.
    bool digits = false;
    bool point = false;
    for (char c : number) {
        if (IsDigit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Digits alone can still be too large for a double or exceed the limit; both count as a bad
    // time. MAX_SECONDS itself is accepted.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
        value > InputScript::MAX_SECONDS) {
        return std::nullopt;
    }
    return value;
}

/// What a time may be, for the messages about a bad one.
std::string SecondsRange() {
    return "from 0 to " + NumberText(InputScript::MAX_SECONDS) + " seconds";
}

/// Reads the `--for S` that may end a wait: `forWord` and `seconds` are the two words after the
/// wait's own argument, `extra` whether more follow. Sets the limit, the default one without
/// `--for`.
void ParseWaitLimit(std::string_view forWord, std::string_view seconds, bool extra, int lineNumber,
                    const std::string& name, const std::string& argumentName, ScriptAction& out) {
    // Set before any check, so a wait without `--for` returns with the default already in place.
    out.Limit = InputScript::DEFAULT_WAIT_SECONDS;
    if (forWord.empty()) {
        return;
    }
    // Any other word here, or anything after the seconds, gets the same message: `wait-scene 2
    // now` and `wait-scene 2 --for 5 now` both fail on this check.
    if (forWord != "--for" || extra) {
        Fail(lineNumber, name + " takes " + argumentName + " and an optional '--for SECONDS'");
    }
    if (seconds.empty()) {
        Fail(lineNumber, "'--for' needs SECONDS, " + SecondsRange());
    }
    const std::optional<double> limit = ParseSeconds(seconds);
    if (!limit) {
        Fail(lineNumber,
             "bad time " + Quoted(seconds) + " after '--for': a wait's limit is SECONDS, " + SecondsRange());
    }
    out.Limit = *limit;
}

/// Splits a trailing `--for S` off the text of `wait-log`: the two last words, when the one
/// before the last is `--for`, or a last word `--for` alone (then `seconds` stays empty, for
/// ParseWaitLimit to refuse). Returns the text before them, blanks trimmed at its end; the
/// whole text, with `forWord` left empty, when it does not end so.
std::string_view SplitWaitLogLimit(std::string_view text, std::string_view& forWord,
                                   std::string_view& seconds) {
    // Index where the last word of `t` begins. It is 0 when `t` is a single word or empty, and
    // t.size() when `t` ends in a blank, which is why text is trimmed before the second search.
    auto lastWordStart = [](std::string_view t) {
        std::size_t end = t.size();
        while (end > 0 && !IsBlank(t[end - 1])) {
            --end;
        }
        return end;
    };
    auto trimEnd = [](std::string_view t) {
        while (!t.empty() && IsBlank(t.back())) {
            t.remove_suffix(1);
        }
        return t;
    };
    // Works backwards from the end. For `level ready --for 5` the last word starts at 18, `before`
    // becomes `level ready --for`, its last word starts at 12, and the text returned is `level
    // ready`. In `ready --for 5 now` the word before the last is `5`, so the whole line stays
    // text.
    const std::size_t secondsStart = lastWordStart(text);
    const std::string_view before = trimEnd(text.substr(0, secondsStart));
    const std::size_t forStart = lastWordStart(before);
    if (before.substr(forStart) == "--for") {
        forWord = before.substr(forStart);
        seconds = text.substr(secondsStart);
        return trimEnd(before.substr(0, forStart));
    }
    if (text.substr(secondsStart) == "--for") {
        // `--for` with nothing after it.
        forWord = text.substr(secondsStart);
        return trimEnd(before);
    }
    return text;
}

/// A whole number written in digits alone (a build index, a number of fingers).
std::optional<int> ParseBuildIndex(std::string_view token) {
    // from_chars would accept a leading minus sign, so the first character must be a digit.
    // Callers rely on the result never being negative.
    if (token.empty() || !IsDigit(token.front())) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Refuses a number too large for int, and one with something after it, such as `3x`.
    if (ec != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

// Returns nullopt for a word outside this group, which tells ParseLine to try the next group
// instead of failing.
std::optional<ScriptActionKind> KeyActionKind(std::string_view action) {
    if (action == "down") {
        return ScriptActionKind::KeyDown;
    }
    if (action == "up") {
        return ScriptActionKind::KeyUp;
    }
    if (action == "tap") {
        return ScriptActionKind::Tap;
    }
    return std::nullopt;
}

std::optional<ScriptActionKind> PathActionKind(std::string_view action) {
    if (action == "click") {
        return ScriptActionKind::Click;
    }
    if (action == "press") {
        return ScriptActionKind::Press;
    }
    if (action == "release") {
        return ScriptActionKind::Release;
    }
    return std::nullopt;
}

/// Parses one line; false for a blank or comment-only line.
bool ParseLine(std::string_view raw, int lineNumber, ScriptAction& out) {
    // The comment is cut before anything else, so a `#` ends the line even inside a word or a
    // `wait-log` text. Without a `#`, find gives npos and substr keeps the whole line.
    std::string_view line = raw.substr(0, raw.find('#'));
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    LineReader reader(line);
    std::string_view word = reader.Next();
    if (word.empty()) {
        return false;
    }
    // Starts from a fresh action, so fields the chosen action does not use keep their defaults. A
    // blank line returns before this and leaves `out` untouched.
    out = ScriptAction{};
    out.Line = lineNumber;
    if (word.front() == '+') {
        // The plus sign is stripped because ParseSeconds refuses signs. A lone `+` leaves an empty
        // string, which is refused as well.
        const std::optional<double> delay = ParseSeconds(word.substr(1));
        if (!delay) {
            Fail(lineNumber, "bad time " + Quoted(word) + ": a delay is +SECONDS, " + SecondsRange());
        }
        out.Delay = *delay;
        // Kept for the message, as `word` is about to move on to the action. A delay followed only
        // by a comment is an error, not a blank line.
        const std::string_view timeWord = word;
        word = reader.Next();
        if (word.empty()) {
            Fail(lineNumber, "no action after " + Quoted(timeWord));
        }
    }
    const std::string_view action = word;
    const std::string name = Quoted(action);

    // Handled before the arguments are split into words, since splitting would lose the exact
    // spacing of the text.
    if (action == "wait-log") {
        // The text keeps its inner and leading blanks past the one separator: log lines are
        // matched as written.
        out.Kind = ScriptActionKind::WaitLog;
        std::string_view forWord;
        std::string_view seconds;
        const std::string_view text = SplitWaitLogLimit(reader.RestAfterSeparator(), forWord, seconds);
        // Also catches `wait-log --for 5`, where splitting off the limit leaves no text.
        if (text.empty()) {
            Fail(lineNumber, name + " needs a text");
        }
        out.Text = std::string(text);
        // `extra` is false because SplitWaitLogLimit only recognises a limit at the very end of
        // the line, so nothing can follow it.
        ParseWaitLimit(forWord, seconds, false, lineNumber, name, "a text", out);
        return true;
    }

    // Four words are enough for the longest form, `wait-scene N --for S`, plus one to detect a
    // surplus. Missing words come back empty. `extra` serves the actions that take at most one
    // argument.
    const std::string_view argument = reader.Next();
    const std::string_view second = reader.Next();
    const std::string_view third = reader.Next();
    const bool fourth = !reader.Next().empty();
    const bool extra = !second.empty();

    // Tests whether a kind was found, not its value: KeyDown is the first enumerator, 0, and still
    // enters the branch.
    if (const auto kind = KeyActionKind(action)) {
        out.Kind = *kind;
        if (argument.empty()) {
            Fail(lineNumber, name + " needs a key");
        }
        if (extra) {
            Fail(lineNumber, name + " takes one key");
        }
        const std::optional<Key> key = ParseKeyName(argument);
        if (!key) {
            Fail(lineNumber, "unknown key " + Quoted(argument));
        }
        out.KeyArg = *key;
    } else if (const auto pathKind = PathActionKind(action)) {
        out.Kind = *pathKind;
        if (argument.empty()) {
            Fail(lineNumber, name + " needs a UI path");
        }
        if (extra) {
            Fail(lineNumber, name + " takes one UI path");
        }
        out.Text = std::string(argument);
    } else if (action == "focus") {
        if (argument == "lost") {
            out.Kind = ScriptActionKind::FocusLost;
        } else if (argument == "gained") {
            out.Kind = ScriptActionKind::FocusGained;
        } else if (argument.empty()) {
            Fail(lineNumber, name + " needs 'lost' or 'gained'");
        } else {
            Fail(lineNumber, name + " takes 'lost' or 'gained', not " + Quoted(argument));
        }
        // Checked after the argument itself, so `focus now please` complains about `now`, while
        // `focus lost please` complains about the surplus word.
        if (extra) {
            Fail(lineNumber, name + " takes one argument");
        }
    } else if (action == "wait-scene") {
        out.Kind = ScriptActionKind::WaitScene;
        if (argument.empty()) {
            Fail(lineNumber, name + " needs a build index");
        }
        const std::optional<int> index = ParseBuildIndex(argument);
        if (!index) {
            Fail(lineNumber, "bad build index " + Quoted(argument));
        }
        out.Number = *index;
        // The words after the index are passed on as they are: `wait-scene 2 --for 30` gives
        // Number 2 and Limit 30. Whether scene 2 exists is left to CheckSceneIndices, because the
        // build list is not known here.
        ParseWaitLimit(second, third, fourth, lineNumber, name, "one build index", out);
    } else if (action == "touch") {
        out.Kind = ScriptActionKind::Touch;
        const std::string range = "from 0 to " + std::to_string(InputScript::MAX_TOUCHES);
        if (argument.empty()) {
            Fail(lineNumber, name + " needs a number of fingers, " + range);
        }
        if (extra) {
            Fail(lineNumber, name + " takes one number of fingers");
        }
        const std::optional<int> fingers = ParseBuildIndex(argument);
        // Only the upper bound is tested, as ParseBuildIndex cannot return a negative number: 0
        // and MAX_TOUCHES pass, one more fails.
        if (!fingers || *fingers > InputScript::MAX_TOUCHES) {
            Fail(lineNumber, "bad number of fingers " + Quoted(argument) + ": " + name + " takes " + range);
        }
        out.Number = *fingers;
    } else if (action == "network") {
        if (argument == "on") {
            out.Kind = ScriptActionKind::NetworkOn;
        } else if (argument == "off") {
            out.Kind = ScriptActionKind::NetworkOff;
        } else if (argument.empty()) {
            Fail(lineNumber, name + " needs 'on' or 'off'");
        } else {
            Fail(lineNumber, name + " takes 'on' or 'off', not " + Quoted(argument));
        }
        if (extra) {
            Fail(lineNumber, name + " takes one argument");
        }
    } else if (action == "ad") {
        if (argument == "close") {
            out.Kind = ScriptActionKind::AdClose;
        } else if (argument.empty()) {
            Fail(lineNumber, name + " needs 'close'");
        } else {
            Fail(lineNumber, name + " takes 'close', not " + Quoted(argument));
        }
        if (extra) {
            Fail(lineNumber, name + " takes one argument");
        }
    } else if (action == "quit") {
        out.Kind = ScriptActionKind::Quit;
        // With no argument there can be no later words either, so `extra` needs no check of its
        // own.
        if (!argument.empty()) {
            Fail(lineNumber, name + " takes no argument");
        }
    } else {
        Fail(lineNumber, "unknown action " + name);
    }
    return true;
}

} // namespace

ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "script:" + std::to_string(line) + ": " + message : "script: " + message)
    , _line(line) {}

InputScript InputScript::Parse(std::string_view text) {
    // Editors on some systems start UTF-8 text with a byte-order mark.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first word and make it an unknown action.
    if (text.starts_with(BYTE_ORDER_MARK)) {
        text.remove_prefix(BYTE_ORDER_MARK.size());
    }
    InputScript script;
    int lineNumber = 0;
    std::size_t start = 0;
    // `<=` lets the last line through when it has no newline, and gives empty text one pass. For
    // `quit` plus a newline, start reaches 5, equal to the size, and the extra empty line is
    // skipped by ParseLine.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Counted for every line, including blank and comment lines that add no action, so error
        // messages match the line numbers in an editor.
        ++lineNumber;
        ScriptAction action;
        if (ParseLine(text.substr(start, end - start), lineNumber, action)) {
            script._actions.push_back(std::move(action));
        }
        start = end + 1;
    }
    return script;
}

void InputScript::CheckSceneIndices(std::size_t sceneCount, std::size_t madeLater) const {
    for (const ScriptAction& action : _actions) {
        // The cast is sound because a parsed index is never negative. With sceneCount 3 and
        // madeLater 1, index 3 passes and index 4 is refused.
        if (action.Kind == ScriptActionKind::WaitScene &&
            static_cast<std::size_t>(action.Number) >= sceneCount + madeLater) {
            Fail(action.Line, "no scene " + std::to_string(action.Number) + " to wait for: " +
                                  (sceneCount == 0 ? std::string("the build list is empty")
                                                   : "the build list has " + std::to_string(sceneCount) +
                                                         " scenes, 0 to " + std::to_string(sceneCount - 1)) +
                                  (madeLater == 0 ? std::string()
                                                  : ", and a run may add " + std::to_string(madeLater) +
                                                        " more after them"));
        }
    }
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::error_code ec;
    // A folder opens like a file on some systems and then reads as empty; refuse it up front.
    if (std::filesystem::is_directory(file, ec)) {
        throw ScriptError(0, "can't read " + file.string());
    }
    // Binary mode passes the bytes through without newline translation; the parser deals with
    // carriage returns itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError(0, "can't read " + file.string());
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw ScriptError(0, "can't read " + file.string());
    }
    // Parse takes a view of `text`, which is local; that works because each action stores its text
    // as its own string.
    return Parse(text);
}

} // namespace Engine
