#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Error };

class IClock;
class LogCapture;

/// One engine context's log (`EngineContext::Logging()`): where its lines go and what stamps
/// them. Lines reach stderr (unless switched off), the context's log file once one is open, and
/// its sinks; so two contexts in one process never share a line, a file or a clock. Main thread
/// only.
///
/// Each line starts with its moment in UTC, ISO 8601 with milliseconds, then its level:
/// `2026-12-26T01:02:03.456Z info: Achievements initialized`. The moment comes from this log's
/// clock (SetClock: a headless run's virtual clock, so two runs log the same bytes), or from the
/// machine's clock while none is set. Sinks receive the message alone.
///
/// The file is kept under Log::MAX_FILE_BYTES: a line that would take it to that size first
/// moves it to `<file>.1` (replacing an older one) and starts a new file, so one previous file
/// is kept. A line too long for an empty file is cut to fit.
class LogBook {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    LogBook() = default;
    /// Closes the file; the captures still reading this log read nothing more.
    ~LogBook();
    LogBook(const LogBook&) = delete;
    LogBook& operator=(const LogBook&) = delete;

    void Write(LogLevel level, std::string_view message);

    /// Appends every following line to this file too (created with mode 0600), rotating it as
    /// described above. Returns false, and logs to stderr only, when the file cannot be opened.
    bool OpenFile(const std::filesystem::path& file);
    void CloseFile();
    /// Whether lines reach stderr (on by default).
    void SetStderr(bool enabled) { _toStderr = enabled; }
    /// The clock whose UTC time stamps the lines; null for the machine's. Not owned: whoever
    /// sets one sets null again before it goes (LogClockScope does both).
    void SetClock(const IClock* clock) { _clock = clock; }
    const IClock* Clock() const { return _clock; }
    /// The stamp a line written here now starts with, `2026-12-26T01:02:03.456Z`.
    std::string Stamp() const;

    /// Extra receivers of every line, in the order added. Returns a handle for RemoveSink.
    int AddSink(Sink sink);
    void RemoveSink(int handle);

    /// Hands every line written here to `target` instead, to be stamped and written there (its
    /// clock, stderr switch, file and sinks): a helper world's context writes into the run's
    /// log. Null writes here again; this log's own file and sinks get nothing meanwhile. `target`
    /// outlives this log, or is set back to null first; a forward round in a circle throws
    /// std::logic_error.
    void ForwardTo(LogBook* target);

private:
    friend class LogCapture;

    /// Where this log's lines are written: the end of its forwards.
    LogBook& Destination();
    void WriteToFile(std::string_view line);
    void RotateFile();
    bool OpenFileNow(bool empty);

    bool _toStderr = true;
    const IClock* _clock = nullptr;
    LogBook* _forwardTo = nullptr;
    int _fileFd = -1;
    std::filesystem::path _filePath;
    /// Bytes in the file: read once when it is opened, then counted, so no line costs a stat.
    size_t _fileSize = 0;
    int _nextHandle = 1;
    std::vector<std::pair<int, Sink>> _sinks;
    /// The captures reading this log, newest first, and how many of them keep stderr quiet.
    LogCapture* _captures = nullptr;
    int _quietCaptures = 0;
};

/// The log as the code writes it: each line goes to the current engine context's log
/// (`EngineContext::Current().Logging()`), the one of the world whose frame runs. Before the
/// first context, after the last one and between them (the command line, start-up, static
/// destruction), a line goes to the process's own log instead: stderr only, stamped with the
/// machine's clock, read by the captures made outside every context; no file, no sinks, no
/// clock of its own.
class Log {
public:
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

    /// The current context's log; null while no context is current.
    static LogBook* Current();

    /// The current context's log file (LogBook::OpenFile); throws std::logic_error with no
    /// context current, as the process's own log keeps no file.
    static bool OpenFile(const std::filesystem::path& file);
    /// Closes the current context's log file; nothing with no context current.
    static void CloseFile();
    /// Whether the current log's lines reach stderr, the process's own with no context current.
    static void SetStderr(bool enabled);
    /// The current context's clock (LogBook::SetClock); setting one with no context current
    /// throws std::logic_error, setting null then does nothing.
    static void SetClock(const IClock* clock);
    /// The stamp a line written now starts with, `2026-12-26T01:02:03.456Z`.
    static std::string Stamp();
};

/// Stamps the current context's log lines with `clock` while it exists, then with the one
/// before; throws std::logic_error with no context current. The context outlives it.
class LogClockScope {
public:
    explicit LogClockScope(const IClock& clock);
    ~LogClockScope();
    LogClockScope(const LogClockScope&) = delete;
    LogClockScope& operator=(const LogClockScope&) = delete;

private:
    LogBook& _book;
    const IClock* _previous;
};

struct LogLine {
    LogLevel Level;
    std::string Text;
};

/// Collects lines written while it exists; tests use it to read what was logged. Made while a
/// context is current, or given a context's log, it reads that log only (and the lines other
/// logs forward to it). Made while none is current, it reads every line of the process, in any
/// context: a test that captures before it makes its world reads what the world writes. Lines
/// it reads still reach stderr unless `quiet` is set. Once the log it reads is gone, it reads
/// nothing more and keeps what it has.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    explicit LogCapture(LogBook& book, bool quiet = true);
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
    friend class LogBook;
    friend class Log;

    void Attach(LogBook& book);
    void Take(LogLevel level, std::string_view text) { _lines.push_back(LogLine{level, std::string(text)}); }

    std::vector<LogLine> _lines;
    /// The log read, or null: every line of the process while `_everywhere`, else none more.
    LogBook* _book = nullptr;
    bool _everywhere = false;
    bool _quiet;
    LogCapture* _next = nullptr;
};

} // namespace Engine
