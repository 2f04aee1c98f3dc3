#include "platform/input/InputScript.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace Engine {
namespace {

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
        while (_pos < _line.size() && IsBlank(_line[_pos])) {
            ++_pos;
        }
        const std::size_t start = _pos;
        while (_pos < _line.size() && !IsBlank(_line[_pos])) {
            ++_pos;
        }
        return _line.substr(start, _pos - start);
    }

    bool AtEnd() const { return _pos >= _line.size(); }

    /// Everything after the one blank that ends the current word.
    std::string_view RestAfterSeparator() const {
        return _pos + 1 < _line.size() ? _line.substr(_pos + 1) : std::string_view();
    }

private:
    std::string_view _line;
    std::size_t _pos = 0;
};

[[noreturn]] void Fail(int line, const std::string& message) {
    throw ScriptError(line, message);
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

/// `+` and a non-negative decimal without exponent: `+2`, `+0.5`, `+.5`, `+2.`.
std::optional<double> ParseDelay(std::string_view token) {
    const std::string_view number = token.substr(1);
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
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseBuildIndex(std::string_view token) {
    if (token.empty() || !IsDigit(token.front())) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) {
        return std::nullopt;
    }
    return value;
}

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
    std::string_view line = raw.substr(0, raw.find('#'));
    while (!line.empty() && IsBlank(line.back())) {
        line.remove_suffix(1);
    }
    LineReader reader(line);
    std::string_view word = reader.Next();
    if (word.empty()) {
        return false;
    }
    out = ScriptAction{};
    out.Line = lineNumber;
    if (word.front() == '+') {
        const std::optional<double> delay = ParseDelay(word);
        if (!delay) {
            Fail(lineNumber, "bad time " + Quoted(word));
        }
        out.Delay = *delay;
        const std::string_view timeWord = word;
        word = reader.Next();
        if (word.empty()) {
            Fail(lineNumber, "no action after " + Quoted(timeWord));
        }
    }
    const std::string_view action = word;
    const std::string name = Quoted(action);

    if (action == "wait-log") {
        // The text keeps its inner and leading blanks past the one separator: log lines are
        // matched as written.
        out.Kind = ScriptActionKind::WaitLog;
        out.Text = std::string(reader.RestAfterSeparator());
        if (out.Text.empty()) {
            Fail(lineNumber, name + " needs a text");
        }
        return true;
    }

    const std::string_view argument = reader.Next();
    const bool extra = !reader.Next().empty();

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
        if (extra) {
            Fail(lineNumber, name + " takes one argument");
        }
    } else if (action == "wait-scene") {
        out.Kind = ScriptActionKind::WaitScene;
        if (argument.empty()) {
            Fail(lineNumber, name + " needs a build index");
        }
        if (extra) {
            Fail(lineNumber, name + " takes one build index");
        }
        const std::optional<int> index = ParseBuildIndex(argument);
        if (!index) {
            Fail(lineNumber, "bad build index " + Quoted(argument));
        }
        out.Number = *index;
    } else if (action == "quit") {
        out.Kind = ScriptActionKind::Quit;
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
    InputScript script;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++lineNumber;
        ScriptAction action;
        if (ParseLine(text.substr(start, end - start), lineNumber, action)) {
            script._actions.push_back(std::move(action));
        }
        start = end + 1;
    }
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::error_code ec;
    // A folder opens like a file on some systems and then reads as empty; refuse it up front.
    if (std::filesystem::is_directory(file, ec)) {
        throw ScriptError(0, "can't read " + file.string());
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError(0, "can't read " + file.string());
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw ScriptError(0, "can't read " + file.string());
    }
    return Parse(text);
}

} // namespace Engine
