#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

/// A malformed asset: names the file, the JSON pointer inside it and what was expected there.
class AssetError : public std::runtime_error {
public:
    AssetError(std::string file, std::string pointer, std::string expected)
        : std::runtime_error(file + ":" + (pointer.empty() ? "/" : pointer) + ": expected " + expected)
        , File(std::move(file))
        , Pointer(std::move(pointer))
        , Expected(std::move(expected)) {}

    std::string File;
    std::string Pointer;
    std::string Expected;
};

} // namespace Engine
