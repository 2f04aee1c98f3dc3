#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace Testing {

/// A fresh folder under the system's temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "busbay-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("can't make a temp folder");
        }
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    /// Writes a file below the folder, making its folders.
    void Write(const std::string& relative, const std::string& text) const {
        auto file = _path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(_path / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path _path;
};

} // namespace Testing
