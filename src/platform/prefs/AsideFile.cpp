#include "platform/prefs/AsideFile.hpp"
#include "platform/prefs/FileWrites.hpp"

#include "platform/engine/Log.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

/// Enough names for every copy a player could make in one second; past that something else is wrong.
constexpr int MAX_ASIDE_NAMES = 1000;

std::filesystem::path FolderOfAside(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::string QuotedAsidePath(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

/// What placing the bytes at one name gave: 0 when done, else the errno (EEXIST: the name is
/// taken, try the next) with the problem's text.
using PlaceAside = std::function<int(const std::filesystem::path& target, std::string& problem)>;

/// Tries `place` on `<file><suffix>`, then with "-1", "-2", …, while the name is taken. The
/// name it succeeded with, or the problem.
AsideFile FirstFreeName(const std::filesystem::path& file, std::chrono::system_clock::time_point utc,
                        const PlaceAside& place) {
    const std::string base = file.string() + AsideSuffix(utc);
    for (int n = 0; n < MAX_ASIDE_NAMES; ++n) {
        std::filesystem::path target = n == 0 ? base : base + "-" + std::to_string(n);
        std::string problem;
        const int error = place(target, problem);
        if (error == 0) {
            return {std::move(target), {}};
        }
        if (error != EEXIST) {
            return {{}, std::move(problem)};
        }
    }
    return {{},
            "can't keep " + QuotedAsidePath(file) + " aside: " + std::to_string(MAX_ASIDE_NAMES) +
                " names beside it are taken (" + base + "…)"};
}

} // namespace

std::string AsideSuffix(std::chrono::system_clock::time_point utc) {
    const std::time_t now = std::chrono::system_clock::to_time_t(utc);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    return std::string(".bad-") + stamp;
}

AsideFile MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point utc) {
    const std::filesystem::path folder = FolderOfAside(file);
    AsideFile moved =
        FirstFreeName(file, utc, [&](const std::filesystem::path& target, std::string& problem) {
            if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
                return 0;
            }
            int error = errno;
            // A file system that can't rename without replacing still links without replacing.
            if (error == EINVAL) {
                if (::link(file.c_str(), target.c_str()) == 0) {
                    if (::unlink(file.c_str()) == 0) {
                        return 0;
                    }
                    error = errno;
                    ::unlink(target.c_str());
                } else {
                    error = errno;
                }
            }
            problem = "can't move " + QuotedAsidePath(file) + " to " + QuotedAsidePath(target) + ": " +
                      std::strerror(error);
            return error;
        });
    if (moved && !SyncPath(folder, O_RDONLY | O_DIRECTORY)) {
        // The rename is done either way; only its surviving a power cut is in doubt.
        Log::Error("Can't sync the folder " + folder.string() + ": " + std::strerror(errno));
    }
    return moved;
}

AsideFile WriteAside(const std::filesystem::path& file, std::chrono::system_clock::time_point utc,
                     std::string_view bytes) {
    const std::filesystem::path folder = FolderOfAside(file);
    return FirstFreeName(file, utc, [&](const std::filesystem::path& target, std::string& problem) {
        // O_EXCL: a name that exists, even made a moment ago by another run, is never reused.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            problem = "can't create " + QuotedAsidePath(target) + ": " + std::strerror(error);
            return error;
        }
        // fchmod: O_CREAT's mode is cut by the umask; the copy is the player's alone either way.
        bool ok = ::fchmod(fd, 0600) == 0 && WriteWholeText(fd, bytes) && ::fsync(fd) == 0;
        int error = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && !SyncPath(folder, O_RDONLY | O_DIRECTORY)) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            ::unlink(target.c_str());
            problem = "can't write " + QuotedAsidePath(target) + ": " + std::strerror(error);
            // Not EEXIST, whatever the system said: the next name would fail the same way.
            return error == EEXIST || error == 0 ? EIO : error;
        }
        return 0;
    });
}

} // namespace Engine
