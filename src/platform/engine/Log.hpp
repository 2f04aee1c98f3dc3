#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Error };

class IClock;

/// The engine log: plain-text info and error lines, written to stderr and, once a data
/// folder is known, appended to `<data-dir>/busbay.log`. Main thread only.
///
/// Each line starts with its moment in UTC, ISO 8601 with milliseconds, then its level:
/// `2026-12-26T01:02:03.456Z info: Achievements initialized`. The moment comes from the run's
/// clock (SetClock: a headless run's virtual clock, so two runs log the same bytes), or from the
/// machine's clock while none is set. Sinks receive the message alone.
///
/// The file is kept under MAX_FILE_BYTES: a line that would take it to that size first moves
/// it to `<file>.1` (replacing an older one) and starts a new file, so one previous file is
/// kept. A line too long for an empty file is cut to fit.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    /// The log file always stays smaller than this many bytes (1 MB).
    static constexpr size_t MAX_FILE_BYTES = 1'000'000;
    /// The bytes of a line's moment and the space after it, `2026-12-26T01:02:03.456Z `.
    static constexpr size_t STAMP_BYTES = 25;

    static void Info(std::string_view message);
    static void Error(std::string_view message);
    /// Inside a catch block: an error line of `what` and the reason of the exception being
    /// handled (`what: reason`; its message, or "unknown" for one that is no std::exception).
    static void CaughtError(std::string_view what);
    static void Write(LogLevel level, std::string_view message);

    /// Appends every following line to this file too (created with mode 0600), rotating it as
    /// described above. Returns false, and logs to stderr only, when the file cannot be opened.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();
    /// Whether lines reach stderr (on by default).
    static void SetStderr(bool enabled);
    /// The clock whose UTC time stamps the lines; null for the machine's. Not owned: whoever
    /// sets one sets null again before it goes (LogClockScope does both).
    static void SetClock(const IClock* clock);
    /// The stamp a line written now starts with, `2026-12-26T01:02:03.456Z`.
    static std::string Stamp();

    /// Extra receivers of every line, in the order added. Returns a handle for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int handle);
};

/// Stamps the log's lines with `clock` while it exists, then with the one before.
class LogClockScope {
public:
    explicit LogClockScope(const IClock& clock);
    ~LogClockScope();
    LogClockScope(const LogClockScope&) = delete;
    LogClockScope& operator=(const LogClockScope&) = delete;

private:
    const IClock* _previous;
};

struct LogLine {
    LogLevel Level;
    std::string Text;
};

/// Collects every line written while it exists; tests use it to read what was logged.
/// Lines still reach stderr unless `quiet` is set.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    std::vector<std::string> Errors() const;
    std::vector<std::string> Infos() const;
    /// True when some line contains `text`.
    bool Contains(std::string_view text) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
    int _handle;
    bool _quiet;
};

} // namespace Engine
