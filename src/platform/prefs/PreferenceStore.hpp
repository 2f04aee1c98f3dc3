#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

class IClock;

/// The platform's durable key-value preferences: the game's save data, achievements and
/// volumes live here. Main thread only.
///
/// The file is one JSON object with members in byte-wise sorted key order, strings as JSON
/// strings and floats as JSON numbers in their shortest round-trip form, e.g.
/// `{"StoredData":"abc","music_volume":0.8}`. Members of other JSON kinds (arrays, bools,
/// null, numbers too large for a float) are invisible to the getters and written back as
/// they were.
///
/// Every Set or Delete writes the whole document through at once: to `<file>.tmp`, synced to
/// disk, renamed over `<file>`, and the folder synced, so once the call returns the change
/// survives a kill or a power cut, and a crash at any moment leaves the old or the new file,
/// never a torn one. Files are created with mode 0600. A failed write is logged and does not
/// throw; the value stays in memory and goes out with the next successful write, and the player
/// is told (one notice per problem, see AddNotice).
///
/// Several changes that belong together (the records of a win) are written as one: while a
/// Batch is open, Set and Delete change the memory only, and the end of the outermost Batch
/// writes them all in one write, so a kill leaves all of them or none.
class PreferenceStore {
public:
    /// Defers the store's writes from its making to its end, when everything changed meanwhile
    /// is written through at once (nothing when nothing changed), before the end returns.
    /// Batches nest: only the outermost one writes. A null store makes a batch that does nothing.
    class Batch {
    public:
        explicit Batch(PreferenceStore* store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PreferenceStore* _store;
    };

    /// Loads `file` (normally `<data-dir>/prefs.json`; its folder must exist) if present.
    /// A missing file starts empty. Whatever else cannot be used, the player's bytes are kept:
    /// - a file whose bytes can be read but not used (not JSON, not an object, more than
    ///   MAX_FILE_BYTES, nested deeper than MAX_NESTING) is moved, as it is, to
    ///   `<file>.bad-<UTC time>` (MoveAside: never replacing an older one) before anything is
    ///   written in its place, with one error line naming where it went and a notice; the store
    ///   starts empty, and the first write (or Flush) makes the file anew;
    /// - a file that cannot be read, or moved (permission denied, a folder or another kind
    ///   that is not a plain file, a symbolic link, which is not followed, a folder the move
    ///   can't be made in), is left exactly as it is: the store starts empty, keeps every change
    ///   in memory only and never writes to the file (ReadOnly), with one error line and a notice.
    /// `clock` gives the time in the kept file's name (the machine's clock when null).
    explicit PreferenceStore(std::filesystem::path file, const IClock* clock = nullptr);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The store the running program uses (set by the program), or null; kept by the current
    /// engine context, which setting one needs.
    static PreferenceStore* Current();
    static void SetCurrent(PreferenceStore* store);

    /// The string stored under `key`, or `defaultValue` when there is none or it is a float.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    /// The float stored under `key`, or `defaultValue` when there is none or it is a string.
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    /// True when `key` holds a string or a float.
    bool HasKey(const std::string& key) const;
    /// The compact JSON text of a member under `key` that is not a string (`12`, `null`,
    /// `[1,2]`; a float in the form the file holds it), or nullopt when `key` holds a string or
    /// nothing.
    std::optional<std::string> GetOtherText(const std::string& key) const;

    /// Stores and writes through (at the end of the open Batch, if any). `key` and `value`
    /// must be valid UTF-8 (a JSON file holds text, not bytes), else std::invalid_argument.
    void SetString(const std::string& key, const std::string& value);
    /// Stores and writes through (at the end of the open Batch, if any). A NaN or infinite
    /// value cannot be stored: it is refused with one error line and the old value stays.
    /// `key` must be valid UTF-8.
    void SetFloat(const std::string& key, float value);
    /// Removes whatever member `key` names, of any kind, and writes through (at the end of the
    /// open Batch, if any).
    void DeleteKey(const std::string& key);

    /// True while a Batch is open.
    bool InBatch() const { return _batchDepth > 0; }
    /// Has `save` run when the outermost open Batch ends, right before it writes, so that a
    /// document changed several times in a batch is made into text once; at once when no batch
    /// is open. A second call for the same `owner` in one batch replaces the first. An error
    /// thrown by `save` is logged; the other changes are written all the same.
    void SaveBeforeWrite(const void* owner, std::function<void()> save);

    /// Failed writes since the file last held everything in memory: 0 when nothing is lost. A
    /// successful write (a later change, a retry by Flush) sets it back to 0.
    int FailedWrites() const { return _failedWrites; }

    /// Makes the written state durable: retries a write that had failed, then fsyncs the file
    /// and its folder. Called at orderly exit and when the window loses focus. Failures are
    /// logged. Inside a Batch it does nothing: the batch's end writes.
    void Flush();

    /// Replaces `file` with `bytes` the way the store writes itself: through `<file>.tmp` (mode
    /// 0600), synced to disk, renamed over `file`, then the folder synced, so a crash at any
    /// moment leaves the old file or the new one, whole. Returns "" when the new bytes are in
    /// place, else the failed step and the system's reason ("rename: Permission denied"), the old
    /// file untouched. For other files of the player's data beside the preferences.
    static std::string ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

    const std::filesystem::path& File() const { return _file; }

    /// True when the file could not be read at load: nothing is written to it in this run.
    bool ReadOnly() const { return _readOnly; }
    /// Where load kept a file it could not use, if it kept one.
    const std::optional<std::filesystem::path>& KeptCopy() const { return _keptCopy; }

    /// The largest preference file read; a larger one is not parsed (real ones hold a few KB).
    static constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;
    /// The deepest nesting of arrays and objects read; the game writes 1.
    static constexpr int MAX_NESTING = 64;

    /// What is in a preference file, read without following a symbolic link and within the
    /// limits above; never throws.
    struct FileText {
        enum class Kind {
            /// No file: nothing stored yet.
            Missing,
            /// Text holds the file's bytes, nested no deeper than MAX_NESTING.
            Read,
            /// A plain file whose bytes can be copied but not used; Problem says why.
            Unusable,
            /// Nothing can be read (permission, a folder, a link, an I/O error); Problem says why.
            Unreadable,
        };
        Kind What = Kind::Missing;
        std::string Text;
        std::string Problem;
    };
    static FileText ReadFileText(const std::filesystem::path& file);

    /// What the player should be told about their data (a record that could not be written, a
    /// file that could not be read), oldest first. The store and the save layers add to it; the
    /// interface takes the notices and shows them. Taking empties the list. A failed write adds
    /// "Your progress could not be saved: <reason>" (the system's reason, e.g. "No space left
    /// on device"), once per problem: further writes that fail for the same reason add nothing
    /// until one succeeds.
    void AddNotice(std::string text) { _notices.push_back(std::move(text)); }
    std::vector<std::string> TakeNotices() { return std::exchange(_notices, {}); }

private:
    /// A member of a kind the store does not read, kept as its compact JSON text.
    struct OtherJson {
        std::string Text;
        bool operator==(const OtherJson&) const = default;
    };
    using Value = std::variant<std::string, float, OtherJson>;

    void Load(const IClock* clock);
    /// Moves the unusable file aside, named for `clock`'s time, or, when that fails, leaves it
    /// alone (ReadOnly).
    void KeepAside(const std::string& reason, const IClock* clock);
    /// Reads nothing from the file and never writes to it.
    void LeaveAlone(const std::string& reason);
    void Store(const std::string& key, Value value);
    std::string Serialize() const;
    /// Writes the whole document to the temporary file and renames it over the real one.
    /// Returns false, with one error line, on failure.
    bool WriteThrough();
    /// A value changed: written through, or at the end of the open batch.
    void Changed();
    /// WriteThrough, keeping count of failures and telling the player of a new one.
    void Write();
    /// The end of the outermost batch: the deferred saves, then one write of every change.
    void EndBatch();

    std::filesystem::path _file;
    std::filesystem::path _tempFile;
    std::filesystem::path _folder;
    bool _readOnly = false;
    std::optional<std::filesystem::path> _keptCopy;
    std::map<std::string, Value, std::less<>> _values;
    /// A write failed since the last successful one, or load moved aside a file it could not
    /// use: the file is behind the memory.
    bool _unsaved = false;
    size_t _lastSize = 0;
    std::vector<std::string> _notices;
    int _failedWrites = 0;
    /// Why the last WriteThrough failed.
    std::string _writeError;
    /// Why the last write failed, once the player was told; empty while writes succeed.
    std::string _noticedFailure;
    int _batchDepth = 0;
    /// A change made in the open batch is not in the file yet.
    bool _batchChanged = false;
    std::vector<std::pair<const void*, std::function<void()>>> _saveBeforeWrite;
};

} // namespace Engine
