#include "platform/engine/Log.hpp"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Engine {
namespace {

struct LogState {
    bool toStderr = true;
    int quietCaptures = 0;
    int fileFd = -1;
    int nextHandle = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::string line;
    line.reserve(message.size() + 8);
    line += level == LogLevel::Error ? "error: " : "info: ";
    line += message;
    line += '\n';
    if (s.toStderr && s.quietCaptures == 0) {
        WriteAll(STDERR_FILENO, line);
    }
    if (s.fileFd >= 0) {
        WriteAll(s.fileFd, line);
    }
    // A sink may add or remove sinks; walk a copy.
    auto sinks = s.sinks;
    for (auto& [handle, sink] : sinks) {
        sink(level, message);
    }
}

bool Log::OpenFile(const std::filesystem::path& file) {
    CloseFile();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        Error("Can't open log file " + file.string());
        return false;
    }
    State().fileFd = fd;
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
