#include "platform/engine/Log.hpp"

#include "platform/engine/Clock.hpp"
#include "platform/engine/EngineContext.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

/// The process's own log, for the lines written while no engine context is current: the
/// command line, start-up before the first context, static destruction. It keeps only what
/// those need (stderr and the captures made outside every context), and holds nothing that
/// must be built or torn down, so a line written at any moment of the process finds it.
struct ProcessLog {
    bool toStderr = true;
    int quietCaptures = 0;
    /// The captures reading every line of the process, newest first.
    LogCapture* captures = nullptr;
};

constinit ProcessLog g_processLog;

/// Returns the bytes written.
size_t WriteAll(int fd, std::string_view text) {
    size_t written = 0;
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) {
            break;
        }
        text.remove_prefix(static_cast<size_t>(n));
        written += static_cast<size_t>(n);
    }
    return written;
}

/// `clock`'s UTC moment (the machine's when null), `2026-12-26T01:02:03.456Z`.
std::string StampOf(const IClock* clock) {
    using namespace std::chrono;
    const system_clock::time_point now = clock ? clock->UtcNow() : system_clock::now();
    const long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Whole seconds and milliseconds, rounded down also before 1970.
    long long secondsPart = ms / 1000;
    long long msPart = ms % 1000;
    if (msPart < 0) {
        msPart += 1000;
        --secondsPart;
    }
    const std::time_t seconds = static_cast<std::time_t>(secondsPart);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(msPart));
    return text;
}

/// A whole line as stderr and the file get it: stamp, level, message, line break.
std::string LineOf(const IClock* clock, LogLevel level, std::string_view message) {
    std::string line;
    line.reserve(message.size() + Log::STAMP_BYTES + 8);
    line += StampOf(clock);
    line += ' ';
    line += level == LogLevel::Error ? "error: " : "info: ";
    line += message;
    line += '\n';
    return line;
}

} // namespace

LogBook::~LogBook() {
    CloseFile();
    for (LogCapture* capture = _captures; capture;) {
        LogCapture* next = capture->_next;
        capture->_book = nullptr;
        capture->_next = nullptr;
        capture = next;
    }
}

LogBook& LogBook::Destination() {
    LogBook* book = this;
    while (book->_forwardTo) {
        book = book->_forwardTo;
    }
    return *book;
}

void LogBook::ForwardTo(LogBook* target) {
    for (LogBook* book = target; book; book = book->_forwardTo) {
        if (book == this) {
            throw std::logic_error("A log can't forward its lines to itself");
        }
    }
    _forwardTo = target;
}

std::string LogBook::Stamp() const {
    const LogBook* book = this;
    while (book->_forwardTo) {
        book = book->_forwardTo;
    }
    return StampOf(book->_clock);
}

void LogBook::Write(LogLevel level, std::string_view message) {
    LogBook& out = Destination();
    const std::string line = LineOf(out._clock, level, message);
    if (out._toStderr && out._quietCaptures == 0 && g_processLog.quietCaptures == 0) {
        WriteAll(STDERR_FILENO, line);
    }
    if (out._fileFd >= 0) {
        out.WriteToFile(line);
    }
    if (!out._sinks.empty()) {
        // A sink may add or remove sinks; walk a copy.
        auto sinks = out._sinks;
        for (auto& [handle, sink] : sinks) {
            sink(level, message);
        }
    }
    for (LogCapture* capture = out._captures; capture; capture = capture->_next) {
        capture->Take(level, message);
    }
    for (LogCapture* capture = g_processLog.captures; capture; capture = capture->_next) {
        capture->Take(level, message);
    }
}

bool LogBook::OpenFileNow(bool empty) {
    const int fd =
        ::open(_filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0), 0600);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    _fileFd = fd;
    _fileSize = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    return true;
}

void LogBook::RotateFile() {
    ::close(_fileFd);
    _fileFd = -1;
    std::filesystem::path previous = _filePath;
    previous += ".1";
    // When it can't be moved, rather start the file over than let it grow without end.
    const bool moved = ::rename(_filePath.c_str(), previous.c_str()) == 0;
    if (!OpenFileNow(!moved)) {
        WriteAll(STDERR_FILENO, Stamp() + " error: Can't open log file " + _filePath.string() +
                                    " again; logging to stderr only\n");
    }
}

void LogBook::WriteToFile(std::string_view line) {
    if (line.size() >= Log::MAX_FILE_BYTES) {
        std::string cut(line.substr(0, Log::MAX_FILE_BYTES - 2));
        cut += '\n';
        WriteToFile(cut);
        return;
    }
    if (_fileSize + line.size() >= Log::MAX_FILE_BYTES) {
        RotateFile();
        if (_fileFd < 0) {
            return;
        }
    }
    _fileSize += WriteAll(_fileFd, line);
}

bool LogBook::OpenFile(const std::filesystem::path& file) {
    CloseFile();
    _filePath = file;
    if (!OpenFileNow(false)) {
        Write(LogLevel::Error, "Can't open log file " + file.string());
        return false;
    }
    return true;
}

void LogBook::CloseFile() {
    if (_fileFd >= 0) {
        ::close(_fileFd);
        _fileFd = -1;
    }
}

int LogBook::AddSink(Sink sink) {
    const int handle = _nextHandle++;
    _sinks.emplace_back(handle, std::move(sink));
    return handle;
}

void LogBook::RemoveSink(int handle) {
    std::erase_if(_sinks, [handle](const auto& entry) { return entry.first == handle; });
}

LogBook* Log::Current() {
    EngineContext* context = EngineContext::TryCurrent();
    return context ? &context->Logging() : nullptr;
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}

void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::CaughtError(std::string_view what) {
    std::string reason = "unknown";
    try {
        if (std::exception_ptr current = std::current_exception()) {
            std::rethrow_exception(current);
        }
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    Error(std::string(what) + ": " + reason);
}

void Log::Write(LogLevel level, std::string_view message) {
    if (LogBook* book = Current()) {
        book->Write(level, message);
        return;
    }
    if (g_processLog.toStderr && g_processLog.quietCaptures == 0) {
        WriteAll(STDERR_FILENO, LineOf(nullptr, level, message));
    }
    for (LogCapture* capture = g_processLog.captures; capture; capture = capture->_next) {
        capture->Take(level, message);
    }
}

bool Log::OpenFile(const std::filesystem::path& file) {
    return EngineContext::Current().Logging().OpenFile(file);
}

void Log::CloseFile() {
    if (LogBook* book = Current()) {
        book->CloseFile();
    }
}

void Log::SetStderr(bool enabled) {
    if (LogBook* book = Current()) {
        book->SetStderr(enabled);
    } else {
        g_processLog.toStderr = enabled;
    }
}

void Log::SetClock(const IClock* clock) {
    if (LogBook* book = Current()) {
        book->SetClock(clock);
    } else if (clock) {
        throw std::logic_error("The log's clock is set with no engine context running");
    }
}

std::string Log::Stamp() {
    const LogBook* book = Current();
    return book ? book->Stamp() : StampOf(nullptr);
}

LogClockScope::LogClockScope(const IClock& clock)
    : _book(EngineContext::Current().Logging())
    , _previous(_book.Clock()) {
    _book.SetClock(&clock);
}

LogClockScope::~LogClockScope() {
    _book.SetClock(_previous);
}

LogCapture::LogCapture(bool quiet)
    : _quiet(quiet) {
    if (LogBook* book = Log::Current()) {
        Attach(*book);
        return;
    }
    _everywhere = true;
    _next = g_processLog.captures;
    g_processLog.captures = this;
    if (_quiet) {
        ++g_processLog.quietCaptures;
    }
}

LogCapture::LogCapture(LogBook& book, bool quiet)
    : _quiet(quiet) {
    Attach(book);
}

void LogCapture::Attach(LogBook& book) {
    _book = &book;
    _next = book._captures;
    book._captures = this;
    if (_quiet) {
        ++book._quietCaptures;
    }
}

LogCapture::~LogCapture() {
    LogCapture** head = _everywhere ? &g_processLog.captures : _book ? &_book->_captures : nullptr;
    if (!head) {
        return;
    }
    for (LogCapture** at = head; *at; at = &(*at)->_next) {
        if (*at == this) {
            *at = _next;
            break;
        }
    }
    if (_quiet) {
        --(_everywhere ? g_processLog.quietCaptures : _book->_quietCaptures);
    }
}

std::vector<std::string> LogCapture::Errors() const {
    std::vector<std::string> out;
    for (const auto& line : _lines) {
        if (line.Level == LogLevel::Error) {
            out.push_back(line.Text);
        }
    }
    return out;
}

std::vector<std::string> LogCapture::Infos() const {
    std::vector<std::string> out;
    for (const auto& line : _lines) {
        if (line.Level == LogLevel::Info) {
            out.push_back(line.Text);
        }
    }
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : _lines) {
        if (line.Text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace Engine
