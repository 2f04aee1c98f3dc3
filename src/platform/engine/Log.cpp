#include "platform/engine/Log.hpp"

#include "platform/engine/Clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

struct LogState {
    bool toStderr = true;
    const IClock* clock = nullptr;
    int quietCaptures = 0;
    int fileFd = -1;
    std::filesystem::path filePath;
    /// Bytes in the file: read once when it is opened, then counted, so no line costs a stat.
    size_t fileSize = 0;
    int nextHandle = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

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

/// Opens the log file for appending (emptied first when `empty`) and learns its size. False
/// when it can't be opened.
bool OpenLogFile(LogState& s, bool empty = false) {
    const int fd =
        ::open(s.filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0), 0600);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    s.fileFd = fd;
    s.fileSize = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    return true;
}

/// The file is full: it becomes `<file>.1` and a new one starts.
void RotateLogFile(LogState& s) {
    ::close(s.fileFd);
    s.fileFd = -1;
    std::filesystem::path previous = s.filePath;
    previous += ".1";
    // When it can't be moved, rather start the file over than let it grow without end.
    const bool moved = ::rename(s.filePath.c_str(), previous.c_str()) == 0;
    if (!OpenLogFile(s, !moved)) {
        WriteAll(STDERR_FILENO, Log::Stamp() + " error: Can't open log file " + s.filePath.string() +
                                    " again; logging to stderr only\n");
    }
}

void WriteToFile(LogState& s, std::string_view line) {
    if (line.size() >= Log::MAX_FILE_BYTES) {
        std::string cut(line.substr(0, Log::MAX_FILE_BYTES - 2));
        cut += '\n';
        WriteToFile(s, cut);
        return;
    }
    if (s.fileSize + line.size() >= Log::MAX_FILE_BYTES) {
        RotateLogFile(s);
        if (s.fileFd < 0) {
            return;
        }
    }
    s.fileSize += WriteAll(s.fileFd, line);
}

} // namespace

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

std::string Log::Stamp() {
    using namespace std::chrono;
    const LogState& s = State();
    const system_clock::time_point now = s.clock ? s.clock->UtcNow() : system_clock::now();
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

void Log::SetClock(const IClock* clock) {
    State().clock = clock;
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::string line;
    line.reserve(message.size() + STAMP_BYTES + 8);
    line += Stamp();
    line += ' ';
    line += level == LogLevel::Error ? "error: " : "info: ";
    line += message;
    line += '\n';
    if (s.toStderr && s.quietCaptures == 0) {
        WriteAll(STDERR_FILENO, line);
    }
    if (s.fileFd >= 0) {
        WriteToFile(s, line);
    }
    // A sink may add or remove sinks; walk a copy.
    auto sinks = s.sinks;
    for (auto& [handle, sink] : sinks) {
        sink(level, message);
    }
}

bool Log::OpenFile(const std::filesystem::path& file) {
    CloseFile();
    LogState& s = State();
    s.filePath = file;
    if (!OpenLogFile(s)) {
        Error("Can't open log file " + file.string());
        return false;
    }
    return true;
}

void Log::CloseFile() {
    LogState& s = State();
    if (s.fileFd >= 0) {
        ::close(s.fileFd);
        s.fileFd = -1;
    }
}

void Log::SetStderr(bool enabled) {
    State().toStderr = enabled;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int handle = s.nextHandle++;
    s.sinks.emplace_back(handle, std::move(sink));
    return handle;
}

void Log::RemoveSink(int handle) {
    auto& sinks = State().sinks;
    std::erase_if(sinks, [handle](const auto& entry) { return entry.first == handle; });
}

LogClockScope::LogClockScope(const IClock& clock)
    : _previous(State().clock) {
    Log::SetClock(&clock);
}

LogClockScope::~LogClockScope() {
    Log::SetClock(_previous);
}

LogCapture::LogCapture(bool quiet)
    : _quiet(quiet) {
    if (_quiet) {
        ++State().quietCaptures;
    }
    _handle = Log::AddSink([this](LogLevel level, std::string_view text) {
        _lines.push_back(LogLine{level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(_handle);
    if (_quiet) {
        --State().quietCaptures;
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
