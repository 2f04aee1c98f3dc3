/*
 * Keeps ghost files on disk under names that FileName builds and vets for both Load and Save. Load
 * and List read through one helper, which sorts the outcome into missing, read, unusable or
 * unreadable, and GhostTrail::Decode then judges the content. Load moves a file with bad content
 * aside, while List only reports the problem in its entry. Save makes the folder when needed
 * before it replaces the file.
 */
#include "progress/ghosts/GhostStore.hpp"

#include "platform/engine/Log.hpp"
#include "platform/prefs/AsideFile.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace Data::Ghosts {
namespace {

constexpr const char* EXTENSION = ".ghost";

// Unusable means the content is at fault, so Load moves the file aside. Unreadable means the file
// could not be opened or read, or is no plain file, so Load leaves it where it is.
enum class ReadKind { Missing, Read, Unusable, Unreadable };

/// Reads a ghost file without following a symbolic link, at most MAX_FILE_BYTES of it.
ReadKind ReadGhostFile(const std::filesystem::path& file, std::string& bytes, std::string& problem) {
    // O_NOFOLLOW makes a link in the last path component fail with ELOOP, and O_NONBLOCK keeps the
    // open from waiting for a writer when the name belongs to a FIFO.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadKind::Missing;
        }
        problem =
            errno == ELOOP ? "it is a symbolic link, which the game does not follow" : std::strerror(errno);
        return ReadKind::Unreadable;
    }
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the file examined is the very one
    // read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a plain file";
        ::close(fd);
        return ReadKind::Unreadable;
    }
    bytes.clear();
    char buffer[65536];
    // One byte past the limit tells an oversized file without reading all of it.
    while (bytes.size() <= GhostTrail::MAX_FILE_BYTES) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Taken before close, which may change errno.
            problem = std::strerror(errno);
            ::close(fd);
            return ReadKind::Unreadable;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // A file of exactly the limit passes: the loop goes round once more and meets the end.
    // Anything longer leaves the loop with more bytes than the limit, by less than one buffer or
    // exactly one.
    if (bytes.size() > GhostTrail::MAX_FILE_BYTES) {
        problem =
            "larger than the " + std::to_string(GhostTrail::MAX_FILE_BYTES >> 10) + " KiB a ghost may hold";
        bytes.clear();
        return ReadKind::Unusable;
    }
    return ReadKind::Read;
}

/// Makes the folder with mode 0700 when it is not there; a folder that is there keeps its mode.
bool MakeFolder(const std::filesystem::path& folder, std::string& problem) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // mkdir applies the umask; a strict one would leave the folder unwritable.
        ::chmod(folder.c_str(), 0700);
        return true;
    }
    std::error_code ec;
    // Trying mkdir first and looking at EEXIST afterwards leaves no gap between a check and the
    // creation. is_directory follows links, so a link to a folder is accepted here.
    if (errno == EEXIST && std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    problem = errno == EEXIST ? "it is there, but not a folder" : std::strerror(errno);
    return false;
}

} // namespace

GhostStore::GhostStore(std::filesystem::path dataDir)
    : _folder(std::move(dataDir) / "ghosts") {}

// Level "s1-02" with bus 0 gives "s1-02.bus0.ghost". As '/' is not among the allowed characters,
// the name stays inside the ghost folder; callers must treat an empty result as "no file".
std::string GhostStore::FileName(const std::string& level, int bus) {
    const bool named = !level.empty() && level.size() <= 64 && level.front() != '.' &&
                       std::all_of(level.begin(), level.end(), [](char ch) {
                           return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                  (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
                       });
    if (!named || bus < 0) {
        return {};
    }
    return level + ".bus" + std::to_string(bus) + EXTENSION;
}

std::optional<GhostTrail> GhostStore::Load(const std::string& level, int bus,
                                           std::chrono::system_clock::time_point utc) {
    const std::string name = FileName(level, bus);
    if (name.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path file = _folder / name;
    std::string bytes;
    std::string problem;
    // Only the cases that break out of the switch reach the move aside below: an oversized file,
    // and one that was read but failed to decode. In both, `problem` already holds the reason.
    switch (ReadGhostFile(file, bytes, problem)) {
    case ReadKind::Missing:
        return std::nullopt;
    case ReadKind::Unreadable:
        Engine::Log::Error("Can't read the ghost " + file.string() + " (" + problem +
                           "); playing without it, and the file is left as it is");
        return std::nullopt;
    case ReadKind::Unusable:
        break;
    case ReadKind::Read:
        if (auto trail = GhostTrail::Decode(bytes, problem)) {
            return trail;
        }
        break;
    }
    // Moving the file frees its name, so the next Load finds it missing instead of reporting the
    // same damage again. If the move fails, the player still gets a run without a ghost.
    if (const Engine::AsideFile kept = Engine::MoveAside(file, utc)) {
        Engine::Log::Error("The ghost " + file.string() + " can't be used (" + problem + "); kept it as " +
                           kept.File.string() + " and playing without it");
    } else {
        Engine::Log::Error("The ghost " + file.string() + " can't be used (" + problem +
                           ") nor be put aside (" + kept.Problem + "); playing without it");
    }
    return std::nullopt;
}

bool GhostStore::Save(const std::string& level, int bus, const GhostTrail& trail) {
    const std::string name = FileName(level, bus);
    if (name.empty()) {
        Engine::Log::Error("No ghost is kept for the level '" + level + "': its id can't name a file");
        return false;
    }
    const std::filesystem::path file = _folder / name;
    std::string problem;
    if (!MakeFolder(_folder, problem)) {
        Engine::Log::Error("Can't write the ghost " + file.string() + ": can't make the folder " +
                           _folder.string() + ": " + problem);
        return false;
    }
    // ReplaceFile answers with the problem as text, and an empty string means success.
    problem = Engine::PreferenceStore::ReplaceFile(file, trail.Encode());
    if (!problem.empty()) {
        Engine::Log::Error("Can't write the ghost " + file.string() + " (" + problem +
                           "); the old one stays");
        return false;
    }
    return true;
}

std::vector<GhostStore::Entry> GhostStore::List() const {
    std::vector<Entry> entries;
    std::error_code ec;
    if (!std::filesystem::is_directory(_folder, ec)) {
        return entries;
    }
    for (const auto& item : std::filesystem::directory_iterator(_folder, ec)) {
        const std::string name = item.path().filename().string();
        // The last ".bus" is the separator, because a level id may contain one itself:
        // "a.bus1.bus2.ghost" is level "a.bus1", bus 2. Copies moved aside end in a ".bad-" suffix
        // and fail the extension test.
        const std::size_t bus = name.rfind(".bus");
        if (name.size() <= std::strlen(EXTENSION) || !name.ends_with(EXTENSION) || bus == std::string::npos) {
            continue;
        }
        Entry entry;
        entry.Level = name.substr(0, bus);
        const std::string number = name.substr(bus + 4, name.size() - bus - 4 - std::strlen(EXTENSION));
        // At most three digits are let through, so stoi below can neither overflow nor meet a
        // non-number.
        if (number.empty() || number.size() > 3 || !std::all_of(number.begin(), number.end(), ::isdigit)) {
            continue;
        }
        entry.Bus = std::stoi(number);
        std::string bytes;
        // Both the reader and Decode write to entry.Problem only on failure, so it stays empty for
        // a good ghost. A file that vanished since the folder was listed is skipped.
        switch (ReadGhostFile(item.path(), bytes, entry.Problem)) {
        case ReadKind::Missing:
            continue;
        case ReadKind::Read:
            entry.Bytes = bytes.size();
            if (auto trail = GhostTrail::Decode(bytes, entry.Problem)) {
                entry.Time = trail->Time;
            }
            break;
        case ReadKind::Unusable:
        case ReadKind::Unreadable:
            entry.Bytes = std::filesystem::file_size(item.path(), ec);
            break;
        }
        entries.push_back(std::move(entry));
    }
    // Directory order is unspecified, hence the sort. Buses compare as numbers, which puts bus 2
    // before bus 10.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.Level, a.Bus) < std::tie(b.Level, b.Bus);
    });
    return entries;
}

int GhostStore::RemoveAll() {
    std::error_code ec;
    // symlink_status looks at the folder entry itself, so when the ghost folder is a link nothing
    // behind it is deleted.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(_folder, ec))) {
        return 0;
    }
    int removed = 0;
    // Names are collected first because removing files while iterating may or may not show up in
    // the iteration.
    std::vector<std::filesystem::path> doomed;
    for (const auto& item : std::filesystem::directory_iterator(_folder)) {
        const std::string name = item.path().filename().string();
        // Copies kept aside stay: like the preferences' bad copies, they are the player's to delete.
        if (name.ends_with(EXTENSION) || name.ends_with(std::string(EXTENSION) + ".tmp")) {
            doomed.push_back(item.path());
        }
    }
    for (const auto& file : doomed) {
        // This overload throws on failure, ending the run with the files before it already gone.
        std::filesystem::remove(file);
        ++removed;
    }
    // A folder the player put other files in stays.
    std::filesystem::remove(_folder, ec);
    return removed;
}

} // namespace Data::Ghosts
