#pragma once

#include <string>
#include <typeindex>

namespace Engine {

/// The readable name of a type for messages, e.g. `Variables::FloatVariable`. Demangled once per
/// type and cached for the run; the reference stays valid until the program ends. Falls back to
/// the compiler's raw name when it cannot be demangled.
const std::string& TypeName(std::type_index type);

template <class T>
const std::string& TypeName() {
    return TypeName(std::type_index(typeid(T)));
}

} // namespace Engine
