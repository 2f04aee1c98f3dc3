/*
 * Decides whether an address may be opened, and starts programs. UrlRefusal returns the reason for
 * a refusal, so an empty optional means acceptance. Web addresses are judged by their text alone,
 * while file addresses are also decoded and resolved on disk. SpawnProgram does not consult
 * UrlRefusal, so a caller has to ask before launching.
 */
#include "platform/engine/UrlOpening.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

extern char** environ;

namespace Engine {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // Taking unsigned char matters: tolower is undefined for the negative values a plain char can
    // hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// The path of a file URL with its %XX escapes decoded; nothing when an escape is malformed or
/// decodes to a NUL.
std::optional<std::string> DecodePath(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            out += path[i];
            continue;
        }
        // Two digits must follow the percent sign, so a path ending in "%4" is malformed.
        if (i + 2 >= path.size()) {
            return std::nullopt;
        }
        int high = HexValue(path[i + 1]);
        int low = HexValue(path[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        // For "%41" this is 4 * 16 + 1 = 65, the letter A.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

} // namespace

std::optional<std::string> UrlRefusal(std::string_view url, const std::filesystem::path& assetsFolder) {
    for (unsigned char c : url) {
        // As unsigned values, bytes from 0x80 up pass; as signed ones they would be negative and
        // count as control characters.
        if (c <= 0x20 || c == 0x7f) {
            return "it holds a space or a control character";
        }
    }
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return "it is not an absolute address";
    }
    std::string scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/') {
            return "it names no host";
        }
        return std::nullopt;
    }
    if (scheme != "file") {
        return "only http, https and the game's own files are opened, not '" + scheme + "'";
    }
    // file:///path or file://localhost/path; no other host.
    if (rest.substr(0, 2) != "//") {
        return "a file address starts file:///";
    }
    rest.remove_prefix(2);
    if (Lower(rest.substr(0, 9)) == "localhost") {
        rest.remove_prefix(9);
    }
    // This also catches a longer host such as "localhostx", whose remainder starts with x.
    if (rest.empty() || rest[0] != '/') {
        return "a file address names no other machine";
    }
    // The query and fragment are cut off before decoding, so an escaped "%3F" remains part of the
    // file name.
    std::size_t end = rest.find_first_of("?#");
    std::optional<std::string> path = DecodePath(rest.substr(0, end));
    if (!path) {
        return "its path is malformed";
    }
    std::error_code ec;
    // Resolving comes after decoding, because "%2E%2E" only then reads as "..". A missing file
    // sets ec.
    std::filesystem::path file = std::filesystem::canonical(*path, ec);
    if (ec) {
        return "no such file";
    }
    std::filesystem::path root = std::filesystem::canonical(assetsFolder, ec);
    if (ec || assetsFolder.empty()) {
        return "the game's assets folder is not known";
    }
    // Compares whole path components, so a root of /game/assets does not match /game/assets2/x as
    // a text prefix would.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end()) {
        return "the file is outside the game's assets folder";
    }
    return std::nullopt;
}

bool SpawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        // The pointers borrow from argv, which outlives the spawn call; the list must end with a
        // null pointer.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return false;
    }
    // The browser opener may take its time; the game does not wait for it, and its exit status is
    // collected so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace Engine
