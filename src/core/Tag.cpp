/*
 * Decodes a tag through the string codec and assigns `out` only once the name is read.
 */
#include "core/Tag.hpp"

#include "platform/assets/JsonFields.hpp"

void Engine::FieldCodec<Utilities::Tag>::Decode(const Engine::JsonFields& at, Utilities::Tag& out) {
    std::string name;
    FieldCodec<std::string>::Decode(at, name);
    out = Utilities::Tag(std::move(name));
}
