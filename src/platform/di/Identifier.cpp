/*
 * Spells out an identifier for messages; equality and hashing never use this text.
 */
#include "platform/di/Identifier.hpp"

#include "platform/engine/TypeName.hpp"

namespace Engine {

std::string Identifier::Name() const {
    return TypeName(_type) + "(" + std::to_string(_value) + ")";
}

} // namespace Engine
