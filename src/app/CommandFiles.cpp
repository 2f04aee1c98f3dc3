/*
 * Makes and removes a throw-away folder, and writes a text to a file in full. A folder that can't
 * be made shows as an empty path, a failed write as a non-empty message.
 */
#include "app/CommandFiles.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace App {

ScratchFolder::ScratchFolder(std::string_view prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // mkdtemp replaces the six X's in place, so the pattern has to be a mutable string that ends
    // in them.
    std::string pattern = (ec ? std::filesystem::path("/tmp") : base) / (std::string(prefix) + "-XXXXXX");
    if (char* made = mkdtemp(pattern.data())) {
        _path = made;
    }
}

void ScratchFolder::Remove() {
    // An empty path means nothing was made or it is already gone, so the destructor may follow an
    // explicit call.
    if (!_path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
        _path.clear();
    }
}

std::string WriteWholeFile(const std::filesystem::path& file, std::string_view text, bool makeFolders) {
    if (makeFolders) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return ec.message();
        }
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return std::strerror(errno);
    }
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in; the code is kept before close
            // can change it.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return std::strerror(error);
        }
        // A write may take only part: with 4 of 10 bytes taken, the other 6 go round again.
        text.remove_prefix(static_cast<size_t>(n));
    }
    if (::close(fd) != 0) {
        return std::strerror(errno);
    }
    return {};
}

} // namespace App
