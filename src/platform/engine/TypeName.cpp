#include "platform/engine/TypeName.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Engine {

namespace {

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

} // namespace

const std::string& TypeName(std::type_index type) {
    // Names are only asked for on error paths and when building messages, but those may come from
    // any thread; unordered_map nodes never move, so handing out references is safe.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> cache;
    std::lock_guard lock(mutex);
    auto found = cache.find(type);
    if (found == cache.end()) {
        found = cache.emplace(type, Demangle(type.name())).first;
    }
    return found->second;
}

} // namespace Engine
