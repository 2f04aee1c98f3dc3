#include "platform/prefs/PreferenceStore.hpp"

#include "platform/prefs/AsideFile.hpp"
#include "platform/prefs/FileWrites.hpp"

#include "platform/assets/JsonText.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Utf8.hpp"

#include <algorithm>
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

/// Reads `fd` to its end, at most `limit` bytes. Returns false with errno set when it cannot.
bool ReadAll(int fd, std::string& out, std::size_t limit) {
    char buffer[65536];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

/// Opens the preference file for reading without following a symbolic link or waiting on a
/// pipe. Returns -1 with `problem` set (empty for no file) when it is not a plain file.
int OpenPlainFile(const std::filesystem::path& file, std::string& problem, struct stat& st) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat link {};
        if (error == ENOENT) {
            problem.clear();
        } else if (error == ELOOP && ::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            problem = "it is a symbolic link, which the game does not follow";
        } else {
            problem = std::strerror(error);
        }
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a plain file";
        ::close(fd);
        return -1;
    }
    return fd;
}

/// The deepest nesting of arrays and objects in JSON text, brackets in strings not counted;
/// stops counting past `limit`. Cheap: no parse, no allocation.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) {
                return deepest;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}


/// Writes, fsyncs and closes `fd`. Returns false with errno set on failure; `fd` is closed
/// either way.
bool WriteSyncClose(int fd, std::string_view text) {
    // A file left by an earlier run keeps its old mode through O_CREAT.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteWholeText(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    return ok;
}

/// What replacing a file came to: FailedStep ("open", "write", "rename") and Problem when the
/// new bytes are not in place (the old file is untouched); FolderProblem when they are but the
/// folder could not be synced.
struct ReplaceOutcome {
    const char* FailedStep = nullptr;
    std::string Problem;
    std::string FolderProblem;
};

/// Writes `text` to `temp` (mode 0600), syncs it, renames it over `file` and syncs `folder`, so a
/// crash at any moment leaves the old file or the new one, never a torn one.
ReplaceOutcome ReplaceFileWith(const std::filesystem::path& file, const std::filesystem::path& temp,
                               const std::filesystem::path& folder, std::string_view text) {
    ReplaceOutcome outcome;
    auto fail = [&](const char* step) {
        outcome.FailedStep = step;
        outcome.Problem = ErrnoText();
        return outcome;
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fail("open");
    }
    // Synced before the rename: otherwise a power cut can leave the new name on empty blocks.
    if (!WriteSyncClose(fd, text)) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("write");
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("rename");
    }
    // The rename lives in the folder's entry; until that is on disk a power cut can bring the
    // old file back.
    if (!SyncPath(folder, O_RDONLY | O_DIRECTORY)) {
        outcome.FolderProblem = ErrnoText();
    }
    return outcome;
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

/// Hands over each member of the root object as soon as it is parsed: a scalar at once, an
/// array or object once it is complete, as a tree of its own. So the file is never held as one
/// tree, and a file of a million small members costs the store's memory, not twice that.
class MemberReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    using Json = nlohmann::json;

    explicit MemberReader(std::function<void(std::string& key, Json& value)> take)
        : _take(std::move(take)) {}

    /// The root's kind, as the library names it ("object", "array", "string", ...).
    const std::string& RootType() const { return _rootType; }

    bool null() override { return Value(nullptr); }
    bool boolean(bool value) override { return Value(value); }
    bool number_integer(number_integer_t value) override { return Value(value); }
    bool number_unsigned(number_unsigned_t value) override { return Value(value); }
    bool number_float(number_float_t value, const string_t&) override { return Value(value); }
    bool string(string_t& value) override { return Value(std::move(value)); }
    bool binary(binary_t& value) override { return Value(Json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        (_open.empty() ? _key : _keys.back()) = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool Open(Json&& empty) {
        if (_depth++ == 0) {
            _rootType = empty.type_name();
            return true;
        }
        _open.push_back(Place(std::move(empty)));
        _keys.emplace_back();
        return true;
    }
    bool Close() {
        if (--_depth == 0) {
            return true;
        }
        _open.pop_back();
        _keys.pop_back();
        if (_open.empty() && _rootType == "object") {
            _take(_key, _member);
            _member = Json();
        }
        return true;
    }
    bool Value(Json&& value) {
        if (_depth == 0) {
            _rootType = value.type_name();
        } else if (!_open.empty()) {
            Place(std::move(value));
        } else if (_rootType == "object") {
            _take(_key, value);
        }
        return true;
    }
    /// Puts `value` into the innermost open array or object, or makes it the member. A pointer
    /// into an array stays good: nothing is added to it while its last element is open.
    Json* Place(Json&& value) {
        if (_open.empty()) {
            _member = std::move(value);
            return &_member;
        }
        Json& into = *_open.back();
        if (into.is_object()) {
            // As a tree would, the last of two members with one name counts.
            return &(into[_keys.back()] = std::move(value));
        }
        into.push_back(std::move(value));
        return &into.back();
    }

    std::function<void(std::string&, Json&)> _take;
    std::string _rootType;
    int _depth = 0;
    std::string _key;
    Json _member;
    std::vector<Json*> _open;
    std::vector<std::string> _keys;
};

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file, const IClock* clock)
    : _file(std::move(file)) {
    _tempFile = _file;
    _tempFile += ".tmp";
    _folder = _file.has_parent_path() ? _file.parent_path() : std::filesystem::path(".");
    Load(clock);
}

PreferenceStore::FileText PreferenceStore::ReadFileText(const std::filesystem::path& file) {
    FileText out;
    struct stat st {};
    const int fd = OpenPlainFile(file, out.Problem, st);
    if (fd < 0) {
        out.What = out.Problem.empty() ? FileText::Kind::Missing : FileText::Kind::Unreadable;
        return out;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MAX_FILE_BYTES) {
        ::close(fd);
        out.What = FileText::Kind::Unusable;
        out.Problem = std::to_string(st.st_size) + " bytes, more than the " +
                      std::to_string(MAX_FILE_BYTES >> 20) + " MiB a preference file may hold";
        return out;
    }
    // One byte past the limit tells a file that grew since fstat.
    const bool read = ReadAll(fd, out.Text, MAX_FILE_BYTES + 1);
    const int error = errno;
    ::close(fd);
    if (!read) {
        out.What = FileText::Kind::Unreadable;
        out.Problem = std::strerror(error);
        out.Text.clear();
    } else if (out.Text.size() > MAX_FILE_BYTES) {
        out.What = FileText::Kind::Unusable;
        out.Problem =
            "more than the " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB a preference file may hold";
        std::string().swap(out.Text);
    } else if (NestingDepth(out.Text, MAX_NESTING) > MAX_NESTING) {
        out.What = FileText::Kind::Unusable;
        out.Problem = "arrays or objects nested more than " + std::to_string(MAX_NESTING) + " deep";
        std::string().swap(out.Text);
    } else {
        out.What = FileText::Kind::Read;
    }
    return out;
}

void PreferenceStore::Load(const IClock* clock) {
    FileText file = ReadFileText(_file);
    switch (file.What) {
    case FileText::Kind::Missing:
        return;
    case FileText::Kind::Unreadable:
        LeaveAlone(file.Problem);
        return;
    case FileText::Kind::Unusable:
        KeepAside(file.Problem, clock);
        return;
    case FileText::Kind::Read:
        break;
    }
    MemberReader reader([this](std::string& key, nlohmann::json& member) {
        Value value = OtherJson{};
        if (member.is_string()) {
            value = std::move(member.get_ref<std::string&>());
        } else if (const auto f = member.is_number() ? static_cast<float>(member.get<double>()) : 0.0f;
                   member.is_number() && std::isfinite(f)) {
            value = f;
        } else {
            value = OtherJson{member.dump()};
        }
        // As a tree would, the last of two members with one name counts.
        _values.insert_or_assign(std::move(key), std::move(value));
    });
    const bool parsed = nlohmann::json::sax_parse(file.Text, &reader);
    if (!parsed || reader.RootType() != "object") {
        _values.clear();
        KeepAside(!parsed ? (file.Text.empty() ? "empty file" : "not valid JSON")
                          : "a JSON " + reader.RootType() + ", not an object",
                  clock);
        return;
    }
    _lastSize = file.Text.size();
}

void PreferenceStore::KeepAside(const std::string& reason, const IClock* clock) {
    const std::string what = "Preferences " + _file.string() + " are unreadable (" + reason + ")";
    const auto now = clock ? clock->UtcNow() : std::chrono::system_clock::now();
    AsideFile kept = MoveAside(_file, now);
    if (!kept) {
        LeaveAlone(reason + "; it could not be kept aside: " + kept.Problem);
        return;
    }
    _keptCopy = kept.File;
    Log::Error(what + "; kept it in " + _keptCopy->string() + "; starting empty");
    AddNotice("Your saved data could not be read (" + reason +
              "); this run starts over, and the old file is kept in " + _keptCopy->string());
    // The file is gone from its place, and the memory is empty: the next write or Flush makes it again.
    _unsaved = true;
}

void PreferenceStore::LeaveAlone(const std::string& reason) {
    _readOnly = true;
    Log::Error("Can't read preferences " + _file.string() + " (" + reason +
               "); playing with an empty save in memory: nothing of this run is written, and the file is "
               "left as it is");
    AddNotice("Your saved data can't be read (" + reason + "): this run starts over and is not saved; " +
              _file.string() + " is left as it is");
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
    if (_readOnly) {
        // Never over a file that could not be read: the player was told at load.
        return true;
    }
    const std::string text = Serialize();
    _lastSize = text.size();
    ReplaceOutcome outcome = ReplaceFileWith(_file, _tempFile, _folder, text);
    if (outcome.FailedStep) {
        _writeError = outcome.Problem;
        Log::Error("Can't write preferences " + _file.string() + " (" + outcome.FailedStep +
                   "): " + _writeError + "; the change is kept in memory");
        return false;
    }
    // The new file is in place either way, so a folder that could not be synced is no failed write.
    if (!outcome.FolderProblem.empty()) {
        Log::Error("Can't sync preferences folder " + _folder.string() + ": " + outcome.FolderProblem);
    }
    return true;
}

std::string PreferenceStore::ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    ReplaceOutcome outcome = ReplaceFileWith(file, temp, folder, bytes);
    if (outcome.FailedStep) {
        return std::string(outcome.FailedStep) + ": " + outcome.Problem;
    }
    if (!outcome.FolderProblem.empty()) {
        Log::Error("Can't sync the folder " + folder.string() + ": " + outcome.FolderProblem);
    }
    return {};
}

void PreferenceStore::Flush() {
    if (_readOnly || _batchDepth > 0) {
        // A file the game could not read is left as it is; inside a batch, the batch's end
        // writes, and a write now could put half of its changes on disk.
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

} // namespace Engine
