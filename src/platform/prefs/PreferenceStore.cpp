#include "platform/prefs/PreferenceStore.hpp"

#include "platform/assets/JsonText.hpp"
#include "platform/crypto/Utf8.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Engine {

PreferenceStore* PreferenceStore::Current() {
    const EngineContext* context = EngineContext::TryCurrent();
    return context ? context->CurrentPreferences() : nullptr;
}
void PreferenceStore::SetCurrent(PreferenceStore* store) {
    if (!store && !EngineContext::TryCurrent()) {
        return;
    }
    EngineContext::Current().SetPreferences(store);
}

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

/// Reads the whole file. Returns false with errno set when it cannot.
bool ReadAll(const std::filesystem::path& file, std::string& out) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

/// Fsyncs one path opened with `flags`. Returns false with errno set on failure.
bool SyncPath(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

/// Writes, fsyncs and closes `fd`. Returns false with errno set on failure; `fd` is closed
/// either way.
bool WriteSyncClose(int fd, std::string_view text) {
    // A file left by an earlier run keeps its old mode through O_CREAT.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

/// The shortest text that reads back as the same float: 0.8f is written 0.8.
void AppendFloat(std::string& out, float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
    if (value == 0.0f && std::signbit(value)) {
        out += ".0"; // a bare -0 would read back as the integer 0
    }
}

void RequireUtf8(const char* what, const std::string& key, std::string_view text) {
    if (!Crypto::IsValidUtf8(text)) {
        throw std::invalid_argument(std::string("PreferenceStore: ") + what + " of key \"" +
                                    Crypto::DecodeText(key) + "\" is not valid UTF-8");
    }
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file)
    : _file(std::move(file)) {
    _tempFile = _file;
    _tempFile += ".tmp";
    _folder = _file.has_parent_path() ? _file.parent_path() : std::filesystem::path(".");
    Load();
}

void PreferenceStore::Load() {
    std::string text;
    if (!ReadAll(_file, text)) {
        if (errno != ENOENT) {
            Log::Error("Can't read preferences " + _file.string() + ": " + ErrnoText() + "; starting empty");
        }
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        MoveAside(text.empty() ? "empty file" : "not valid JSON");
        return;
    }
    if (!doc.is_object()) {
        MoveAside(std::string("a JSON ") + doc.type_name() + ", not an object");
        return;
    }
    for (const auto& [key, member] : doc.items()) {
        if (member.is_string()) {
            _values.emplace(key, member.get<std::string>());
            continue;
        }
        if (member.is_number()) {
            const auto f = static_cast<float>(member.get<double>());
            if (std::isfinite(f)) {
                _values.emplace(key, f);
                continue;
            }
        }
        _values.emplace(key, OtherJson{member.dump()});
    }
    _lastSize = text.size();
}

void PreferenceStore::MoveAside(const std::string& reason) {
    std::filesystem::path bad = _file;
    bad += ".bad";
    std::string message = "Preferences " + _file.string() + " are unreadable (" + reason + ")";
    if (::rename(_file.c_str(), bad.c_str()) == 0) {
        message += "; moved to " + bad.string();
    } else {
        message += "; could not move them to " + bad.string() + ": " + ErrnoText();
    }
    Log::Error(message + "; starting empty");
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    const auto* f = std::get_if<float>(&it->second);
    return f ? *f : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    const auto it = _values.find(key);
    return it != _values.end() && !std::holds_alternative<OtherJson>(it->second);
}

std::optional<std::string> PreferenceStore::GetOtherText(const std::string& key) const {
    const auto it = _values.find(key);
    if (it == _values.end() || std::holds_alternative<std::string>(it->second)) {
        return std::nullopt;
    }
    if (const auto* f = std::get_if<float>(&it->second)) {
        std::string text;
        AppendFloat(text, *f);
        return text;
    }
    return std::get<OtherJson>(it->second).Text;
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    RequireUtf8("key", key, key);
    RequireUtf8("value", key, value);
    Store(key, value);
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
    RequireUtf8("key", key, key);
    if (!std::isfinite(value)) {
        Log::Error("PreferenceStore: refused to store " + std::to_string(value) + " under \"" + key +
                   "\"; keeping the old value");
        return;
    }
    Store(key, value);
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (_values.erase(key) > 0 || _unsaved) {
        Changed();
    }
}

void PreferenceStore::Store(const std::string& key, Value value) {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(key, std::move(value));
    } else {
        // Settings screens set the same value over and over; only a change costs a write.
        if (it->second == value && !_unsaved) {
            return;
        }
        it->second = std::move(value);
    }
    Changed();
}

void PreferenceStore::Changed() {
    if (_batchDepth > 0) {
        _batchChanged = true;
        return;
    }
    Write();
}

void PreferenceStore::Write() {
    _writeError.clear();
    if (WriteThrough()) {
        _unsaved = false;
        _failedWrites = 0;
        _noticedFailure.clear();
        return;
    }
    _unsaved = true;
    ++_failedWrites;
    // One notice per problem: retries that fail the same way say nothing new.
    std::string reason =
        _writeError.empty() ? std::string("the preference file could not be written") : _writeError;
    if (reason != _noticedFailure) {
        _noticedFailure = reason;
        AddNotice("Your progress could not be saved: " + reason);
    }
}

PreferenceStore::Batch::Batch(PreferenceStore* store)
    : _store(store) {
    if (_store) {
        ++_store->_batchDepth;
    }
}

PreferenceStore::Batch::~Batch() {
    if (!_store) {
        return;
    }
    if (_store->_batchDepth > 1) {
        --_store->_batchDepth;
        return;
    }
    try {
        _store->EndBatch();
    } catch (const std::exception& e) {
        Log::Error(std::string("Can't write preferences ") + _store->_file.string() + ": " + e.what());
    }
    _store->_batchDepth = 0;
}

void PreferenceStore::EndBatch() {
    // Still inside the batch: what the saves store is written with the rest, below.
    while (!_saveBeforeWrite.empty()) {
        for (auto& pending : std::exchange(_saveBeforeWrite, {})) {
            try {
                pending.second();
            } catch (const std::exception& e) {
                Log::Error(std::string("A save before writing preferences failed: ") + e.what());
            }
        }
    }
    _batchDepth = 0;
    if (_batchChanged) {
        _batchChanged = false;
        Write();
    }
}

void PreferenceStore::SaveBeforeWrite(const void* owner, std::function<void()> save) {
    if (_batchDepth == 0) {
        save();
        return;
    }
    for (auto& [known, pending] : _saveBeforeWrite) {
        if (known == owner) {
            pending = std::move(save);
            return;
        }
    }
    _saveBeforeWrite.emplace_back(owner, std::move(save));
}

std::string PreferenceStore::Serialize() const {
    std::string out;
    out.reserve(_lastSize + 64);
    out += '{';
    bool first = true;
    for (const auto& [key, value] : _values) {
        if (!first) {
            out += ',';
        }
        first = false;
        AppendJsonString(out, key);
        out += ':';
        if (const auto* s = std::get_if<std::string>(&value)) {
            AppendJsonString(out, *s);
        } else if (const auto* f = std::get_if<float>(&value)) {
            AppendFloat(out, *f);
        } else {
            out += std::get<OtherJson>(value).Text;
        }
    }
    out += '}';
    return out;
}

bool PreferenceStore::WriteThrough() {
    const std::string text = Serialize();
    _lastSize = text.size();
    auto fail = [&](const char* step) {
        _writeError = ErrnoText();
        Log::Error("Can't write preferences " + _file.string() + " (" + step + "): " + _writeError +
                   "; the change is kept in memory");
        return false;
    };
    const int fd = ::open(_tempFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail("open");
    }
    // Synced before the rename: otherwise a power cut can leave the new name on empty blocks.
    if (!WriteSyncClose(fd, text)) {
        const int saved = errno;
        ::unlink(_tempFile.c_str());
        errno = saved;
        return fail("write");
    }
    if (::rename(_tempFile.c_str(), _file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(_tempFile.c_str());
        errno = saved;
        return fail("rename");
    }
    // The rename lives in the folder's entry; until that is on disk a power cut can bring the
    // old file back. The new one is in place either way, so this is no failed write.
    if (!SyncPath(_folder, O_RDONLY | O_DIRECTORY)) {
        Log::Error("Can't sync preferences folder " + _folder.string() + ": " + ErrnoText());
    }
    return true;
}

void PreferenceStore::Flush() {
    if (_batchDepth > 0) {
        // The batch's end writes; a write now could put half of its changes on disk.
        return;
    }
    if (_unsaved) {
        Write();
        if (_unsaved) {
            return;
        }
    }
    if (!SyncPath(_file, O_RDONLY)) {
        // Nothing was ever written: nothing to make durable.
        if (errno != ENOENT) {
            Log::Error("Can't sync preferences " + _file.string() + ": " + ErrnoText());
        }
        return;
    }
    if (!SyncPath(_folder, O_RDONLY | O_DIRECTORY)) {
        Log::Error("Can't sync preferences folder " + _folder.string() + ": " + ErrnoText());
    }
}

std::filesystem::path PreferenceStore::WriteAside(const std::string& suffix, std::string_view bytes) const {
    const std::string base = _file.string() + suffix;
    // Enough names for every copy a player could make; past that something else is wrong.
    constexpr int MAX_NAMES = 1000;
    for (int n = 0; n < MAX_NAMES; ++n) {
        const std::filesystem::path target = n == 0 ? base : base + "-" + std::to_string(n);
        // O_EXCL: a name that exists, even made a moment ago by another run, is never reused.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            throw std::system_error(errno, std::generic_category(), "can't create " + target.string());
        }
        if (!WriteSyncClose(fd, bytes) || !SyncPath(_folder, O_RDONLY | O_DIRECTORY)) {
            const int saved = errno;
            ::unlink(target.c_str());
            throw std::system_error(saved, std::generic_category(), "can't write " + target.string());
        }
        return target;
    }
    throw std::system_error(EEXIST, std::generic_category(),
                            "can't create " + base + ": " + std::to_string(MAX_NAMES) + " names taken");
}

} // namespace Engine
