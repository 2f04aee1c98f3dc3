#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace App {

/// A folder of its own under the system's temporary folder (`/tmp/<prefix>-XXXXXX`), made at
/// construction and removed with everything in it at destruction or `Remove()`; the commands'
/// throw-away data folders. `Path()` is empty when it could not be made.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view prefix);
    ~ScratchFolder() { Remove(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    void Remove();
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

/// Writes `text` to `file` (made with mode 0644, or emptied), the folders above it made first
/// when `makeFolders`; the reason when it can't, else empty.
std::string WriteWholeFile(const std::filesystem::path& file, std::string_view text, bool makeFolders = false);

} // namespace App
